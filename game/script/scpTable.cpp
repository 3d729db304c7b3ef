// The 308-entry command table: the handler of every command number, built from the command list of
// the script file. Commands 9 and 10 are performed by the step itself (their entries only advance);
// 5 shares the condition of 2 and 289 the close of 145; the numbers that only pass advance.
#include "game/script/scpCommands.h"
#include "game/script/scpFeatures.h"
#include "game/script/voraScript.h"
#include "game/state/kmFortune.h"

namespace {

// The commands whose handler is another's.
constexpr VoraCommand scpIfWork = scpIf;
constexpr VoraCommand scpBreak = scpNOP;
constexpr VoraCommand scpChain = scpNOP;
constexpr VoraCommand scpBloodClose2 = scpBloodClose;

}  // namespace

const VoraCommand scpCommandTable[kVoraCommandMax] = {
#define VORA_COMMAND(name, number) scp##name,
#define VORA_COMMAND_PASS(number) scpNOP,
#include "game/script/format/voraScriptCommands.inc"
#undef VORA_COMMAND
#undef VORA_COMMAND_PASS
};
