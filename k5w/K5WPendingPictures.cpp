// Empty versions of functions the picture and texture modules call whose own modules have not landed
// yet. Whoever lands the real one deletes it here.
#include "k5w/K5WPicture.h"

uint32_t* K5WPicture__EmitTextureState(uint32_t* out, K5WPicture*) { return out; }
