// The skeleton boss: every nickname the player has collected becomes a card (a lit 3D sprite with the
// nickname's picture) in front of the boss, who names them one line at a time; then the cards fly off
// one by one.
#include <cstdio>
#include <string>

#include "game/script/scpFeatures.h"
#include "game/script/voraScript.h"
#include "game/script/voraTag.h"
#include "game/script/voraWorld.h"
#include "game/state/hobiSmallData.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraFortuneData.h"
#include "gxo/GxoMem.h"
#include "gxo/gxo3d/Gxo3DSprite.h"
#include "gxo/gxo3d/Gxo3DTexture.h"

namespace {

// Argument 0 of the command selects one of three stages, which the script runs in order: make the
// cards, name the nicknames, send the cards off. The first stage resets the counters the others
// use: work_common is the category to name next, work_common2 the card to fly and work_common3 the
// frame of its flight. Naming handles one nickname per call and flying one card per run, so the
// script repeats both stages. The naming reads the nickname flags, while the flight uses the
// sprites stored by the setup.
constexpr int32_t kCategories = 50;
constexpr int32_t kFlightFrames = 31;
constexpr int32_t kPictureSection = 8;  // where the nickname panel's picture goes too

VoraScriptRecord& E = voraScript;

// The first obtained category at or after c; 50 when none is left.
int32_t NextObtained(int32_t c) {
  if (c < 0) c = 0;
  while (c < kCategories && kmvoraGetAdanaFlag(c) != 1) c++;
  return c < kCategories ? c : kCategories;
}

int32_t SetUpCards(int32_t pc) {
  if (!voraIsMsgWinFree()) return pc;
  voraDebugPrintf("scpGKBossProc 0\n");
  const VoraWorld& w = voraWorld();
  w.charaSetTalkAnim(E.iNPCChrID, 1);
  K5WVector at{};
  w.charaGetBoneMidPos(E.iNPCChrID, 30, 31, &at);
  at.y -= 5.0f;
  at.z += 5.0f;
  const K5WVector scale = {16.0f, 16.0f, 16.0f, 1.0f};
  const K5WVector rot = {0.0698132f, 0.0f, 0.0f, 1.0f};
  const K5WVector whole = {0.0f, 0.0f, 1.0f, 1.0f};
  E.iGKCount = 0;
  for (int32_t c = 0; c < kCategories; c++) {
    if (kmvoraGetAdanaFlag(c) != 1) continue;
    const int32_t sprite = Gxo3DEntrySprite();
    // When no sprite is left the remaining nicknames get no card. iGKCount counts the cards really
    // made, and the flight checks against it.
    if (sprite < 0) break;
    const int32_t index = kmvoraGetAdanaIdx(c);
    // A negative index is replaced by the category's first nickname.
    const int32_t id = kmhobiGetAdanaID(c, index < 0 ? 0 : index);
    char key[16], path[96];
    std::snprintf(key, sizeof key, "gk_ai_%03d", id);
    std::snprintf(path, sizeof path, "disc0:/PSP_GAME/USRDIR/data/window/2d/ai_all/ai_%03d.gim", id);
    const int32_t texture = Gxo3DLoadTexture(key, path, GXO_MEM_SECTION, kPictureSection);
    Gxo3DSetSpriteLight(sprite, 1);
    Gxo3DSetSpriteTexture(sprite, texture, &whole);
    // All cards start at the same place between the two bones, so they lie in one stack.
    Gxo3DSetSpritePos(sprite, &at);
    Gxo3DSetSpriteScale(sprite, &scale);
    Gxo3DSetSpriteRot(sprite, &rot);
    E.iGKSprite[E.iGKCount] = sprite;
    E.iGKTexture[E.iGKCount] = texture;
    E.iGKCount++;
  }
  E.work_common = E.work_common2 = E.work_common3 = 0;
  E.gk_line = 0;
  E.iGKPhase = 0;
  return pc + 1;
}

int32_t SpeakLine(int32_t pc) {
  std::string line;
  if (E.gk_line == 0)
    line = "うぬぬ、ワシが見たところ、<n>おぬしは";
  else if (E.gk_line % 5 == 0 && E.gk_line <= 45)
    line = "しかも、";
  E.gk_line += 1;
  E.work_common = NextObtained(E.work_common);
  const char* name = E.work_common < kCategories ? kmvoraGetAdanaName(E.work_common) : nullptr;
  line += "「";
  line += name != nullptr ? name : "";
  // Looks ahead to choose the ending. With categories 3 and 7 obtained, the first line names 3 and
  // ends open, because 7 follows; the second names 7, finds 50 and closes the sentence. The value
  // 50 left in work_common shows that the list is finished.
  E.work_common = NextObtained(E.work_common + 1);
  line += E.work_common == kCategories ? "」じゃな。" : "」で、";
  voraTalkMessage(line.c_str());
  return scpFrameEnd(pc);
}

int32_t FlyCard(int32_t pc) {
  // a card the setup did not make has nothing to fly
  if (E.work_common2 < 0 || E.work_common2 >= E.iGKCount) {
    voraDebugPrintf("scpGKBossProc 2: no card %d of %d\n", E.work_common2, E.iGKCount);
    E.iGKPhase = 0;
    return pc + 1;
  }
  // A new card spends its first call choosing a side at random, 1 or 2, and does not move yet.
  // Setting iGKPhase to 0 is what starts this again for the next card.
  if (E.iGKPhase != 1 && E.iGKPhase != 2) {
    E.work_common3 = 0;
    E.iGKPhase = voraWorld().random() % 2 + 1;
    return pc;
  }
  const int32_t sprite = E.iGKSprite[E.work_common2];
  const float side = E.iGKPhase == 1 ? 1.0f : -1.0f;
  K5WVector v{};
  Gxo3DGetSpritePos(sprite, &v);
  // The sideways step grows with the frame, 0 at first and 9 at the last, so the path curves,
  // while the other two axes change by a fixed amount.
  v.x += side * 0.3f * float(E.work_common3);
  v.y -= 2.0f;
  v.z -= 3.0f;
  Gxo3DSetSpritePos(sprite, &v);
  Gxo3DGetSpriteScale(sprite, &v);
  // Over 31 frames the scale grows from 16 to 47.
  v.x += 1.0f;
  v.y += 1.0f;
  v.z += 1.0f;
  Gxo3DSetSpriteScale(sprite, &v);
  Gxo3DGetSpriteRot(sprite, &v);
  v.x += side * 0.02f;
  Gxo3DSetSpriteRot(sprite, &v);
  E.work_common3 += 1;
  if (E.work_common3 < kFlightFrames) return pc;
  // The sprite is hidden here but stays in iGKSprite.
  Gxo3DSetSpriteDisp(sprite, 0);
  E.iGKPhase = 0;
  E.work_common2 += 1;
  return pc + 1;
}

}  // namespace

int32_t scpGKBossProc(int32_t pc) {
  switch (voraArg(pc, 0)) {
    case 0: return SetUpCards(pc);
    case 1: return SpeakLine(pc);
    case 2: return FlyCard(pc);
    default: return pc + 1;
  }
}
