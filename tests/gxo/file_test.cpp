// Loading files by the disc table, the CT list and its archives, and the split read.
#include <cstring>

#include "GxoDiscFixture.h"

namespace {

class FileTest : public GxoDiscFixture {
 protected:
  void SetUp() override {
    GxoDiscFixture::SetUp();
    MakeDisc({{"USRDIR/data/s100.bin", TestBytes(100, 1)},
              {"USRDIR/data/s2048.bin", TestBytes(2048, 2)},
              {"USRDIR/data/s2049.bin", TestBytes(2049, 3)},
              {"USRDIR/data/s4096.bin", TestBytes(4096, 4)},
              {"USRDIR/data/field1.bin", TestBytes(10, 5)},
              {"USRDIR/data/x.bin", TestBytes(30, 6)}});
    StartDisc();
  }
};

// The block's size as the memory manager records it, header excluded.
uint32_t BlockBytes(const void* p) { return (static_cast<const GxoMemBlock*>(p) - 1)->size - kGxoMemHeaderSize; }

TEST_F(FileTest, LoadFileReadsWholeSectorsPlusOne) {
  const struct {
    const char* path;
    size_t size;
    uint8_t seed;
    uint32_t block;
  } cases[] = {
      {"disc0:/PSP_GAME/USRDIR/data/s100.bin", 100, 1, 2048},
      {"disc0:/PSP_GAME/USRDIR/data/s2048.bin", 2048, 2, 4096},
      {"disc0:/PSP_GAME/USRDIR/data/s2049.bin", 2049, 3, 4096},
      {"disc0:/PSP_GAME/USRDIR/data/s4096.bin", 4096, 4, 6144},
  };
  for (const auto& c : cases) {
    void* p = GxoLoadFile(c.path, GXO_MEM_SECTION, 0);
    ASSERT_NE(p, nullptr) << c.path;
    EXPECT_EQ(GxoGetLoadFileCTGroup(), 0);
    EXPECT_EQ(BlockBytes(p), c.block) << c.path;
    EXPECT_EQ(GxoGetFileSize(c.path), int32_t(c.block)) << c.path;
    const std::vector<uint8_t> want = TestBytes(c.size, c.seed);
    EXPECT_EQ(memcmp(p, want.data(), c.size), 0) << c.path;
    GxoFree(p);
  }
  // names missing from the table, and paths too short to hold the prefix
  for (const char* path : {"disc0:/PSP_GAME/USRDIR/data/none.bin", "disc0:/PSP_GAME/", "disc0:/x", ""}) {
    EXPECT_EQ(GxoLoadFile(path, GXO_MEM_SECTION, 0), nullptr) << path;
    EXPECT_EQ(GxoGetFileSize(path), kGxoFileNotListed) << path;
    EXPECT_EQ(GxoReadFile(path, nullptr), kGxoFileNotListed) << path;
  }
  std::vector<uint8_t> buf(4096);
  EXPECT_EQ(GxoReadFile("disc0:/PSP_GAME/USRDIR/data/s2048.bin", buf.data()), 4096);
}

TEST_F(FileTest, NewestArchiveShadowsAndReleaseRemovesExactlyItsGroup) {
  std::vector<uint8_t> older = CtArchive({{"x.bin", {'o', 'x'}}, {"y.bin", {'o', 'y'}}});
  std::vector<uint8_t> newer = CtArchive({{"x.bin", {'n', 'x'}}, {"z.bin", {'n', 'z'}}}, "CTA");
  ASSERT_EQ(GxoEntryCTListSize(older.data(), uint32_t(older.size()), 5), 1);
  ASSERT_EQ(GxoEntryCTListSize(newer.data(), uint32_t(newer.size()), 2), 1);
  EXPECT_EQ(GxoGetCTListCount(), 4);

  const char* x = "disc0:/PSP_GAME/USRDIR/data/x.bin";
  const char* y = "disc0:/PSP_GAME/USRDIR/data/y.bin";
  const char* z = "disc0:/PSP_GAME/USRDIR/data/z.bin";
  auto load = [](const char* path) { return static_cast<const char*>(GxoLoadFile(path, GXO_MEM_SECTION, 1)); };
  EXPECT_EQ(load(x)[0], 'n');
  EXPECT_EQ(GxoGetLoadFileCTGroup(), 2);
  EXPECT_EQ(GxoGetFileSize(x), 2);  // the entry's own size
  EXPECT_EQ(load(y), load(y));      // served in place, the same pointer every time
  EXPECT_EQ(GxoGetLoadFileCTGroup(), 5);
  EXPECT_GE(GxoFindCTList(z), 0);

  GxoReleaseCTList(2);
  EXPECT_EQ(GxoGetCTListCount(), 2);
  EXPECT_EQ(load(x)[0], 'o');
  EXPECT_EQ(GxoGetLoadFileCTGroup(), 5);
  EXPECT_EQ(load(z), nullptr);
  EXPECT_EQ(GxoFindCTList(z), -1);
  GxoReleaseCTList(0);  // nothing
  GxoReleaseCTList(5);
  EXPECT_EQ(GxoGetCTListCount(), 0);
  // back to the disc's own x.bin
  void* disc = GxoLoadFile(x, GXO_MEM_SECTION, 1);
  ASSERT_NE(disc, nullptr);
  EXPECT_EQ(GxoGetLoadFileCTGroup(), 0);
  EXPECT_EQ(memcmp(disc, TestBytes(30, 6).data(), 30), 0);
  GxoFree(disc);

  // the same archive twice: both listed, one release removes both
  ASSERT_EQ(GxoEntryCTListSize(older.data(), uint32_t(older.size()), 3), 1);
  ASSERT_EQ(GxoEntryCTListSize(older.data(), uint32_t(older.size()), 3), 1);
  EXPECT_EQ(GxoGetCTListCount(), 4);
  GxoReleaseCTList(3);
  EXPECT_EQ(GxoGetCTListCount(), 0);
}

TEST_F(FileTest, HeaderOf46And47EntriesPutsTheDataAt2048And4096) {
  for (int n : {46, 47}) {
    std::vector<ArchiveEntry> entries;
    for (int i = 0; i < n; i++) entries.push_back({std::to_string(i) + ".e", {uint8_t(i), uint8_t(n)}});
    std::vector<uint8_t> a = CtArchive(entries);
    GxoResetCTLIST();
    ASSERT_EQ(GxoEntryCTListSize(a.data(), uint32_t(a.size()), 4), 1);
    const uint8_t* first = static_cast<const uint8_t*>(GxoLoadFile("disc0:/PSP_GAME/USRDIR/0.e", 1, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first - a.data(), n == 46 ? 2048 : 4096);
    EXPECT_EQ(first[1], n);
  }
}

TEST_F(FileTest, EntryNamesServeWholePathComponentsOnly) {
  std::vector<uint8_t> a = CtArchive({{"1.bin", {'c'}}, {"font1.gim", {'f'}}, {"start/u.bin", {'u'}}});
  ASSERT_EQ(GxoEntryCTListSize(a.data(), uint32_t(a.size()), 6), 1);
  const struct {
    const char* path;
    char served;  // 0: from the disc or nowhere
  } cases[] = {
      {"disc0:/PSP_GAME/USRDIR/data/start/font1.gim", 'f'}, {"disc0:/PSP_GAME/font1.gim", 'f'},
      {"disc0:/PSP_GAME/USRDIR/data/start/u.bin", 'u'},     {"disc0:/PSP_GAME/USRDIR/data/restart/u.bin", 0},
      {"disc0:/PSP_GAME/USRDIR/data/field1.bin", 0},  // not "1.bin"
      {"disc0:/PSP_GAME/USRDIR/data/1.bin", 'c'},
  };
  for (const auto& c : cases) {
    const char* p = static_cast<const char*>(GxoLoadFile(c.path, GXO_MEM_SECTION, 1));
    if (c.served) {
      ASSERT_NE(p, nullptr) << c.path;
      EXPECT_EQ(*p, c.served) << c.path;
      EXPECT_EQ(GxoGetLoadFileCTGroup(), 6);
    } else {
      EXPECT_EQ(GxoGetLoadFileCTGroup(), 0) << c.path;
      if (p) GxoFree(const_cast<char*>(p));
    }
  }
}

uint32_t Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = uint8_t(v >> (8 * i));
  return v;
}

TEST_F(FileTest, CorruptArchivesAreRefusedWhole) {
  const std::vector<uint8_t> good = CtArchive({{"a.bin", {1, 2, 3}}, {"b.bin", {4}}});
  const struct {
    const char* fault;
    void (*spoil)(std::vector<uint8_t>&);
  } cases[] = {
      {"count past the end", [](std::vector<uint8_t>& b) { Put32(b, 4, 1000); }},
      {"huge count", [](std::vector<uint8_t>& b) { Put32(b, 4, 0xffffffffu); }},
      {"offset past the end", [](std::vector<uint8_t>& b) { Put32(b, 8 + 44 + 4, 0x10000); }},
      {"size past the end", [](std::vector<uint8_t>& b) { Put32(b, 8 + 12, 0xfffffff0u); }},
      {"name without its NUL", [](std::vector<uint8_t>& b) { memset(&b[8 + 44 + 16], 'n', 28); }},
      {"not a CT archive", [](std::vector<uint8_t>& b) { b[2] = 'X'; }},
      {"shorter than its header", [](std::vector<uint8_t>& b) { b.resize(6); }},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bad = good;
    c.spoil(bad);
    GxoResetCTLIST();
    EXPECT_EQ(GxoEntryCTListSize(bad.data(), uint32_t(bad.size()), 2), 0) << c.fault;
    EXPECT_EQ(GxoGetCTListCount(), 0) << c.fault;
  }
  // without a size the archive must come from a load: a block the loader did not hand out is refused
  EXPECT_EQ(GxoEntryCTList(good.data(), 2), 0);
  EXPECT_EQ(GxoEntryCTList(nullptr, 2), 0);
  EXPECT_EQ(GxoGetCTListCount(), 0);
}

TEST_F(FileTest, ArchivesLoadedFromTheDiscRegisterWithTheirLoadedSize) {
  std::vector<uint8_t> arc = CtArchive({{"in.bin", {7, 7}}});
  std::vector<uint8_t> cut(arc.begin(), arc.begin() + 2048);  // the data area is missing
  MakeDisc({{"USRDIR/a.cts", arc}, {"USRDIR/cut.cts", cut}});
  void* a = GxoLoadFile("disc0:/PSP_GAME/USRDIR/a.cts", GXO_MEM_SECTION, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GxoEntryCTList(a, 2), 1);
  // the block holds a further sector, but the archive is checked against the file's own size
  void* c = GxoLoadFile("disc0:/PSP_GAME/USRDIR/cut.cts", GXO_MEM_SECTION, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(GxoEntryCTList(c, 3), 0);
  EXPECT_EQ(GxoGetCTListCount(), 1);
  // an archive loaded a hundred loads ago still has its size; a block given back has none, nor has
  // memory no load returned
  GxoReleaseCTList(2);
  void* old = GxoLoadFile("disc0:/PSP_GAME/USRDIR/a.cts", GXO_MEM_SECTION, 0);
  for (int i = 0; i < 100; i++) GxoFree(GxoLoadFile("disc0:/PSP_GAME/USRDIR/cut.cts", GXO_MEM_SECTION, 0));
  EXPECT_EQ(GxoEntryCTList(old, 2), 1);
  GxoFree(c);
  EXPECT_EQ(GxoEntryCTList(c, 3), 0);
  void* mine = GxoMalloc(4096, GXO_MEM_SECTION, 0);
  std::memcpy(mine, arc.data(), 2048);
  EXPECT_EQ(GxoEntryCTList(mine, 3), 0);
  EXPECT_EQ(GxoGetCTListCount(), 1);
}

// A load whose read fails gives its block back.
TEST_F(FileTest, AFailedReadGivesTheBlockBack) {
  const int32_t before = GxoGetSectionFreeSize(0);
  PlatformDiscInjectError(PlatformDiscOp::Open, kIoErrorNoEntry, 1);  // the raw device cannot be opened
  EXPECT_EQ(GxoLoadFile("disc0:/PSP_GAME/USRDIR/data/s4096.bin", GXO_MEM_SECTION, 0), nullptr);
  EXPECT_EQ(GxoGetSectionFreeSize(0), before);
}

TEST_F(FileTest, AFullListKeepsWhatItRegistered) {
  std::vector<ArchiveEntry> entries;
  for (int i = 0; i < kGxoCTListMax + 5; i++) entries.push_back({std::to_string(i) + ".n", {}});
  std::vector<uint8_t> a = CtArchive(entries);
  EXPECT_EQ(GxoEntryCTListSize(a.data(), uint32_t(a.size()), 4), 0);
  EXPECT_EQ(GxoGetCTListCount(), kGxoCTListMax);
  EXPECT_GE(GxoFindCTList("disc0:/PSP_GAME/599.n"), 0);
  EXPECT_EQ(GxoFindCTList("disc0:/PSP_GAME/600.n"), -1);
}

TEST_F(FileTest, SplitReadRunsAsynchronouslyAndOneAtATime) {
  PlatformDiscSetAsyncPolls(2);
  void* p = DivFileMalloc("disc0:/PSP_GAME/USRDIR/data/s2049.bin", GXO_MEM_SECTION, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GxoIsDivFileEnd(), 0);
  EXPECT_EQ(DivFileMalloc("disc0:/PSP_GAME/USRDIR/data/s100.bin", GXO_MEM_SECTION, 0), nullptr);
  EXPECT_EQ(DivFileSeek("disc0:/PSP_GAME/USRDIR/data/s100.bin"), 0);
  // a name the CT list serves comes back at once, even now
  std::vector<uint8_t> a = CtArchive({{"in.bin", {9}}});
  GxoEntryCTListSize(a.data(), uint32_t(a.size()), 2);
  EXPECT_NE(DivFileMalloc("disc0:/PSP_GAME/in.bin", GXO_MEM_SECTION, 0), nullptr);
  int frames = 0;
  while (!GxoIsDivFileEnd() && frames < 10) {
    GxoUmdFrame();
    frames++;
  }
  EXPECT_EQ(frames, 3);  // two busy polls, then the end
  EXPECT_EQ(memcmp(p, TestBytes(2049, 3).data(), 2049), 0);
  EXPECT_EQ(DivFileMalloc("disc0:/PSP_GAME/USRDIR/data/none.bin", GXO_MEM_SECTION, 0), nullptr);
}

TEST_F(FileTest, SplitReadInterruptedBySuspendIsIssuedAgain) {
  void* p = DivFileMalloc("disc0:/PSP_GAME/USRDIR/data/s4096.bin", GXO_MEM_SECTION, 0);
  ASSERT_NE(p, nullptr);
  memset(p, 0, 4096);  // so that only the second read can fill it
  PlatformDiscSuspend(true);
  GxoUmdFrame();  // the drive is gone: the read is marked for re-issue
  GxoUmdFrame();
  EXPECT_EQ(GxoIsDivFileEnd(), 0);
  PlatformDiscSuspend(false);
  for (int i = 0; i < 10 && !GxoIsDivFileEnd(); i++) GxoUmdFrame();
  EXPECT_EQ(GxoIsDivFileEnd(), 1);
  EXPECT_EQ(memcmp(p, TestBytes(4096, 4).data(), 4096), 0);
}

}  // namespace
