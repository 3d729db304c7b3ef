// netquj's visit to the island's online service, run headless against the stand-in service: the
// player's save (written by a quj run) is loaded, the network comes up, the browser opens the home
// page, the user information and the mail exchange go out, the top page opens; a "proc:" bet link and
// a crossword download are followed with the pointer; the browser menu's quit saves and starts quj in
// the player's room.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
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

// How often the text occurs in the other.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) n++;
  return n;
}

// netquj run headless against the service over the save in dir/save, the pad script given; its output in
// dir/out.txt and its log in dir/err.txt. True when it ended with status 0 and every dialog answer of the
// script went to a dialog (an answer left over would wait for the next dialog, whichever that is).
bool RunVisit(const std::string& dir, const quj_test::ServiceStandin& service, const std::string& pad,
              const std::string& options) {
  quj_test::WriteFile(dir + "/pad.txt", pad);
  const std::string run = "QUJ_ONLINE_HOST=" + service.Host() + " '" + NETQUJ_PROGRAM + "' --headless --log " +
                          options + " --start-time '2006-07-15 12:00:00' --save '" + dir + "/save' --pad-script '" +
                          dir + "/pad.txt' >'" + dir + "/out.txt' 2>'" + dir + "/err.txt'";
  const int status = std::system(run.c_str());
  const std::string log = quj_test::ReadText(dir + "/err.txt");
  const size_t answered = Count(log, "platform: dialog ") + Count(log, "platform: savedata screen answered");
  EXPECT_EQ(answered, Count(pad, "dialog:") + Count(pad, "type:")) << "dialog answers of the pad script left unused";
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether the service was asked for the target (path and query).
bool Requested(const quj_test::ServiceStandin& service, const std::string& target) {
  const auto log = service.Log();
  return std::any_of(log.begin(), log.end(), [&](const auto& r) { return r.target == target; });
}

// The frame a headless run wrote into dir (--screenshot-dir), compared with tests/e2e/golden/NAME.png.
void ExpectScreenshot(const std::string& dir, int frame, const std::string& name) {
  char file[32];
  std::snprintf(file, sizeof file, "/netquj-%06d.png", frame);
  quj_test::ExpectGoldenScreenshot(dir + file, std::string(QUJ_SOURCE_DIR) + "/tests/e2e/golden/" + name + ".png",
                                   name);
}

TEST(OnlineVisit, AWholeVisitExchangesMailQuitsSavesAndStartsQujInTheRoom) {
  const std::string dir = quj_test::TempPath("online-visit");
  ASSERT_TRUE(WriteSave(dir));

  quj_test::ServiceStandin service("online-visit-service", "");
  ASSERT_TRUE(service.ok());
  // The save loads without a dialog and the network dialog is confirmed; on the top page triangle opens
  // the browser menu, the third row quits, yes, and the save's screen is confirmed.
  ASSERT_TRUE(RunVisit(dir, service,
                       "10 dialog:ok\n300 tap:triangle\n310 tap:down\n315 tap:down\n320 tap:circle\n"
                       "340 tap:circle\n360 dialog:ok\n",
                       "--trace --frames 600"))
      << quj_test::ReadText(dir + "/err.txt");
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

// The service's page followed with the pointer: a "proc:" bet link takes 100 of the player's 1,000, the
// task saves and opens the confirmation page with the new money; a crossword download lands in KMCW.BIN
// under the download window; the menu's quit saves again and quj loads that save in the room.
TEST(OnlineVisit, ABetLinkAndACrosswordDownloadReachTheSave) {
  const std::string dir = quj_test::TempPath("online-links");
  ASSERT_TRUE(WriteSave(dir));
  quj_test::ServiceStandin service("online-links-service", R"({"top": "proc"})");
  ASSERT_TRUE(service.ok());
  // The top page's links lie on its first line: the pointer goes from the screen's middle up to "bet"
  // (x 42, y 4) and is pressed, then right to "crossword" (x 132) and pressed; the menu's quit follows.
  ASSERT_TRUE(RunVisit(dir, service,
                       "10 dialog:ok\n300-321 up left\n322-332 left\n340 tap:circle\n345 dialog:ok\n"
                       "400-414 right\n420 tap:circle\n520 tap:triangle\n530 tap:down\n535 tap:down\n540 tap:circle\n"
                       "560 tap:circle\n580 dialog:ok\n",
                       "--trace --frames 800"))
      << quj_test::ReadText(dir + "/err.txt");
  const std::string out = quj_test::ReadText(dir + "/out.txt");
  // Browsing (100), the bet's save (300, 301), browsing, the download and its save (101-107), browsing,
  // then the menu's quit.
  const std::vector<int> states = States(out);
  const std::vector<int> tail = {100, 300, 301, 100, 101, 102, 103, 106, 107, 100, 200, 201, 700, 701, 997, 998, 1000};
  ASSERT_GE(states.size(), tail.size()) << out;
  EXPECT_EQ(std::vector<int>(states.end() - long(tail.size()), states.end()), tail) << out;

  // The confirmation page carries the stakes and the money left; the crossword was fetched.
  EXPECT_TRUE(Requested(service, "/top.php?bet=ok&bet1=100&bet2=0&bet3=0&bet4=0&bet5=0&bet6=0&money=900"));
  EXPECT_TRUE(Requested(service, "/word/cross.bin"));

  // The crossword file holds the downloaded record; the game was saved after the bet and at the quit, and
  // quj loaded the save in the room.
  const std::string cross = quj_test::ReadText(dir + "/save/ZQPV482130001/KMCW.BIN");
  ASSERT_EQ(cross.size(), 9816u);
  EXPECT_EQ(cross.substr(0, 4), std::string("\x05\0\0\0", 4));
  EXPECT_EQ(cross.find_first_not_of('\0', 4), std::string::npos);
  const size_t exec = out.find("load-exec quj\n");
  ASSERT_NE(exec, std::string::npos) << out;
  const std::string visit = out.substr(0, exec);
  std::vector<std::string> writes;
  for (size_t at = 0; (at = visit.find("save write ", at)) != std::string::npos; at += 11)
    writes.push_back(visit.substr(at + 11, visit.find('\n', at) - at - 11));
  EXPECT_EQ(writes, (std::vector<std::string>{"REVO.BIN", "KMCW.BIN", "REVO.BIN"}));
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
  ASSERT_TRUE(RunVisit(dir, service, "10 dialog:ok\n", "--frames 290 --screenshot 290 --screenshot-dir '" + dir + "'"))
      << quj_test::ReadText(dir + "/err.txt");
  ExpectScreenshot(dir, 290, "online-top");
}

// A page's file control asks for a file name, which the game has no dialog for: the request is declined,
// the field stays empty and the page goes on. The pointer presses the control's button (x 84, y 10)
// and then follows the link below it (x 14, y 39). A service that answers slowly (as on a busy machine)
// leaves the run the same: the page is there at the same frames.
TEST(OnlineVisit, AFileControlsRequestIsDeclinedAndThePageGoesOn) {
  for (const char* seed : {R"({"top": "file"})", R"({"top": "file", "slow": 700})"}) {
    SCOPED_TRACE(seed);
    const std::string dir = quj_test::TempPath("online-file");
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(WriteSave(dir));
    quj_test::ServiceStandin service("online-file-service", seed);
    ASSERT_TRUE(service.ok());
    ASSERT_TRUE(RunVisit(dir, service,
                         "10 dialog:ok\n300-320 up left\n321-325 left\n330 tap:circle\n"
                         "340-344 down left\n345-351 left\n360 tap:circle\n",
                         "--trace --frames 450"))
        << quj_test::ReadText(dir + "/err.txt");
    EXPECT_TRUE(Requested(service, "/top.php?after=file")) << quj_test::ReadText(dir + "/out.txt");
  }
}

// The text as a JSON string.
std::string Json(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// A 40 x 40 picture (red, a green diagonal) as a PNG file.
std::string WritePicture(const std::string& path) {
  std::vector<uint32_t> pixels(40 * 40, 0xFF0000C8);
  for (int i = 0; i < 40; ++i) pixels[size_t(i) * 40 + size_t(i)] = 0xFF00A000;
  std::string error;
  EXPECT_TRUE(PlatformPngWrite(path, pixels.data(), 40, 40, 40, false, &error)) << error;
  return path;
}

// The seed of a service whose top page is the page given, with got.php answering every submission and
// link of it, and the picture as pic.png.
std::string PageSeed(const std::string& page, const std::string& picture) {
  return "{\"pages\": {\"/top.php\": " + Json(page) + ", \"/got.php\": " + Json("<html><body>got</body></html>") +
         "}, \"files\": {\"/pic.png\": " + Json(picture) + "}}";
}

// Pad lines that move the pointer from (*x, *y) to (x2, y2) from the frame on (6 pixels a frame, first
// both ways, then one), then press circle there; the frame moves past the press and a pause after it.
std::string PointAndPress(int* frame, int* x, int* y, int x2, int y2) {
  std::string lines;
  auto hold = [&](int frames, const std::string& buttons) {
    if (frames <= 0) return;
    lines += std::to_string(*frame) + "-" + std::to_string(*frame + frames - 1) + " " + buttons + "\n";
    *frame += frames;
  };
  const int dx = (x2 - *x) / 6, dy = (y2 - *y) / 6;
  const int both = std::min(std::abs(dx), std::abs(dy));
  const std::string h = dx < 0 ? "left" : "right", v = dy < 0 ? "up" : "down";
  hold(both, v + " " + h);
  hold(std::abs(dx) - both, h);
  hold(std::abs(dy) - both, v);
  *x = x2;
  *y = y2;
  *frame += 5;
  lines += std::to_string(*frame) + " tap:circle\n";
  *frame += 40;
  return lines;
}

// A form row with an image input sized by the style, below a text field: the picture arrives after the
// page was laid out with the placeholder's size and moves the buttons beside it (and the next forms
// down); the screen shows them where they now are, beside the 40 x 40 picture, not over it.
TEST(OnlineVisit, FormRowsAreRepaintedWhereTheirPictureMovesThem) {
  const std::string dir = quj_test::TempPath("online-form-row");
  ASSERT_TRUE(WriteSave(dir));
  std::string page = "<html><body>";
  for (int i = 0; i < 3; ++i)
    page +=
        "<form><input type=text><br><input type=submit> "
        "<input type=image src=pic.png style='width: 40px; height: 40px'> <input type=reset></form>";
  page += "</body></html>";
  quj_test::ServiceStandin service("online-form-row-service", PageSeed(page, WritePicture(dir + "/pic.png")));
  ASSERT_TRUE(service.ok());
  ASSERT_TRUE(RunVisit(dir, service, "10 dialog:ok\n", "--frames 330 --screenshot 330 --screenshot-dir '" + dir + "'"))
      << quj_test::ReadText(dir + "/err.txt");
  ASSERT_EQ(service.Starting("/pic.png").size(), 1u);
  ExpectScreenshot(dir, 330, "online-form-row");
}

// A point on the screen, where the pointer is pressed.
struct Point {
  int x, y;
};

// One visit's presses and the requests for got.php the service then received, in order.
struct ClickCase {
  const char* name;
  std::vector<Point> presses;
  std::vector<std::string> received;
};

// Each case a visit to a service whose top page is the page given (with pic.png and got.php beside it):
// once the page is shown the pointer is pressed at the case's points, and the service must then have
// received what the case lists.
void ExpectClicksReceived(const std::string& name, const std::string& page, const std::vector<ClickCase>& cases) {
  const std::string dir = quj_test::TempPath(name);
  ASSERT_TRUE(WriteSave(dir));
  quj_test::ServiceStandin service(name + "-service", PageSeed(page, WritePicture(dir + "/pic.png")));
  ASSERT_TRUE(service.ok());
  size_t before = 0;  // the requests for got.php of the cases before
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The top page is shown by frame 290; the pointer starts in the screen's middle.
    int frame = 300, x = 240, y = 136;
    std::string pad = "10 dialog:ok\n";
    for (const Point& p : c.presses) pad += PointAndPress(&frame, &x, &y, p.x, p.y);
    ASSERT_TRUE(RunVisit(dir, service, pad, "--frames " + std::to_string(frame + 60)))
        << quj_test::ReadText(dir + "/err.txt");
    const auto got = service.Starting("/got.php");
    std::vector<std::string> received;
    for (size_t i = before; i < got.size(); ++i) received.push_back(got[i].target);
    before = got.size();
    EXPECT_EQ(received, c.received);
  }
}

// A page whose links and forms have handlers that let their default action go on (returning true,
// nothing, or a statement's value) or cancel it (returning false), followed with the pointer: what the
// service then receives is what the user's click asked for. The text field's value is changed by the
// page's load handler, so that a submission shows whether the form was reset first.
TEST(OnlineVisit, HandlersThatDoNotReturnFalseLetLinksAndFormsAct) {
  const std::string page =
      "<html><head><script>function track() { return; }</script></head>"
      "<body style='margin: 0' onload=\"document.r.t.value = 'changed'\">"
      "<p style='margin: 0'><a href=got.php?link=track onclick='track()'>track</a> "
      "<a href=got.php?link=var onclick='var x = 1;'>var</a> "
      "<a href=got.php?link=cancel onclick='return false'>cancel</a> <a href=got.php?link=plain>plain</a></p>"
      "<form name=s action=got.php onsubmit='return true' style='margin: 0'><input type=hidden name=f value=s>"
      "<input type=submit name=go value=go> "
      "<input type=image name=i src=pic.png style='width: 40px; height: 40px'></form>"
      "<form name=n action=got.php onsubmit='var y = 2' style='margin: 0'><input type=hidden name=f value=n>"
      "<input type=button value=send onclick='document.n.submit()'></form>"
      "<form name=r action=got.php onreset='return true' style='margin: 0'><input name=t value=a>"
      "<input type=reset value=reset><input type=submit name=go value=go></form>"
      "<form name=c action=got.php onsubmit='return false' style='margin: 0'><input type=hidden name=f value=c>"
      "<input type=submit name=go value=go></form>"
      "<form name=p action=got.php style='margin: 0'><input type=hidden name=f value=p>"
      "<input type=image name=i src=pic.png style='width: 40px; height: 40px'></form></body></html>";
  // Where the page puts them on the screen; a point in an image input's box counts from (26, 14) in the
  // first form, from (0, 118) in the last.
  const Point track{12, 4}, var{42, 4}, cancel{78, 4}, plain{114, 4}, submit{12, 46}, image{42, 28}, send{12, 64},
      reset{84, 88}, submitAfterReset{114, 88}, cancelledSubmit{12, 106}, plainImage{18, 130};
  ExpectClicksReceived(
      "online-handlers", page,
      {
          {"a link whose handler returns nothing", {track}, {"/got.php?link=track"}},
          {"a link whose handler is a statement", {var}, {"/got.php?link=var"}},
          {"a submit button of a form whose handler returns true", {submit}, {"/got.php?f=s&go=go"}},
          {"an image input of that form, with its point", {image}, {"/got.php?f=s&i.x=16&i.y=14"}},
          {"an image input of a form without handler", {plainImage}, {"/got.php?f=p&i.x=18&i.y=12"}},
          {"a script's submit() of a form whose handler returns nothing", {send}, {"/got.php?f=n"}},
          {"a reset whose handler returns true, then a submission", {reset, submitAfterReset}, {"/got.php?t=a&go=go"}},
          {"a link and a submission cancelled, then a link without handler",
           {cancel, cancelledSubmit, plain},
           {"/got.php?link=plain"}},
      });
}

// A page whose body and forms count clicks in handlers that let them go on, around links, pictures in
// links and submit buttons without handlers of their own: the click reaches those handlers on its way
// up and then does what the clicked element asks for, once. A handler on the way that returns false (a
// form's, a link's around a picture, the element's own) holds the click back.
TEST(OnlineVisit, ClicksHandledOnTheWayUpStillFollowTheClickedLinkOrButton) {
  const std::string page =
      "<html><head><script>var clicks = 0; function count() { clicks++; }</script></head>"
      "<body style='margin: 0' onclick='count()'>"
      "<p style='margin: 0'><a href=got.php?link=plain>plain</a> "
      "<a href=got.php?link=own onclick='return true'>own</a> "
      "<a href=got.php?link=cancel onclick='return false'>cancel</a></p>"
      "<form name=s action=got.php onclick='count()' style='margin: 0'><input type=hidden name=f value=s>"
      "<input type=submit name=go value=go></form>"
      "<form name=h action=got.php onclick='return false' style='margin: 0'><input type=hidden name=f value=h>"
      "<input type=submit name=go value=go></form>"
      "<p style='margin: 0'><a href=got.php?link=picture><img src=pic.png width=40 height=40 border=0></a> "
      "<a href=got.php?link=held onclick='return false'><img src=pic.png width=40 height=40 border=0></a></p>"
      "</body></html>";
  if (getenv("SHOT")) {
    const std::string dir = quj_test::TempPath("shot");
    ASSERT_TRUE(WriteSave(dir));
    quj_test::ServiceStandin service("shot-service", PageSeed(page, WritePicture(dir + "/pic.png")));
    RunVisit(dir, service, "10 dialog:ok\n", "--frames 330 --screenshot 330 --screenshot-dir /tmp/bubble-shot");
    return;
  }
  const Point plain{12, 4}, own{42, 4}, cancel{78, 4}, submit{12, 22}, heldSubmit{12, 46}, picture{18, 70},
      heldPicture{66, 70};
  ExpectClicksReceived(
      "online-bubbling", page,
      {
          {"a link without handler in a body that counts clicks", {plain}, {"/got.php?link=plain"}},
          {"a link whose own handler returns true, there", {own}, {"/got.php?link=own"}},
          {"a submit button in a form that counts clicks", {submit}, {"/got.php?f=s&go=go"}},
          {"a picture in a link without handler", {picture}, {"/got.php?link=picture"}},
          {"a link whose own handler returns false, a submit button in a form whose click handler returns "
           "false and a picture in a link whose handler returns false, then a link without handler",
           {cancel, heldSubmit, heldPicture, plain},
           {"/got.php?link=plain"}},
      });
}

}  // namespace
