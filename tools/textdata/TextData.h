// Writers of the game's text data files from UTF-8 text sources: crossword puzzle files
// ("data/cwdat/N.bin") and the trivia text chunks ("data/unchiku/unchiku.bin").
//
// Crossword source, one statement a line ("#" starts a comment line):
//   side 5                     cells on a side: 5, 8, 10 or 12
//   cross TEXT                 the crossword's title (the "<CROSS>" tag), at most 49 Shift-JIS bytes
//   come TEXT                  the line that announces it ("<CROSS_COME>"), at most 99 bytes
//   row CELLS                  one line a row, `side` cells: the 71 katakana the crossword window draws
//                              (no small kana), "０" for a blocked cell
//   across X Y TEXT            a clue: start cell of its word (column X, row Y) and its text (at most 69 bytes);
//                              the start cell is open with the grid's edge or a blocked cell before it
//   down X Y TEXT
// Fortune grass source ("data/misctext/uso_data.bin"), one record a line in record order:
//   KIND CHANGE TEXT           fortune kind 0-5, the signed change, the text ("<n>" breaks lines)
// Newspaper month source ("data/newsppr/jan.bin" ... "dec.bin"), one article a line: "DAY TEXT" (day
// 1-31, the text at most 699 Shift-JIS bytes, "<n>" breaks lines); the file holds a chunk for each of
// the 31 days, empty for the days without an article, so any day of any month can be looked up.
// Trivia source, one entry a line: "TYPE NUMBER TEXT" (type 0-4; number 0-299, 0-454 for type 4); the
// entry is chunk NUMBER + 300 x TYPE, and the chunks between entries hold empty texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// UTF-8 to Shift-JIS (code page 932).
bool TextToSjis(const std::string& utf8, std::string* sjis, std::string* error);

// A crossword file (9816 bytes) from its source.
bool CrosswordFromText(const std::string& source, std::vector<uint8_t>* out, std::string* error);

// A chunk file: every text, Shift-JIS, NUL-terminated, after its 4-byte little-endian chunk size.
std::vector<uint8_t> TextChunkFile(const std::vector<std::string>& sjisTexts);

// The trivia chunk file from its source.
bool TriviaFromText(const std::string& source, std::vector<uint8_t>* out, std::string* error);

// A newspaper month file from its source.
bool NewspaperFromText(const std::string& source, std::vector<uint8_t>* out, std::string* error);

// The fortune grass file from its source: records of a 4-byte size (a multiple of 4, the record with
// its size word), the kind, the change, and the NUL-terminated text padded with NULs, all little-endian.
bool FortuneGrassFromText(const std::string& source, std::vector<uint8_t>* out, std::string* error);
