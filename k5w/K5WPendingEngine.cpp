// Empty versions of functions whose modules have not landed yet. Whoever lands the real module
// deletes its functions here.
#include "k5w/K5WTexture.h"

// ---- texture objects ----

uint32_t* K5WTexture__EmitState(uint32_t* position, K5WTexture*) { return position; }
uint32_t* K5WPalette__EmitState(uint32_t* position, K5WPalette*, uint32_t) { return position; }
