// The interpreter: stepping, waits, chains, the end, conditions and jumps, the load check and the
// movement slots, and record words read whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemPlayer.h"

namespace {

using Interpreter = ScriptFixture;

TEST_F(Interpreter, BreakWaitsAFrameAndAZeroCountEnds) {
  AddScript("pakon", "Break\nSetWorkCommon 5\nExit\n");
  AddScript("pekon", "");
  Disc();
  voraScript.work_common = 0;
  Start(1);
  EXPECT_TRUE(Running());
  EXPECT_EQ(voraScript.work_common, 0);
  EXPECT_EQ(voraScriptState.pc, 1);
  EXPECT_NE(kmStatusFlags & KM_STATUS_EVENT, 0u);
  Frames(1);
  EXPECT_EQ(voraScript.work_common, 5);
  EXPECT_FALSE(Running());
  EXPECT_EQ(kmStatusFlags & KM_STATUS_EVENT, 0u);
  EXPECT_EQ(voraScriptState.ready, 1);
  // a record count of 0 ends the script at its first step
  Start(2);
  EXPECT_FALSE(Running());
  EXPECT_EQ(kmStatusFlags & KM_STATUS_EVENT, 0u);
}

TEST_F(Interpreter, FieldMapsReadTheFileOverFrames) {
  AddScript("pakon", "SetWorkCommon 6\nExit\n");
  Disc();
  kmwemSetPlayerMapID(22);
  voraStartScript(1);
  EXPECT_EQ(voraScriptState.load_state, 1);
  for (int f = 0; f < 100 && Running(); f++) Frames(1);
  EXPECT_FALSE(Running());
  EXPECT_EQ(voraScript.work_common, 6);
  // a file missing from the disc ends the event at its first frame
  Start(2);
  EXPECT_FALSE(Running());
  EXPECT_EQ(kmStatusFlags & KM_STATUS_EVENT, 0u);
}

TEST_F(Interpreter, WaitReturnsItsOwnIndexThirtyTimes) {
  AddScript("pakon", "Wait 30\nSetWorkCommon 7\nWait 0\nSetWorkCommon 8\nBreak\nExit\n");
  Disc();
  voraScript.work_common = 0;
  Start(1);
  Frames(29);
  EXPECT_EQ(voraScript.work_common, 0);
  EXPECT_EQ(voraScriptState.pc, 0);
  EXPECT_EQ(voraScript.wait_count, 30);
  // the 31st call advances; Wait 0 advances at once in the same frame
  Frames(1);
  EXPECT_EQ(voraScript.work_common, 8);
  EXPECT_EQ(voraScript.wait_count, 0);
  EXPECT_TRUE(Running());
}

TEST_F(Interpreter, ChainRestartsAtRecordZeroOfTheOtherScript) {
  // script 29 is the built-in item script: its first record waits a frame
  AddScript("pakon", "SetWorkCommon 1\nChain 29\nSetWorkCommon 2\nExit\n");
  Disc();
  Start(1);
  EXPECT_EQ(voraScript.work_common, 1);
  EXPECT_TRUE(Running());
  EXPECT_EQ(voraScriptState.pc, 0);
  EXPECT_EQ(voraGetScriptCount(), 520);
  EXPECT_EQ(voraGetScriptCommand(0)->command, 9);
  Frames(1);
  EXPECT_EQ(voraScriptState.pc, 1);  // the item script's break ran
  Frames(1);
  EXPECT_EQ(voraScriptState.pc, 5);  // then its records up to its first wait
  EXPECT_EQ(voraScript.work_common, 1);
}

TEST_F(Interpreter, ConditionsSkipWholeNestedBranches) {
  // operators on work_common against a constant: which of the two branches ran
  const struct {
    int32_t value, op, constant;
    bool taken;
  } cases[] = {{1, 0, 2, true}, {2, 0, 2, false}, {2, 1, 2, true},  {2, 2, 1, true},  {1, 2, 1, false},
               {1, 3, 2, true}, {2, 4, 2, true},  {3, 5, 2, false}, {1, 6, 2, true},  {0, 6, 2, false},
               {0, 7, 2, true}, {0, 7, 0, false}, {5, 8, 5, false}, {5, -1, 5, false}};
  for (const auto& c : cases) {
    files_.clear();
    AddScript("pakon", "If 0 " + std::to_string(c.op) + " " + std::to_string(c.constant) +
                           "\n  SetWork 14 0 15\n  SetWorkCommon 100\nElse\n  SetWorkCommon 200\nEndIf\nExit\n");
    Disc();
    voraScript.work_common = c.value;
    Start(1);
    EXPECT_EQ(voraScript.work_common, c.taken ? 100 : 200) << c.value << " op " << c.op << " " << c.constant;
    EXPECT_FALSE(Running());
    TearDown();
    SetUp();
  }
  // A false If holding a nested IfWork with its own Else goes on after the outer EndIf; the item
  // script's test of work_flag against -1.
  AddScript("pakon",
            "If 0 1 1\n"
            "  IfWork 0 1 0\n"
            "    SetWorkCommon 10\n"
            "  Else\n"
            "    SetWorkCommon 20\n"
            "  EndIf\n"
            "  SetWorkCommon 30\n"
            "EndIf\n"
            "SetWork 11 0 0\n"
            "SetWorkFlag -1\n"
            "If 3 1 -1\n"
            "  SetWork 12 0 3\n"
            "EndIf\n"
            "If 0 1 9\n"
            "EndIf\n"
            "Exit\n");
  // without its EndIf, a false If whose scan runs out ends the script
  files_.back().second[4 + 13 * 40] = 0;
  Disc();
  voraScript.work_common = 0;
  Start(1);
  EXPECT_EQ(voraScript.work_common, 0);
  EXPECT_EQ(voraScript.work_num, 0);
  EXPECT_EQ(voraScript.work_num2, -1);
  EXPECT_FALSE(Running());
}

TEST_F(Interpreter, GotoFindsItsLabelOrEnds) {
  AddScript("pakon", "Goto @a\nSetWorkCommon 1\nLabel @a\nSetWork 11 0 0\nGoto 77\nSetWorkCommon 2\nExit\n");
  Disc();
  voraScript.work_common = 5;
  Start(1);
  EXPECT_EQ(voraScript.work_common, 5);
  EXPECT_EQ(voraScript.work_num, 5);
  EXPECT_FALSE(Running());  // label 77 does not exist: "Error!! GOTO 77" and the end
}

TEST_F(Interpreter, SetWorkTargetsAndSelectors) {
  AddScript("pakon", "SetWorkCommon 42\nSetWork 7 9 0\nSetWork 3 0 0\nGetWork 14\nSetWorkFlag 65535\nExit\n");
  Disc();
  voraScript.work_select = 3;
  Start(1);
  EXPECT_EQ(voraScript.work_object, 9);  // target 7 stores argument 1 in work_object
  EXPECT_EQ(voraScript.work_select, 3);
  EXPECT_EQ(voraScript.work_num, 9);
  EXPECT_EQ(voraScript.work_flag, -1);  // the low 16 bits, signed
  kmwemSetPlayerMoney(1234);
  EXPECT_EQ(voraGetWork(15), 1234);
  EXPECT_EQ(voraGetWork(29), 0);
  EXPECT_EQ(voraGetWork(-1), 0);
}

// A record's words are whole 32-bit values: money amounts beyond 16 bits move the money unchanged.
TEST_F(Interpreter, RecordWordsBeyondSixteenBitsAreReadWhole) {
  AddScript("pakon", "MoneyIn 100000\nExit\n");
  AddScript("pekon", "MoneyOut 65537\nExit\n");
  AddScript("moguyan", "MoneyIn 16777216\nExit\n");
  Disc();
  struct Case {
    int32_t script, before, after;
  } cases[] = {{1, 0, 100000}, {2, 100000, 34463}, {3, 1, 16777217}};
  for (const Case& c : cases) {
    kmwemSetPlayerMoney(c.before);
    Start(c.script);
    EXPECT_FALSE(Running()) << c.script;
    EXPECT_EQ(kmwemGetPlayerMoney(), c.after) << c.script;
    kmStatusFlags &= ~KM_STATUS_EVENT;
  }
}

TEST_F(Interpreter, RefusedFilesEndTheEventBeforeAnyRecordRuns) {
  std::vector<uint8_t> good;
  std::string error;
  ASSERT_TRUE(AssembleScript("SetWorkCommon 9\nTalk 2\nExit\n", &good, &error)) << error;
  std::vector<uint8_t> count = good, command = good, text = good, shortFile(good.begin(), good.end() - 1);
  count[0] = 0x09, count[1] = 0x02;                // 521 records
  command[4 + 80] = 0x34, command[4 + 81] = 0x01;  // record 2: command 308
  text[4 + 40 + 4] = 100;                          // the talk's text 100
  const std::vector<std::vector<uint8_t>> bad = {count, command, text, shortFile};
  for (size_t i = 0; i < bad.size(); i++) {
    files_.clear();
    AddFile("pakon", bad[i]);
    Disc();
    voraScript.work_common = 0;
    Start(1);
    EXPECT_FALSE(Running()) << i;
    EXPECT_EQ(voraScript.work_common, 0) << i;
    EXPECT_EQ(kmStatusFlags & KM_STATUS_EVENT, 0u) << i;
    TearDown();
    SetUp();
  }
  // a script number outside the 111 names starts nothing
  Disc();
  voraStartScript(111);
  EXPECT_FALSE(Running());
  EXPECT_EQ(kmStatusFlags & KM_STATUS_EVENT, 0u);
}

TEST_F(Interpreter, StartIsRefusedWhileBusy) {
  AddScript("pakon", "Break\nExit\n");
  Disc();
  kmwemSetPlayerMapID(22);
  kmStatusFlags = KM_STATUS_MSGWIN;
  voraStartScript(1);
  EXPECT_FALSE(Running());
  kmStatusFlags = 0;
  kmwemSetPlayerMapID(3);  // on map 3 the status word is not looked at
  kmStatusFlags = KM_STATUS_MENU;
  voraStartScript(1);
  EXPECT_TRUE(Running());
  // a running script refuses another start; the debug key of port 3 ends it
  voraStartScript(1);
  Fake().pressed[3] = 0x001;
  kmStatusFlags = KM_STATUS_EVENT;
  Frames(1);
  EXPECT_FALSE(Running());
}

TEST_F(Interpreter, MovementSlotsEndExactlyOnTheirTarget) {
  const K5WVector from{0, 0, 0, 1}, to{10, 20, 30, 1};
  voraScript.iPlayerChrID = 4;
  ASSERT_EQ(voraMoveStart(0, &from, &to, 3.0f), 0);
  EXPECT_EQ(voraMoveIsDone(0), 0);
  const float expect[3] = {10.0f / 3, 20.0f / 3, 10.0f};
  for (int f = 0; f < 3; f++) {
    voraMoveUpdate();
    EXPECT_FLOAT_EQ(Fake().charaPos[4].x, expect[f]) << f;
  }
  EXPECT_EQ(Fake().charaPos[4].y, 20.0f);
  EXPECT_EQ(Fake().charaPos[4].z, 30.0f);
  EXPECT_EQ(voraMoveIsDone(0), 1);
  // 0 frames: the target at the next update; a finished slot of the same type is taken again
  const K5WVector far{7, 7, 7, 1};
  ASSERT_EQ(voraMoveStart(0, &to, &far, 0.0f), 0);
  voraMoveUpdate();
  EXPECT_EQ(Fake().charaPos[4].x, 7.0f);
  // ten running slots (the finished one of type 0 stays taken): the eleventh move is dropped
  for (int i = 0; i < 9; i++) EXPECT_EQ(voraMoveStart(13 + (i % 2), &from, &to, 100.0f), 0) << i;
  EXPECT_EQ(voraMoveStart(14, &from, &to, 100.0f), -1);
  voraMoveFinish(13);
  EXPECT_EQ(voraMoveIsDone(13), 1);
  EXPECT_EQ(voraMoveIsDone(14), 0);
}

// Damaged files: truncated, with random command numbers and arguments. Each is refused, or it runs
// for a while without any read outside the file (the sanitizer build watches).
TEST_F(Interpreter, DamagedFilesAreRefusedOrRunSafely) {
  std::vector<uint8_t> base;
  std::string error;
  ASSERT_TRUE(
      AssembleScript("text a \"<PN><NUM><UC><UN>\"\nLabel @L1\nIf 7 1 0\nTalk a\nSelect2 1 0\nWaitSelect2\n"
                     "Else\nSetWork 1 0 7\nEndIf\nWait 2\nGoto @L1\ndata text 40 \"u\"\n",
                     &base, &error))
      << error;
  uint32_t seed = 12345;
  auto next = [&]() { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 40; round++) {
    std::vector<uint8_t> file = base;
    if (round % 4 == 0) file.resize(next() % file.size());
    for (int k = 0; k < 12; k++) {
      const uint32_t at = 4 + next() % (12 * 40);
      file[at] = uint8_t(next());
    }
    if (round % 5 == 0) file[0] = uint8_t(next());
    files_.clear();
    AddFile("pakon", file);
    Disc();
    Fake().msgWinStat = 2;
    Fake().msgEnd = 1;
    Start(1);
    for (int f = 0; f < 20 && Running(); f++) {
      Fake().pressed[0] = (f % 3 == 0) ? 0x200 : 0x400;
      Frames(1);
    }
    TearDown();
    SetUp();
  }
}

}  // namespace
