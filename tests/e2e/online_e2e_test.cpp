// netquj's visit to the island's online service, run headless against the stand-in service: the
// player's save (written by a quj run) is loaded, the network comes up, the browser opens the home
// page, the user information and the mail exchange go out, the top page opens; the browser menu's
// quit saves and starts quj in the player's room.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/GoldenPicture.h"
#include "common/TempFiles.h"
#include "online/ServiceStandin.h"
#include "platform/PlatformPng.h"

namespace {

// The numbers the run traces as "online state N", in order.
std::vector<int> States(const std::string& out) {
  std::vector<int> states;
  size_t at = 0;
  while ((at = out.find("online state ", at)) != std::string::npos) {
    at += 13;
    states.push_back(std::atoi(out.c_str() + at));
  }
  return states;
}

// A save to visit with in dir/save: the save window's scene writes one.
bool WriteSave(const std::string& dir) {
  std::filesystem::create_directories(dir + "/save");
  const std::string save = std::string("'") + QUJ_WINDOW_RUN + "' --headless --frames 60 --scene save --save '" + dir +
                           "/save' >'" + dir + "/save.out' 2>&1";
  return std::system(save.c_str()) == 0 && std::filesystem::exists(dir + "/save/ZQPV482130000/REVO.BIN");
}

TEST(OnlineVisit, AWholeVisitExchangesMailQuitsSavesAndStartsQujInTheRoom) {
  const std::string dir = quj_test::TempPath("online-visit");
  ASSERT_TRUE(WriteSave(dir));

  quj_test::ServiceStandin service("online-visit-service", "");
  ASSERT_TRUE(service.ok());
  // Load and network dialogs confirmed; on the top page triangle opens the browser menu, the third
  // row quits, yes, and the save's dialogs are confirmed.
  quj_test::WriteFile(dir + "/pad.txt",
                      "10 dialog:ok\n30 dialog:ok\n300 tap:triangle\n310 tap:down\n315 tap:down\n320 tap:circle\n"
                      "340 tap:circle\n360 dialog:ok\n380 dialog:ok\n400 dialog:ok\n");
  const std::string run = "QUJ_ONLINE_HOST=" + service.Host() + " '" + NETQUJ_PROGRAM +
                          "' --headless --trace --frames 600 --start-time '2006-07-15 12:00:00' --save '" + dir +
                          "/save' --pad-script '" + dir + "/pad.txt' >'" + dir + "/out.txt' 2>'" + dir + "/err.txt'";
  const int status = std::system(run.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << quj_test::ReadText(dir + "/err.txt");
  const std::string out = quj_test::ReadText(dir + "/out.txt");
  const std::vector<int> want = {0,  1,  2,   10,  11,  20,  99,  100, 20,  30,  33,
                                 31, 99, 100, 200, 201, 700, 701, 997, 998, 1000};
  EXPECT_EQ(States(out), want) << out;

  // The service saw the home page, the user information once, one look into each mail box and the top
  // page, in this order.
  std::vector<std::string> targets;
  for (const auto& r : service.Log()) targets.push_back(r.method + " " + r.target.substr(0, r.target.find('?')));
  EXPECT_EQ(targets, (std::vector<std::string>{"GET /bgcolor.php", "POST /setuserinfo.php", "POST /receivemail.php",
                                               "POST /receivebottlemail.php", "GET /top.php"}));
  // netquj ended by starting quj with "room", which loaded the save.
  const size_t exec = out.find("load-exec quj\n");
  ASSERT_NE(exec, std::string::npos) << out;
  EXPECT_NE(out.find("room 1", exec), std::string::npos) << out;
  EXPECT_NE(out.find("save load REVO.BIN", exec), std::string::npos) << out;
}

// The browser's page on the screen: a headless visit stopped on the top page writes the frame as a
// PNG, which shows the page the stand-in service served (its background colour, its heading and a line
// of kanji, kana, half-width kana, Greek and full-width digits in the game's font), painted by the layout
// under the pointer.
TEST(OnlineVisit, TheTopPageIsPaintedOnTheScreen) {
  const std::string dir = quj_test::TempPath("online-page");
  ASSERT_TRUE(WriteSave(dir));
  quj_test::ServiceStandin service("online-page-service", "");
  ASSERT_TRUE(service.ok());
  quj_test::WriteFile(dir + "/pad.txt", "10 dialog:ok\n30 dialog:ok\n");
  const std::string run = "QUJ_ONLINE_HOST=" + service.Host() + " '" + NETQUJ_PROGRAM +
                          "' --headless --frames 290 --screenshot 290 --screenshot-dir '" + dir +
                          "' --start-time '2006-07-15 12:00:00' --save '" + dir + "/save' --pad-script '" + dir +
                          "/pad.txt' >'" + dir + "/out.txt' 2>'" + dir + "/err.txt'";
  const int status = std::system(run.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << quj_test::ReadText(dir + "/err.txt");
  std::vector<uint32_t> shot;
  int w = 0, h = 0;
  std::string error;
  ASSERT_TRUE(PlatformPngRead(dir + "/netquj-000290.png", &shot, &w, &h, &error)) << error;
  ASSERT_EQ(w, 480);
  ASSERT_EQ(h, 272);
  quj_test::ExpectGoldenPicture(shot.data(), 480, std::string(QUJ_SOURCE_DIR) + "/tests/e2e/golden/online-top.png",
                                "online-top");
}

}  // namespace
