// The ini file: the text split into lines, keys and values, and the registered variables set from it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/field/qujIni.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2 * QUJ_INI_FILE_MAX) return 0;
  static int32_t a, b;
  static float f;
  qujIniClearKeys();
  qujIniRegist("KinokoRecoveryRate", QUJ_INI_INT, &a, nullptr);
  qujIniRegist("item_haifu_fruit_1", QUJ_INI_INT, &b, nullptr);
  qujIniRegist("ratio", QUJ_INI_FLOAT, nullptr, &f);
  // the reader's buffer: at most 10,240 bytes of the file, always followed by a NUL
  std::vector<char> text(data, data + (size < size_t{QUJ_INI_FILE_MAX} ? size : size_t{QUJ_INI_FILE_MAX}));
  text.push_back(0);
  qujIniApplyText(text.data(), static_cast<int32_t>(text.size() - 1));
  qujIniClearKeys();
  return 0;
}
