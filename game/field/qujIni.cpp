// The ini file reader, its key registry and the field's small utilities (see qujIni.h).
#include "game/field/qujIni.h"

#include <cstdlib>
#include <cstring>

#include "gxo/GxoDebug.h"
#include "platform/PlatformDisc.h"
#include "platform/PlatformKernel.h"

const char* const kQujIniPath = "disc0:/PSP_GAME/USRDIR/data/quj.ini";

namespace {

QUJINIKEY iniKeys[QUJ_INI_KEY_MAX];

// One line of the file as the scan splits it.
struct IniLine {
  char key[QUJ_INI_TEXT_MAX + 1];
  char value[QUJ_INI_TEXT_MAX + 1];
};

// 256 lines of 66 bytes, kept static rather than on the stack; each scan overwrites the last one.
IniLine iniLines[QUJ_INI_LINE_MAX];

// Finds the end by strlen, so the field must be zeroed before its first character, as ScanLines
// does.
void Append(char* field, char c) {
  const size_t n = strlen(field);
  if (n < QUJ_INI_TEXT_MAX) {  // longer keys and values keep their first 32 characters
    field[n] = c;
    field[n + 1] = 0;
  }
}

// Splits the text into lines of key and value; lines past the 256th are ignored.
int32_t ScanLines(const char* text, int32_t size) {
  memset(iniLines, 0, sizeof(iniLines));
  int32_t line = 0;
  bool comment = false, equal = false;
  for (int32_t i = 0; i < size && text[i] != 0; i++) {
    const char c = text[i];
    if (c == '\n') {
      line++;
      comment = equal = false;
      if (line >= QUJ_INI_LINE_MAX) break;
    } else if (c == '#') {
      comment = true;
    } else if (c == '=') {
      // Each "=" is dropped, not only the first: "a=b=c" gives key "a" and value "bc".
      equal = true;
    } else if (!comment) {
      Append(equal ? iniLines[line].value : iniLines[line].key, c);
    }
  }
  // The last line counts without a line feed: "a=1", a line feed and "b=2" end with line at 1 and
  // return 2.
  return line < QUJ_INI_LINE_MAX ? line + 1 : QUJ_INI_LINE_MAX;
}

}  // namespace

// The same name may be registered twice; both records then get the value. A name longer than 32
// characters fits the record but never matches, since keys from the file are cut at 32.
void qujIniRegist(const char* name, int32_t type, int32_t* intTarget, float* floatTarget) {
  for (QUJINIKEY& key : iniKeys) {
    if (key.name[0] != 0) continue;
    strncpy(key.name, name, QUJ_INI_NAME_SIZE - 1);
    key.name[QUJ_INI_NAME_SIZE - 1] = 0;
    key.type = type;
    // Only the target that fits the type is kept, so the apply step never writes through the wrong
    // pointer type.
    key.intTarget = type == QUJ_INI_INT ? intTarget : nullptr;
    key.floatTarget = type == QUJ_INI_INT ? nullptr : floatTarget;
    key.intValue = 0;
    key.floatValue = 0.0f;
    return;
  }
  GxoPrintf("[INI FILE] Regist Failed!!!!\n");
  PlatformExitProcess(1);
}

void qujIniApplyText(const char* text, int32_t size) {
  const int32_t lines = ScanLines(text, size);
  for (QUJINIKEY& key : iniKeys) {  // a key the text does not hold reads as 0
    key.intValue = 0;
    key.floatValue = 0.0f;
  }
  for (int32_t l = 0; l < lines; l++) {
    const IniLine& line = iniLines[l];
    // Blank and comment-only lines end up here with an empty key.
    if (line.key[0] == 0) continue;
    for (QUJINIKEY& key : iniKeys) {
      if (key.name[0] == 0 || strcmp(line.key, key.name) != 0) continue;
      if (key.type == QUJ_INI_INT)
        key.intValue = atoi(line.value);
      else
        key.floatValue = static_cast<float>(atof(line.value));
    }
  }
  // Targets are written only after the whole text is read, so a variable goes straight to its
  // final value. Free records are counted too, which makes the logged number the registry index.
  int32_t record = 0;
  for (QUJINIKEY& key : iniKeys) {
    if (key.name[0] != 0) {
      if (key.type == QUJ_INI_INT) {
        if (key.intTarget != nullptr) *key.intTarget = key.intValue;
        GxoPrintf("%d %s %d\n", record, key.name, key.intValue);
      } else {
        if (key.floatTarget != nullptr) *key.floatTarget = key.floatValue;
        GxoPrintf("%d %s %f\n", record, key.name, key.floatValue);
      }
    }
    record++;
  }
}

int32_t qujIniReadFile(const char* path) {
  // one byte more than is read, so the text always ends in a NUL
  static char buffer[QUJ_INI_FILE_MAX + 1];
  // The buffer is reused between calls; without clearing, a missing or shorter file would leave
  // old text to be parsed.
  memset(buffer, 0, sizeof(buffer));
  GxoPrintf("file %s\n", path);
  const SceUID fd = sceIoOpen(path, kIoReadOnly, 0);
  if (fd < 0) {
    GxoPrintf("[INI FILE] ERROR!!  %s\n", path);
  } else {
    int32_t got = 0;
    // A read may return less than asked, so it repeats until the buffer is full, the file ends or
    // an error comes.
    while (got < QUJ_INI_FILE_MAX) {
      const int n = sceIoRead(fd, buffer + got, QUJ_INI_FILE_MAX - got);
      if (n <= 0) break;
      got += n;
    }
    sceIoClose(fd);
  }
  GxoPrintf("file %d\n", static_cast<int>(fd));
  // Runs even if the open failed: the empty text then sets every registered variable to 0.
  qujIniApplyText(buffer, QUJ_INI_FILE_MAX);
  return 1;
}

int32_t qujIniRead() { return qujIniReadFile(kQujIniPath); }

const QUJINIKEY* qujIniGetKey(int32_t i) {
  if (i < 0 || i >= QUJ_INI_KEY_MAX || iniKeys[i].name[0] == 0) return nullptr;
  return &iniKeys[i];
}

int32_t qujIniGetKeyCount() {
  int32_t n = 0;
  for (const QUJINIKEY& key : iniKeys) n += key.name[0] != 0;
  return n;
}

void qujIniClearKeys() { memset(iniKeys, 0, sizeof(iniKeys)); }

// ---- Utilities

void qujGetPresetColor(float out[4], int32_t index) {
  static const float kPresets[6][4] = {{0, 0, 0, 1}, {1, 1, 1, 1}, {0.6f, 0.6f, 0.6f, 1},
                                       {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  const float* c = index >= 0 && index < 6 ? kPresets[index] : kPresets[0];
  memcpy(out, c, sizeof(kPresets[0]));
}

int32_t qujClampInt(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// A NaN fails both comparisons and comes back unchanged.
float qujClampFloat(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

int32_t qujRandRange(int32_t lo, int32_t hi) {
  if (hi <= lo) return lo;
  // lo -2 and hi 3 give a remainder of 0 to 4, so -2 to 2.
  return lo + static_cast<int32_t>(static_cast<uint32_t>(rand()) % static_cast<uint32_t>(hi - lo));
}

// n may be negative to close a gap, as qujStrReplace uses it; memmove copes with the overlap.
char* qujStrShift(char* text, int32_t n) {
  memmove(text + n, text, strlen(text) + 1);
  return text + n;
}

char* qujStrReplace(char* text, const char* from, const char* to) {
  const size_t fromLen = strlen(from), toLen = strlen(to);
  // strstr finds an empty string at every position, so the loop below would not end properly.
  if (fromLen == 0) return text;
  char* p = text;
  while ((p = strstr(p, from)) != nullptr) {
    // Moves the tail behind the match before the new text goes in. "normal" to "fall" shifts it by
    // 4 - 6 = -2, "normal" to "winter" by 0.
    qujStrShift(p + fromLen, static_cast<int32_t>(toLen) - static_cast<int32_t>(fromLen));
    memcpy(p, to, toLen);
    // Going on behind the inserted text keeps a replacement that contains from from being replaced
    // again.
    p += toLen;
  }
  return text;
}

const char* qujGetColorName(int32_t index) {
  // Nine bytes fit the longest name, four two-byte Shift-JIS characters and the NUL, so the
  // literals must be compiled as Shift-JIS.
  static const char kNames[10][9] = {"白", "黄色", "オレンジ", "赤", "ピンク", "青", "緑", "紫", "茶色", "黒"};
  return index >= 0 && index < 10 ? kNames[index] : nullptr;
}
