// Message tag expansion: the value tags of a text ("<PN>", "<NUM>", "<ITEM>" ...) replaced by the
// game's values before the text is shown, and the two calls the talk commands show a text with.
#pragma once

#include <cstddef>
#include <cstdint>

// Replaces every value tag of a NUL-terminated Shift-JIS text in its buffer of `size` bytes, in one
// pass: a replacement (a name the player typed, a mail's text) is never looked at again, and the
// result is cut at the buffer's size (never inside a two-byte character). The drawing tags ("<n>",
// "<p>", colours) stay. Returns the length of the result.
size_t voraExpandTextTags(char* text, size_t size);
// Opens the message window with the text, or gives the open window the text as its next message.
void voraTalkMessage(const char* text);
// 1 when a new message may be shown: no window, or an open one whose message has ended.
int32_t voraIsMsgWinFree();
// Full-width digits of a value (at most its last eight; "－" before a negative one) into dest (at
// least 19 bytes).
void voraIntToWide(int32_t value, char* dest);
// A ratio as full-width digits with two decimals ("５．００") into dest (at least 15 bytes).
void voraRatioToWide(char* dest, float value);
// The age on the game clock's date of a birthday {year, month, day}; never below 0.
int32_t voraGetAge(const int32_t* birthday);
