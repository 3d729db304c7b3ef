// quj_discbuild: makes a disc image from a folder tree and the disc file table from an image.
//
//   quj_discbuild image --stage DIR [--list FILE] [--capacity SECTORS] --out IMAGE
//       every file under DIR (or only those named in FILE, one path a line, absolute or relative to
//       DIR), named by its path relative to DIR
//   quj_discbuild table --image IMAGE [--prefix PSP_GAME/] --out FILE.cpp
//       the framework's disc file table: the files under the prefix, named without it
//   quj_discbuild list --image IMAGE
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/common/ToolFiles.h"
#include "tools/common/ToolOptions.h"
#include "tools/discbuild/DiscWriter.h"

namespace fs = std::filesystem;

namespace {

const char kUsage[] =
    "usage: quj_discbuild image --stage DIR [--list FILE] [--capacity SECTORS] --out IMAGE\n"
    "       quj_discbuild table --image IMAGE [--prefix PREFIX] --out FILE.cpp\n"
    "       quj_discbuild list --image IMAGE\n";

int Usage() {
  fputs(kUsage, stderr);
  return 2;
}

int Refuse(const std::string& message) {
  fprintf(stderr, "quj_discbuild: %s\n", message.c_str());
  return 1;
}

bool WriteText(const std::string& path, const std::string& text) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary);
    out << text;
    if (!out.flush()) return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

// The command line's settings.
struct Settings {
  std::string stage, list, out, image, prefix = "PSP_GAME/";
  unsigned long capacity = kDiscDefaultCapacitySectors;
};

std::vector<ToolOption> Options(Settings* o) {
  auto text = [](const char* name, std::string* slot) {
    return ToolOption{name, true, [slot](const std::string& v) {
                        *slot = v;
                        return true;
                      }};
  };
  return {
      text("--stage", &o->stage),
      text("--list", &o->list),
      text("--out", &o->out),
      text("--image", &o->image),
      text("--prefix", &o->prefix),
      {"--capacity", true,
       [o](const std::string& v) {
         char* end = nullptr;
         o->capacity = strtoul(v.c_str(), &end, 10);
         return !v.empty() && *end == 0;
       }},
  };
}

// "image": the files of the staged tree (or of the list) into a disc image.
int MakeImage(const Settings& o) {
  if (o.stage.empty() || o.out.empty()) return Usage();
  const fs::path root = fs::absolute(o.stage).lexically_normal();
  std::vector<DiscFile> files;
  std::string error;
  auto add = [&](const fs::path& p) -> bool {
    const fs::path abs = (p.is_absolute() ? p : root / p).lexically_normal();
    const fs::path rel = abs.lexically_relative(root);
    if (rel.empty() || *rel.begin() == "..") {
      error = "not inside the staged tree " + root.string() + ": " + abs.string();
      return false;
    }
    files.push_back({rel.generic_string(), abs.string(), {}});
    return true;
  };
  if (!o.list.empty()) {
    std::string text;
    if (!ToolReadFile(o.list, &text, &error)) return Refuse(error);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
      if (!line.empty() && !add(line)) return Refuse(error);
  } else {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file() && !add(it->path())) return Refuse(error);
    if (ec) return Refuse("cannot walk " + root.string() + ": " + ec.message());
  }
  if (o.capacity > UINT32_MAX) return Refuse("capacity too large");
  if (!DiscWriteImage(files, o.out, static_cast<uint32_t>(o.capacity), nullptr, &error)) return Refuse(error);
  return 0;
}

// "table" and "list": the directory of an image as the framework's file table, or as text.
int ReadImage(const std::string& command, const Settings& o) {
  if (o.image.empty() || (command == "table" && o.out.empty())) return Usage();
  std::vector<DiscTableEntry> entries;
  std::string error;
  DiscImageIdentity identity{};
  if (!DiscReadDirectory(o.image, &entries, &error, &identity)) return Refuse(error);
  if (command == "list") {
    for (const DiscTableEntry& e : entries) printf("%8u %10u %s\n", e.sector, e.size, e.name.c_str());
    return 0;
  }
  if (!WriteText(o.out, DiscTableSource(entries, o.prefix, fs::path(o.image).filename().string(), identity)))
    return Refuse("cannot write " + o.out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (ToolAnswerHelp(argc, argv, kUsage)) return 0;
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  Settings o;
  if (ParseToolOptions(Options(&o), argc, argv, 2, nullptr).kind != ToolOptionResult::kOk) return Usage();
  if (command == "image") return MakeImage(o);
  if (command == "table" || command == "list") return ReadImage(command, o);
  return Usage();
}
