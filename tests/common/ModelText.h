// Models for tests and benchmarks, written by the model writer from their text form and relocated (and
// so bound) in console memory, and the sources of the sample disc's models.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/ConsoleFile.h"
#include "k5w/K5WBind.h"
#include "k5w/K5WModel.h"
#include "tools/k5wwriter/K5WWriter.h"

namespace quj_test {

// The model of a text description with its texture names resolved against names (none: untextured);
// null with the reason in *error when the text, the writer or the relocation refuses it. Files the
// text names are looked up from the repository's root.
inline std::unique_ptr<ConsoleFile> ModelFromText(const std::string& text, std::string* error,
                                                  const K5WTextureNameRecord* names = nullptr, uint32_t count = 0) {
  k5wtool::ModelDesc desc;
  std::vector<uint8_t> bytes;
  if (!k5wtool::ParseModelText(text, QUJ_SOURCE_DIR, &desc, error) || !k5wtool::WriteModel(desc, &bytes, error)) {
    return nullptr;
  }
  auto file = std::make_unique<ConsoleFile>(bytes);
  const int code = K5WModel__Relocate(file->as<K5WModel>(), file->size());
  if (code != 0) {
    *error = "the engine refuses the model (code " + std::to_string(code) + ")";
    return nullptr;
  }
  K5WModel__ResolveTextureNames(file->as<K5WModel>(), names, count);
  return file;
}

// The text of a sample disc model or motion (disc/models/NAME); empty with the reason in *error.
inline std::string SampleDiscSource(const char* name, std::string* error) {
  std::string text;
  if (!k5wtool::ReadFile(std::string(QUJ_SOURCE_DIR) + "/disc/models/" + name, &text, error)) return {};
  return text;
}

}  // namespace quj_test
