// Temporary stand-ins for the profile window's inputs (see HobiPendingFortune.h): nothing typed yet.
#include "hobi/HobiPendingFortune.h"

void kmhobiGetBirthdayInput(int32_t* year, int32_t* month, int32_t* day) {
  *year = -1;
  *month = -1;
  *day = -1;
}

int32_t kmhobiGetBloodInput() { return 4; }
