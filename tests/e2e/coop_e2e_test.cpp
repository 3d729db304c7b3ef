// Co-op play between quj processes on the sample disc: the hub program (adhochub, in lockstep) joins
// them on the loopback interface, each process starts on the gathering plaza (map 92) with its own
// address and a pad script (and, where a run needs a named player with belongings, a save written
// first by quj_coop_save, which the debug start loads), and the runs are checked by the co-op states,
// messages and hand-overs they trace and by pictures of their frames (tests/e2e/golden;
// QUJ_UPDATE_GOLDEN=1 stores new ones after a deliberate change).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/GoldenPicture.h"
#include "common/Sjis.h"
#include "common/TempFiles.h"

namespace {

// The hub program in lockstep; closing its standard input ends it.
class Hub {
 public:
  explicit Hub(const std::vector<std::string>& options) : options_(options) { Start(options_); }
  ~Hub() { End(); }
  int port() const { return port_; }
  // The hub ends and a new one, which knows no console, starts on the same port.
  void Restart() {
    End();
    std::vector<std::string> options = options_;
    options.insert(options.end(), {"--port", std::to_string(port_)});
    Start(options);
  }

 private:
  void Start(const std::vector<std::string>& options) {
    int in[2], out[2];
    // Not inherited by the consoles started later, so that closing it ends the hub.
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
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
  void End() {
    if (steer_ >= 0) close(steer_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    steer_ = -1;
    pid_ = -1;
  }

  std::vector<std::string> options_;
  pid_t pid_ = -1;
  int steer_ = -1;
  int port_ = 0;
};

// A sender of its own on the loopback interface, outside the group: it speaks the link's datagrams
// (a 32-byte header "QJAH", then the payload) in anybody's name.
class Forger {
 public:
  Forger() {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in own{};
    own.sin_family = AF_INET;
    own.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ >= 0) (void)bind(fd_, reinterpret_cast<sockaddr*>(&own), sizeof own);
  }
  ~Forger() {
    if (fd_ >= 0) close(fd_);
  }
  // A datagram of `kind` (1 join, 2 joined, 3 data, 4 leave, 6 release) from `src` to `dst` with the
  // value, sent to the loopback port.
  void Send(int port, uint8_t kind, const std::string& src, const std::string& dst, uint32_t value,
            uint16_t pdpPort = 0, const std::vector<uint8_t>& payload = {}) const {
    std::vector<uint8_t> bytes(32, 0);
    std::memcpy(bytes.data(), "QJAH", 4);
    bytes[4] = kind;
    std::memcpy(&bytes[6], &pdpPort, 2);
    std::memcpy(&bytes[8], &pdpPort, 2);
    Mac(src, &bytes[12]);
    Mac(dst, &bytes[18]);
    std::memcpy(&bytes[24], &value, 4);
    const uint32_t length = uint32_t(payload.size());
    std::memcpy(&bytes[28], &length, 4);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    SendBytes(port, bytes);
  }
  void SendBytes(int port, const std::vector<uint8_t>& bytes) const {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(uint16_t(port));
    (void)sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  // The next datagram's kind and value, waiting at most `limitMs`; false when none came.
  bool Receive(int limitMs, uint8_t* kind, uint32_t* value) const {
    pollfd p{fd_, POLLIN, 0};
    uint8_t bytes[64];
    if (poll(&p, 1, limitMs) <= 0 || recv(fd_, bytes, sizeof bytes, 0) < 32) return false;
    *kind = bytes[4];
    std::memcpy(value, &bytes[24], 4);
    return true;
  }

 private:
  static void Mac(const std::string& text, uint8_t* out) {
    unsigned v[6] = {};
    std::sscanf(text.c_str(), "%x:%x:%x:%x:%x:%x", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    for (int i = 0; i < 6; i++) out[i] = uint8_t(v[i]);
  }
  int fd_ = -1;
};

// A console of the test's own: it joins the group under an address of its own and from then on only
// says it still runs, every 100 ms, until stopped. It never reports a frame. It gives up after 3000 of
// them, a guard against a run that stands still for good.
class KeepAliveMember {
 public:
  KeepAliveMember(int hubPort, const std::string& mac) : thread_([this, hubPort, mac] { Run(hubPort, mac); }) {}
  ~KeepAliveMember() { Stop(); }
  // Stops it; true when it was still keeping alive then.
  bool Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return !gaveUp_;
  }
  // Whether the hub answered its join with a welcome.
  bool joined() const { return joined_; }

 private:
  void Run(int port, const std::string& mac) {
    const Forger self;
    uint8_t kind = 0;
    uint32_t value = 1;
    for (int i = 0; i < 40 && !(kind == 2 && value == 0); i++) {
      self.Send(port, 1, mac, "00:00:00:00:00:00", 0, 0, {'K', 'O', 'R', 'I', 'M', 'O', 'S', 'A'});
      if (!self.Receive(250, &kind, &value)) kind = 0;
    }
    joined_ = kind == 2 && value == 0;
    for (int i = 0; i < 3000 && !stop_; i++) {
      self.Send(port, 7, mac, "00:00:00:00:00:00", 0);
      usleep(100000);
    }
    gaveUp_ = !stop_;
  }
  std::atomic<bool> stop_{false}, joined_{false}, gaveUp_{false};
  std::thread thread_;
};

// A player record (80 bytes) that reads as sound: `slot`'s player on map 91, in `action`, with a
// record number far ahead of any sent so far.
std::vector<uint8_t> PlayerRecord(int slot, int action) {
  std::vector<uint8_t> r(80, 0);
  const float one = 1.0f;
  std::memcpy(&r[12], &one, 4);
  std::memcpy(&r[28], &one, 4);
  const int16_t none = -1;
  std::memcpy(&r[40], &none, 2);  // no item offered
  std::memcpy(&r[42], &none, 2);  // no partner
  r[44] = 91;
  r[46] = uint8_t(slot);
  r[47] = uint8_t(action);
  const uint16_t seq = 20000;
  std::memcpy(&r[68], &seq, 2);
  return r;
}

// Runs a program with `argv` (argv[0] its path), its output into `out`; true when it ends with 0.
bool RunProgram(const std::vector<std::string>& args, const std::string& out) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) _exit(126);
    dup2(fd, 1);
    dup2(fd, 2);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The player a console starts with: a name (UTF-8), belongings and a profile (sex, blood type, star
// sign; none when empty), written into its save first.
struct Player {
  std::string name;
  int item = -1, count = 0;
  std::vector<int> profile;
};

// One console: a quj process started on the plaza with its address, pad script and screenshots.
struct Console {
  Console(std::string n, std::string m, std::string p, int f, std::string s, Player pl = {})
      : name(std::move(n)),
        mac(std::move(m)),
        pad(std::move(p)),
        frames(f),
        shots(std::move(s)),
        player(std::move(pl)) {}
  std::string name, mac, pad;
  int frames = 0;
  std::string shots;  // --screenshot frames
  Player player;
  std::string seed;          // --seed of the run, none when empty
  std::string start = "92";  // the map the debug start begins on
  int saveAt = -1;           // the frame it saves its game at (quj_coop_run), none when -1
  // Once the run's trace holds `watchFor` (UTF-8), `then` runs (once) while the run goes on.
  std::string watchFor;
  std::function<void()> then;
  bool watched = false;
  bool killed = false;  // ended by SIGKILL
  pid_t pid = -1;
  std::string dir;

  void Start(int hubPort) {
    dir = quj_test::TempPath(::testing::UnitTest::GetInstance()->current_test_info()->name() + std::string("-") + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    quj_test::WriteFile(dir + "/pad.txt", pad);
    if (!player.name.empty()) WriteSave();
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
      std::vector<const char*> argv{QUJ_PROGRAM,           "--headless",       "--trace",     "--start-time",
                                    "2006-07-15 12:00:00", "--save",           save.c_str(),  "--frames",
                                    frameText.c_str(),     "--debug-start",    start.c_str(), "--adhoc-hub",
                                    port.c_str(),          "--pad-script",     pads.c_str(),  "--screenshot",
                                    shots.c_str(),         "--screenshot-dir", dir.c_str(),   nullptr};
      if (!seed.empty()) argv.insert(argv.end() - 1, {"--seed", seed.c_str()});
      const std::string saveFrame = std::to_string(saveAt);
      if (saveAt >= 0) {
        argv[0] = QUJ_COOP_RUN;
        argv.insert(argv.end() - 1, {"--save-at", saveFrame.c_str()});
      }
      execv(argv[0], const_cast<char* const*>(argv.data()));
      _exit(127);
    }
  }
  // The player's save in the console's save folder, as quj_coop_save writes it.
  void WriteSave() const {
    std::vector<std::string> args{
        QUJ_COOP_SAVE,         "--headless", "--frames",    "60",     "--start-time",
        "2006-07-15 12:00:00", "--save",     dir + "/save", "--name", quj_test::Sjis(player.name)};
    if (player.item >= 0)
      args.insert(args.end(), {"--item", std::to_string(player.item), std::to_string(player.count)});
    if (player.profile.size() == 3) {
      args.push_back("--profile");
      for (int v : player.profile) args.push_back(std::to_string(v));
    }
    EXPECT_TRUE(RunProgram(args, dir + "/save.txt")) << quj_test::ReadText(dir + "/save.txt");
  }
  // The run's trace.
  std::string Out() const { return quj_test::ReadText(dir + "/out.txt"); }
  // The process is killed as a crash would end it.
  void Kill() {
    kill(pid, SIGKILL);
    killed = true;
  }
  // The loopback port its link joined the hub from (0 before).
  int LinkPort() const {
    const std::string out = Out(), key = "adhoc joined from port ";
    const size_t at = out.find(key);
    return at == std::string::npos ? 0 : std::atoi(out.c_str() + at + key.size());
  }
  // How many of the item the belongings it saved hold (quj_coop_save --count), -1 without a save.
  int SavedItems(int item) const {
    const std::string out = dir + "/count.txt";
    if (!RunProgram({QUJ_COOP_SAVE, "--count", std::to_string(item), "--save", dir + "/save"}, out)) return -1;
    const std::string text = quj_test::ReadText(out), key = "holds ";
    return text.rfind(key, 0) == 0 ? std::atoi(text.c_str() + key.size()) : -1;
  }
  // True when the run traced `line` (UTF-8, compared in Shift JIS).
  bool Traced(const std::string& line) const { return Out().find(quj_test::Sjis(line) + "\n") != std::string::npos; }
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
    quj_test::ExpectGoldenScreenshot(dir + file, std::string(QUJ_SOURCE_DIR) + "/tests/e2e/golden/" + golden, golden);
  }
};

// Runs the consoles together and waits for them. Nobody tells the hub that a console has ended: the
// hub drops a console it no longer hears, and the others go on. A console's watch runs once its trace
// holds the line watched for.
void RunTogether(Hub* hub, std::vector<Console*> consoles) {
  for (Console* c : consoles) c->Start(hub->port());
  for (size_t left = consoles.size(); left > 0;) {
    for (Console* c : consoles) {
      if (c->pid <= 0) continue;
      if (!c->watchFor.empty() && !c->watched && c->Traced(c->watchFor)) {
        c->watched = true;
        c->then();
      }
      int status = 0;
      if (waitpid(c->pid, &status, WNOHANG) != c->pid) continue;
      c->pid = -1;
      left--;
      if (c->killed)
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << c->name << ": " << status;
      else
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c->name << ": " << status;
    }
    usleep(20000);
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

// Packets from a stranger in anybody's name, once both play: to each console a release far ahead, a
// refused join and a record in which its partner leaves; to the hub a leave and a join for each console
// and a burst of stray datagrams, more than its receive buffer holds.
void Forge(int hubPort, const std::vector<const Console*>& consoles) {
  const Forger forger;
  for (size_t i = 0; i < consoles.size(); i++) {
    const Console* c = consoles[i];
    const Console* partner = consoles[1 - i];
    ASSERT_GT(c->LinkPort(), 0) << c->name;
    forger.Send(c->LinkPort(), 6, "02:00:00:00:00:00", c->mac, 1000000);
    forger.Send(c->LinkPort(), 2, "02:00:00:00:00:00", c->mac, 1);
    forger.Send(c->LinkPort(), 3, partner->mac, c->mac, 0, 59635, PlayerRecord(int(1 - i), 21));
    forger.Send(hubPort, 4, c->mac, "00:00:00:00:00:00", 0);
    forger.Send(hubPort, 1, c->mac, "00:00:00:00:00:00", 0, 0, {'K', 'O', 'R', 'I', 'M', 'O', 'S', 'A'});
  }
  const std::vector<uint8_t> junk(1400, 0xee);
  for (int i = 0; i < 1000; i++) forger.SendBytes(hubPort, junk);
}

// The hub ends while the owner waits for guests, and a new one starts on its port: it knows nothing of
// the console, which hears nothing from it any more, loses the link and, instead of waiting for a
// frame that never comes, shows the communication error (closed with a scripted answer) and goes back
// to the plaza without the room.
TEST(CoopE2e, WhenTheHubStartsAnewCoopEndsWithTheCommunicationError) {
  Hub hub({});
  ASSERT_GT(hub.port(), 0);
  Console parent{"parent", "02:00:00:00:00:01", "80 tap:circle\n100 dialog:ok\n200 dialog:ok\n", 500, "500"};
  parent.watchFor = "coop state 18";
  parent.then = [&hub] { hub.Restart(); };
  RunTogether(&hub, {&parent});
  ASSERT_TRUE(parent.watched);
  const std::vector<int> p = parent.States();
  EXPECT_TRUE(Passes(p, {16, 18, 28, 29, 31, 32, 33, 5, 6})) << Print(p);
  EXPECT_TRUE(parent.Traced("coop error 通信エラーが発生しました。")) << parent.Out();
}

// A guest finds the room: the script's second row, the room list (state 11) and circle on the room;
// the owner accepts it, walks to the door (12, 24), presses circle and answers yes to the start; both
// go through the start (20, 22), where both show the start banner, to the co-op island and play on map
// 91 (state 25), each on its slot's arrival cell: the owner (slot 0) on (12, 1), the guest (slot 1) on
// (13, 1). Both see the play time left; the guest then walks ahead, and the owner sees the guest's
// figure walk onto the meadow. The hub loses a release now and then, which the consoles get again; once
// both play, a stranger sends forged packets (Forge) and another joins the hub under an address of its
// own and then only keeps alive until both runs have ended. Neither changes anything: both play on to
// their last frame while the member that never reports a frame still keeps alive, the pictures are
// those of a run without them, and nobody leaves.
TEST(CoopE2e, AGuestJoinsTheRoomAndBothArriveOnTheCoopIsland) {
  Hub hub({"--members", "2", "--lose-releases", "1"});  // both begin the lockstep on the same frame
  ASSERT_GT(hub.port(), 0);
  Console parent{"parent", "02:00:00:00:00:01",
                 "80 tap:circle\n100 dialog:ok\n"
                 "200-330 up\n331-352 left\n"                                   // to the door
                 "420 tap:circle\n440 tap:left\n441 tap:up\n450 tap:circle\n",  // start: yes
                 800, "540,800"};
  Console child{"child", "02:00:00:00:00:02",
                "80 tap:down\n84 tap:circle\n100 dialog:ok\n300 tap:circle\n"
                "740-760 up\n",  // ahead of the owner
                800, "540,800"};
  child.watchFor = "coop play in slot 1";
  std::unique_ptr<KeepAliveMember> silent;
  child.then = [&] {
    Forge(hub.port(), {&parent, &child});
    silent = std::make_unique<KeepAliveMember>(hub.port(), "02:00:00:00:00:09");
  };
  RunTogether(&hub, {&parent, &child});
  ASSERT_TRUE(child.watched);
  EXPECT_TRUE(silent->Stop()) << "the runs stood still while a member that never reports kept alive";
  EXPECT_TRUE(silent->joined());
  const std::vector<int> p = parent.States(), c = child.States();
  EXPECT_TRUE(Passes(p, {5, 6, 8, 9, 10, 13, 16, 18, 15, 20, 22, 23, 24, 25})) << Print(p);
  EXPECT_TRUE(Passes(c, {5, 6, 8, 9, 10, 14, 16, 11, 19, 20, 22, 23, 24, 25})) << Print(c);
  for (const Console* k : {&parent, &child}) {
    const std::string out = quj_test::ReadText(k->dir + "/out.txt");
    EXPECT_NE(out.find("field enter map 91 mode 1"), std::string::npos) << k->name;
    EXPECT_EQ(k->States().back(), 25) << k->name;
    EXPECT_EQ(out.find("coop message"), std::string::npos) << k->name << ": nobody left\n" << out;
  }
  parent.ExpectPicture(540, "coop-start-banner-parent.png");
  child.ExpectPicture(540, "coop-start-banner-child.png");
  parent.ExpectPicture(800, "coop-island-parent.png");
  child.ExpectPicture(800, "coop-island-child.png");
}

// The guest's process is killed (SIGKILL) once it plays on the co-op island: the hub, told nothing,
// drops it when it has gone silent, and the owner's frames go on; its records from the guest stop, the
// guest times out, the owner's co-op cannot go on: the dialog closed with circle, it goes home through
// the portal to the plaza.
TEST(CoopE2e, TheOwnerEndsCoopCleanlyWhenTheGuestIsKilled) {
  Hub hub({"--members", "2"});
  ASSERT_GT(hub.port(), 0);
  std::string pad =
      "80 tap:circle\n100 dialog:ok\n200-330 up\n331-352 left\n"
      "420 tap:circle\n440 tap:left\n441 tap:up\n450 tap:circle\n";
  for (int f = 1000; f <= 1300; f += 20) pad += std::to_string(f) + " tap:cross\n";
  Console parent{"parent", "02:00:00:00:00:01", pad, 1600, "1600"};
  Console child{"child", "02:00:00:00:00:02", "80 tap:down\n84 tap:circle\n100 dialog:ok\n300 tap:circle\n", 1600,
                "1600"};
  child.watchFor = "coop play in slot 1";
  child.then = [&child] { child.Kill(); };
  RunTogether(&hub, {&parent, &child});
  const std::vector<int> p = parent.States();
  EXPECT_TRUE(child.killed);
  EXPECT_TRUE(Passes(p, {20, 22, 23, 24, 25, 30, 26, 27, 34, 35, 1, 5})) << Print(p);
  EXPECT_TRUE(parent.Traced("coop message さんとの通信が切れました")) << parent.Out();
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

// The two players of the runs with saves: the owner, a woman of blood type A (her island's fruit 1)
// with two fruits (item 3) to give; the guest, a man of blood type B (fruit 2) of another star sign.
const Player kHanako{"はなこ", 3, 2, {1, 0, 3}};
const Player kTaro{"たろう", -1, 0, {0, 1, 7}};

// Cross taps every 25 frames from `first` to `last`: closing one-button messages as they come.
std::string Crosses(int first, int last) {
  std::string pad;
  for (int f = first; f <= last; f += 25) pad += std::to_string(f) + " tap:cross\n";
  return pad;
}

// In play the owner opens the network page and takes its first row: the question whether to stop
// co-op play and go back to the plaza, answered yes. The owner goes home through the portal; the
// guest, left alone, is told co-op play cannot go on (cross closes the message) and goes back too.
// Back on the plaza each is told, one message after the other, what came over from the partner's
// island: players of another sex and blood type bring a tree's seed and their island's fruit, one of
// another star sign a butterfly.
TEST(CoopE2e, BothLeaveThroughThePortalBackToThePlaza) {
  Hub hub({"--members", "2"});
  ASSERT_GT(hub.port(), 0);
  Console parent{"parent",
                 "02:00:00:00:00:01",
                 std::string(kOwnerToPlay) + NetworkPage(725) + "830 tap:circle\n860 tap:left\n870 tap:circle\n" +
                     Crosses(1400, 1800),
                 1850,
                 "1850",
                 kHanako};
  Console child{"child", "02:00:00:00:00:02", kGuestToPlay + Crosses(1000, 1800), 1850, "1850", kTaro};
  RunTogether(&hub, {&parent, &child});
  const std::vector<int> p = parent.States(), c = child.States();
  EXPECT_TRUE(Passes(p, {25, 26, 27, 34, 35, 1, 5, 6})) << Print(p);
  EXPECT_TRUE(Passes(c, {25, 30, 26, 27, 34, 35, 1, 5, 6})) << Print(c);
  for (const Console* k : {&parent, &child}) {
    const std::string out = k->Out();
    EXPECT_NE(out.rfind("field enter map 92"), std::string::npos) << k->name;
    EXPECT_GT(out.rfind("field enter map 92"), out.rfind("field enter map 91")) << k->name;
  }
  struct Told {
    const Console* console;
    std::string from, fruit;
  };
  for (const Told& t : {Told{&parent, "たろう", "テテの実"}, Told{&child, "はなこ", "ラルラの実"}}) {
    const std::string out = t.console->Out(), island = "coop plaza message " + t.from + "の島から<n>";
    const size_t tree = out.find(quj_test::Sjis(island + "新たな育つ木の種が飛んできた！\n"));
    const size_t fruit = out.find(quj_test::Sjis(island + t.fruit + "が伝わった！\n"));
    const size_t butterfly = out.find(quj_test::Sjis(island + "新種の蝶々が飛んできた！\n"));
    EXPECT_NE(tree, std::string::npos) << t.console->name << "\n" << out;
    EXPECT_NE(fruit, std::string::npos) << t.console->name;
    EXPECT_NE(butterfly, std::string::npos) << t.console->name;
    EXPECT_TRUE(tree < fruit && fruit < butterfly) << t.console->name;
    EXPECT_EQ(out.find("coop plaza message"), tree) << t.console->name << ": nothing before them";
    EXPECT_EQ(out.find("coop plaza message", butterfly + 1), std::string::npos) << t.console->name << ": each once";
  }
}

// The owner's pad from play on the co-op island to the network page's give list (渡す), facing the
// guest, and the guest's, facing the owner.
std::string OwnerToGiveList() {
  return std::string(kOwnerToPlay) + "712-714 right\n" + NetworkPage(725) +
         "830 tap:down\n838 tap:down\n846 tap:circle\n";
}
const std::string kGuestFacingOwner = std::string(kGuestToPlay) + "760-762 left\n";

// A hand-over face to face on the co-op island between the two players: the owner chooses from the
// give list with `choice` (then answers yes to giving it to the guest at frame 960) and the guest
// takes it at frame 930. Both end in play.
struct HandOver {
  HandOver(const std::string& choice, const std::string& parentShots, const std::string& childShots)
      : parent{"parent", "02:00:00:00:00:01", OwnerToGiveList() + choice + "960 tap:circle\n",
               1050,     parentShots,         kHanako},
        child{"child", "02:00:00:00:00:02", kGuestFacingOwner + "930 tap:circle\n", 1050, childShots, kTaro} {
    Hub hub({"--members", "2"});
    EXPECT_GT(hub.port(), 0);
    RunTogether(&hub, {&parent, &child});
    EXPECT_EQ(parent.States().back(), 25) << Print(parent.States());
    EXPECT_EQ(child.States().back(), 25) << Print(child.States());
  }
  Console parent, child;
};

// One of the owner's two fruits handed over to the guest as above, the guest cut off by the hub (nothing
// to or from it, both processes still running) from lockstep frame `cut` on. Each saves its game five
// frames later, when what it holds can no longer change, and ends once saved; the fruits each saved.
std::pair<int, int> HandOverCut(int cut) {
  const std::string suffix = "-cut" + std::to_string(cut), end = std::to_string(cut + 40);
  const std::string save = std::to_string(cut + 5) + " dialog:ok\n";  // yes to saving over the save
  Console parent{"parent" + suffix,
                 "02:00:00:00:00:01",
                 OwnerToGiveList() + "870 tap:circle\n905 tap:circle\n960 tap:circle\n" + save,
                 cut + 40,
                 end,
                 kHanako};
  Console child{
      "child" + suffix, "02:00:00:00:00:02", kGuestFacingOwner + "930 tap:circle\n" + save, cut + 40, end, kTaro};
  parent.saveAt = child.saveAt = cut + 5;
  Hub hub({"--members", "2", "--cut-at", child.mac + "@" + std::to_string(cut)});
  EXPECT_GT(hub.port(), 0);
  RunTogether(&hub, {&parent, &child});
  return {parent.SavedItems(3), child.SavedItems(3)};
}

// The guest is cut off at each step of the hand-over of one of the owner's two fruits: while the owner
// asks whether to give it, while it waits for the guest to take it, once the guest took it up (before
// the owner could see that), once the owner gave it (before the guest could see that) and once the
// guest received it. Counted in the belongings both processes save: the fruit is never on both sides.
// It stays with the owner until the owner saw the guest take it up, and is the guest's once the guest
// saw it given; a cut between the two (one record's way) loses it.
TEST(CoopE2e, ACutAtEachStepOfAHandOverNeverPutsTheItemOnBothSides) {
  struct Step {
    const char* what;
    int cut, owner, guest;
  };
  const Step steps[] = {
      {"the owner asks", 950, 2, 0},    {"the owner waits", 961, 2, 0},       {"the guest took it up", 966, 2, 0},
      {"the owner gave it", 972, 1, 0}, {"the guest received it", 980, 1, 1},
  };
  for (const Step& step : steps) {
    const auto [owner, guest] = HandOverCut(step.cut);
    EXPECT_FALSE(owner == 2 && guest == 1) << step.what << ": on both sides";
    EXPECT_EQ(owner, step.owner) << step.what;
    EXPECT_EQ(guest, step.guest) << step.what;
  }
}

// Face to face on the co-op island, each player sees the other's figure and both name labels (its own
// and the partner's) over the heads. The owner holds out its name card from the network page's give
// list and the guest takes it: each is told with the other's name, in pictures of both consoles.
TEST(CoopE2e, ANameCardIsHandedOverBetweenTwoConsoles) {
  const HandOver run(
      "870 tap:down\n878 tap:circle\n"  // 名刺
      "905 tap:circle\n",               // ＯＫ: held out
      "700,990", "700,1050");
  EXPECT_TRUE(run.parent.Traced("coop message たろうさんに名刺を渡しました")) << run.parent.Out();
  EXPECT_TRUE(run.child.Traced("coop message はなこさんから<n>名刺を受け取りました")) << run.child.Out();
  EXPECT_TRUE(run.child.Traced("coop took the name card of はなこ, cards 1")) << "stored once";
  EXPECT_EQ(run.child.Out().find("coop took the name card"), run.child.Out().rfind("coop took the name card"));
  run.parent.ExpectPicture(700, "coop-labels-parent.png");
  run.child.ExpectPicture(700, "coop-labels-child.png");
  run.parent.ExpectPicture(990, "coop-card-given.png");
  run.child.ExpectPicture(1050, "coop-card-received.png");
}

// The owner holds out one of its two fruits from the give list's item window and the guest takes it:
// the giver holds one less and the taker one more, exactly once, each told with the other's name and
// the item's.
TEST(CoopE2e, AnItemIsHandedOverBetweenTwoConsoles) {
  const HandOver run(
      "870 tap:circle\n"   // アイテム
      "905 tap:circle\n",  // the fruit: held out
      "1050", "1050");
  EXPECT_TRUE(run.parent.Traced("coop gave item 3, holds 1")) << run.parent.Out();
  EXPECT_TRUE(run.child.Traced("coop took item 3, holds 1")) << run.child.Out();
  EXPECT_TRUE(run.parent.Traced("coop message たろうさんに<n>フルフルの実を渡しました")) << run.parent.Out();
  EXPECT_TRUE(run.child.Traced("coop message はなこさんから<n>フルフルの実を受け取りました")) << run.child.Out();
  for (const Console* k : {&run.parent, &run.child}) {
    const std::string out = k->Out();
    EXPECT_EQ(out.find("coop gave item"), out.rfind("coop gave item")) << k->name;
    EXPECT_EQ(out.find("coop took item"), out.rfind("coop took item")) << k->name;
  }
  run.parent.ExpectPicture(1050, "coop-item-given.png");
  run.child.ExpectPicture(1050, "coop-item-received.png");
}

// Circle taps every 40 frames from `first` to `last`: swings at a rock, one as the last ends.
std::string Swings(int first, int last) {
  std::string pad;
  for (int f = first; f <= last; f += 40) pad += std::to_string(f) + " tap:circle\n";
  return pad;
}

// The number after `key` in the first line of `out` that holds it, -1 when none.
int NumberAfter(const std::string& out, const std::string& key) {
  const size_t at = out.find(key);
  return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + key.size());
}

// Both players run from the arrival map through its door to map 89, where the owner (run with seed 3)
// placed a rock of strength 15, and stand on the cells before it; the owner swings from frame 1300,
// the guest only from 1700. When their hits together reach the strength the rock breaks on both
// consoles: each is paid its share of the reward by its own hits, down to tens, is told so (pictures
// of both), and counts one more broken rock on its island and in its play record.
TEST(CoopE2e, ARockIsBrokenTogetherOnTheCoopIsland) {
  Hub hub({"--members", "2"});
  ASSERT_GT(hub.port(), 0);
  const std::string toDoor = "720-826 stick:128,0\n";  // running to the door cell (12, 24)
  Console parent{
      "parent",
      "02:00:00:00:00:01",
      std::string(kOwnerToPlay) + toDoor + "850 tap:circle\n950-1012 right\n1045-1256 up\n" + Swings(1300, 2060),
      2100,
      "2100",
      kHanako};
  Console child{
      "child",
      "02:00:00:00:00:02",
      kGuestToPlay + toDoor + "850-866 left\n885 tap:circle\n1010-1075 right\n1080-1290 up\n" + Swings(1700, 2060),
      2100,
      "2100",
      kTaro};
  parent.seed = child.seed = "3";
  RunTogether(&hub, {&parent, &child});
  const std::string placed = parent.Out();
  ASSERT_NE(placed.find("coop rock placed on map 89, kind 2, strength 15, reward "), std::string::npos) << placed;
  const int reward = NumberAfter(placed, "coop rock placed on map 89, kind 2, strength 15, reward ");
  int hitsTogether = 0;
  std::vector<int> paid;
  for (const Console* k : {&parent, &child}) {
    const std::string out = k->Out();
    EXPECT_NE(out.find("field enter map 89"), std::string::npos) << k->name;
    const int hits = NumberAfter(out, "coop rock on map 89 broken, own hits ");
    ASSERT_GT(hits, 0) << k->name << "\n" << out;
    hitsTogether += hits;
    const std::string line = "coop rock on map 89 broken, own hits " + std::to_string(hits) + ", paid ";
    paid.push_back(NumberAfter(out, line));
    EXPECT_EQ(paid.back(), std::max(10, reward * hits / 15) / 10 * 10) << k->name << " hits " << hits;
    EXPECT_NE(out.find(line + std::to_string(paid.back()) + ", island rocks 1, play rocks 1\n"), std::string::npos)
        << k->name;
    EXPECT_TRUE(k->Traced("coop message 岩を破壊した<n>" + std::to_string(paid.back()) + "ｚを得た")) << k->name;
    EXPECT_EQ(out.find(" broken, "), out.rfind(" broken, ")) << k->name << ": broken once";
  }
  EXPECT_GE(hitsTogether, 15);
  EXPECT_GT(paid[0], paid[1]) << "the owner hit more often";
  parent.ExpectPicture(2100, "coop-rock-parent.png");
  child.ExpectPicture(2100, "coop-rock-child.png");
}

// Five processes in one room through a hub that loses a fifth of the packets, doubles some and
// reorders them. The owner starts once the guests had time to join (a guest whose join is lost goes
// back to the plaza); on the co-op island it turns to the guest beside it and holds out one of its two
// fruits, which that guest takes, while another guest's process ends in the middle of play. However
// the packets go, the fruit changes hands exactly once: the owner holds one less exactly when one
// guest holds one more, nobody else gains or loses one, and the ended process costs the others
// nothing (they play on).
TEST(CoopE2e, FiveConsolesHandOverExactlyOnceThroughALossyLinkWhileOneEnds) {
  Hub hub({"--members", "5", "--seed", "5", "--loss", "20", "--duplicate", "5", "--reorder"});
  ASSERT_GT(hub.port(), 0);
  Console parent{"parent",
                 "02:00:00:00:00:01",
                 "80 tap:circle\n100 dialog:ok\n200-330 up\n331-352 left\n"
                 "700 tap:circle\n720 tap:left\n721 tap:up\n730 tap:circle\n"  // once the guests could join
                 "992-994 right\n" +
                     NetworkPage(1005) +
                     "1110 tap:down\n1118 tap:down\n1126 tap:circle\n"  // 渡す
                     "1150 tap:circle\n1185 tap:circle\n"               // アイテム, the fruit
                     "1240 tap:circle\n",                               // yes, to the guest
                 1400,
                 "1000,1200,1400",
                 kHanako};
  std::string guestPad = "80 tap:down\n84 tap:circle\n100 dialog:ok\n";
  for (int f = 300; f <= 420; f += 30) guestPad += std::to_string(f) + " tap:circle\n";  // until a room is listed
  for (int f = 600; f <= 900; f += 40) guestPad += std::to_string(f) + " dialog:ok\n";   // an error's message
  guestPad += "1040-1042 left\n1210 tap:circle\n";  // the guest beside the owner faces it and takes the fruit
  std::vector<Console> guests;
  for (int g = 0; g < 4; g++)
    guests.emplace_back("guest" + std::to_string(g + 1), "02:00:00:00:00:0" + std::to_string(g + 2), guestPad,
                        g == 1 ? 1100 : 1400, g == 1 ? "1100" : "1000,1200,1400",
                        Player{"ゲスト" + std::to_string(g + 1), -1, 0, {}});
  std::vector<Console*> all{&parent};
  for (Console& g : guests) all.push_back(&g);
  RunTogether(&hub, all);
  // Before: the owner holds two fruits (its save), every guest none. After: the owner one and the
  // guest beside it (slot 1, when that guest joined and its process did not end) one; everybody
  // else's belongings untouched. Which guest joins in which slot, or at all, depends on the packets.
  const auto count = [](const std::string& out, const std::string& what) {
    int n = 0;
    for (size_t at = 0; (at = out.find(what, at)) != std::string::npos; at++) n++;
    return n;
  };
  const Console* taker = nullptr;
  int took = 0, playingOn = 0;
  for (const Console* k : all) {
    const std::string out = k->Out();
    const std::vector<int> states = k->States();
    ASSERT_FALSE(states.empty()) << k->name;
    if (k != &guests[1] && k->Traced("coop play in slot 1")) taker = k;
    if (k != &parent) {
      EXPECT_EQ(count(out, "coop gave item"), 0) << k->name;
    }
    EXPECT_LE(count(out, "coop took item"), 1) << k->name;
    took += count(out, "coop took item");
    if (k != &guests[1] && states.back() == 25) playingOn++;
  }
  EXPECT_EQ(parent.States().back(), 25) << Print(parent.States());
  EXPECT_GE(playingOn, 3) << "the owner and at least two guests play on";
  const int gave = count(parent.Out(), "coop gave item");
  EXPECT_EQ(gave, took) << "a fruit given is a fruit taken";
  ::testing::Test::RecordProperty("taker", taker ? taker->name : "none");
  if (taker) {
    EXPECT_EQ(gave, 1) << taker->name << " beside the owner";
    EXPECT_TRUE(parent.Traced("coop gave item 3, holds 1")) << parent.Out();
    EXPECT_TRUE(taker->Traced("coop took item 3, holds 1")) << taker->name << "\n" << taker->Out();
  } else {
    EXPECT_EQ(gave, 0) << "nobody beside the owner to take it";
  }
}

// Both players start at home on their islands (map 22) and go to the plaza the game's way: the
// network page's first row and yes to its question take each to the plaza (map 92), where they meet
// as on a plaza start: a room opened and joined, the owner's start at the door, and both arrive on
// the co-op island.
TEST(CoopE2e, BothComeFromTheirIslandsToThePlazaAndMeet) {
  Hub hub({"--members", "2"});
  ASSERT_GT(hub.port(), 0);
  const std::string toPlaza = NetworkPage(100) + "205 tap:circle\n235 tap:left\n245 tap:circle\n";  // 縁縁島へ: yes
  Console parent{"parent", "02:00:00:00:00:01",
                 toPlaza +
                     "400 tap:circle\n420 dialog:ok\n520-652 up\n653-674 left\n"    // a room, to the door
                     "800 tap:circle\n820 tap:left\n821 tap:up\n830 tap:circle\n",  // start: yes
                 1250, "1250"};
  Console child{"child", "02:00:00:00:00:02", toPlaza + "400 tap:down\n404 tap:circle\n420 dialog:ok\n620 tap:circle\n",
                1250, "1250"};
  parent.start = child.start = "22";
  RunTogether(&hub, {&parent, &child});
  const std::vector<int> p = parent.States(), c = child.States();
  EXPECT_TRUE(Passes(p, {2, 3, 4, 1, 5, 6, 8, 9, 10, 13, 16, 18, 15, 20, 22, 23, 24, 25})) << Print(p);
  EXPECT_TRUE(Passes(c, {2, 3, 4, 1, 5, 6, 8, 9, 10, 14, 16, 11, 19, 20, 22, 23, 24, 25})) << Print(c);
  for (const Console* k : {&parent, &child}) {
    const std::string out = k->Out();
    const size_t home = out.find("field enter map 22 mode 1"), plaza = out.find("field enter map 92 mode 1"),
                 island = out.find("field enter map 91 mode 1");
    EXPECT_NE(island, std::string::npos) << k->name;
    EXPECT_TRUE(home < plaza && plaza < island) << k->name << "\n" << out;
    EXPECT_EQ(k->States().back(), 25) << k->name;
  }
}

// The time left the count-down traced on the game clock: (minutes, "hh:mm:ss") in order.
std::vector<std::pair<int, std::string>> TimeLeft(const std::string& out) {
  std::vector<std::pair<int, std::string>> seen;
  const std::string key = "coop time left ";
  for (size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + 1)) {
    const size_t clock = out.find(" minutes at ", at);
    if (clock == std::string::npos) break;
    seen.emplace_back(std::atoi(out.c_str() + at + key.size()), out.substr(clock + 12, 8));
  }
  return seen;
}

// Both start at home on their islands and meet through a hub that loses a fifth of the packets, doubles
// some and reorders them. On the co-op island both count-downs start with the same time left and lose a
// minute when a minute of the game clock has passed. Then the owner's process ends without a word (its
// run stops at a fixed frame and sends nothing more, as a killed process would; the hub, told nothing,
// drops it once it has gone silent). The guest's records from it stop: after the time-out the guest
// is told the link to the owner was cut, the owner's figure is gone, and it is told co-op play cannot go
// on and goes through the portal to the plaza; it declines the plaza's offer and goes home to its island
// by the network page's question, where co-op play is off.
TEST(CoopE2e, UnderLossTheGuestGoesHomeCleanlyWhenTheOwnerIsKilledInPlay) {
  Hub hub({"--members", "2", "--seed", "7", "--loss", "20", "--duplicate", "5", "--reorder"});
  ASSERT_GT(hub.port(), 0);
  const std::string toPlaza = NetworkPage(100) + "205 tap:circle\n235 tap:left\n245 tap:circle\n";  // 縁縁島へ: yes
  Console parent{"parent",
                 "02:00:00:00:00:01",
                 toPlaza +
                     "400 tap:circle\n420 dialog:ok\n520-652 up\n653-674 left\n"    // a room, to the door
                     "800 tap:circle\n820 tap:left\n821 tap:up\n830 tap:circle\n",  // start: yes
                 2750,
                 "2750",
                 kHanako};
  Console child{"child",
                "02:00:00:00:00:02",
                toPlaza + "400 tap:down\n404 tap:circle\n420 dialog:ok\n620 tap:circle\n" +
                    Crosses(2950, 3225) +                                 // the messages; the plaza's offer declined
                    "3260 tap:circle\n" + NetworkPage(3290) +             // its last words closed
                    "3395 tap:circle\n3425 tap:left\n3435 tap:circle\n",  // 吉吉島に戻りますか？ yes
                3600,
                "3000,3600",
                kTaro};
  parent.start = child.start = "22";
  RunTogether(&hub, {&parent, &child});
  const std::vector<int> p = parent.States(), c = child.States();
  EXPECT_TRUE(Passes(p, {2, 3, 4, 1, 5, 6, 8, 9, 10, 13, 16, 18, 15, 20, 22, 23, 24, 25})) << Print(p);
  EXPECT_EQ(p.back(), 25) << Print(p);
  EXPECT_TRUE(Passes(
      c, {2, 3, 4, 1, 5, 6, 8, 9, 10, 14, 16, 11, 19, 20, 22, 23, 24, 25, 30, 26, 27, 34, 35, 1, 5, 6, 34, 35, 1, 0}))
      << Print(c);
  EXPECT_EQ(c.back(), 0) << Print(c);
  // The count-down on both consoles: a minute less one game minute after the start.
  for (const Console* k : {&parent, &child}) {
    const auto left = TimeLeft(k->Out());
    ASSERT_EQ(left.size(), 2u) << k->name << "\n" << k->Out();
    EXPECT_GT(left[0].first, 5) << k->name;
    EXPECT_EQ(left[1].first, left[0].first - 1) << k->name;
    EXPECT_EQ(left[1].second.substr(6), left[0].second.substr(6)) << k->name << ": the same second";
    EXPECT_EQ(std::atoi(left[1].second.c_str() + 3), std::atoi(left[0].second.c_str() + 3) + 1) << k->name;
  }
  EXPECT_EQ(TimeLeft(parent.Out())[0], TimeLeft(child.Out())[0]) << "the same limit on both";
  const std::string out = child.Out();
  EXPECT_TRUE(child.Traced("coop message はなこさんとの通信が切れました")) << out;
  const size_t home = out.rfind("field enter map 22 mode 1"), plaza = out.rfind("field enter map 92 mode 1"),
               island = out.rfind("field enter map 91 mode 1");
  EXPECT_TRUE(island != std::string::npos && island < plaza && plaza < home && home != std::string::npos) << out;
  child.ExpectPicture(3000, "coop-owner-lost-child.png");
  child.ExpectPicture(3600, "coop-lost-home-child.png");
}

}  // namespace
