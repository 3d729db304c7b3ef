// The big marks of the certification exams, quizzes and mini games: two "qualified" stamps, the hit
// and miss marks, the correct and wrong marks, up to three O/X marks of the pentagon game, and the
// certificate window that presents a passed qualification with the player's nickname. Callers open
// and close them; the window task steps them (hobiExamMarksUpdate). A refused open changes nothing.
#pragma once

#include <cstdint>

// Qualified stamp 0 hops in and ends by itself; stamp 1 stays until closed. Both share one sprite.
void kmhobiOpenQualified();
void kmhobiOpenQualified2();
void kmhobiCloseQualified();
void kmhobiCloseQualified2();
int32_t kmhobiGetQualifiedStat();
int32_t kmhobiGetQualified2Stat();

// The hit mark hops in and ends by itself; the miss mark stays until closed. They share one sprite.
void kmhobiOpenHitLogo();
void kmhobiCloseHitLogo();
int32_t kmhobiGetHitLogoStat();
void kmhobiOpenMissLogo();
void kmhobiCloseMissLogo();
int32_t kmhobiGetMissLogoStat();

// Correct and wrong share one record: close one (and let its state reach 0) before opening the other.
void kmhobiOpenCorrect();
void kmhobiOpenWrong();
void kmhobiCloseCorrect();
void kmhobiCloseWrong();
int32_t kmhobiGetCorrectStat();
int32_t kmhobiGetWrongStat();

// O/X marks (kind 0 O, 1 X) at a caller's place, at most three until their release.
void hobiOXMarkReset();
void hobiOXMarkLoad();
int32_t kmhobiOpenOXMark(int32_t kind, float x, float y);
void kmhobiCloseOXMark(int32_t sprite);
void hobiOXMarkRelease();
int32_t kmhobiGetOXMarkStat(int32_t sprite);

// The certificate window of certificate 0-24 (its name) with the player's nickname.
constexpr int32_t kHobiCertCount = 25;
void kmhobiOpenCertWin(int32_t certificate);
int32_t kmhobiCloseCertWin();
// 0 closed, 1 open, 2 opening or closing.
int32_t kmhobiGetCertWinStat();
// The name of certificate 0-24, "" for any other number.
const char* kmhobiGetCertName(int32_t certificate);

// A badge sprite (hidden) at (x, y) for the crossword and star panel screens; returns its id.
int32_t hobiCreateBadge(float x, float y);

// Window module hooks.
void hobiExamMarksLoad();
void hobiExamMarksInit();
void hobiExamMarksTerm();
void hobiExamMarksUpdate();
