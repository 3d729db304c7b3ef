// The texture table: shared keys and reference counts, freed ids handed out again, the purge against
// the keepers, the black default texture of ids without one, and the table's limits.
#include <gtest/gtest.h>

#include "LayersTestUtil.h"
#include "gxo/GxoMem.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3D.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "gxo/gxofont/GxoFont.h"
#include "k5w/K5WPicture.h"

namespace {

using namespace layers_test;

// Each test starts the whole program first, so the table already holds the start-up's textures.
// Tests therefore compare counts with a value taken beforehand, or work out what is left, rather
// than expect fixed totals.
class TextureTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = &StartProgram();
    gim_ = SolidGim(8, 8, 0xff00ff00);
  }
  // Registers the same small solid image under any key, so only the key tells entries apart. Each
  // successful call takes one reference, also when the key exists already; a test that wants the
  // id freed must release it as many times as it was entered.
  GxoTexID Entry(const char* key) {
    return Gxo3DEntryMemTexture(key, gim_.data(), uint32_t(gim_.size()), GXO_MEM_SECTION, 0);
  }
  GeDrawLog* log_ = nullptr;
  std::vector<uint8_t> gim_;
};

TEST_F(TextureTableTest, SharedKeysCountReferencesAndFreedIdsComeBack) {
  int32_t before = Gxo3DGetTextureCount();
  GxoTexID a = Entry("tex");
  ASSERT_GE(a, 0);
  EXPECT_EQ(Entry("tex"), a);
  EXPECT_EQ(Gxo3DGetTextureRefCount(a), 2);
  EXPECT_EQ(Gxo3DGetTextureCount(), before + 1);
  EXPECT_EQ(Gxo3DGetTextureID("tex"), a);
  EXPECT_EQ(Gxo3DGetTextureRefCount(a), 2) << "a look-up takes no reference";

  // Two entries gave a count of 2: this release leaves 1 and the key stays findable, and the next
  // one reaches 0, which removes the key and frees the id.
  Gxo3DReleaseTexture(a);
  EXPECT_EQ(Gxo3DGetTextureID("tex"), a);
  Gxo3DReleaseTexture(a);
  EXPECT_EQ(Gxo3DGetTextureID("tex"), -1);
  EXPECT_EQ(Gxo3DGetTextureCount(), before);
  Gxo3DReleaseTexture(a);  // a count of 0 is left alone
  EXPECT_EQ(Gxo3DGetTextureRefCount(a), 0);

  GxoTexID b = Entry("other");
  EXPECT_EQ(b, a) << "the freed id is the next one handed out";
  EXPECT_STREQ(Gxo3DGetTextureKey(b), "other");
}

TEST_F(TextureTableTest, KeysOfMoreThanFifteenCharactersAreRefused) {
  EXPECT_GE(Entry("abcdefghijklmno"), 0);
  // Taken after the accepted 15-character key, so an unchanged total shows that the 16-character
  // one left no reference behind.
  int32_t refs = Gxo3DGetTextureRefTotal();
  EXPECT_EQ(Entry("abcdefghijklmnop"), -1);
  EXPECT_EQ(Gxo3DGetTextureRefTotal(), refs);
}

// The purge sets counts to what the keepers hold, not merely down by one: "kept" goes from 3 to 1
// for its single place in the start-up list, while "loose" goes from 2 to 0 and loses its key.
TEST_F(TextureTableTest, PurgeKeepsWhatTheKeepersAccountFor) {
  GxoTexID kept = Entry("kept");
  Entry("kept");
  Entry("kept");
  GxoTexID loose = Entry("loose");
  Entry("loose");
  kmStartUpTexList.id[kmStartUpTexList.count++] = kept;
  // Read before the purge, so that a font page with no id afterwards can be shown to have had no
  // reference to lose.
  int32_t fontRefs[kGxoFontPages];
  for (int i = 0; i < kGxoFontPages; i++) fontRefs[i] = Gxo3DGetTextureRefCount(GxoFontGetTextureID(i));

  Gxo3DReleaseUnusedTextures();
  EXPECT_EQ(Gxo3DGetTextureRefCount(kept), 1);
  EXPECT_EQ(Gxo3DGetTextureID("loose"), -1);
  EXPECT_EQ(Gxo3DGetTextureRefCount(loose), 0);
  for (int i = 0; i < kGxoFontPages; i++) {
    GxoTexID id = GxoFontGetTextureID(i);
    if (id >= 0) {
      EXPECT_EQ(Gxo3DGetTextureRefCount(id), 1) << "font page " << i;
    } else {
      EXPECT_EQ(fontRefs[i], 0);
    }
  }
}

TEST_F(TextureTableTest, AnIdWithoutATextureDrawsTheBlackDefault) {
  GxoTexID live = Entry("green");
  GxoTexID gone = Entry("gone");
  // This was the only reference, so the id is free from here on, yet the table and the sprite
  // below still use it.
  Gxo3DReleaseTexture(gone);
  Gxo3DInstallTextureTable();
  const K5WTextureSlot* table = Gxo3DGetEngineTextureTable();
  EXPECT_EQ(table[live].texture, Gxo3DGetTexture(live));
  EXPECT_EQ(table[gone].texture, Gxo3DGetDefaultTexture());
  EXPECT_EQ(table[1023].texture, Gxo3DGetDefaultTexture());

  // Drawn: the default texture is 8 x 8 4-bit indexed with an opaque black palette.
  auto* picture = static_cast<K5WPicture*>(Gxo3DGetDefaultTexture()->image);
  kmFrameLoopOnce();
  GXO2DSPRITE t{};
  t.w = t.h = 8;
  t.u1 = t.v1 = 8;
  t.r = t.g = t.b = t.a = 1;
  t.disp = 1;
  int32_t s = Gxo2DEntrySprite(gone, &t);
  Gxo2DSetSpriteKey(s, 0);
  // Drops the records of earlier frames, so that only the frame with the sprite is examined.
  log_->draws.clear();
  kmFrameLoopOnce();
  ASSERT_EQ(PlatformGuLastRun().error, GE_OK) << PlatformGuLastRun().message;
  std::vector<GeDrawRecord> draws = ThroughDraws(*log_);
  ASSERT_EQ(draws.size(), 2u);
  const GeState& st = draws[0].state;
  EXPECT_EQ(st.reg[GE_TEXTURE_ENABLE] & 1, 1u);
  EXPECT_EQ(st.reg[GE_TEX_FORMAT], uint32_t(GE_TPF_T4));
  EXPECT_EQ(GeStateTextureAddress(st, 0), uint32_t(uintptr_t(K5WPicture__GetImagePixels(picture, 0, 0))));
  // The recorded palette address is turned straight back into a pointer, and entry 0 must be black
  // with full alpha.
  const uint32_t* palette = reinterpret_cast<const uint32_t*>(uintptr_t(st.clutAddress));
  EXPECT_EQ(palette[0], 0xff000000u);
  Gxo2DClearSprite(s);
}

TEST_F(TextureTableTest, AFullTableGivesMinusOne) {
  // every id that start-up left free is handed out once, then the table is full
  const int32_t free = kGxoTextureMax - Gxo3DGetTextureCount();
  ASSERT_GT(free, 0);
  char key[16];
  int32_t made = 0;
  // The loop asks for more ids than are free: with 4 taken at start-up, the last 4 calls fail and
  // are not counted. The keys must differ, since a repeated one would return an existing id
  // without using up a place.
  for (int i = 0; i < kGxoTextureMax; i++) {
    std::snprintf(key, sizeof key, "t%d", i);
    if (Gxo3DEntryMemTexture(key, gim_.data(), uint32_t(gim_.size()), GXO_MEM_HEAP, 0) >= 0) made++;
  }
  EXPECT_EQ(made, free);
  EXPECT_EQ(Gxo3DGetTextureCount(), kGxoTextureMax);
  // This key has 12 characters, within the limit of 15, so it is the full table that refuses it.
  EXPECT_EQ(Entry("one too many"), -1);
  EXPECT_EQ(Gxo3DLoadTexture("missing", "disc0:/PSP_GAME/USRDIR/none.gim", GXO_MEM_HEAP, 0), -1);
}

// A valid id does not promise an image: unreadable data still takes an entry and a reference, and
// only the image look-up returns null.
TEST_F(TextureTableTest, AnImageThatCannotBeReadStillGetsAnId) {
  uint8_t junk[32] = {'n', 'o', 't'};
  GxoTexID id = Gxo3DEntryMemTexture("junk", junk, sizeof junk, GXO_MEM_SECTION, 0);
  ASSERT_GE(id, 0);
  EXPECT_EQ(Gxo3DGetTextureRefCount(id), 1);
  EXPECT_EQ(Gxo3DGetTextureImage(id, 0), nullptr);
  GxoTexID ok = Entry("okimage");
  EXPECT_NE(Gxo3DGetTextureImage(ok, 0), nullptr);
  EXPECT_EQ(Gxo3DGetTextureImage(ok, 1), nullptr);
}

}  // namespace
