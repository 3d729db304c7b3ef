// Temporary stand-ins for the new-game profile window's inputs as the fortune code reads them.
// Whoever builds the profile window replaces them and deletes this file and HobiPendingFortune.cpp.
#pragma once

#include <cstdint>

// The birthday typed in the profile window; each value is -1 while any of its digits is empty.
void kmhobiGetBirthdayInput(int32_t* year, int32_t* month, int32_t* day);
// The chosen blood type 0-3, or 4 for the choice without a blood type.
int32_t kmhobiGetBloodInput();
