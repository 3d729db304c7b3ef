#include "browser/loader/net/IoManager.h"

#include "browser/loader/net/HttpTransport.h"

int iom_statusWord(int errorId) {
  if (errorId == IOM_ERR_FILE || errorId == IOM_ERR_NOT_CACHED || errorId == IOM_ERR_INTERNAL) return 404;
  if (errorId == IOM_ERR_CONNECT) return -1;
  if (errorId <= -310 && errorId >= -314) return 1600 + (-310 - errorId);
  if (errorId <= -315 && errorId >= -331) return 1400 + (-315 - errorId);
  return 400;
}

int iom_mapTransportError(int error) {
  if (error >= 0) return 0;
  switch (error) {
    case HTTP_ERR_ARG: return IOM_ERR_BAD_REQUEST;
    case HTTP_ERR_CONNECT: return IOM_ERR_CONNECT;
    case HTTP_ERR_NO_HEADER: return IOM_ERR_HTTP;
    case HTTP_ERR_NO_MEMORY: return IOM_ERR_NO_MEMORY;
    default: break;
  }
  if (error <= HTTP_ERR_SSL_INVALID && error >= HTTP_ERR_SSL_UNKNOWN_CA) return -310 - (HTTP_ERR_SSL_INVALID - error);
  return IOM_ERR_REFUSED;
}

int iom_statusError(int status) {
  if (status == 400) return -315;
  if (status >= 402 && status <= 416) return -317 - (status - 402);
  if (status <= HTTP_ERR_SSL_INVALID && status >= HTTP_ERR_SSL_UNKNOWN_CA) return iom_mapTransportError(status);
  return IOM_ERR_HTTP;
}
