// The staff roll (see qujStaffRoll.h).
#include "game/modes/qujStaffRoll.h"

#include <cstdlib>
#include <cstring>

#include "game/field/qujChara.h"
#include "game/field/qujLight.h"
#include "game/field/qujModeChange.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujObject.h"
#include "game/field/qujPad.h"
#include "game/field/qujPlayer.h"
#include "game/field/qujScreenFx.h"
#include "game/field/qujSeason.h"
#include "game/field/qujWarpDoor.h"
#include "game/hobi/hobiString.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"
#include "gxo/kmMain.h"
#include "k5w/K5WMath.h"

// The credit lines: a heading in English and in Japanese, then the parts of the program.
const QujStaffRollEntry qujStaffRollTable[QUJ_STAFFROLL_ENTRIES] = {
    {0, "STAFF"},
    {0, "スタッフ"},
    {0, nullptr},
    {0, nullptr},
    {0, nullptr},
    {0, "3D ENGINE"},
    {0, "３Ｄエンジン"},
    {0, nullptr},
    {0, "Models and motions"},
    {0, "Collision queries"},
    {0, "Render stages"},
    {0, "Cameras and lights"},
    {0, "Texture heaps"},
    {0, "Picture loaders"},
    {0, nullptr},
    {0, nullptr},
    {0, nullptr},
    {0, "APPLICATION FRAMEWORK"},
    {0, "フレームワーク"},
    {0, nullptr},
    {0, "Task scheduler"},
    {0, "Memory sections"},
    {0, "Disc files and archives"},
    {0, "Pad input"},
    {0, "Sound effects"},
    {0, "Music streaming"},
    {0, "System dialogs"},
    {0, "Drawing layers"},
    {0, "Font pages"},
    {0, nullptr},
    {0, nullptr},
    {0, nullptr},
    {0, "GAME STATE"},
    {0, "ゲームデータ"},
    {0, nullptr},
    {0, "Flags and counters"},
    {0, "Player and items"},
    {0, "Game clock"},
    {0, "Diary"},
    {0, "Fortune of the day"},
    {0, "Daily ranking"},
    {0, "Save blocks"},
    {0, nullptr},
    {0, nullptr},
    {0, nullptr},
    {0, "DAY LOGIC"},
    {0, "一日のしくみ"},
    {0, nullptr},
    {0, "Sunrise and sunset"},
    {0, "Moon age"},
    {0, "Tides"},
    {0, "Calendar"},
    {0, "Sales days"},
    {0, "Birthdays"},
    {0, nullptr},
    {0, nullptr},
    {0, nullptr},
    {0, "DATA TABLES"},
    {0, "データテーブル"},
    {0, nullptr},
    {0, "Map table"},
    {0, "Door table"},
    {0, "Model table"},
    {0, "Character table"},
    {0, "Item table"},
    {0, "Placement table"},
    {0, "Counter table"},
    {0, nullptr},
    {0, nullptr},
    {0, nullptr},
    {0, "FIELD WORLD"},
    {0, "フィールド"},
    {0, nullptr},
    {0, "Map manager"},
    {0, "Warp doors"},
    {0, "Weather and seasons"},
    {0, "Area music"},
    {0, "Field camera"},
    {0, "Lights and fog"},
    {0, "Characters"},
    {0, "Player"},
    {0, "Map objects"},
    {0, "Item objects"},
    {0, "Screen effects"},
    {0, "Loading screen"},
    {0, "Save files"},
    {0, "Staff roll"},
    {0, nullptr},
    {0, nullptr},
    {0, nullptr},
    {0, "TEXT AND WINDOWS"},
    {0, "ウィンドウ"},
    {0, nullptr},
    {0, "String drawing"},
    {0, "Window task"},
    {0, "Dialog"},
    {0, "Message window"},
    {0, "Choice window"},
    {0, "Item windows"},
    {0, "Exam marks"},
    {0, "Icon panel"},
    {0, "Field information"},
    {0, nullptr},
    {0, nullptr},
    {0, nullptr},
    {0, "EVENT SCRIPT"},
    {0, "イベントスクリプト"},
    {0, nullptr},
    {0, "Script interpreter"},
    {0, "Flow commands"},
    {0, "Talk and selection"},
    {0, "Item and shop commands"},
    {0, "Window commands"},
    {0, "Game procedures"},
    {0, "Mini game commands"},
    {0, "Quiz commands"},
    {0, "Message tags"},
    {0, "Residents"},
    {0, nullptr},
    {0, nullptr},
    {0, nullptr},
    {0, "MENUS AND PROFILE"},
    {0, "メニュー"},
    {0, nullptr},
    {0, "Profile entry"},
    {0, "Main menu"},
    {0, "Fortune panels"},
    {0, "Crossword"},
    {0, "Island map"},
    {0, "Diary window"},
    {0, "Newspaper"},
    {0, "Star panel"},
    {0, "Tarot"},
    {0, "Psychology tests"},
    {0, "Quiz"},
    {0, "Trivia"},
    {0, "Status pages"},
    {0, "Jigsaw"},
    {0, nullptr},
    {0, nullptr},
    {0, nullptr},
    {0, "MINI EVENTS"},
    {0, "ミニイベント"},
    {0, nullptr},
    {0, "Fortune grass"},
    {0, "Ghosts"},
    {0, "Butterflies"},
    {0, "Growing trees"},
    {0, "Guardian angel"},
    {0, "Fishing"},
    {0, "Treasure search"},
    {0, "Star pieces"},
    {0, "Maze cave"},
    {0, "Golden statues"},
    {0, nullptr},
    {0, nullptr},
    {0, nullptr},
    {0, "CO-OP PLAY"},
    {0, "通信プレイ"},
    {0, nullptr},
    {0, "Matching"},
    {0, "Peer table"},
    {0, "Exchanges"},
    {0, "Name labels"},
    {0, nullptr},
    {0, nullptr},
    {0, nullptr},
    {0, "SOUND"},
    {0, "サウンド"},
    {0, nullptr},
    {0, "Effect banks"},
    {0, "Music decoder"},
    {0, nullptr},
    {0, nullptr},
    {0, nullptr},
    {0, "KEYBOARD AND DIALOGS"},
    {0, "キーボード"},
    {0, nullptr},
    {0, "On-screen keyboard"},
    {0, "Kana-kanji conversion"},
    {0, "Message dialogs"},
    {0, nullptr},
    {0, nullptr},
    {0, nullptr},
    {0, "BROWSER"},
    {0, "ブラウザー"},
    {0, nullptr},
    {0, "Host interface"},
    {0, "Page loading"},
    {0, "HTTP and cookies"},
    {0, "Cache"},
    {0, "Document tree"},
    {0, "Layout"},
    {0, "Styles"},
    {0, "Painting"},
    {0, "Script engine"},
    {0, "Image decoders"},
    {0, nullptr},
    {0, nullptr},
    {0, nullptr},
    {0, "ONLINE SERVICES"},
    {0, "オンラインサービス"},
    {0, nullptr},
    {0, "Bottle mail"},
    {0, "Name cards"},
    {0, "Downloads"},
    {0, "Bets and prizes"},
    {0, "Mileage"},
    {0, nullptr},
    {0, nullptr},
    {0, nullptr},
    {0, "PLATFORM"},
    {0, "プラットフォーム"},
    {0, nullptr},
    {0, "Threads and clock"},
    {0, "Disc image"},
    {0, "Display"},
    {0, "Software rasteriser"},
    {0, "Sound output"},
    {0, "Save folder"},
    {0, "Networking"},
    {0, nullptr},
    {0, nullptr},
    {0, nullptr},
    {0, "SAMPLE DISC"},
    {0, "サンプルディスク"},
    {0, nullptr},
    {0, "Island maps"},
    {0, "Figures"},
    {0, "Pictures"},
    {0, "Sounds"},
    {0, "Music"},
    {0, "Scripts"},
    {0, "Texts"},
    {0, nullptr},
    {0, nullptr},
    {0, nullptr},
    {0, "TOOLS"},
    {0, "ツール"},
    {0, nullptr},
    {0, "Script assembler"},
    {0, "Disc builder"},
    {0, nullptr},
    {0, nullptr},
    {0, nullptr},
    {0, "TESTS"},
    {0, "テスト"},
    {0, nullptr},
    {0, "Unit tests"},
    {0, "End-to-end runs"},
    {0, "Fuzzing"},
    {0, "Benchmarks"},
    {0, "Sanitizer runs"},
    {0, nullptr},
    {0, nullptr},
    {0, nullptr},
    {0, "DOCUMENTATION"},
    {0, "ドキュメント"},
    {0, nullptr},
    {0, "Architecture notes"},
    {0, "House style"},
    {0, nullptr},
    {0, nullptr},
    {0, nullptr},
    {0, "SPECIAL THANKS"},
    {0, "スペシャルサンクス"},
    {0, nullptr},
    {0, "Everyone who played"},
    {0, "on the island"},
    {0, nullptr},
    {0, nullptr},
    {0, nullptr},
    {1, nullptr},
};

namespace {

// Both closing strings go through DrawCentred around x 240, the middle of the 480 pixel wide PSP
// screen, so their length can change without moving the centre.
constexpr const char* kClosingHeading = "PRESENTED BY";
constexpr const char* kClosingCompany = "THE ISLAND TEAM";

// (resident model, motion) pairs; -1 ends the table.
constexpr int32_t kResidents[] = {
    258, 0, 259, 0, 261, 0, 262, 0, 263, 0, 272, 0, 276, 0, 277, 0, 280, 0, 281, 1, 282, 0, 283, 0, 284, 0, 285, 0,
    286, 0, 287, 0, 288, 0, 294, 0, 295, 0, 302, 0, 303, 0, 314, 0, 317, 0, 318, 0, 319, 0, 320, 0, 321, 0, -1,
};

// The prop beside the resident is the same in every roll; only the resident is drawn by lot.
constexpr qujModelID kPropModel = 437;
constexpr const char* kMusicPath = "disc0:/PSP_GAME/USRDIR/data/sound/bg15.at3";
// The PSP screen is 272 pixels high, so a line enters 20 pixels below the bottom edge and scrolls
// into view.
constexpr float kSpawnY = 292.0f;
// Lines move one pixel a frame, so this period is also the distance between them: 31 pixels. A
// line takes 313 frames from y 292 to -21, where it is freed, so at most 11 slots are in use at
// once. A shorter period or slower scroll needs that checked against QUJ_STAFFROLL_SLOTS.
constexpr int32_t kSpawnPeriod = 31;
// Counted only once the closing lines have reached full alpha; the fade-in of about 50 frames
// comes before it.
constexpr int32_t kHoldFrames = 151;

// The state shared by the task hooks. The flags closing and end carry the roll from scrolling to
// the closing lines and then to the final fade.
QujStaffRollState roll;

void FreeSlots() {
  // Marks each slot free with no entry and puts it back at the entry height.
  for (QujStaffRollSlot& s : roll.slots) {
    s.inUse = 0;
    s.entry = -1;
    s.y = kSpawnY;
  }
}

// A line centred on x `centre` at 8 pixels per byte.
void DrawCentred(const char* text, float centre, float y, float alpha) {
  const hobiColor colour = {1.0f, 1.0f, 1.0f, alpha};
  // Half of 8 pixels per byte is 4, so the text starts that far left of the centre for each byte:
  // "STAFF" has 5 bytes and starts at 312 - 20 = 292. The text goes in as an argument of "%s", so
  // a percent sign in it would be printed as it is.
  kmhobiPrintfColor(&colour, "%s", centre - 4.0f * float(std::strlen(text)), y, -1.0, text);
}

// Called once from the init. The frame hook never changes these values.
void SetLightsAndFog() {
  const K5WVector dir = {0.0f, -1.0f, 0.0f, 1.0f};
  const K5WVector colour0 = {0.43f, 0.56f, 0.42f, 1.0f};
  const K5WVector colour1 = {0.11f, 0.10f, 0.08f, 1.0f};
  const K5WVector ambient = {0.45f, 0.48f, 0.23f, 1.0f};
  qujLightSetDir0(&dir, 0.0f);
  qujLightSetColor0(&colour0, 0.0f);
  qujLightSetColor1(&colour1, 0.0f);
  qujLightSetAmbient(&ambient, 0.0f);
  const QujFog fog = {{0.56f, 0.46f, 0.31f, 1.0f}, 400.0f, 0.0f, 1000.0f, 0.5f};
  qujFogSet(&fog, 0.0f);
}

// Shared by the normal end and the cancel, which differ only in the logged text. It does not
// change the mode itself: it starts the fade to black and sets roll.end, and the frame hook leaves
// for the title once the fade flag has cleared.
void End(const char* log) {
  const float from[4] = {0.0f, 0.0f, 0.0f, 0.0f}, to[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  qujFadeStart(from, to, 30.0f);
  roll.end = 1;
  qujMusicStop();
  GxoPrintf("%s", log);
}

}  // namespace

const QujStaffRollState* qujStaffRollGetState() { return &roll; }
// Walk it two at a time and stop at model -1; no motion follows that last value.
const int32_t* qujStaffRollGetResidents() { return kResidents; }

// Leaves the picked resident and the character and object slots as they are; the init assigns
// those anew.
void qujStaffRollReset() {
  roll.next = 0;
  roll.music = nullptr;
  roll.musicStarted = 0;
  roll.spawnCounter = 0;
  roll.closingAlpha = 0.0f;
  roll.closing = 0;
  roll.hold = 0;
  roll.end = 0;
  FreeSlots();
}

void qujStaffRollTaskInit() {
  roll.musicStarted = 0;
  roll.spawnCounter = 0;
  roll.closingAlpha = 0.0f;
  roll.hold = 0;
  roll.closing = 0;
  roll.end = 0;
  roll.next = 0;
  // Whatever music was playing stops here, while the credits music waits until the opening fade is
  // over.
  qujMusicStop();
  FreeSlots();

  int32_t rows = 0;
  while (kResidents[rows * 2] != -1) rows++;
  const int32_t pick = std::rand() % rows;
  // The table holds 27 pairs, so pick runs from 0 to 26. Pick 9 reads places 18 and 19: model 281
  // with motion 1.
  roll.resident = kResidents[pick * 2];
  // The slot number returned here is kept because the position, motion, alpha and visibility calls
  // all address the resident by it.
  roll.chara = qujCharaRegist(qujGetModelInfo(roll.resident), GXO_MEM_SECTION, 6);
  const K5WVector charaPos = {84.0f, 40.0f, 70.0f, 1.0f};
  qujCharaSetPos(roll.chara, &charaPos);
  qujCharaPlayMotion(roll.chara, kResidents[pick * 2 + 1], 1);

  roll.object = qujObjectCreate(qujGetModelInfo(kPropModel), GXO_MEM_SECTION, 6);
  const K5WVector propPos = {0.0f, -10.0f, 70.0f, 1.0f};
  const K5WVector propScale = {2.0f, 1.2f, 2.0f, 1.0f};
  qujObjectSetPos(roll.object, &propPos);
  qujObjectSetScale(roll.object, &propScale);

  // The size is kept beside the buffer because qujMusicStart needs both when the frame hook starts
  // the music.
  roll.musicSize = GxoGetFileSize(kMusicPath);
  roll.music = GxoLoadFile(kMusicPath, GXO_MEM_SECTION, 12);

  SetLightsAndFog();
  // Opens from full black to clear. The frame hook holds back the music, the credits and the
  // cancel until this fade has ended.
  const float from[4] = {0.0f, 0.0f, 0.0f, 1.0f}, to[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  qujFadeStart(from, to, 30.0f);
}

// Runs in a fixed order: leave if the roll has ended, move and draw what is on screen, then,
// outside a fade, start the music, bring in lines, advance the closing and read the pad.
void qujStaffRollTaskFrame() {
  // Both conditions are needed: end alone is set at the start of the fade to black, and leaving
  // then would cut it off. This relies on the fade flag being up by the frame after End.
  if (roll.end && !(kmStatusFlags & KM_STATUS_FADE)) {
    GxoPrintf("[STAFF] Change Mode.\n");
    qujChangeModeStopMusic(KM_MODE_TITLE);
    return;
  }
  for (QujStaffRollSlot& s : roll.slots) {
    if (!s.inUse) continue;
    // A null text is a blank line. It holds a slot and scrolls like any other, which makes the
    // gaps between the sections.
    const char* text = s.entry >= 0 && s.entry < QUJ_STAFFROLL_ENTRIES ? qujStaffRollTable[s.entry].text : nullptr;
    if (text) DrawCentred(text, 312.0f, s.y, 1.0f);
    s.y -= 1.0f;
    // The line is freed only once it is 20 pixels above the top edge, so it is out of sight before
    // its slot is used again.
    if (s.y < -20.0f) {
      s.inUse = 0;
      s.entry = -1;
    }
  }
  // Drawn before the fade test below, so the closing lines stay on screen while the picture goes
  // to black.
  if (roll.closing == 1) {
    DrawCentred(kClosingHeading, 240.0f, 130.0f, roll.closingAlpha);
    DrawCentred(kClosingCompany, 240.0f, 150.0f, roll.closingAlpha);
    // The models fade by the opposite amount: at a closing alpha of 0.25 they stand at 0.75. At
    // full alpha they are hidden outright instead of being kept at zero.
    if (roll.closingAlpha >= 1.0f) {
      qujCharaSetVisible(roll.chara, 0);
      qujObjectSetVisible(roll.object, 0);
    } else {
      qujCharaSetAlpha(roll.chara, 1.0f - roll.closingAlpha);
      qujObjectSetAlpha(roll.object, 1.0f - roll.closingAlpha);
    }
  }
  // During a fade the scene above still moves and draws, but nothing new begins. It also keeps a
  // cross pressed during the final fade from calling End a second time.
  if (kmStatusFlags & KM_STATUS_FADE) return;
  // Reached first when the opening fade is over; the flag keeps the music from being started again
  // in every later frame.
  if (!roll.musicStarted) {
    qujMusicStart(roll.music, roll.musicSize, -1, 10922);
    roll.musicStarted = 1;
  }
  if (roll.closing == 0) {
    // The counter begins at 0, so the first line appears at once and the next ones follow every 31
    // frames.
    if (roll.spawnCounter == 0) {
      // Takes the first free slot. The index moves on below even if none is found, so a full set
      // of slots would drop that entry rather than delay it.
      for (QujStaffRollSlot& s : roll.slots) {
        if (s.inUse) continue;
        s.inUse = 1;
        s.entry = roll.next;
        s.y = kSpawnY;
        break;
      }
      roll.next++;
    }
    if (++roll.spawnCounter >= kSpawnPeriod) roll.spawnCounter = 0;
    // Looks ahead to the end mark, so the closing begins in the frame that brings in the last
    // entry and the mark itself is never shown. The last three entries are blank, so the last
    // visible line has then scrolled 3 * 31 = 93 pixels and goes on moving up behind the closing.
    if (roll.next < QUJ_STAFFROLL_ENTRIES && qujStaffRollTable[roll.next].end == 1) roll.closing = 1;
  }
  if (roll.closing == 1) {
    // Can run in the very frame that sets closing. Steps of 0.02 take about 50 frames to full
    // alpha.
    roll.closingAlpha += 0.02f;
    if (roll.closingAlpha > 1.0f) {
      // Pulled back to 1 each time, so the next step passes 1 again and the hold count grows by
      // one every frame.
      roll.closingAlpha = 1.0f;
      if (++roll.hold >= kHoldFrames) {
        End("[STAFF] end.\n");
        // Returns so that a cross pressed in this same frame does not end the roll twice.
        return;
      }
    }
  }
  // Works while the credits scroll as well as during the closing lines, and takes the same fade to
  // the title.
  if (qujPadState.pressed[0] & QUJ_PAD_CROSS) End("[STAFF] cancel.\n");
}

// Stops the music even if the task is left without End having run.
void qujStaffRollTaskExit() { qujMusicStop(); }
