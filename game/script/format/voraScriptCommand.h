// One 40-byte command record of a script file: the command number and nine arguments. The game state
// reads records through its table of the script, the script file's check and the assembler write them.
#pragma once

#include <cstdint>

struct voraScriptCommand {
  int32_t command;
  int32_t arg[9];
};
static_assert(sizeof(voraScriptCommand) == 40, "a script command is 40 bytes");
