// Co-op play between quj processes on the sample disc: the hub program (adhochub, in lockstep) joins
// them on the loopback interface, each process starts on the gathering plaza (map 92) with its own
// address and a pad script, and the runs are checked by the co-op states they trace and by pictures of
// their last frames (tests/e2e/golden; QUJ_UPDATE_GOLDEN=1 stores new ones after a deliberate change).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/GoldenPicture.h"
#include "common/TempFiles.h"
#include "platform/PlatformPng.h"

namespace {

// The hub program, steered through its standard input; closing that ends it.
class Hub {
 public:
  explicit Hub(const std::vector<std::string>& options) {
    int in[2], out[2];
    if (pipe(in) != 0) return;
    if (pipe(out) != 0) {
      close(in[0]);
      close(in[1]);
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[0]);
      close(in[1]);
      close(out[0]);
      close(out[1]);
      std::vector<char*> argv{const_cast<char*>(QUJ_ADHOC_HUB_PROGRAM), const_cast<char*>("--lockstep")};
      for (const auto& o : options) argv.push_back(const_cast<char*>(o.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    steer_ = in[1];
    char line[32] = {};
    size_t n = 0;
    while (n + 1 < sizeof line && read(out[0], line + n, 1) == 1 && line[n] != '\n') n++;
    close(out[0]);
    port_ = std::atoi(line);
  }
  ~Hub() {
    if (steer_ >= 0) close(steer_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  int port() const { return port_; }
  // A console removed as if killed, so that it no longer holds the lockstep.
  void Kill(const std::string& mac) {
    const std::string line = "kill " + mac + "\n";
    if (steer_ >= 0 && write(steer_, line.data(), line.size()) != ssize_t(line.size())) ADD_FAILURE() << "hub";
  }

 private:
  pid_t pid_ = -1;
  int steer_ = -1;
  int port_ = 0;
};

// One console: a quj process started on the plaza with its address, pad script and screenshots.
struct Console {
  Console(std::string n, std::string m, std::string p, int f, std::string s)
      : name(std::move(n)), mac(std::move(m)), pad(std::move(p)), frames(f), shots(std::move(s)) {}
  std::string name, mac, pad;
  int frames = 0;
  std::string shots;  // --screenshot frames
  pid_t pid = -1;
  std::string dir;

  void Start(int hubPort) {
    dir = quj_test::TempPath(::testing::UnitTest::GetInstance()->current_test_info()->name() + std::string("-") + name);
    std::filesystem::create_directories(dir);
    quj_test::WriteFile(dir + "/pad.txt", pad);
    const std::string frameText = std::to_string(frames), port = std::to_string(hubPort);
    pid = fork();
    if (pid == 0) {
      setenv("QUJ_ADHOC_MAC", mac.c_str(), 1);
      const int out = open((dir + "/out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open((dir + "/err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || err < 0) _exit(126);
      dup2(out, 1);
      dup2(err, 2);
      const std::string save = dir + "/save", pads = dir + "/pad.txt";
      std::vector<const char*> argv{QUJ_PROGRAM,           "--headless",       "--trace",    "--start-time",
                                    "2006-07-15 12:00:00", "--save",           save.c_str(), "--frames",
                                    frameText.c_str(),     "--debug-start",    "92",         "--adhoc-hub",
                                    port.c_str(),          "--pad-script",     pads.c_str(), "--screenshot",
                                    shots.c_str(),         "--screenshot-dir", dir.c_str(),  nullptr};
      execv(argv[0], const_cast<char* const*>(argv.data()));
      _exit(127);
    }
  }
  // The co-op states the run went through, in order.
  std::vector<int> States() const {
    std::vector<int> states;
    const std::string out = quj_test::ReadText(dir + "/out.txt");
    size_t at = 0;
    while ((at = out.find("coop state ", at)) != std::string::npos) {
      at += 11;
      states.push_back(std::atoi(out.c_str() + at));
    }
    return states;
  }
  void ExpectPicture(int frame, const std::string& golden) const {
    char file[32];
    std::snprintf(file, sizeof file, "/quj-%06d.png", frame);
    std::vector<uint32_t> shot;
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(PlatformPngRead(dir + file, &shot, &w, &h, &error)) << error;
    ASSERT_EQ(w, 480);
    ASSERT_EQ(h, 272);
    quj_test::ExpectGoldenPicture(shot.data(), 480, std::string(QUJ_SOURCE_DIR) + "/tests/e2e/golden/" + golden,
                                  golden);
  }
};

// Runs the consoles together and waits for them; each that ends is taken off the hub at once, so that
// the others do not wait for its frames.
void RunTogether(Hub* hub, std::vector<Console*> consoles) {
  for (Console* c : consoles) c->Start(hub->port());
  size_t left = consoles.size();
  while (left > 0) {
    int status = 0;
    const pid_t done = wait(&status);
    if (done < 0) break;
    for (Console* c : consoles) {
      if (c->pid != done) continue;
      c->pid = -1;
      left--;
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c->name << ": " << status;
      hub->Kill(c->mac);
    }
  }
}

// The states in `want`, in order, among `states`.
bool Passes(const std::vector<int>& states, const std::vector<int>& want) {
  size_t i = 0;
  for (int s : states)
    if (i < want.size() && s == want[i]) i++;
  return i == want.size();
}

std::string Print(const std::vector<int>& states) {
  std::string text;
  for (int s : states) text += std::to_string(s) + " ";
  return text;
}

// The plaza's script offers to open a room: circle on its first row, then the network set-up dialog
// confirmed; the link comes up and the owner waits for guests in state 18.
TEST(CoopE2e, OnePlayerOpensARoomOnThePlazaAndWaitsForGuests) {
  Hub hub({});
  ASSERT_GT(hub.port(), 0);
  Console parent{"parent", "02:00:00:00:00:01", "80 tap:circle\n100 dialog:ok\n", 300, "299"};
  RunTogether(&hub, {&parent});
  const std::vector<int> states = parent.States();
  EXPECT_TRUE(Passes(states, {5, 6, 8, 9, 10, 13, 16, 18})) << Print(states);
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back(), 18) << Print(states);
  parent.ExpectPicture(299, "coop-plaza-waiting.png");
}

// A guest finds the room: the script's second row, the room list (state 11) and circle on the room;
// the owner accepts it, walks to the door (12, 24), presses circle and answers yes to the start; both
// go through the start (20, 22) to the co-op island and play on map 91 (state 25), each on its slot's
// arrival cell: the owner (slot 0) on (12, 1), the guest (slot 1) on (13, 1). Both see the play time
// left; the guest then walks ahead, and the owner sees the guest's figure walk onto the meadow.
TEST(CoopE2e, AGuestJoinsTheRoomAndBothArriveOnTheCoopIsland) {
  Hub hub({"--members", "2"});  // both begin the lockstep on the same frame
  ASSERT_GT(hub.port(), 0);
  Console parent{"parent", "02:00:00:00:00:01",
                 "80 tap:circle\n100 dialog:ok\n"
                 "200-330 up\n331-352 left\n"                                   // to the door
                 "420 tap:circle\n440 tap:left\n441 tap:up\n450 tap:circle\n",  // start: yes
                 800, "800"};
  Console child{"child", "02:00:00:00:00:02",
                "80 tap:down\n84 tap:circle\n100 dialog:ok\n300 tap:circle\n"
                "740-760 up\n",  // ahead of the owner
                800, "800"};
  RunTogether(&hub, {&parent, &child});
  const std::vector<int> p = parent.States(), c = child.States();
  EXPECT_TRUE(Passes(p, {5, 6, 8, 9, 10, 13, 16, 18, 15, 20, 22, 23, 24, 25})) << Print(p);
  EXPECT_TRUE(Passes(c, {5, 6, 8, 9, 10, 14, 16, 11, 19, 20, 22, 23, 24, 25})) << Print(c);
  for (const Console* k : {&parent, &child}) {
    const std::string out = quj_test::ReadText(k->dir + "/out.txt");
    EXPECT_NE(out.find("field enter map 91 mode 1"), std::string::npos) << k->name;
  }
  parent.ExpectPicture(800, "coop-island-parent.png");
  child.ExpectPicture(800, "coop-island-child.png");
}

// The guest's process ends in the middle of play without a word (its run stops at frame 700, as a
// killed process would); the owner's records from it stop, the guest times out, the owner's co-op
// cannot go on: the dialog closed with circle, it goes home through the portal to the plaza.
TEST(CoopE2e, TheOwnerEndsCoopCleanlyWhenTheGuestIsKilled) {
  Hub hub({"--members", "2"});
  ASSERT_GT(hub.port(), 0);
  std::string pad =
      "80 tap:circle\n100 dialog:ok\n200-330 up\n331-352 left\n"
      "420 tap:circle\n440 tap:left\n441 tap:up\n450 tap:circle\n";
  for (int f = 1000; f <= 1300; f += 20) pad += std::to_string(f) + " tap:cross\n";
  Console parent{"parent", "02:00:00:00:00:01", pad, 1600, "1600"};
  Console child{"child", "02:00:00:00:00:02", "80 tap:down\n84 tap:circle\n100 dialog:ok\n300 tap:circle\n", 700,
                "700"};
  RunTogether(&hub, {&parent, &child});
  const std::vector<int> p = parent.States();
  EXPECT_TRUE(Passes(p, {20, 22, 23, 24, 25, 30, 26, 27, 34, 35, 1, 5})) << Print(p);
}

// The same meeting through a hub that loses a fifth of the packets, doubles some and reorders them:
// both still reach play on the co-op island and neither refuses to go on.
TEST(CoopE2e, BothArriveOnTheCoopIslandThroughALossyLink) {
  Hub hub({"--members", "2", "--seed", "7", "--loss", "20", "--duplicate", "5", "--reorder"});
  ASSERT_GT(hub.port(), 0);
  Console parent{"parent", "02:00:00:00:00:01",
                 "80 tap:circle\n100 dialog:ok\n200-330 up\n331-352 left\n"
                 "420 tap:circle\n440 tap:left\n441 tap:up\n450 tap:circle\n",
                 1100, "1100"};
  Console child{"child", "02:00:00:00:00:02", "80 tap:down\n84 tap:circle\n100 dialog:ok\n300 tap:circle\n", 1100,
                "1100"};
  RunTogether(&hub, {&parent, &child});
  const std::vector<int> p = parent.States(), c = child.States();
  EXPECT_TRUE(Passes(p, {18, 15, 20, 22, 23, 24, 25})) << Print(p);
  EXPECT_TRUE(Passes(c, {11, 19, 20, 22, 23, 24, 25})) << Print(c);
  EXPECT_EQ(p.back(), 25) << Print(p);
  EXPECT_EQ(c.back(), 25) << Print(c);
}

// Three processes through a hub that loses a fifth of the packets, doubles some and reorders them:
// two guests look for the room and the owner starts once they had time to join. A join may fail when
// the matching's three tries are all lost; that guest then goes the error path back to the plaza.
// The owner and every guest that joined arrive on the co-op island, and nobody is left hanging.
TEST(CoopE2e, AnOwnerAndTwoGuestsMeetThroughALossyLink) {
  Hub hub({"--members", "3", "--seed", "5", "--loss", "20", "--duplicate", "5", "--reorder"});
  ASSERT_GT(hub.port(), 0);
  Console parent{"parent", "02:00:00:00:00:01",
                 "80 tap:circle\n100 dialog:ok\n200-330 up\n331-352 left\n"
                 "700 tap:circle\n720 tap:left\n721 tap:up\n730 tap:circle\n",  // once both could join
                 1400, "1400"};
  std::string guestPad = "80 tap:down\n84 tap:circle\n100 dialog:ok\n";
  for (int f = 300; f <= 420; f += 30) guestPad += std::to_string(f) + " tap:circle\n";  // until a room is listed
  for (int f = 600; f <= 1200; f += 40) guestPad += std::to_string(f) + " dialog:ok\n";  // an error's message
  Console first{"first", "02:00:00:00:00:02", guestPad, 1400, "1400"};
  Console second{"second", "02:00:00:00:00:03", guestPad, 1400, "1400"};
  RunTogether(&hub, {&parent, &first, &second});
  const std::vector<int> p = parent.States();
  EXPECT_TRUE(Passes(p, {18, 15, 20, 22, 23, 24, 25})) << Print(p);
  EXPECT_EQ(p.back(), 25) << Print(p);
  int arrived = 0;
  for (const Console* k : {&first, &second}) {
    const std::vector<int> states = k->States();
    ASSERT_FALSE(states.empty());
    if (states.back() == 25) {
      arrived++;
      EXPECT_TRUE(Passes(states, {11, 19, 20, 22, 23, 24, 25})) << k->name << ": " << Print(states);
    } else {
      EXPECT_TRUE(Passes(states, {19, 28, 29, 31, 32, 33, 5})) << k->name << ": " << Print(states);
    }
  }
  EXPECT_GE(arrived, 1);
}

// The owner's pad up to play on the co-op island, and the guest's (as in the meeting above).
const char kOwnerToPlay[] =
    "80 tap:circle\n100 dialog:ok\n200-330 up\n331-352 left\n420 tap:circle\n440 tap:left\n441 tap:up\n450 "
    "tap:circle\n";
const char kGuestToPlay[] = "80 tap:down\n84 tap:circle\n100 dialog:ok\n300 tap:circle\n";

// Triangle opens the field menu from `frame` on; the cursor goes down to its network row and circle
// opens the network page.
std::string NetworkPage(int frame) {
  std::string pad = std::to_string(frame) + " tap:triangle\n";
  for (int i = 0; i < 7; i++) pad += std::to_string(frame + 15 + 8 * i) + " tap:down\n";
  return pad + std::to_string(frame + 75) + " tap:circle\n";
}

// In play the owner opens the network page and takes its first row: the question whether to stop
// co-op play and go back to the plaza, answered yes. The owner goes home through the portal; the
// guest, left alone, is told co-op play cannot go on (cross closes the message) and goes back too.
TEST(CoopE2e, BothLeaveThroughThePortalBackToThePlaza) {
  Hub hub({"--members", "2"});
  ASSERT_GT(hub.port(), 0);
  Console parent{"parent", "02:00:00:00:00:01",
                 std::string(kOwnerToPlay) + NetworkPage(725) + "830 tap:circle\n860 tap:left\n870 tap:circle\n", 1700,
                 "1700"};
  std::string guestPad = kGuestToPlay;
  for (int f = 1000; f <= 1300; f += 25) guestPad += std::to_string(f) + " tap:cross\n";
  Console child{"child", "02:00:00:00:00:02", guestPad, 1700, "1700"};
  RunTogether(&hub, {&parent, &child});
  const std::vector<int> p = parent.States(), c = child.States();
  EXPECT_TRUE(Passes(p, {25, 26, 27, 34, 35, 1, 5, 6})) << Print(p);
  EXPECT_TRUE(Passes(c, {25, 30, 26, 27, 34, 35, 1, 5, 6})) << Print(c);
  for (const Console* k : {&parent, &child}) {
    const std::string out = quj_test::ReadText(k->dir + "/out.txt");
    EXPECT_NE(out.rfind("field enter map 92"), std::string::npos) << k->name;
    EXPECT_GT(out.rfind("field enter map 92"), out.rfind("field enter map 91")) << k->name;
  }
}

// Face to face on the co-op island, the owner holds out its name card from the network page's give
// list and the guest takes it: each is told, in pictures of both consoles.
TEST(CoopE2e, ANameCardIsHandedOverBetweenTwoConsoles) {
  Hub hub({"--members", "2"});
  ASSERT_GT(hub.port(), 0);
  Console parent{"parent", "02:00:00:00:00:01",
                 std::string(kOwnerToPlay) + "712-714 right\n" + NetworkPage(725) +
                     "830 tap:down\n838 tap:down\n846 tap:circle\n"  // 渡す
                     "870 tap:down\n878 tap:circle\n"                // 名刺
                     "905 tap:circle\n"                              // ＯＫ: held out
                     "960 tap:circle\n",                             // yes, to the guest
                 990, "990"};
  Console child{"child", "02:00:00:00:00:02",
                std::string(kGuestToPlay) + "760-762 left\n930 tap:circle\n",  // face the owner, take it
                1050, "1050"};
  RunTogether(&hub, {&parent, &child});
  EXPECT_EQ(parent.States().back(), 25) << Print(parent.States());
  EXPECT_EQ(child.States().back(), 25) << Print(child.States());
  parent.ExpectPicture(990, "coop-card-given.png");
  child.ExpectPicture(1050, "coop-card-received.png");
}

}  // namespace
