// The send-message window: a notebook panel titled "贈る言葉" with the message composed from the
// player's psychology examination results, or "まだありません。" without them. It has no hooks of its
// own: the fortune display panel module clears and steps it.
#pragma once

#include <cstdint>

void kmhobiOpenSendMessage();
// Asks the window to close while it opens or is shown; returns 1.
int32_t kmhobiCloseSendMessage();
// 0 closed, 1 shown, 2 opening or closing.
int32_t kmhobiGetSendMessageStat();

// Called by the fortune display panel module: clears the record (zoom sound on) and steps the window.
void hobiSendMessageClear();
void hobiSendMessageUpdate();
// The message shown (tests).
const char* hobiSendMessageText();
