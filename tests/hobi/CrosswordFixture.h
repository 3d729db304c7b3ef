// What the crossword and island map tests share: a disc holding crossword files written by the text
// tool, the window task over fresh layers in the field mode on a map, and frames with buttons pressed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HobiTestUtil.h"
#include "common/Sjis.h"
#include "game/kmGame.h"
#include "game/menu/hobiIslandMapWin.h"
#include "game/state/qujCrossword.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemDate.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDiscFixture.h"
#include "gxo/kmMain.h"
#include "tools/textdata/TextData.h"

namespace hobi_test {

// The crossword of the first week of the sample disc: 12 open cells, pieces at (0, 0) and (2, 0).
inline const char kCrossFive[] =
    "side 5\n"
    "cross めがねのクロスワード\n"
    "come 今週のクロスワードだよ\n"
    "row メガネ０イ\n"
    "row ロ０コ０チ\n"
    "row ン０００ゴ\n"
    "row ０００００\n"
    "row ハガキ００\n"
    "across 0 0 目にかけるもの\n"
    "across 0 4 郵便のカード\n"
    "down 0 0 甘い果物\n"
    "down 2 0 ニャー\n"
    "down 4 0 赤い実\n";

// A 12 x 12 crossword with 127 blocked cells.
inline const char kCrossTwelve[] =
    "side 12\n"
    "row ホシ０００ツキ０００００\n"
    "row ０ズ００００００００００\n"
    "row ０ク００ヒ０００００００\n"
    "row ００００カ０００００００\n"
    "row ０００オリオン０ウ０００\n"
    "row ００００００００サ０００\n"
    "row ００００００００ギンガ０\n"
    "row ００００００００００００\n"
    "row ００００００００００００\n"
    "row ００００００００００００\n"
    "row ００００００００００００\n"
    "row ００００００００００００\n";

inline std::vector<uint8_t> CrosswordFile(const std::string& source) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(CrosswordFromText(source, &bytes, &error)) << error;
  return bytes;
}

// Crosswords 1 (5 x 5) and 3 (12 x 12) on the disc; the player on map 22 in the field mode, the
// crossword of the week 1 with no answers, the game clock at `now`.
class CrosswordFixture : public GxoDiscFixture {
 protected:
  void SetUp() override {
    GxoDiscFixture::SetUp();
    MakeDisc({{"USRDIR/data/cwdat/1.bin", CrosswordFile(kCrossFive)},
              {"USRDIR/data/cwdat/3.bin", CrosswordFile(kCrossTwelve)}});
    StartDisc();
    kmInstallGame();
    Gxo2DExit();
    qujPadState = {};
    kmStatusFlags = 0;
    kmwemClearPlayData();  // no crossword cleared today, whatever an earlier test solved
    for (int32_t flag : {1, 23, 25, 221, 223}) kmvoraClearEventFlag(flag);
    for (int32_t n = 0; n < 24; n++) kmwemClearStatueFlag(n);
    kmhobiClearCrossAnswer();
    kmhobiClearNetCrossAnswer();
    kmtezSetNetCrossWorldFlag(0);
    kmwemSetCrossMapID(1);
    kmwemSetGameTime(2006, 7, 15, 12, 0, 0);
    kmwemUpdateGameTime();
    SetLastPlay(2006, 7);
    kmwemSetPlayerMapID(22);
    hobiStringInit();
    hobiIslandMapWinLoad();
  }
  void TearDown() override {
    hobi2DTerm();
    Gxo2DExit();
    qujPadState = {};
    kmStatusFlags = 0;
    GxoDiscFixture::TearDown();
  }
  static void SetLastPlay(int32_t year, int32_t month) {
    wemDateTime last = {year, month, 10, 12, 0, 0, 0};
    kmwemSetLastPlayTime(&last);
  }
  // A field start: the window task's Init hooks.
  static void FieldStart() {
    EnterMode(KM_MODE_FIELD);
    hobi2DInit();
  }
  // One frame of the window task with buttons pressed (and held).
  static void Frame(uint32_t pressed = 0) {
    GxoFontClearBuffer(0);
    qujPadState.pressed[0] = pressed;
    qujPadState.held[0] = pressed;
    hobi2DUpdate();
    qujPadState.pressed[0] = qujPadState.held[0] = 0;
  }
  static void Frames(int n) {
    for (int i = 0; i < n; i++) Frame();
  }
};

}  // namespace hobi_test
