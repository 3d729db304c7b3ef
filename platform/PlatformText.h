// Outside bytes as text: whether they are UTF-8, and how they are shown on a terminal (log lines, a bad
// line of a pad script or key map, a command line's word) so that no byte of theirs can steer it.
#pragma once

#include <string>

// Whether the bytes are well-formed UTF-8 (no surrogates, nothing above U+10FFFF, no overlong forms).
bool PlatformIsUtf8(const std::string& bytes);

// The bytes as text that is safe to print on a terminal: valid UTF-8 stays as it is; a byte that is not
// part of a well-formed UTF-8 character, a control character (tab and line feed excepted) and DEL show
// as \xNN.
std::string PlatformShownText(const std::string& bytes);

// The length of the UTF-8 byte order mark that starts the text (3), or 0: a text file written by an
// editor that puts one first is read from after it.
size_t PlatformByteOrderMarkLength(const std::string& text);

// Reads the whole of a text file that a user names (a pad script, a key map): a file, a pipe
// (/dev/stdin, a shell's <(...)) or any other stream that can be read, but not a folder; at most 16 MiB.
// False with the reason (an errno text, "it is a folder", "it is longer than 16 MiB").
bool PlatformReadUserFile(const std::string& path, std::string* text, std::string* why);
