// The main menu's bottle mail desk (the ボトルメール row of the play page): writing a new mail into
// an empty bottle (to a friend with a free text, or to the island's residents with a fixed phrase,
// either with one item), changing a mail already written, and reading and throwing away the mails
// found. Its lists, editor and mail view are the communication windows.
#pragma once

#include <cstdint>

void hobiMenuBottleMailOpen();
// HOBI_PAGE_BACK when the desk is left, else HOBI_PAGE_STAY.
int32_t hobiMenuBottleMailUpdate();
void hobiMenuBottleMailClose();
// The desk's steps and choices cleared (each opening of the sub-page).
void hobiMenuBottleMailReset();

// 1 when `item` may travel with a mail: not an equipped item held fewer than twice.
int32_t hobiMenuBottleMailCanAttach(int32_t item);
// The changes of an edit applied to written mail `mail` (kind 0 to a friend, 1 a fixed phrase): a
// new addressee card (-1 unchanged), a new phrase (-1 unchanged), the edited text (kind 0), a new
// attachment (-2 unchanged, -1 none). The attachment the mail carried goes back to the belongings.
void hobiMenuBottleMailApplyEdit(int32_t mail, int32_t kind, int32_t card, int32_t phrase, const char* text,
                                 int32_t item);

// What the desk holds (tests): its step and the edit step.
struct hobiMenuBottleMailView {
  int32_t step, editStep;
};
hobiMenuBottleMailView hobiMenuBottleMailGetView();
