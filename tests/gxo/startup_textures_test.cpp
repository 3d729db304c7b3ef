// The start-up texture archives: the sample disc's textures registered by the program's start-up and
// kept by every purge, and the registration of an archive's entries: names cut at their last ".", a
// name already registered skipped and not listed, a missing or damaged archive, a full list.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "GxoDiscFixture.h"
#include "LayersTestUtil.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "gxo/kmMain.h"
#include "tools/gma/GmaWriter.h"

namespace {

using namespace layers_test;

std::vector<std::string> ListedKeys() {
  std::vector<std::string> keys;
  for (int32_t i = 0; i < kmStartUpTexList.count; i++) keys.push_back(Gxo3DGetTextureKey(kmStartUpTexList.id[i]));
  return keys;
}

std::vector<uint8_t> Gma(const std::vector<std::string>& names) {
  static const std::vector<uint8_t> gim = SolidGim(8, 8, 0xff204080);
  std::vector<ArchiveEntry> entries;
  for (const std::string& n : names) entries.push_back({n, gim});
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(GmaBuildArchive(entries, &out, &error)) << error;
  return out;
}

void PutU32(std::vector<uint8_t>* b, size_t at, uint32_t v) { std::memcpy(b->data() + at, &v, 4); }

// The program's start-up on the sample disc; the archives a test makes are served from a disc of its
// own afterwards.
class StartUpTextures : public GxoDiscFixture {
 protected:
  void SetUp() override { StartProgram(); }
  // Registers the archive as "disc0:/PSP_GAME/USRDIR/start.gma" on a disc of its own; the log it wrote.
  std::string Enter(const std::vector<uint8_t>& archive) {
    MakeDisc({{"USRDIR/start.gma", archive}});
    PlatformSetLogEnabled(true);
    ::testing::internal::CaptureStderr();
    kmEntryGmaTextures("disc0:/PSP_GAME/USRDIR/start.gma");
    return ::testing::internal::GetCapturedStderr();
  }
};

TEST_F(StartUpTextures, TheSampleDiscsArchivesRegisterTheirTexturesInOrderAndPurgesKeepThem) {
  // tex1.gma, tex2.gma and u001.gma of quj, in the order the start-up reads them
  EXPECT_EQ(ListedKeys(), (std::vector<std::string>{"fade", "cursor", "frame", "loading"}));
  for (int32_t i = 0; i < kmStartUpTexList.count; i++) {
    const GxoTexID id = kmStartUpTexList.id[i];
    ASSERT_NE(Gxo3DGetTexture(id), nullptr) << Gxo3DGetTextureKey(id);
    EXPECT_NE(Gxo3DGetTextureImage(id, 0), nullptr) << Gxo3DGetTextureKey(id);
  }
  Gxo3DReleaseUnusedTextures();
  for (int32_t i = 0; i < kmStartUpTexList.count; i++)
    EXPECT_EQ(Gxo3DGetTextureRefCount(kmStartUpTexList.id[i]), 1) << Gxo3DGetTextureKey(kmStartUpTexList.id[i]);
}

TEST_F(StartUpTextures, NamesAreCutAtTheirLastDotAndANameRegisteredBeforeIsSkipped) {
  const GxoTexID fade = Gxo3DGetTextureID("fade");
  const int32_t fadeRefs = Gxo3DGetTextureRefCount(fade);
  Enter(Gma({"fade.gim", "sky.day.gim", "sea.tm2"}));
  EXPECT_EQ(ListedKeys(), (std::vector<std::string>{"fade", "cursor", "frame", "loading", "sky.day", "sea"}));
  EXPECT_EQ(Gxo3DGetTextureRefCount(fade), fadeRefs) << "no second reference, no second entry";
}

TEST_F(StartUpTextures, AMissingOrDamagedArchiveRegistersNothingOutsideIt) {
  const int32_t before = kmStartUpTexList.count;
  const int32_t textures = Gxo3DGetTextureCount();
  MakeDisc({{"USRDIR/other.bin", {1, 2, 3}}});
  PlatformSetLogEnabled(true);
  ::testing::internal::CaptureStderr();
  kmEntryGmaTextures("disc0:/PSP_GAME/USRDIR/start.gma");
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot load disc0:/PSP_GAME/USRDIR/start.gma"),
            std::string::npos);

  std::vector<uint8_t> tooMany = Gma({"a.gim", "b.gim"});
  PutU32(&tooMany, 0, 1000);  // more entries than the file holds
  EXPECT_NE(Enter(tooMany).find("holds 1000 entries"), std::string::npos);
  EXPECT_EQ(kmStartUpTexList.count, before);
  EXPECT_EQ(Gxo3DGetTextureCount(), textures);

  std::vector<uint8_t> pastTheEnd = Gma({"a.gim", "b.gim"});
  PutU32(&pastTheEnd, 4 + 4, 1u << 20);  // entry 0's data reaches past what was loaded
  EXPECT_NE(Enter(pastTheEnd).find("entry 0 lies outside the archive"), std::string::npos);
  EXPECT_EQ(Gxo3DGetTextureID("a"), -1);
  EXPECT_EQ(ListedKeys().back(), "b");
}

std::string Key(int32_t i) {
  char key[16];
  std::snprintf(key, sizeof key, "t%d", int(i));
  return key;
}

TEST_F(StartUpTextures, TexturesBeyondTheListAreRegisteredButNotListed) {
  const int32_t room = kmStartUpTexMax - kmStartUpTexList.count;
  std::vector<std::string> names;
  for (int32_t i = 0; i < room + 3; i++) names.push_back(Key(i) + ".gim");
  const std::string log = Enter(Gma(names));
  EXPECT_EQ(kmStartUpTexList.count, kmStartUpTexMax);
  EXPECT_EQ(ListedKeys().back(), Key(room - 1));
  for (int32_t i = room; i < room + 3; i++) {
    EXPECT_GE(Gxo3DGetTextureID(Key(i).c_str()), 0) << Key(i);
    EXPECT_NE(log.find("kmStartUpTexList BUFFER OVER " + Key(i)), std::string::npos) << Key(i);
  }
}

}  // namespace
