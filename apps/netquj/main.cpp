#include <cstdio>

#include "gxo/GxoVariant.h"

int main() {
  std::printf("%s\n", GxoIsAppMode() ? "quj" : "netquj");
  return 0;
}
