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
