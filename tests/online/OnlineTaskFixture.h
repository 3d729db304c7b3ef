// The online task running in its own mode (6) of the browser-mode program started on the sample disc,
// browsing (state 100) in a browser whose page-loading task is a fake that the test plays: the test
// makes the browser report what it wants by posting the tasks' messages, answers the task's dialogs
// with the pad and reads what the task asked of the browser from the fake's log.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "browser/host/BrowserHostFixture.h"
#include "browser/host/base/HstHistory.h"
#include "field/FieldFixture.h"
#include "game/hobi/hobiDialog.h"
#include "game/online/voraBrowser.h"
#include "game/online/voraNet.h"
#include "gxo/GxoSystem.h"
#include "online/OnlineNet.h"
#include "platform/PlatformDialog.h"
#include "platform/PlatformWlan.h"

namespace quj_test {

class OnlineTaskTest : public FieldFixture {
 protected:
  static constexpr char kBase[] = "http://island.example/";

  void SetUp() override {
    FieldFixture::SetUp();
    PlatformDialogReset();
    kmFrameLoopOnce();  // the start mode's entry: the online task's init and first frame
    ASSERT_EQ(GxoGetMode(), KM_MODE_ONLINE);
  }
  void TearDown() override {
    EndBrowser();
    OnlineNetDown();
    PlatformSetWlanSwitch(1);
    PlatformDialogReset();
    FieldFixture::TearDown();
  }

  // The network up, a browser over the fake loader drawing into the task's frame buffer and showing
  // `page`, and the task browsing it with the service at `base`.
  void Browse(const std::string& page, const std::string& base = kBase) {
    EndBrowser();
    OnlineNetDown();  // what a restart of the task left up, if anything
    OnlineNetUp();
    FakeLoader::get().reset();
    const core_LoaderImport import{FakeLoader::main, FakeLoader::attachCookies};
    core_setLoaderImport(&import);
    if (!heap_) heap_ = PlatformHeapAlloc(4u << 20, 16);
    if (!work_) work_ = PlatformHeapAlloc(0x10000, 16);
    pspBrowserInitData d{};
    d.frameBuffer = voraGetFrameBuffer(0);
    d.bufferWidth = d.bufferHeight = d.viewWidth = 512;
    d.viewHeight = 272;
    d.workBlock = work_;
    d.workSize = 0x10000;
    d.heapBlock = heap_;
    d.heapSize = 4u << 20;
    d.cacheSize = 0x40000;
    d.flags = 0x27000000;
    d.threadPriority = 65;
    d.fontSize = 12;
    ASSERT_EQ(pspBrowserInit(&d), 0);
    started_ = true;
    ASSERT_EQ(pspBrowserSetState(PSPBROWSER_CMD_OPEN, const_cast<char*>(page.c_str())), 0);
    ASSERT_TRUE(WaitFor([] { return FakeLoader::get().count() >= 1; }));
    ShowPage(page);
    BrowserHostTest::PostUi(CORE_UI_DONE);
    voraBrowserTexts* t = voraGetBrowserTexts();
    std::snprintf(t->uid, sizeof t->uid, "%s", kOnlineUid);
    std::snprintf(t->base, sizeof t->base, "%s", base.c_str());
    std::snprintf(t->top, sizeof t->top, "%stop.php?uid=%s", base.c_str(), kOnlineUid);
    t->current[0] = t->open[0] = 0;
    voraClearBusyCounter();
    voraBrowserState = VORA_BROWSER_STATE_BROWSE;
    // The page is shown once the task has seen the load end and taken its URL (on the service's page it
    // goes on to send the user information).
    ASSERT_TRUE(
        FramesUntil([&] { return std::string(t->current) == page || voraBrowserState != VORA_BROWSER_STATE_BROWSE; }));
    FakeLoader::get().take();
  }

  // Browse a page of the stand-in service: the task sends the user information and exchanges the mail
  // first, then opens the top page (which the fake loader never loads: the page stays shown).
  void BrowseService(const ServiceStandin& service, const std::string& path) {
    ASSERT_TRUE(service.ok());
    voraNetClearUserInfoSent();
    const std::string base = "http://" + service.Host() + "/";
    Browse(base + path, base);
    ASSERT_TRUE(FramesUntil([] { return voraBrowserState == VORA_BROWSER_STATE_BROWSE && voraNetUserInfoSent(); }));
    ASSERT_TRUE(voraOnServicePage());
    FakeLoader::get().take();
  }

  // The browser stopped (when the task has not stopped it) and the fake loader forgotten.
  void EndBrowser() {
    if (started_ && pspBrowserUpdate(nullptr) != PSPBROWSER_STATUS_NOT_RUNNING) pspBrowserExit();
    started_ = false;
    core_setLoaderImport(nullptr);
  }

  void* heap_ = nullptr;
  void* work_ = nullptr;
  bool started_ = false;

 public:
  // Makes a page the current history entry, as the page loader does before the load's end.
  static void ShowPage(const std::string& uri) {
    HST_Node* n = HST_newNode();
    HST_setCurURI(n, uri.c_str(), int(uri.size()));
    HST_pushNode(n);
  }

  // Frames of the game until the test holds (a frame ends once the browser's tasks wait); false when
  // it never did.
  static bool FramesUntil(const std::function<bool()>& done, int limit = 20000) {
    for (int i = 0; i < limit; ++i) {
      kmFrameLoopOnce();
      if (done()) return true;
    }
    return false;
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) kmFrameLoopOnce();
  }

  // The open message dialog's text, its lines joined by "<n>".
  static std::string DialogText() {
    hobiDialogLayout l{};
    hobiGetDialogLayout(&l);
    std::string text;
    for (int i = 0; i < l.lines && i < 7; ++i) text += (i ? "<n>" : "") + std::string(l.line[i] ? l.line[i] : "");
    return text;
  }
  // Waits for the dialog to open and answers it: a message is closed, a question answered yes or no.
  // The state the task goes to from `state` once it is answered (-1 when it stays).
  static int32_t AnswerDialog(int32_t state, bool question, bool yes) {
    if (!FramesUntil([] { return hobiGetDialogStat() == HOBI_DIALOG_OPEN; })) return -1;
    if (question && !yes) {
      Tap("right");
      Frames(2);
    }
    Tap(question ? "circle" : "cross");
    return FramesUntil([&] { return voraBrowserState != state; }, 200) ? voraBrowserState : -1;
  }

  // The codes of the requests the fake loader has received since the last look.
  static std::vector<int> LoaderCodes() {
    std::vector<int> codes;
    for (const LoaderRequest& r : FakeLoader::get().take()) codes.push_back(r.msg.code);
    return codes;
  }
};

}  // namespace quj_test
