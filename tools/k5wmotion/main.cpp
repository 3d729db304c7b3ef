// k5wmotion DESCRIPTION OUTPUT.k5m: writes a motion file from a text description.
//
//   length SECONDS                               (default: the last key time)
//   flags [quantrot] [quanttrans] [quantscale] [noscale] [notangents]
//   track NODE
//   key TIME [t X Y Z] [r X Y Z | q X Y Z W] [s X Y Z]     rotation as angles in radians or a quaternion
#include <cstdio>

#include "tools/common/ToolOptions.h"
#include "tools/k5wwriter/K5WWriter.h"

int main(int argc, char** argv) {
  if (ToolAnswerHelp(argc, argv, "usage: k5wmotion DESCRIPTION OUTPUT.k5m\n")) return 0;
  if (argc != 3) {
    std::fprintf(stderr, "usage: k5wmotion DESCRIPTION OUTPUT.k5m\n");
    return 2;
  }
  std::string text, error;
  k5wtool::MotionDesc motion;
  std::vector<uint8_t> bytes;
  if (!k5wtool::ReadFile(argv[1], &text, &error) || !k5wtool::ParseMotionText(text, &motion, &error) ||
      !k5wtool::WriteMotion(motion, &bytes, &error) || !k5wtool::WriteFile(argv[2], bytes, &error)) {
    std::fprintf(stderr, "k5wmotion: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  return 0;
}
