// Scratch files of a test program: one folder under the test's temporary folder (::testing::TempDir()),
// "quj_<pid>/", made on first use and removed with everything in it when the program ends with every
// test passed (a failing program keeps it, for a look). A death test's child process works in its
// parent's folder, so what it leaves goes with the parent's. Tests write nowhere else.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quj_test {

namespace detail {
inline std::string FolderOf(pid_t pid) {
  std::string base = ::testing::TempDir();
  if (base.empty() || base.back() != '/') base += '/';
  return base + "quj_" + std::to_string(pid) + "/";
}
// Removes this process's folder once every test has run, if every test passed.
struct TempFolderCleaner : ::testing::Environment {
  void TearDown() override {
    if (!::testing::UnitTest::GetInstance()->Passed()) return;
    std::error_code ec;
    std::filesystem::remove_all(FolderOf(getpid()), ec);
  }
};
inline const bool tempFolderCleanerAdded = (::testing::AddGlobalTestEnvironment(new TempFolderCleaner), true);
}  // namespace detail

// The program's scratch folder, ending with "/".
inline const std::string& TempFolder() {
  static const std::string folder = [] {
    const bool deathTestChild = !GTEST_FLAG_GET(internal_run_death_test).empty();
    std::string path = detail::FolderOf(deathTestChild ? getppid() : getpid());
    // A folder of this number left by an earlier process that failed (its folder is kept) is stale.
    std::error_code ec;
    if (!deathTestChild) std::filesystem::remove_all(path, ec);
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) ADD_FAILURE() << "cannot make the scratch folder " << path;
    return path;
  }();
  return folder;
}

// A path in the scratch folder.
inline std::string TempPath(const std::string& name) { return TempFolder() + name; }

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  EXPECT_TRUE(out.good()) << "cannot write " << path;
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace quj_test
