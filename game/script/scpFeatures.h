// The feature commands of the event script: the windows an event opens and waits on, the game's own
// procedures, the mini games, and the quizzes, certification exams and psychology tests. Each handler
// takes its record index and returns the index to run next (its own index waits a frame).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "k5w/K5WMath.h"

// ---- What the feature commands share

// Ends the frame after this command and goes on with the next one.
int32_t scpFrameEnd(int32_t pc);
// The waits on a window that reports 0 closed, 1 open, 2 opening or closing; every call ends the
// frame. Open: 0 opens it (open()) and waits, 2 waits, anything else goes on. Close: 1 requests the
// close when `request` holds and waits, 2 waits, 0 goes on.
int32_t scpStateWaitOpen(int32_t pc, int32_t stat, void (*open)());
int32_t scpStateWaitClose(int32_t pc, int32_t stat, void (*close)(), bool request);
// A record of `size` bytes at a byte offset of the running script's file, or nullptr when it does not
// lie wholly inside the file (offsets come from the data area and from work variables).
const uint8_t* scpDataRecord(uint64_t offset, uint32_t size);
// The little-endian 32-bit word at byte `at` of a record.
int32_t scpDataWord(const uint8_t* record, uint32_t at);
// Copies the text of a slot of `size` bytes into out (at most outSize - 1 bytes, always terminated).
void scpCopySlot(char* out, size_t outSize, const uint8_t* slot, uint32_t size);
// The data area's text slot s of `size` bytes into out; false (out empty) when the slot lies outside
// the file.
bool scpDataSlot(char* out, size_t outSize, int64_t s, uint32_t size);
// Refuses the running script's file for a record that is missing from it: logs and ends the script.
int32_t scpRefuse(int32_t pc, const char* what, int64_t index);

// ---- Window commands
int32_t scpCountDownOpen(int32_t pc);
int32_t scpCountDownWait(int32_t pc);
int32_t scpCountDownClose(int32_t pc);
int32_t scpCertOpen(int32_t pc);
int32_t scpCertClose(int32_t pc);
int32_t scpQualifiedOpen(int32_t pc);
int32_t scpQualifiedClose(int32_t pc);
int32_t scpHitMissOpen(int32_t pc);
int32_t scpHitMissClose(int32_t pc);
int32_t scpCorrectWrongOpen(int32_t pc);
int32_t scpCorrectWrongClose(int32_t pc);
int32_t scpUnchikuOpen(int32_t pc);
int32_t scpUnchikuProc(int32_t pc);
int32_t scpEnglishUnchikuOpen(int32_t pc);
int32_t scpUnchikuClose(int32_t pc);
int32_t scpHagemashiOpen(int32_t pc);
int32_t scpStoneOpen(int32_t pc);
int32_t scpHintOpen(int32_t pc);
int32_t scpAdana45Check(int32_t pc);
int32_t scpMoneyOpen(int32_t pc);
int32_t scpMoneyClose(int32_t pc);
int32_t scpAdanaProc(int32_t pc);
int32_t scpAdanaOpen(int32_t pc);
int32_t scpAdanaWait(int32_t pc);
int32_t scpFortuneViewOpen(int32_t pc);
int32_t scpFortuneViewWait(int32_t pc);
int32_t scpJigsawViewOpen(int32_t pc);
int32_t scpJigsawViewClose(int32_t pc);
int32_t scpJigsawViewWait(int32_t pc);
int32_t scpHoroPanelViewOpen(int32_t pc);
int32_t scpHoroPanelViewClose(int32_t pc);
int32_t scpUranaisouOpen2(int32_t pc);
int32_t scpUranaisouClose(int32_t pc);

// ---- Game procedure commands
int32_t scpCrossHintOpen(int32_t pc);
int32_t scpCrossHintWait(int32_t pc);
int32_t scpCrossCompProc(int32_t pc);
int32_t scpCrossAnswerProc(int32_t pc);
int32_t scpTarotOpen(int32_t pc);
int32_t scpTarotWait(int32_t pc);
int32_t scpTarotViewOpen(int32_t pc);
int32_t scpTarotViewWait(int32_t pc);
int32_t scpDialog2Open(int32_t pc);
int32_t scpDialog2Wait(int32_t pc);
int32_t scpDialog1Open(int32_t pc);
int32_t scpDialog1Wait(int32_t pc);
int32_t scpItemGetDialog(int32_t pc);
int32_t scpSaraoItemProc(int32_t pc);
int32_t scpKurereItemProc(int32_t pc);
int32_t scpStampRankProc(int32_t pc);
int32_t scpHiyopyProc(int32_t pc);
int32_t scpPreGAProc(int32_t pc);
int32_t scpGAProc(int32_t pc);
int32_t scpLanBossProc(int32_t pc);
int32_t scpGKBossProc(int32_t pc);
// The crossword cell (x, y) of a world position on the current map; returns its index in the
// current crossword.
int32_t voraGetCrossCell(const K5WVector* pos, int32_t* x, int32_t* y);
// The message of the item dialog: 0 an item got (a lucky item names the fortunes it raises), 1 the
// belongings are full, 2 an item put down; its tags not expanded yet.
std::string voraItemGetMessage(int32_t kind);

// ---- Mini game commands
int32_t scpPentagon1Proc(int32_t pc);
int32_t scpPentagon2Proc(int32_t pc);
int32_t scpPentagon3Proc(int32_t pc);
int32_t scpPentagon3Proc2(int32_t pc);
int32_t scpPentagon3Proc3(int32_t pc);
int32_t scpRudivozProc(int32_t pc);
int32_t scpPreRudivozProc(int32_t pc);
int32_t scpQuestionProc(int32_t pc);
int32_t scpPanelSelectStr(int32_t pc);
int32_t scpPanelSelectStrWait(int32_t pc);
int32_t scpPanelProc(int32_t pc);
int32_t scpSagashiLevelProc(int32_t pc);
int32_t scpSagashiStartProc(int32_t pc);
int32_t scpSagashiEndProc(int32_t pc);
int32_t scpSagashiOpen(int32_t pc);
int32_t scpSagashiClose(int32_t pc);
int32_t scpAffinityProc(int32_t pc);
int32_t scpJigsawProc(int32_t pc);
// A jigsaw piece picked up: the next piece found (at most 20) goes into the current puzzle's first empty
// spare cell, else its first empty picture cell, and the count of pieces found grows by one; with no
// empty cell nothing changes.
void voraJigsawAddFoundPiece();
int32_t scpJigsawCompProc(int32_t pc);
int32_t scpColorTherapyWait(int32_t pc);
int32_t scpColorTherapy1(int32_t pc);
int32_t scpColorTherapy2(int32_t pc);
int32_t scpColorTherapy3(int32_t pc);
int32_t scpColorTherapy4(int32_t pc);
int32_t scpColorTherapyProc(int32_t pc);
int32_t scpColorTherapyOpen(int32_t pc);
int32_t scpColorTherapyClose(int32_t pc);
// A random blood type: 0 (A) 40 %, 1 (B) 20 %, 2 (O) 30 %, 3 (AB) 10 %.
int32_t voraRandomBloodType();

// ---- Quiz, certification and psychology test commands
int32_t scpQuizSetup(int32_t pc);
int32_t scpQuizQuestion(int32_t pc);
int32_t scpQuizChoice(int32_t pc);
int32_t scpQuizWait(int32_t pc);
int32_t scpQuiz2Setup(int32_t pc);
int32_t scpQuiz2Question(int32_t pc);
int32_t scpQuiz2Wait(int32_t pc);
int32_t scpCertSetup(int32_t pc);
int32_t scpCertQuestion(int32_t pc);
int32_t scpPsyTestSetup(int32_t pc);
int32_t scpPsyTestProc(int32_t pc);
int32_t scpPsyTestChoice(int32_t pc);
int32_t scpPsyTestWait(int32_t pc);
int32_t scpPsyCommentOpen(int32_t pc);
int32_t scpPsyCommentWait(int32_t pc);
int32_t scpPsyTestResultOpen(int32_t pc);
int32_t scpPsyTestResultClose(int32_t pc);
int32_t scpPsyKensaSetup(int32_t pc);
int32_t scpPsyKensaSelect(int32_t pc);
int32_t scpPsyKensaWait(int32_t pc);
int32_t scpPsyKensaResultOpen(int32_t pc);
int32_t scpPsyKensaResultClose(int32_t pc);

// The speaker's talk motion and mouth in step with the typing (the talk commands'); 1 while typing.
int32_t voraUpdateTalkMotion();
// Fills list[0..n-1] with 0..n-1 and swaps two random entries 2n times.
void voraShuffle(int16_t* list, int32_t n);
