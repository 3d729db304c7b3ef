// The README's way to the browser, as a new user takes it: the stand-in service's command and the
// headless netquj command are read from README.md and run as they are written (PORT replaced by the
// port the service printed), from a folder laid out as the repository (build, docs and tests linked
// there), with a save prepared in the default save folder of a home of the test's own. The visit
// reaches the service's top page in the browser.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/GoldenPicture.h"
#include "common/TempFiles.h"
#include "platform/PlatformPng.h"

namespace {

namespace fs = std::filesystem;

// The README's command lines (code indented by four spaces) that begin with the text.
std::vector<std::string> CommandLines(const std::string& start) {
  std::istringstream in(quj_test::ReadText(std::string(QUJ_SOURCE_DIR) + "/README.md"));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);)
    if (l.rfind("    " + start, 0) == 0) lines.push_back(l.substr(4));
  return lines;
}

// A command line run by bash in `dir` with the home `home` (no other save folder, disc, display or
// service named by the environment), its standard output to `out` (a pipe when -1 is given: *pipe
// gets the reading end) and its standard error to `err`. The command runs in a process group of its
// own, so that it can be stopped with whatever it started.
pid_t Start(const std::string& line, const std::string& dir, const std::string& home, const std::string& out,
            const std::string& err, int* pipeOut = nullptr) {
  int fds[2] = {-1, -1};
  if (pipeOut && pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("HOME", home.c_str(), 1);
    setenv("TMPDIR", (dir + "/tmp").c_str(), 1);
    for (const char* name : {"XDG_DATA_HOME", "QUJ_SAVE_DIR", "QUJ_DISC_IMAGE", "QUJ_ONLINE_HOST", "DISPLAY",
                             "WAYLAND_DISPLAY", "QUJ_ADHOC_HUB", "QUJ_ADHOC_MAC"})
      unsetenv(name);
    const int o = pipeOut ? fds[1] : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0) _exit(126);
    dup2(o, 1);
    dup2(e, 2);
    if (pipeOut) close(fds[0]);
    execl("/bin/bash", "bash", "-c", line.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pipeOut) {
    close(fds[1]);
    *pipeOut = fds[0];
  }
  return pid;
}

TEST(Readme, TheNetqujCommandReachesTheBrowserAgainstTheStandInService) {
  const std::vector<std::string> services = CommandLines("python3 tests/online/service_standin.py");
  ASSERT_EQ(services.size(), 1u) << "README.md names the stand-in service's command once";
  std::string visit;
  for (const std::string& l : CommandLines("QUJ_ONLINE_HOST=127.0.0.1:PORT build/apps/netquj/netquj"))
    if (l.find("--headless") != std::string::npos) visit = l;
  ASSERT_NE(visit, "") << "README.md has no headless netquj command";

  // The repository as the README's commands see it, a home of the test's own and a save in its default
  // save folder.
  const std::string dir = quj_test::TempPath("readme"), home = dir + "/home";
  fs::create_directories(dir + "/tmp");
  const std::string save = home + "/.local/share/quj";
  fs::create_directories(save);
  fs::create_directory_symlink(QUJ_BINARY_DIR, dir + "/build");
  for (const char* folder : {"docs", "tests"})
    fs::create_directory_symlink(std::string(QUJ_SOURCE_DIR) + "/" + folder, dir + "/" + folder);
  const std::string writeSave = std::string("'") + QUJ_WINDOW_RUN + "' --headless --frames 60 --scene save --save '" +
                                save + "' >'" + dir + "/save.out' 2>&1";
  ASSERT_EQ(std::system(writeSave.c_str()), 0) << quj_test::ReadText(dir + "/save.out");
  ASSERT_TRUE(fs::exists(save + "/ZQPV482130000/REVO.BIN"));

  // The service, until it says where it listens.
  int ready = -1;
  const pid_t service = Start(services[0], dir, home, "", dir + "/service.err", &ready);
  ASSERT_GT(service, 0);
  std::string line;
  char c = 0;
  while (read(ready, &c, 1) == 1 && c != '\n') line += c;
  close(ready);
  const bool listening = line.rfind("READY port=", 0) == 0;

  int status = -1;
  if (listening) {
    const std::string port = line.substr(11);
    const size_t at = visit.find("PORT");
    visit.replace(at, 4, port);
    const pid_t netquj = Start(visit, dir, home, dir + "/out.txt", dir + "/err.txt");
    waitpid(netquj, &status, 0);
  }
  kill(-service, SIGTERM);
  waitpid(service, nullptr, 0);
  ASSERT_TRUE(listening) << line << quj_test::ReadText(dir + "/service.err");

  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << quj_test::ReadText(dir + "/err.txt");
  const std::string out = quj_test::ReadText(dir + "/out.txt");
  EXPECT_NE(out.find("save load REVO.BIN"), std::string::npos) << out;
  EXPECT_NE(out.find("online state 100\n"), std::string::npos) << "never browsing\n" << out;
  // The service was asked for its top page, and the frame written is that page in the browser.
  bool top = false;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir + "/tmp"))
    if (e.path().filename() == "log.txt" && quj_test::ReadText(e.path()).find("GET /top.php") != std::string::npos)
      top = true;
  EXPECT_TRUE(top) << "the service was never asked for its top page";
  std::vector<uint32_t> shot;
  int w = 0, h = 0;
  std::string error;
  ASSERT_TRUE(PlatformPngRead(dir + "/netquj-000300.png", &shot, &w, &h, &error)) << error;
  ASSERT_EQ(w, 480);
  ASSERT_EQ(h, 272);
  quj_test::ExpectGoldenPicture(shot.data(), 480, std::string(QUJ_SOURCE_DIR) + "/tests/e2e/golden/online-top.png",
                                "readme-top");
}

}  // namespace
