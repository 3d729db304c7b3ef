// Temporary empty versions of functions that other modules of the engine will provide.
// Whoever lands the real one deletes it here.
#include "k5w/K5WModel.h"

int K5WModel__Bind(K5WModel*) { return 0; }
int K5WModel__Unbind(K5WModel*) { return 0; }
