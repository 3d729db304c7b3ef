// The browser's file layer over the platform's file manager (see FileLayer.h): devices, path
// conversion, the open-file list and the stdio-like calls.
#include "browser/host/os/FileLayer.h"

#include <strings.h>

#include <cstdint>
#include <cstring>

#include "browser/host/base/ChrConvert.h"
#include "browser/host/os/EMem.h"
#include "browser/host/os/OSTask.h"
#include "platform/PlatformDisc.h"
#include "platform/PlatformHostFiles.h"

// One open file. The node's address is the handle that file_open gives out; the node and its path
// are two separate blocks of the default pool, both released by file_close.
struct file_Open {
  file_Open* next;
  char* path;  // as given
  SceUID fd;
};

namespace {

// The mutex is held wherever the files list is walked or changed.
struct FileLayer {
  OS_mutex_t mutex;
  file_Open* files;
};

FileLayer* gLayer = nullptr;

// The closing NULL ends the walk in KnownDevice, so a new device goes before it.
const char* const kDevices[] = {"disc0:", "ms0:", "host0:", nullptr};

bool KnownDevice(const char* path) {
  for (const char* const* d = kDevices; *d; d++)
    if (strncasecmp(path, *d, std::strlen(*d)) == 0) return true;
  return false;
}

// The plus is looked for in second place or after a 'b': "r+" and "rb+" both give 0x0003, "rb"
// gives 0x0001. mode[2] is read only after a 'b', so a one-letter mode is not read past its end.
int FlagsOf(const char* mode) {
  const char c = mode[0];
  const bool plus = (mode[1] == '+') || (mode[1] == 'b' && mode[2] == '+');
  if (c == 'r') return plus ? 0x0003 : 0x0001;
  if (c == 'w') return plus ? 0x0603 : 0x0602;
  return plus ? 0x0303 : 0x0302;  // 'a' and any other letter
}

// Compares addresses without following f, so a handle that was already closed can be looked up
// too. The caller holds the mutex.
bool Listed(file_Open* f) {
  for (file_Open* it = gLayer ? gLayer->files : nullptr; it; it = it->next)
    if (it == f) return true;
  return false;
}

// The descriptor of a listed handle, or -1.
SceUID FdOf(file_Handle f) {
  if (!gLayer || !f) return FILE_ERROR;
  // The lock covers the lookup only; the read, write or seek that follows runs outside it.
  OS_mutex_lock(gLayer->mutex);
  const SceUID fd = Listed(f) ? f->fd : -1;
  OS_mutex_unlock(gLayer->mutex);
  return fd;
}

char* Dup(const char* s) {
  const size_t n = std::strlen(s) + 1;
  auto* r = static_cast<char*>(E_malloc(nullptr, n));
  if (r) std::memcpy(r, s, n);
  return r;
}

// Runs op on the converted path; -1 when the conversion fails.
template <class Op>
int WithPath(const char* path, Op op) {
  char* p = file_convertPath(path);
  if (!p) return FILE_ERROR;
  const int r = op(p);
  E_free(nullptr, p);
  return r;
}

}  // namespace

int file_init() {
  if (gLayer) return 0;
  auto* l = static_cast<FileLayer*>(E_calloc(nullptr, sizeof(FileLayer)));
  if (!l) return FILE_ERROR;
  l->mutex = OS_mutex_create();
  if (!l->mutex || OS_mutex_init(l->mutex, nullptr) != 0) {
    OS_mutex_delete(l->mutex);
    E_free(nullptr, l);
    return FILE_ERROR;
  }
  // Set last, so a failed start leaves gLayer NULL and file_init can be tried again.
  gLayer = l;
  return 0;
}

int file_term() {
  // Refused while a file is open, since file_close finds its node through this list.
  if (!gLayer || gLayer->files) return FILE_ERROR;
  OS_mutex_delete(gLayer->mutex);
  E_free(nullptr, gLayer);
  gLayer = nullptr;
  return 0;
}

int file_isReady() { return gLayer ? 0 : -1; }

// Converts UTF-8 to EUC-JP by way of UCS-2. The caller frees the result with E_free on the default
// pool; NULL means an empty input or no memory.
char* file_convertPath(const char* utf8) {
  if (!utf8 || !*utf8) return nullptr;
  const int n = int(std::strlen(utf8));
  // Each unit takes at least one byte of UTF-8, and an EUC-JP character at most three bytes:
  // "ms0:/a" has 6 bytes, so 12 are asked for here and 6 * 3 + 1 = 19 for the output.
  auto* units = static_cast<uint16_t*>(E_malloc(nullptr, size_t(n) * 2));
  if (!units) return nullptr;
  const int count = chr_utf8ToUcs2(units, reinterpret_cast<const uint8_t*>(utf8), n);
  // A no-break space becomes an ordinary space before the conversion.
  for (int i = 0; i < count; i++)
    if (units[i] == 0x00A0) units[i] = 0x0020;
  auto* out = static_cast<char*>(E_malloc(nullptr, size_t(count) * 3 + 1));
  if (out) {
    const int bytes = chr_ucs2ToEucjp(reinterpret_cast<uint8_t*>(out), units, count);
    out[bytes] = 0;
  }
  E_free(nullptr, units);
  return out;
}

file_Handle file_open(const char* path, const char* mode) {
  if (!path || !mode || !KnownDevice(path) || !gLayer) return nullptr;
  // Held from the search for the path until the new node is listed, so two threads cannot both
  // open the same path.
  if (OS_mutex_lock(gLayer->mutex) != 0) return nullptr;
  for (file_Open* f = gLayer->files; f; f = f->next) {
    if (std::strcmp(f->path, path) == 0) {
      OS_mutex_unlock(gLayer->mutex);
      return nullptr;
    }
  }
  char* m = file_convertPath(mode);
  // A failed conversion leaves p NULL and fd at -1, so it ends in the same exit as a failed open.
  char* p = m ? file_convertPath(path) : nullptr;
  SceUID fd = -1;
  if (p) fd = sceIoOpen(p, FlagsOf(m), 0);
  E_free(nullptr, m);
  E_free(nullptr, p);
  if (fd < 0) {
    OS_mutex_unlock(gLayer->mutex);
    return nullptr;
  }
  // The zeroed node has a NULL next, which makes it a valid end of the list when it is appended
  // below.
  auto* node = static_cast<file_Open*>(E_calloc(nullptr, sizeof(file_Open)));
  char* copy = node ? Dup(path) : nullptr;
  if (!copy) {
    if (node) E_free(nullptr, node);
    // The descriptor is not in any node yet, so it has to be closed here or nothing could reach
    // it.
    sceIoClose(fd);
    OS_mutex_unlock(gLayer->mutex);
    return nullptr;
  }
  node->path = copy;
  node->fd = fd;
  file_Open** tail = &gLayer->files;
  while (*tail) tail = &(*tail)->next;
  *tail = node;
  OS_mutex_unlock(gLayer->mutex);
  return node;
}

int file_close(file_Handle f) {
  if (!gLayer || !f) return FILE_ERROR;
  OS_mutex_lock(gLayer->mutex);
  SceUID fd = -1;
  for (file_Open** it = &gLayer->files; *it; it = &(*it)->next) {
    if (*it == f) {
      *it = f->next;
      fd = f->fd;
      E_free(nullptr, f->path);
      E_free(nullptr, f);
      // Without the break, the loop's step would go through a NULL *it when the last node was
      // removed.
      break;
    }
  }
  OS_mutex_unlock(gLayer->mutex);
  if (fd < 0) return FILE_ERROR;
  return sceIoClose(fd) == 0 ? 0 : -1;
}

int file_read(void* buffer, int itemSize, int count, file_Handle f) {
  const SceUID fd = FdOf(f);
  if (fd < 0 || itemSize <= 0 || count <= 0 || !buffer) return 0;
  // Only whole items count: 10 bytes read with an itemSize of 4 answer 2.
  const int n = sceIoRead(fd, buffer, SceSize(itemSize) * SceSize(count));
  return n > 0 ? n / itemSize : 0;
}

int file_write(const void* buffer, int itemSize, int count, file_Handle f) {
  const SceUID fd = FdOf(f);
  if (fd < 0 || itemSize <= 0 || count <= 0 || !buffer) return 0;
  const int n = sceIoWrite(fd, buffer, SceSize(itemSize) * SceSize(count));
  return n > 0 ? n / itemSize : 0;
}

int file_getc(file_Handle f) {
  const SceUID fd = FdOf(f);
  unsigned char c;
  if (fd < 0 || sceIoRead(fd, &c, 1) != 1) return FILE_ERROR;
  return c;
}

int file_putc(int byte, file_Handle f) {
  const SceUID fd = FdOf(f);
  const unsigned char c = static_cast<unsigned char>(byte);
  if (fd < 0 || sceIoWrite(fd, &c, 1) != 1) return FILE_ERROR;
  return c;
}

// The newline is consumed but not stored. With size 4, "abcdef" and a newline come back as "abc",
// "def" and then "". An empty line thus gives "", while the end of the file gives NULL; the flag
// any tells them apart.
char* file_gets(char* buffer, int size, file_Handle f) {
  if (!buffer || size <= 0) return nullptr;
  int n = 0;
  bool any = false;
  while (n < size - 1) {
    const int c = file_getc(f);
    if (c < 0) break;
    any = true;
    if (c == '\n') break;
    buffer[n++] = char(c);
  }
  buffer[n] = 0;
  return any ? buffer : nullptr;
}

// Stops after the first newline, which is still written; text behind it is not.
int file_puts(const char* text, file_Handle f) {
  if (!text) return FILE_ERROR;
  for (const char* p = text; *p; p++) {
    if (file_putc(static_cast<unsigned char>(*p), f) < 0) return FILE_ERROR;
    if (*p == '\n') break;
  }
  return 0;
}

int file_seek(file_Handle f, int offset, int whence) {
  const SceUID fd = FdOf(f);
  if (fd < 0) return FILE_ERROR;
  const int64_t r = sceIoLseek(fd, offset, whence);
  // The platform answers a 64-bit position; one that does not fit an int is reported as -1.
  return r < 0 || r > INT32_MAX ? -1 : int(r);
}

int file_tell(file_Handle f) { return file_seek(f, 0, 1); }

int file_remove(const char* path) {
  return WithPath(path, [](const char* p) { return sceIoRemove(p) == 0 ? 0 : -1; });
}
int file_mkdir(const char* path) {
  return WithPath(path, [](const char* p) { return sceIoMkdir(p, 0777) == 0 ? 0 : -1; });
}
int file_rmdir(const char* path) {
  return WithPath(path, [](const char* p) { return sceIoRmdir(p) == 0 ? 0 : -1; });
}
// Both converted paths must live until sceIoRename returns, so this does not go through WithPath.
int file_rename(const char* oldPath, const char* newPath) {
  char* from = file_convertPath(oldPath);
  char* to = from ? file_convertPath(newPath) : nullptr;
  const int r = from && to && sceIoRename(from, to) == 0 ? 0 : -1;
  E_free(nullptr, from);
  E_free(nullptr, to);
  return r;
}

void* file_openDir(const char*) { return nullptr; }
const char* file_readDir(void*) { return nullptr; }
int file_closeDir(void*) { return 0; }

char* file_readAll(const char* path, int* length) {
  if (length) *length = 0;
  if (!path || !*path) return nullptr;
  file_Handle f = file_open(path, "rb");
  if (!f) return nullptr;
  // The position at the end of the file is its size; the second seek goes back to the start for
  // the read.
  const int size = file_seek(f, 0, 2);
  if (size < 0 || file_seek(f, 0, 0) != 0) {
    file_close(f);
    return nullptr;
  }
  // The extra zeroed byte ends the data as a string: a 10-byte file gets 11 bytes, and an empty
  // file gives "" and not NULL. The caller frees the buffer.
  auto* buf = static_cast<char*>(E_calloc(nullptr, size_t(size) + 1));
  if (buf && size > 0) file_read(buf, size, 1, f);
  file_close(f);
  if (buf && length) *length = size;
  return buf;
}

int file_writeAll(const char* path, const void* data, int length, int offset) {
  if (!path || !*path || length <= 0 || !data) return FILE_ERR_ARGUMENT;
  file_Handle f = file_open(path, offset == 0 ? "wb" : "ab");
  if (!f) return FILE_ERR_OPEN;
  if (offset != 0) file_seek(f, offset, 0);
  // Written as one item, so the answer is 1 only when every byte went out: 60 of 100 bytes give 60
  // / 100 = 0.
  const int written = file_write(data, length, 1, f);
  file_close(f);
  if (written != 1) {
    // The file is removed whole, with whatever it held before an append, and only after
    // file_close.
    file_remove(path);
    return FILE_ERR_WRITE;
  }
  return 0;
}

int file_delete(const char* path) {
  if (!path || !*path) return FILE_ERR_ARGUMENT;
  // The result is dropped, so a file that does not exist also answers 0.
  file_remove(path);
  return 0;
}
