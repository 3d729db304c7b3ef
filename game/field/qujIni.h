// The ini file "disc0:/PSP_GAME/USRDIR/data/quj.ini" and the field's small utilities.
//
// Tuning values are integer (or float) variables that their owners register under a key name in their
// start-up hooks; the reader, the program's last start-up hook, sets every registered variable once from
// the file. The file is single-byte text of at most 10,240 bytes, "key=value" lines ended by a line
// feed, "#" starting a comment; nothing is trimmed (a space or carriage return belongs to the key or the
// value); at most 256 lines count and keys and values keep at most 32 characters. A key the file does
// not hold, or every key when the file is missing, sets its variable to 0; a later line wins.
#pragma once

#include <cstdint>

enum {
  QUJ_INI_KEY_MAX = 256,
  QUJ_INI_NAME_SIZE = 36,
  QUJ_INI_FILE_MAX = 10240,
  QUJ_INI_LINE_MAX = 256,
  QUJ_INI_TEXT_MAX = 32,
};

enum { QUJ_INI_INT = 0, QUJ_INI_FLOAT = 1 };

struct QUJINIKEY {
  char name[QUJ_INI_NAME_SIZE];  // "" marks a free record
  int32_t type;                  // QUJ_INI_INT or QUJ_INI_FLOAT
  int32_t intValue;
  float floatValue;
  int32_t* intTarget;
  float* floatTarget;
};

extern const char* const kQujIniPath;

// Takes the first free record; with none left logs "[INI FILE] Regist Failed!!!!" and ends the program
// with exit code 1.
void qujIniRegist(const char* name, int32_t type, int32_t* intTarget, float* floatTarget);
// Reads the ini file and sets every registered variable; returns 1.
int32_t qujIniRead();
// The same from another path (tests), and from text in memory (size bytes, or up to a NUL).
int32_t qujIniReadFile(const char* path);
void qujIniApplyText(const char* text, int32_t size);
// The registry (tests, the debug pages): record i, none when free or outside; the number in use.
const QUJINIKEY* qujIniGetKey(int32_t i);
int32_t qujIniGetKeyCount();
// Empties the registry. The program never does; tests do between cases.
void qujIniClearKeys();

// Utilities.
// RGBA preset 0 black, 1 white, 2 grey, 3 red, 4 green, 5 blue (other indices give black).
void qujGetPresetColor(float out[4], int32_t index);
int32_t qujClampInt(int32_t v, int32_t lo, int32_t hi);
float qujClampFloat(float v, float lo, float hi);
// An integer from lo up to hi - 1 (lo when hi is not above lo).
int32_t qujRandRange(int32_t lo, int32_t hi);
// Replaces every occurrence of from in text, in place, left to right; returns text. The caller's buffer
// holds the grown text (the field's paths: "normal" becomes "spring", "fall" or "winter").
char* qujStrReplace(char* text, const char* from, const char* to);
// Moves the string (with its terminator) n bytes further; returns text + n.
char* qujStrShift(char* text, int32_t n);
// The Shift-JIS colour name 0-9, none outside.
const char* qujGetColorName(int32_t index);
