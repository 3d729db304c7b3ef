// The quiz count-down window: a small window in the upper left corner that counts whole seconds down
// from at most 10, one second every 30 frames, while the player answers a quiz. Scripts open and close
// it; the quiz-answer commands read the seconds left and the exact time left.
#pragma once

#include <cstdint>

// Window module hooks (the application-mode program's window task).
void hobiCountDownWinLoad();
void hobiCountDownWinInit();
void hobiCountDownWinTerm();
void hobiCountDownWinUpdate();

// Opens the window counting from `seconds` (limited to 0-10); only while it is closed.
void kmhobiOpenCountDown(int32_t seconds);
// Asks the open window to close (it is gone two frames later).
void kmhobiCloseCountDown();
// The seconds left, 0 (time out) to the start value.
int32_t kmhobiGetCountDownLeft();
// The time left in seconds with hundredths: 0.0 once 0 is shown.
float kmhobiGetCountDownTime();
// Stops the count where it is; nothing in the game pauses it.
void kmhobiPauseCountDown();
// 1 while the window is not closed.
int32_t kmhobiIsCountDownOpen();
