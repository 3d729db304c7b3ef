// The browser's file layer: a small stdio-like set of calls over the platform's file manager, for
// "file:" URLs and the storage of the I/O manager and the cookie code. Only paths on "disc0:", "ms0:"
// and "host0:" are accepted (device names compare ignoring case); every path goes from the browser's
// UTF-8 to the EUC-JP bytes the file system is given (U+00A0 becomes a space); a file that is open
// already (same path text) is not opened twice. The platform confines every path to its device's
// folder. Handles are addresses of open-file records; all memory comes from the default pool.
#pragma once

#include <cstddef>

struct file_Open;
using file_Handle = file_Open*;

// Results of file_writeAll.
constexpr int FILE_ERROR = -1;           // a call refused (no layer, no file, a failed byte)
constexpr int FILE_ERR_ARGUMENT = -120;  // empty path or nothing to write
constexpr int FILE_ERR_OPEN = -110;
constexpr int FILE_ERR_WRITE = -140;  // the file is removed again

int file_init();
int file_term();  // -1 while files are open (nothing freed) or without a layer
int file_isReady();
// A new EUC-JP text of the path in the default pool; NULL for NULL, "" or no memory.
char* file_convertPath(const char* utf8);

// mode: a letter r, w or a, an optional b, an optional + ("rb", "wb", "ab" and the like).
file_Handle file_open(const char* path, const char* mode);
int file_close(file_Handle f);
int file_read(void* buffer, int itemSize, int count, file_Handle f);
int file_write(const void* buffer, int itemSize, int count, file_Handle f);
int file_getc(file_Handle f);
int file_putc(int byte, file_Handle f);
char* file_gets(char* buffer, int size, file_Handle f);
int file_puts(const char* text, file_Handle f);
int file_seek(file_Handle f, int offset, int whence);  // 0 start, 1 current, 2 end
int file_tell(file_Handle f);
int file_remove(const char* path);
int file_mkdir(const char* path);
int file_rmdir(const char* path);
int file_rename(const char* oldPath, const char* newPath);
// Directory listing is not offered: opening gives 0, reading NULL, closing 0.
void* file_openDir(const char* path);
const char* file_readDir(void* dir);
int file_closeDir(void* dir);

// The whole file and a NUL after it, in a new default-pool buffer; NULL (length 0) on failure.
char* file_readAll(const char* path, int* length);
// offset 0: a new or truncated file; otherwise appended after seeking to the offset.
int file_writeAll(const char* path, const void* data, int length, int offset);
int file_delete(const char* path);
