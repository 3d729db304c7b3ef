// The browser's configuration keys: defaults, kinds, the inverted image key, texts that may or may not
// be NULL, the edit copy and its announcement to the page-loading task.
#include <gtest/gtest.h>

#include <cstring>

#include "BrowserPoolFixture.h"
#include "browser/host/api/CoreConfig.h"
#include "browser/host/os/OSTask.h"

namespace {

// Runs the configuration calls against one block, live_, which is filled with defaults before each
// test and freed after it. The config_get and config_set calls take that block directly, while the
// core_ and live calls reach it only once config_attachCore has made it the current one. Edits are
// gathered in a separate copy between config_beginEdit and config_commit; the commit moves them
// into the attached block and posts a message to the queue given at attachment. The last test
// stands outside the fixture because it needs a small memory pool of its own to exhaust.
class ConfigKeysTest : public quj_test::BrowserPoolTest {
 protected:
  void SetUp() override {
    BrowserPoolTest::SetUp();
    ASSERT_EQ(config_setDefaults(&live_), 0);
  }
  void TearDown() override {
    // Detaching comes before freeing, since core_config may still point at live_ and would
    // otherwise be left referring to freed texts.
    config_attachCore(nullptr, 0);
    config_free(&live_);
  }
  core_Config live_{};
};

TEST_F(ConfigKeysTest, DefaultsOfEveryKey) {
  struct Int {
    int key;
    int value;
  };
  // The -1 beside ACCEPT_COOKIE is not a default but a mark for the loop below that the integer
  // getter must refuse this key.
  const Int ints[] = {{CACHE_SIZE, 0x40000}, {CHARACTER_CODING, 0}, {FONT_SIZE, 3},     {PROXY_PORT, 8080},
                      {CONFIG_KEY_1004, 1},  {THREAD_PRIORITY, 64}, {ACCEPT_COOKIE, -1}};
  for (const Int& c : ints) {
    // No default equals -7, so a getter that reported success without writing its result would be
    // noticed.
    int v = -7;
    if (c.value < 0) {
      EXPECT_EQ(config_getInt(&live_, c.key, &v), -1) << c.key;  // a boolean key is not an integer
    } else {
      ASSERT_EQ(config_getInt(&live_, c.key, &v), 0) << c.key;
      EXPECT_EQ(v, c.value) << c.key;
    }
  }
  struct Bool {
    int key;
    int value;
  };
  const Bool bools[] = {{ACCEPT_COOKIE, 1}, {USE_HTTP1_1, 1}, {USE_PROXY, 0}, {VIEW_IMAGE, 1}};
  for (const Bool& c : bools) {
    int v = -7;
    ASSERT_EQ(config_getBool(&live_, c.key, &v), 0) << c.key;
    EXPECT_EQ(v, c.value) << c.key;
  }
  // VIEW_IMAGE reads as 1 just above while the field holds 0, so code that uses the field directly
  // must reverse the sense.
  EXPECT_EQ(live_.imagesOff, 0);  // stored inverted
  struct Text {
    int key;
    const char* value;
  };
  const Text texts[] = {{USER_AGENT, "QDNV PSP BROWSER 0209"},
                        {BGCOLOR, "white"},
                        {HOME_PAGE, ""},
                        {CONFIG_PAGE, ""},
                        {PROXY_HOST, ""},
                        {UNIT_ID, ""}};
  for (const Text& c : texts) {
    char* v = nullptr;
    ASSERT_EQ(config_getText(&live_, c.key, &v), 0) << c.key;
    ASSERT_NE(v, nullptr) << c.key;
    EXPECT_STREQ(v, c.value) << c.key;
  }
  // the name tables end with an empty name
  int n = 0;
  while (*config_keyNames[n].name) n++;
  EXPECT_EQ(n, 15);
  EXPECT_EQ(config_codingNames[6].value, -1);
  EXPECT_STREQ(config_fontSizeNames[4].name, "large");
}

TEST_F(ConfigKeysTest, KindsBooleanTextsAndNulls) {
  struct Case {
    const char* text;
    int stored;
  };
  // Only the word "true", in any letter case, switches the option on. Other texts, even "yes" and
  // "1", are accepted with result 0 and store 0, so a misspelling turns the option off without an
  // error.
  const Case cases[] = {{"TRUE", 1}, {"true", 1}, {"True", 1}, {"yes", 0}, {"1", 0}, {"", 0}};
  for (const Case& c : cases) {
    ASSERT_EQ(config_setBoolText(&live_, ACCEPT_COOKIE, c.text), 0);
    EXPECT_EQ(live_.acceptCookie, c.stored) << c.text;
  }
  ASSERT_EQ(config_setBool(&live_, VIEW_IMAGE, 0), 0);
  EXPECT_EQ(live_.imagesOff, 1);
  int v = -1;
  config_getBool(&live_, VIEW_IMAGE, &v);
  EXPECT_EQ(v, 0);

  EXPECT_EQ(config_setInt(&live_, HOME_PAGE, 5), -1);  // a text key
  EXPECT_EQ(config_setInt(&live_, 0x1006, 5), -1);     // no such key
  EXPECT_EQ(config_setBool(&live_, CACHE_SIZE, 1), -1);
  EXPECT_EQ(config_setText(&live_, FONT_SIZE, "big"), -1);
  // Whether a text may be null depends on the key: USER_AGENT refuses it, while BGCOLOR and
  // UNIT_ID accept it. For BGCOLOR the field then really is null, so its readers must allow for
  // that.
  EXPECT_EQ(config_setText(&live_, USER_AGENT, nullptr), -1);
  char* ua = nullptr;
  config_getText(&live_, USER_AGENT, &ua);
  EXPECT_STREQ(ua, "QDNV PSP BROWSER 0209");  // a refused text leaves the old one
  EXPECT_EQ(config_setText(&live_, BGCOLOR, nullptr), 0);
  EXPECT_EQ(live_.bgColor, nullptr);
  EXPECT_EQ(config_setText(&live_, UNIT_ID, nullptr), 0);
  EXPECT_EQ(config_setText(&live_, HOME_PAGE, "file://host0:/www/index.html"), 0);

  // The copy must own its texts because both blocks are freed, this one below and live_ in
  // TearDown; a shared pointer would be released twice.
  core_Config copy{};
  ASSERT_EQ(config_copy(&copy, &live_), 0);
  EXPECT_NE(copy.homePage, live_.homePage);  // its own text
  EXPECT_STREQ(copy.homePage, live_.homePage);
  EXPECT_EQ(copy.bgColor, nullptr);
  config_free(&copy);
}

TEST_F(ConfigKeysTest, CoreLevelCallsNeedARunningCore) {
  EXPECT_EQ(config_beginEdit(), -1);
  EXPECT_EQ(core_setCharacterCoding(2), -1);
  int v;
  EXPECT_EQ(core_getCacheSize(&v), -1);
  config_attachCore(&live_, 0);
  EXPECT_EQ(core_config, &live_);
  struct Coding {
    int given, stored;
  };
  // A coding outside the accepted range is not refused: 7 and -1 both return 0 and store 0, so the
  // caller learns of the replacement only by reading the value back.
  const Coding codings[] = {{1, 1}, {5, 5}, {7, 0}, {-1, 0}, {0, 0}};
  for (const Coding& c : codings) {
    EXPECT_EQ(core_setCharacterCoding(c.given), 0);
    EXPECT_EQ(core_getCharacterCoding(), c.stored) << c.given;
  }
  EXPECT_EQ(core_setThreadPriority(65), 0);
  ASSERT_EQ(core_getThreadPriority(&v), 0);
  EXPECT_EQ(v, 65);
  EXPECT_EQ(core_setUserAgent("QDNV PSP BROWSER 0209 quj"), 0);
  char* text = nullptr;
  ASSERT_EQ(core_getUserAgent(&text), 0);
  EXPECT_STREQ(text, "QDNV PSP BROWSER 0209 quj");
  EXPECT_EQ(config_getLiveText(USER_AGENT, nullptr), -1);
  // Once the core is marked as stopping, getters and setters fail as if nothing were attached,
  // although the block is still there.
  config_setCoreStopping(true);
  EXPECT_EQ(core_setCacheSize(1), -1);
  EXPECT_EQ(core_getThreadPriority(&v), -1);
}

TEST_F(ConfigKeysTest, ACommitSwapsTheEditCopyInAndTellsThePageLoader) {
  // The queue is opened non-blocking so that a receive on an empty queue returns -1 at once; the
  // check that nothing was posted would otherwise wait forever.
  const OS_mqd_t ps = OS_mq_open("/tmp/mq_ps", OS_O_RDWR | OS_O_CREAT | OS_O_NONBLOCK, 0, nullptr);
  ASSERT_NE(ps, -1);
  config_attachCore(&live_, ps);
  EXPECT_EQ(config_editSetInt(FONT_SIZE, 5), -1);  // no edit copy yet
  EXPECT_EQ(config_commit(), -1);
  ASSERT_EQ(config_beginEdit(), 0);
  EXPECT_EQ(config_editSetInt(FONT_SIZE, 5), 0);
  EXPECT_EQ(config_editSetText(HOME_PAGE, "http://example.com/"), 0);
  EXPECT_EQ(config_editSetBool(USE_PROXY, 1), 0);
  int v = 0;
  config_getLiveInt(FONT_SIZE, &v);
  EXPECT_EQ(v, 3);  // the live block waits for the commit
  ASSERT_EQ(config_commit(), 0);
  config_getLiveInt(FONT_SIZE, &v);
  EXPECT_EQ(v, 5);
  char* home = nullptr;
  config_getLiveText(HOME_PAGE, &home);
  EXPECT_STREQ(home, "http://example.com/");
  OS_mq_msg m{};
  ASSERT_EQ(OS_mq_receive(ps, &m, OS_MQ_MSG_SIZE, nullptr), OS_MQ_MSG_SIZE);
  EXPECT_EQ(m.code, CONFIG_CHANGED_CODE);
  EXPECT_EQ(config_commit(), -1);  // the copy is gone

  // the cookie switch: a change goes through a commit, the same value posts nothing
  EXPECT_EQ(core_setAcceptCookie(1), 0);
  EXPECT_EQ(OS_mq_receive(ps, &m, OS_MQ_MSG_SIZE, nullptr), -1);
  EXPECT_EQ(core_setAcceptCookie(0), 0);
  EXPECT_EQ(live_.acceptCookie, 0);
  EXPECT_EQ(OS_mq_receive(ps, &m, OS_MQ_MSG_SIZE, nullptr), OS_MQ_MSG_SIZE);
  EXPECT_EQ(m.code, CONFIG_CHANGED_CODE);
  // The queue is detached from the configuration before it is closed, so no later commit can post
  // to a closed descriptor.
  config_attachCore(nullptr, 0);
  OS_mq_close(ps);
  OS_mq_unlink("/tmp/mq_ps");
}

TEST(ConfigKeysMemory, ACommitWithoutMemoryLeavesTheLiveTextsWhole) {
  quj_test::BrowserPool pool(16 * 1024);
  ASSERT_TRUE(pool.ok());
  core_Config live{};
  ASSERT_EQ(config_setDefaults(&live), 0);
  config_attachCore(&live, 0);
  // The edit copy is made while memory is still plentiful, so the failure below belongs to the
  // commit and not to the copying.
  ASSERT_EQ(config_beginEdit(), 0);
  // eat the pool, the reserve too (each failure gives a third of the reserve back)
  while (E_malloc(nullptr, 8) || E_getPool(nullptr)->reserve) {
  }
  EXPECT_EQ(config_commit(), -1);
  char* ua = nullptr;
  ASSERT_EQ(config_getLiveText(USER_AGENT, &ua), 0);
  ASSERT_NE(ua, nullptr);
  EXPECT_STREQ(ua, "QDNV PSP BROWSER 0209");
  config_attachCore(nullptr, 0);
}

}  // namespace
