// The host event bridge's input side: pointer kinds and key kinds sent to the page-loading task, with
// and without key navigation.
#include <gtest/gtest.h>

#include <vector>

#include "BrowserHostFixture.h"

namespace {

using quj_test::BrowserHostTest;
using quj_test::FakeLoader;
using quj_test::LoaderRequest;

// Runs view events through the bridge as the view does in the host thread.
void Input(int viewCode, int a = 0, int b = 0) {
  view_Event event{int16_t(viewCode), nullptr, int16_t(a), int16_t(b), 1, nullptr};
  core_sysCallback(core_record->root, &event);
}

// The kinds of the inputs the loader got (pointer kinds, or key kinds for key payloads); -1 for a bare
// message without payload.
std::vector<int> Kinds(size_t n, bool keys = false) {
  std::vector<int> kinds;
  for (const LoaderRequest& r : BrowserHostTest::Requests(n)) {
    if (r.payload.empty()) {
      kinds.push_back(r.msg.code == CORE_REQ_START ? -1 : -100 - r.msg.code);
    } else if (keys) {
      kinds.push_back(reinterpret_cast<const core_KeyInput*>(r.payload.data())->keyKind);
    } else {
      kinds.push_back(reinterpret_cast<const core_PointerInput*>(r.payload.data())->kind);
    }
  }
  return kinds;
}

TEST_F(BrowserHostTest, PointerKindsWithoutKeyNavigation) {
  Start();
  Input(5);
  Input(5);
  Input(2);
  EXPECT_EQ(Kinds(5), (std::vector<int>{4, 5, 5, 6, 1}));
  Input(1, 5, 6);
  Input(2, 5, 6);
  EXPECT_EQ(Kinds(2), (std::vector<int>{0, 1}));
  Input(3, 7, 8);
  std::vector<LoaderRequest> r = Requests(1);
  ASSERT_EQ(r.size(), 1u);
  const auto* p = reinterpret_cast<const core_PointerInput*>(r[0].payload.data());
  EXPECT_EQ(p->kind, 2);
  EXPECT_EQ(p->x, 7);
  EXPECT_EQ(p->y, 8);
  EXPECT_EQ(p->buttons, 1);
  Input(7, 164);  // a direction key without key navigation: a bare message
  Input(7, 128);
  EXPECT_EQ(Kinds(2, true), (std::vector<int>{-1, 8}));
}

TEST_F(BrowserHostTest, KeyNavigationDropsPointerEvents) {
  data_.flags = 0x07000000;  // pointer mode off
  Start();
  Input(1);
  Input(2);
  Input(7, 164);
  Input(7, 167);
  Input(7, 200);
  Input(7, 42);
  EXPECT_EQ(Kinds(4, true), (std::vector<int>{21, 20, 13, 7}));
  Input(6);  // a resize: relayout with word 4 = 1
  std::vector<LoaderRequest> r = Requests(1);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].msg.code, CORE_REQ_RELAYOUT);
  EXPECT_EQ(r[0].msg.arg3, 1);
}

// Every key code the bridge maps, and codes it does not, with the key kind sent with key navigation
// off and on (-1: a bare message instead of a key input; unmapped codes are kind 7).
struct KeyCase {
  int code;
  int kind;
  int navigationKind;
};
constexpr KeyCase kKeyCases[] = {
    {128, 8, 8},   {129, 18, 18}, {130, 17, 17}, {131, 14, 14}, {194, 14, 14}, {201, 14, 14}, {132, 13, 13},
    {193, 13, 13}, {200, 13, 13}, {158, 9, 9},   {159, 10, 10}, {164, -1, 21}, {165, -1, 19}, {166, -1, 22},
    {167, -1, 20}, {168, 11, 11}, {169, 12, 12}, {178, 15, 15}, {202, 15, 15}, {179, 16, 16}, {203, 16, 16},
    {181, 23, 23}, {133, -1, -1}, {171, -1, -1}, {172, -1, -1}, {173, -1, -1}, {174, -1, -1}, {175, -1, -1},
    {176, -1, -1}, {177, -1, -1}, {180, -1, -1}, {182, -1, -1}, {0, 7, 7},     {127, 7, 7},   {170, 7, 7},
    {183, 7, 7},   {195, 7, 7},   {204, 7, 7},
};

void CheckKeyKinds(bool navigation) {
  for (const KeyCase& c : kKeyCases) {
    Input(7, c.code);
    EXPECT_EQ(Kinds(1, true), std::vector<int>{navigation ? c.navigationKind : c.kind}) << "key code " << c.code;
  }
}

TEST_F(BrowserHostTest, KeyKindsInPointerMode) {
  Start();
  CheckKeyKinds(false);
}

TEST_F(BrowserHostTest, KeyKindsWithKeyNavigation) {
  data_.flags = 0x07000000;  // pointer mode off
  Start();
  CheckKeyKinds(true);
}

TEST_F(BrowserHostTest, CoreRequests) {
  Start();
  EXPECT_EQ(core_open("", nullptr, 0, 0), -1);
  EXPECT_EQ(core_post("http://h/", nullptr, -1), -1);
  EXPECT_EQ(core_post("http://h/", nullptr, 1), -1);
  ASSERT_EQ(core_open(nullptr, nullptr, 0, 1), 0);  // the home page, without the open flag
  ASSERT_EQ(core_post("http://h/", nullptr, 0), 0);
  ASSERT_EQ(core_historyMove(0), -1);  // no current entry to reload
  ASSERT_EQ(core_sendInputAnswer(nullptr), 0);
  const core_InputRecord key{3, 2, 0, 0}, other{9, 0, 0, 0};
  ASSERT_EQ(core_sendInput(&key), 0);
  ASSERT_EQ(core_sendInput(&other), 0);  // sends nothing
  ASSERT_EQ(core_findText("abc", 1, 2), 0);
  std::vector<LoaderRequest> r = Requests(5);
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].openURL, "file://host0:/www/index.html");
  EXPECT_EQ(reinterpret_cast<const core_OpenRequest*>(r[0].payload.data())->flag, 0);
  EXPECT_EQ(r[1].msg.code, CORE_REQ_POST);
  EXPECT_EQ(reinterpret_cast<const core_PostRequest*>(r[1].payload.data())->length, int(sizeof(CORE_POST_HEADER)) - 1);
  EXPECT_EQ(r[2].msg.code, CORE_REQ_INPUT_ANSWER);
  EXPECT_EQ(r[2].payload.size(), 8u);
  EXPECT_EQ(reinterpret_cast<const core_KeyInput*>(r[3].payload.data())->keyKind, 10);
  const auto* find = reinterpret_cast<const core_FindRequest*>(r[4].payload.data());
  EXPECT_EQ(find->first, 1);
  EXPECT_EQ(find->second, 2);
  EXPECT_EQ(find->length, 3);
  EXPECT_EQ(core_setFontSize(6), -1);
  ASSERT_EQ(core_setFontSize(5), 0);
  EXPECT_EQ(core_getFontSize(), 5);
  Requests(1);
}

}  // namespace
