// The disc builder: sector layout, the directory read back, the generated table, refused input, and
// the tools' command lines.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "common/TempFiles.h"
#include "platform/PlatformDiscImage.h"
#include "tools/discbuild/DiscWriter.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder in the test program's scratch folder.
fs::path TempDir(const char* name) {
  fs::path p = quj_test::TempPath(name);
  // An ASSERT that fails leaves its test before the cleanup at the end, so a folder of the same
  // name may still be there. Clearing it first matters where a test expects that no image exists.
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

// The files are given out of order on purpose. The table read back from the image is checked
// against literal sectors and sizes, and the table the writer returned is then checked against the
// one read.
TEST(DiscBuilder, FilesStartOnSectorsInNameOrderWithASpareSector) {
  const fs::path dir = TempDir("layout");
  const std::string image = (dir / "d.img").string();
  std::vector<DiscFile> files = {
      {"PSP_GAME/USRDIR/b2048.bin", "", std::vector<uint8_t>(2048, 2)},
      {"PSP_GAME/USRDIR/a1.bin", "", std::vector<uint8_t>(1, 1)},
      {"PSP_GAME/USRDIR/c2049.bin", "", std::vector<uint8_t>(2049, 3)},
      {"PSP_GAME/USRDIR/d0.bin", "", {}},
      {"UMD_DATA.BIN", "", std::vector<uint8_t>(10, 4)},
  };
  std::vector<DiscTableEntry> written, read;
  std::string error;
  ASSERT_TRUE(DiscWriteImage(files, image, 1000, &written, &error)) << error;
  DiscImageIdentity identity{};
  ASSERT_TRUE(DiscReadDirectory(image, &read, &error, &identity)) << error;
  // header sector, one directory sector, then the files
  const struct {
    const char* name;
    // A start is the previous start plus the previous size rounded up to whole sectors, with at
    // least one sector per file. c2049.bin spills one byte over and takes 4 and 5, and the empty
    // d0.bin still takes 6, which puts UMD_DATA.BIN at 7.
    uint32_t sector, size;
  } expect[] = {{"PSP_GAME/USRDIR/a1.bin", 2, 1},
                {"PSP_GAME/USRDIR/b2048.bin", 3, 2048},
                {"PSP_GAME/USRDIR/c2049.bin", 4, 2049},
                {"PSP_GAME/USRDIR/d0.bin", 6, 0},
                {"UMD_DATA.BIN", 7, 10}};
  // This has to stop the test on a mismatch, since the loop below indexes expect by the entries
  // read.
  ASSERT_EQ(read.size(), std::size(expect));
  for (size_t i = 0; i < read.size(); i++) {
    EXPECT_EQ(read[i].name, expect[i].name);
    EXPECT_EQ(read[i].sector, expect[i].sector) << expect[i].name;
    EXPECT_EQ(read[i].size, expect[i].size) << expect[i].name;
    EXPECT_EQ(written[i].sector, read[i].sector);
  }
  // the last file's sector and one spare sector after it
  EXPECT_EQ(fs::file_size(image), 9u * kDiscSectorSize);
  std::ifstream in(image, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes[4 * 2048 + 2048], 3);  // the 2049th byte of c2049.bin in its second sector
  // The byte just after the file's end is zero padding.
  EXPECT_EQ(bytes[4 * 2048 + 2049], 0);

  // the identity: the image's size and the checksum of its header and directory sectors
  EXPECT_EQ(identity.bytes, 9u * kDiscSectorSize);
  EXPECT_EQ(identity.checksum, DiscImageChecksum(reinterpret_cast<const uint8_t*>(bytes.data()), 2 * 2048));
  // The prefix both selects and shortens: names under PSP_GAME/ lose it, and UMD_DATA.BIN, which
  // lies outside, is dropped, so five files give a count of 4.
  const std::string src = DiscTableSource(read, "PSP_GAME/", "d.img", identity);
  char idLine[96];
  // The size is written in decimal, 9 * 2048 = 18432, and the checksum as eight hex digits.
  std::snprintf(idLine, sizeof idLine, "GxoDiscFileTableImage = {%dull, 0x%08xu};", 9 * 2048, identity.checksum);
  EXPECT_NE(src.find(idLine), std::string::npos) << src;
  EXPECT_NE(src.find("{\"USRDIR/a1.bin\", 2u, 1u},\n    {\"USRDIR/b2048.bin\", 3u, 2048u}"), std::string::npos) << src;
  EXPECT_EQ(src.find("UMD_DATA"), std::string::npos);
  EXPECT_NE(src.find("GxoDiscFileTableCount = 4;"), std::string::npos);
  fs::remove_all(dir);
}

TEST(DiscBuilder, RefusesBadInputAndLeavesNoImage) {
  const fs::path dir = TempDir("refuse");
  const std::string image = (dir / "d.img").string();
  const struct {
    // A DiscFile is the name on the disc, a host path to read from, and the bytes themselves when
    // the path is empty. Only gone.bin uses the path.
    std::vector<DiscFile> files;
    uint32_t capacity;
    const char* message;
  } cases[] = {
      {{{std::string(kDiscNameField, 'x'), "", {}}}, 1000, "name too long"},
      {{{"a/b", "", {}}, {"a/b", "", {1}}}, 1000, "duplicate name: a/b"},
      {{{"/abs", "", {}}}, 1000, "not a relative file path"},
      {{{"", "", {}}}, 1000, "empty name"},
      {{{"big.bin", "", std::vector<uint8_t>(3 * 2048)}}, 5, "does not fit on the disc: big.bin"},
      {{{"gone.bin", (dir / "missing").string(), {}}}, 1000, "cannot read"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(DiscWriteImage(c.files, image, c.capacity, nullptr, &error)) << c.message;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // The cases share one image path, so an image left by one refusal would also fail the cases
    // after it.
    EXPECT_FALSE(fs::exists(image));
  }
  // the same file fits one sector larger: header, directory, 3 sectors, spare
  std::string error;
  EXPECT_TRUE(DiscWriteImage({{"big.bin", "", std::vector<uint8_t>(3 * 2048)}}, image, 6, nullptr, &error)) << error;
  fs::remove_all(dir);
}

TEST(DiscBuilder, RefusesDamagedImages) {
  const fs::path dir = TempDir("damaged");
  const std::string image = (dir / "d.img").string();
  std::string error;
  ASSERT_TRUE(DiscWriteImage({{"a", "", {1, 2}}}, image, 100, nullptr, &error));
  std::vector<DiscTableEntry> entries;
  // The image is four sectors: header, directory, the file and the spare. The byte cut off belongs
  // to the spare one, so the image is refused on its length although the directory and the file
  // are whole.
  fs::resize_file(image, fs::file_size(image) - 1);
  EXPECT_FALSE(DiscReadDirectory(image, &entries, &error));
  // The temporary stream truncates the image and closes at the end of the statement, so the text
  // is on disk before the next read.
  std::ofstream(image) << "not an image";
  EXPECT_FALSE(DiscReadDirectory(image, &entries, &error));
  EXPECT_NE(error.find("not a disc image"), std::string::npos);
  fs::remove_all(dir);
}

// The command lines refuse bad input with a message naming the fault and exit code 1.
TEST(ToolCommandLines, RefuseWithAClearMessage) {
  const fs::path dir = TempDir("cli");
  std::ofstream(dir / "x.bin") << "x";
  fs::create_directories(dir / "stage");
  std::ofstream(dir / "stage" / std::string(130, 'n')) << "x";
  const std::string bin = QUJ_BINARY_DIR "/tools/";
  // This input exists and can be read, which leaves the names as the only fault in the commands
  // that use it.
  const std::string x = (dir / "x.bin").string();
  const struct {
    std::string command;
    const char* message;
  } cases[] = {
      {bin + "ctarc/quj_ctarc --kind CTS --out " + (dir / "a.cts").string() + " " + std::string(30, 'c') + "=" + x,
       "name too long"},
      {bin + "ctarc/quj_ctarc --kind CTS --out " + (dir / "a.cts").string() + " a=" + x + " a=" + x,
       "duplicate name: a"},
      {bin + "gma/quj_gma --out " + (dir / "a.gma").string() + " waytoolongname.gim=" + x, "name too long"},
      {bin + "discbuild/quj_discbuild image --stage " + (dir / "stage").string() + " --out " + (dir / "d.img").string(),
       "name too long"},
  };
  for (const auto& c : cases) {
    const std::string err = (dir / "err.txt").string();
    const int status = std::system((c.command + " 2>" + err).c_str());
    // std::system returns a wait status, not the exit code, so it is unpacked first. Asking for
    // exactly 1 also tells a refusal from a tool the shell could not find, which gives 127.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << c.command;
    std::ifstream in(err);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
  }
  fs::remove_all(dir);
}

}  // namespace
