// The mini-event host calls the modules' hooks in their fixed orders, skipping hooks a module lacks.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/events/bixMain.h"

namespace {

// Hooks are plain function pointers that take no arguments and carry no state, so the recorders
// have to log into a variable at namespace scope.
std::vector<std::string> calls;
BixModuleTable recording;

constexpr const char* kHookNames[5] = {"startup", "init", "enter", "frame", "exit"};

// Row and hook number are template arguments, so each pair is a function of its own: Record<1, 3>
// logs "frame " and the name of recording[1].
template <int M, int H>
void Record() {
  calls.push_back(std::string(kHookNames[H]) + " " + recording[M].name);
}

// A recording module for each row of the game's table, with the hooks that row has.
template <size_t... M>
void MakeRecording(const BixModuleTable& real, std::index_sequence<M...>) {
  ((recording[M] = BixModuleHooks{real[M].name, real[M].startUp ? Record<M, 0> : nullptr,
                                  real[M].init ? Record<M, 1> : nullptr, real[M].fieldEnter ? Record<M, 2> : nullptr,
                                  real[M].frame ? Record<M, 3> : nullptr, real[M].exit ? Record<M, 4> : nullptr}),
   ...);
}

void LanStub() {}

// The names come in by value, so one list can be prefixed for several hooks and stay unchanged.
std::vector<std::string> Prefixed(const char* hook, std::vector<std::string> names) {
  for (std::string& n : names) n = std::string(hook) + " " + n;
  return names;
}

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const BixModuleHooks island{"coop", LanStub, LanStub, LanStub, LanStub, LanStub};
    const BixModuleHooks avatar{"avatar", LanStub, LanStub, LanStub, LanStub, LanStub};
    // This has to precede MakeRecording, which records only hooks that are non-null at that
    // moment; the co-op rows would otherwise stay empty.
    kmbixSetLanHooks(&island, &avatar);
    MakeRecording(bixDefaultModuleTable(), std::make_index_sequence<BIX_MODULE_MAX>());
    bixSetModuleTable(&recording);
    calls.clear();
  }
  void TearDown() override {
    bixSetModuleTable(nullptr);
    kmbixSetLanHooks(nullptr, nullptr);
  }
};

TEST_F(HostTest, EachHookRunsTheModulesInItsOrder) {
  // Ten of these thirteen have an init hook and the other three a field-enter hook, and both run
  // in orders that differ from this one.
  const std::vector<std::string> all = {"angel",     "tree",  "obake",  "uranaisou", "butterfly", "kingyo",   "sagashi",
                                        "starpiece", "mayoi", "statue", "rock",      "effect",    "lanisland"};
  struct Case {
    void (*run)();
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {bixStartUp, Prefixed("startup", all)},
      {bixInitMiscProc, Prefixed("init", {"angel", "obake", "uranaisou", "butterfly", "sagashi", "starpiece", "effect",
                                          "rock", "mayoi", "lanisland"})},
      {bixFieldEnter, Prefixed("enter", {"tree", "statue", "kingyo"})},
      {bixMiscProc,
       [&] {
         // The avatar table in SetUp fills every hook, yet its row is expected here alone, after
         // all the others.
         std::vector<std::string> v = Prefixed("frame", all);
         v.push_back("frame lanavatar");
         return v;
       }()},
      {bixExitMiscProc, Prefixed("exit", all)},
  };
  for (const Case& c : cases) {
    calls.clear();
    c.run();
    EXPECT_EQ(calls, c.expected);
  }
}

TEST_F(HostTest, CoopRowsStayEmptyUntilHandedDown) {
  kmbixSetLanHooks(nullptr, nullptr);
  // The rows filled in SetUp still point to recorders for the co-op modules, so the table must be
  // rebuilt after the hooks are withdrawn.
  MakeRecording(bixDefaultModuleTable(), std::make_index_sequence<BIX_MODULE_MAX>());
  calls.clear();
  bixMiscProc();
  ASSERT_FALSE(calls.empty());
  // "effect" comes just before "lanisland" in the frame order, so finding it last shows that both
  // co-op rows were skipped.
  EXPECT_EQ(calls.back(), "frame effect");
  // the avatars' step is a frame step only, whatever else its table carries
  const BixModuleHooks avatar{"avatar", LanStub, LanStub, LanStub, LanStub, LanStub};
  kmbixSetLanHooks(nullptr, &avatar);
  const BixModuleHooks& row = bixDefaultModuleTable()[BIX_MODULE_LAN_AVATAR];
  EXPECT_EQ(row.frame, LanStub);
  EXPECT_EQ(row.startUp, nullptr);
  EXPECT_EQ(row.init, nullptr);
  EXPECT_EQ(row.exit, nullptr);
}

}  // namespace
