// The downloads the service's pages offer (MIME type "application/x-psp"): received into the task's
// buffer under the download window, then stored in the save: a URL holding "/word/" brings the
// crossword of the net-crossword island (KMCW.BIN), one holding "/jigsaw/" a bonus jigsaw picture
// (KMBJ.BIN). The download states run from 101 to 113 of the online task.
//
// Only downloads from the service's host are taken; a crossword must be exactly one crossword record
// long and a jigsaw download at most its header and the picture room of the bonus record; the buffer
// is never written past its end.
#pragma once

#include <cstdint>

enum : int32_t {
  VORA_DOWNLOAD_BUFFER_SIZE = 98304,
  VORA_DOWNLOAD_HEADER_SIZE = 32,   // the jigsaw download's header: its date as "YYYYMMDD"...
  VORA_DOWNLOAD_RETRY_LIMIT = 600,  // refused starts or frames without a byte before the download fails
  VORA_JIGSAW_PICTURE_OFFSET = 144,
  VORA_JIGSAW_PICTURE_ROOM = 71680,  // up to the date fields
  VORA_JIGSAW_YEAR_OFFSET = 71824,
};

// The browser's download sink: the bytes are copied to the write position; the byte count, or -1 once
// the download would pass its limit (the download is then refused).
int downloadCallback(const void* data, int count);

// Takes the download the browser offers from `url`, `size` bytes announced (0 unknown), from the write
// buffer's start: 1, or 0 when it is refused (not from the service, or longer than its kind allows).
int32_t voraDownloadAccept(const char* url, int32_t size);

// One frame of the download states.
void voraDownloadFrame();

// The bonus jigsaw record (71,852 bytes) built from a jigsaw download of `size` bytes (header and
// picture) with the clock's tick; 0 when the picture does not fit.
int32_t voraBuildBonusJigsaw(const uint8_t* download, int32_t size, uint64_t tick, uint8_t* record);

// The bytes received so far (tests).
int32_t voraDownloadReceived();
