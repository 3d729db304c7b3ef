// A disc of script files written by the assembler, memory section 7 for the running script, and a fake
// field and window table that records what the commands set and answers what a test says.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/script/voraScript.h"
#include "game/script/voraWorld.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDiscFixture.h"
#include "gxo/kmMain.h"
#include "tools/scbasm/ScriptAsm.h"

// What the fake table answers and what it saw.
struct FakeWorld {
  uint32_t pressed[4] = {};
  uint32_t held[4] = {};
  int32_t msgWinStat = 0, msgEnd = 0, blinkMark = 0;
  std::vector<std::string> messages;  // texts shown, in order
  int32_t select2Open = 0, select2Cursor = 0, choiceOpen = 0, choiceCursor = 0;
  std::string choiceText;
  std::vector<int32_t> sounds;
  std::vector<std::pair<std::pair<int32_t, int32_t>, std::string>> printed;
  std::map<int32_t, K5WVector> charaPos, charaRot, charaScale, itemScale;
  int32_t cameraType = 0;
  K5WVector eye{}, target{};
  int32_t cameraUpdates = 0;
  int32_t random = 0;
  std::string namePlate;  // the name plate's text while it is open
  int32_t namePlateOpen = 0;
};
FakeWorld& Fake();
// The game's table with the fakes in place.
const VoraWorld& FakeTable();

class ScriptFixture : public GxoDiscFixture {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Assembles source into script file `name` (without ".scb") of the test disc.
  void AddScript(const std::string& name, const std::string& source);
  void AddFile(const std::string& name, const std::vector<uint8_t>& bytes);
  // Writes the disc of the scripts added and starts its reader.
  void Disc();
  // Starts script s on the player's map and runs one frame of the script task.
  void Start(int32_t s);
  // Runs n frames of the script task; the pad presses of each frame are cleared after it.
  void Frames(int32_t n = 1);
  bool Running() const { return voraScriptState.running == 1; }

  std::vector<std::pair<std::string, std::vector<uint8_t>>> files_;
};

namespace script_test {
inline FakeWorld fake;
inline VoraWorld table;

inline K5WVector Get(const std::map<int32_t, K5WVector>& m, int32_t k) {
  auto it = m.find(k);
  return it == m.end() ? K5WVector{0, 0, 0, 1} : it->second;
}

}  // namespace script_test
using script_test::fake;
using script_test::Get;
using script_test::table;

inline FakeWorld& Fake() { return fake; }

inline const VoraWorld& FakeTable() {
  table = voraGameWorld();
  table.padPressed = [](int32_t port) { return port >= 0 && port < 4 ? fake.pressed[port] : 0u; };
  table.padHeld = [](int32_t port) { return port >= 0 && port < 4 ? fake.held[port] : 0u; };
  table.playSe = [](int32_t n) { fake.sounds.push_back(n); };
  table.random = []() { return fake.random; };
  table.msgWinStat = []() { return fake.msgWinStat; };
  table.msgEnd = []() { return fake.msgEnd; };
  table.msgWinBlinkMark = []() { return fake.blinkMark; };
  table.openMsgWin = [](const char* text) {
    fake.messages.push_back(text);
    fake.msgWinStat = 1;
    fake.msgEnd = 0;
  };
  table.setMsgWinText = [](const char* text) {
    fake.messages.push_back(text);
    fake.msgEnd = 0;
  };
  table.closeMsgWin = []() { fake.msgWinStat = 0; };
  table.namePlateStat = []() { return fake.namePlateOpen ? 2 : 0; };
  table.openNamePlate = [](const char* text) {
    fake.namePlate = text;
    fake.namePlateOpen = 1;
  };
  table.setNamePlateText = [](const char* text) { fake.namePlate = text; };
  table.closeNamePlate = []() { fake.namePlateOpen = 0; };
  table.openSelect2 = []() { fake.select2Open = 1; };
  table.setSelect2Cursor = [](int32_t row) { fake.select2Cursor = row; };
  table.getSelect2Cursor = []() { return fake.select2Cursor; };
  table.closeSelect2 = []() { fake.select2Open = 0; };
  table.openChoiceWin = [](const char* text) {
    fake.choiceOpen = 1;
    fake.choiceText = text;
  };
  table.getChoiceCursor = []() { return fake.choiceCursor; };
  table.closeChoiceWin = []() { fake.choiceOpen = 0; };
  table.printText = [](int32_t x, int32_t y, const char* text) { fake.printed.push_back({{x, y}, text}); };
  table.cameraGetType = []() { return fake.cameraType; };
  table.cameraSetType = [](int32_t type) { fake.cameraType = type; };
  table.cameraSetTypeTarget = [](int32_t type, int32_t) { fake.cameraType = type; };
  table.cameraSetPos = [](const K5WVector* eye) { fake.eye = *eye; };
  table.cameraSetPosTarget = [](const K5WVector* eye, const K5WVector* target) {
    fake.eye = *eye;
    fake.target = *target;
  };
  table.cameraUpdate = []() { return ++fake.cameraUpdates; };
  table.cameraGetTargetOffset = [](int32_t, K5WVector* out) { *out = K5WVector{0, -40, 0, 1}; };
  table.cameraGetEyeOffset = [](int32_t, K5WVector* out) { *out = K5WVector{0, -20, 100, 1}; };
  table.playerCharaSlot = []() { return 0; };
  table.charaGetPos = [](int32_t slot, K5WVector* out) { *out = Get(fake.charaPos, slot); };
  table.charaSetPos = [](int32_t slot, const K5WVector* v) { fake.charaPos[slot] = *v; };
  table.charaGetRot = [](int32_t slot, K5WVector* out) { *out = Get(fake.charaRot, slot); };
  table.charaSetRot = [](int32_t slot, const K5WVector* v) { fake.charaRot[slot] = *v; };
  table.charaGetScale = [](int32_t slot, K5WVector* out) {
    *out = fake.charaScale.count(slot) ? fake.charaScale[slot] : K5WVector{1, 1, 1, 1};
  };
  table.charaSetScale = [](int32_t slot, const K5WVector* v) { fake.charaScale[slot] = *v; };
  table.itemObjectGetScale = [](int32_t slot, K5WVector* out) {
    *out = fake.itemScale.count(slot) ? fake.itemScale[slot] : K5WVector{1, 1, 1, 1};
  };
  table.itemObjectSetScale = [](int32_t slot, const K5WVector* v) { fake.itemScale[slot] = *v; };
  // the field as an empty meadow: the player on cell (0, 0), nothing on any cell
  table.playerGetGridPos = [](int32_t* out) { out[0] = out[1] = 0; };
  table.itemObjectFindAtCell = [](int32_t, int32_t) { return -1; };
  table.objectFindAtCell = [](int32_t, int32_t) { return -1; };
  table.objectFindSignboardAtCell = [](int32_t, int32_t) { return -1; };
  // nobody and nothing in front (the game's search reads residents and objects a started game left)
  table.npcFindNearest = [](int32_t* npc, int32_t* object, int32_t* item) { *npc = *object = *item = -1; };
  table.itemObjectIsHidden = [](int32_t) -> uint8_t { return 0; };
  table.objectGetModelId = [](int32_t) { return -1; };
  table.objectIsVisible = [](int32_t) -> uint8_t { return 0; };
  table.itemObjectGetModelId = [](int32_t) { return -1; };
  table.itemObjectIsUsed = [](int32_t) -> uint8_t { return 0; };
  table.itemObjectIsVisible = [](int32_t) -> uint8_t { return 0; };
  table.charaGetModelId = [](int32_t) { return -1; };
  table.charaIsMoving = [](int32_t) -> uint8_t { return 0; };
  table.charaIsTurning = [](int32_t) -> uint8_t { return 0; };
  table.charaIsMotionPlaying = [](int32_t) -> uint8_t { return 0; };
  table.charaGetMotion = [](int32_t) { return -1; };
  table.playerIsMotionPlaying = []() -> uint8_t { return 0; };
  return table;
}

inline void ScriptFixture::SetUp() {
  PlatformClockUseVirtualTime(ScePspDateTime{2006, 5, 1, 12, 0, 0, 0});
  PlatformDiscReset();
  BuildTestMemSections(8, 1 << 16, 1 << 20);
  GxoResetCTLIST();
  fake = FakeWorld{};
  voraSetWorld(&FakeTable());
  voraScript = VoraScriptRecord{};
  voraScriptState = VoraScriptState{};
  kmStatusFlags = 0;
  // a new player: nothing worn or furnished that adds to the fortunes a test sets
  kmwemResetPlayerData();
  kmwemResetGameTimeOffset();  // the game's time is the clock's, whatever day a test set
  kmwemSetPlayerMapID(3);      // scripts are read at once on map 3
  files_.clear();
}

inline void ScriptFixture::TearDown() {
  if (Running()) voraEndScript();
  voraSetWorld(nullptr);
  kmStatusFlags = 0;
  GxoDiscFixture::TearDown();
}

inline void ScriptFixture::AddScript(const std::string& name, const std::string& source) {
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(AssembleScript(source, &file, &error)) << error;
  AddFile(name, file);
}

inline void ScriptFixture::AddFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  files_.push_back({"USRDIR/data/script/" + name + ".scb", bytes});
}

inline void ScriptFixture::Disc() {
  if (files_.empty()) AddFile("sample", std::vector<uint8_t>(kVoraDataOffset, 0));
  MakeDisc(files_);
  StartDisc();
}

inline void ScriptFixture::Start(int32_t s) {
  voraStartScript(s);
  Frames(1);
}

inline void ScriptFixture::Frames(int32_t n) {
  for (int32_t i = 0; i < n; i++) {
    GxoUmdFrame();
    voraUpdateScript();
    std::memset(fake.pressed, 0, sizeof fake.pressed);
  }
}
