// The download states over the game on the sample disc: a crossword or a jigsaw picture received from
// the service lands in KMCW.BIN or KMBJ.BIN; downloads from elsewhere, too long or cut short are refused
// and end in the failure dialog with nothing written; a failed save asks whether to go on without it, one
// without room first offers to delete data.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/TempFiles.h"
#include "field/FieldFixture.h"
#include "game/menu/hobiJigsawWin.h"
#include "game/online/voraBrowser.h"
#include "game/online/voraDownload.h"
#include "game/state/voraEventFlag.h"
#include "platform/PlatformSavedata.h"

namespace {

constexpr int32_t kNetCrossCompFlag = QX_EVENT_FLAG_CROSS_COMP + 22;
constexpr char kBase[] = "http://127.0.0.1:18080/";

// A crossword record of side 5 without clues, as the stand-in service serves it.
std::vector<uint8_t> Crossword(size_t size = 9816) {
  std::vector<uint8_t> bytes(size, 0);
  bytes[0] = 5;
  return bytes;
}

class OnlineDownload : public FieldFixture {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    root_ = quj_test::TempPath("online-download");
    std::filesystem::remove_all(root_);
    PlatformSavedataReset();
    PlatformSavedataSetRoot(root_);
    EnterField(22, 1);
    std::snprintf(voraGetBrowserTexts()->base, 512, "%s", kBase);
  }
  void TearDown() override {
    PlatformSavedataReset();
    FieldFixture::TearDown();
  }
  // The download received in chunks as the browser hands it over; then the states from its end.
  void Receive(const std::string& url, const std::vector<uint8_t>& bytes, int32_t announced) {
    ASSERT_EQ(voraDownloadAccept(url.c_str(), announced), 1) << url;
    for (size_t at = 0; at < bytes.size(); at += 4096) {
      const int n = int(std::min<size_t>(4096, bytes.size() - at));
      if (downloadCallback(bytes.data() + at, n) < 0) break;
    }
    voraBrowserState = VORA_BROWSER_STATE_DOWNLOAD_END;
  }
  // Frames of the game with the download states until the state is one of the two (at most 400).
  void RunUntil(int32_t a, int32_t b = -1) {
    for (int i = 0; i < 400 && voraBrowserState != a && voraBrowserState != b; i++) {
      kmFrameLoopOnce();
      if (voraBrowserState >= VORA_BROWSER_STATE_DOWNLOAD && voraBrowserState <= VORA_BROWSER_STATE_DOWNLOAD_LAST)
        voraDownloadFrame();
    }
    ASSERT_TRUE(voraBrowserState == a || voraBrowserState == b) << voraBrowserState;
  }
  // The save file's bytes ("" when it was not written).
  std::string File(const char* name) const {
    if (!std::filesystem::exists(root_)) return "";
    for (const auto& e : std::filesystem::recursive_directory_iterator(root_))
      if (e.path().filename() == name) return quj_test::ReadText(e.path().string());
    return "";
  }
  std::string root_;
};

TEST_F(OnlineDownload, ACrosswordAndAJigsawPictureReachTheirFiles) {
  kmvoraSetEventFlag(kNetCrossCompFlag);
  const std::vector<uint8_t> cross = Crossword();
  Receive(std::string(kBase) + "word/cross.bin", cross, int32_t(cross.size()));
  RunUntil(VORA_BROWSER_STATE_BROWSE);
  EXPECT_EQ(File("KMCW.BIN"), std::string(cross.begin(), cross.end()));
  EXPECT_EQ(kmvoraGetEventFlag(kNetCrossCompFlag), 0) << "the new crossword is not solved";

  std::vector<uint8_t> jigsaw(VORA_DOWNLOAD_HEADER_SIZE, 0);
  std::memcpy(jigsaw.data(), "20051225", 8);
  for (int i = 0; i < 1024; i++) jigsaw.push_back(uint8_t(i * 7));
  Receive(std::string(kBase) + "jigsaw/pic.bin", jigsaw, int32_t(jigsaw.size()));
  RunUntil(VORA_BROWSER_STATE_BROWSE);
  const std::string file = File("KMBJ.BIN");
  ASSERT_EQ(file.size(), 71852u);
  auto u32 = [&](size_t at) { return uint32_t(uint8_t(file[at])) | uint32_t(uint8_t(file[at + 1])) << 8; };
  EXPECT_EQ(u32(0), 1024u);
  EXPECT_EQ(u32(4), 512u);
  EXPECT_EQ(file.substr(12, 8), std::string("jig.ffb\0", 8));
  EXPECT_EQ(file.substr(76, 4), "dwnj");
  EXPECT_EQ(file.substr(144, 1024), std::string(jigsaw.begin() + 32, jigsaw.end()));
  EXPECT_EQ(u32(71824), 2005u);
  EXPECT_EQ(u32(71828), 12u);
  EXPECT_EQ(u32(71832), 25u);
  EXPECT_EQ(voraJigsawIsSolved(kVoraJigsawBonus), 0) << "the bonus puzzle is laid out and shuffled";
}

TEST_F(OnlineDownload, DownloadsThatDoNotFitAreRefused) {
  const std::string word = std::string(kBase) + "word/cross.bin", jig = std::string(kBase) + "jigsaw/pic.bin";
  // Refused when offered: from another host, or announced longer than the kind allows.
  EXPECT_EQ(voraDownloadAccept("http://evil.example/word/cross.bin", 9816), 0);
  EXPECT_EQ(voraDownloadAccept("http://evil.example/?http://127.0.0.1:18080/word/", 9816), 0);
  EXPECT_EQ(voraDownloadAccept(word.c_str(), 9817), 0);
  EXPECT_EQ(voraDownloadAccept(jig.c_str(), VORA_DOWNLOAD_HEADER_SIZE + VORA_JIGSAW_PICTURE_ROOM + 1), 0);
  // Accepted, but what arrived is not whole: failed, nothing written.
  struct Case {
    const char* what;
    std::string url;
    std::vector<uint8_t> bytes;
    int32_t announced;
  } cases[] = {
      {"a crossword 100 bytes short", word, Crossword(9716), 9716},
      {"fewer bytes than announced", word, Crossword(9000), 9816},
      {"longer than a crossword, no size announced", word, Crossword(9817), 0},
      {"a jigsaw header without a picture", jig, std::vector<uint8_t>(32, '0'), 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Receive(c.url, c.bytes, c.announced);
    RunUntil(VORA_BROWSER_STATE_ERROR_EXIT);
  }
  EXPECT_EQ(File("KMCW.BIN"), "");
  EXPECT_EQ(File("KMBJ.BIN"), "");
}

// A crossword whose save fails asks whether to go on without it: yes browses on with the crossword
// unsaved, no saves again.
TEST_F(OnlineDownload, AFailedSaveAsksWhetherToGoOn) {
  for (const char* answer : {"yes", "no"}) {
    SCOPED_TRACE(answer);
    kmvoraSetEventFlag(kNetCrossCompFlag);
    const std::vector<uint8_t> cross = Crossword();
    Receive(std::string(kBase) + "word/cross.bin", cross, int32_t(cross.size()));
    PlatformSavedataFailNext(SavedataWriteStep::kWrite, EIO);
    RunUntil(VORA_BROWSER_STATE_DOWNLOAD_NOSAVE_WAIT);
    for (int i = 0; i < 20; i++) kmFrameLoopOnce();  // the question opens
    if (std::string(answer) == "no") Tap("right");
    for (int i = 0; i < 4; i++) kmFrameLoopOnce();
    Tap("circle");
    RunUntil(VORA_BROWSER_STATE_BROWSE);
    EXPECT_EQ(kmvoraGetEventFlag(kNetCrossCompFlag), std::string(answer) == "yes" ? 1 : 0);
    EXPECT_EQ(File("KMCW.BIN").size(), std::string(answer) == "yes" ? 0u : 9816u);
  }
}

// A save without room offers to delete data first; declining that asks whether to go on without the
// save, and yes browses on.
TEST_F(OnlineDownload, ASaveWithoutRoomOffersToDeleteData) {
  const std::vector<uint8_t> cross = Crossword();
  Receive(std::string(kBase) + "word/cross.bin", cross, int32_t(cross.size()));
  PlatformSavedataFailNext(SavedataWriteStep::kWrite, ENOSPC);
  RunUntil(VORA_BROWSER_STATE_DOWNLOAD_DELETE_WAIT);
  for (int i = 0; i < 20; i++) kmFrameLoopOnce();
  Tap("right");
  for (int i = 0; i < 4; i++) kmFrameLoopOnce();
  Tap("circle");
  RunUntil(VORA_BROWSER_STATE_DOWNLOAD_NOSAVE_WAIT);
  for (int i = 0; i < 20; i++) kmFrameLoopOnce();
  Tap("circle");
  RunUntil(VORA_BROWSER_STATE_BROWSE);
  EXPECT_EQ(File("KMCW.BIN"), "");
}

}  // namespace
