// The ini reader: lines, comments, untrimmed keys and values, the limits, a missing file; and the
// string utilities the folder names use.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "game/field/qujIni.h"

namespace {

class IniFile : public ::testing::Test {
 protected:
  void SetUp() override {
    qujIniClearKeys();
    a_ = b_ = 12345;
    f_ = 99.0f;
    qujIniRegist("alpha", QUJ_INI_INT, &a_, nullptr);
    qujIniRegist("beta", QUJ_INI_INT, &b_, nullptr);
    qujIniRegist("gamma", QUJ_INI_FLOAT, nullptr, &f_);
  }
  void TearDown() override { qujIniClearKeys(); }
  void Apply(const std::string& text) { qujIniApplyText(text.data(), static_cast<int32_t>(text.size())); }
  int32_t a_, b_;
  float f_;
};

TEST_F(IniFile, LinesSetTheirKeys) {
  const struct {
    const char* text;
    int32_t a, b;
    float f;
  } cases[] = {
      {"alpha=5\nbeta=-7\ngamma=1.5\n", 5, -7, 1.5f},
      {"alpha =5\nbeta=3", 0, 3, 0.0f},                      // the space belongs to the key
      {"alpha= 5\n", 5, 0, 0.0f},                            // atoi skips the leading space
      {"#alpha=5\nbeta=2 # two\n", 0, 2, 0.0f},              // a comment line, a comment after a value
      {"alpha=4\r\nbeta=6\r\ngamma=2.25\r\n", 4, 6, 2.25f},  // CR LF
      {"alpha=1\nalpha=2\n", 2, 0, 0.0f},                    // the later line wins
      {"Alpha=1\nalphaa=2\n", 0, 0, 0.0f},                   // names match exactly
      {"alpha=x9\nbeta=9x\n", 0, 9, 0.0f},                   // numbers stop at the first other character
      {"", 0, 0, 0.0f},                                      // nothing given: every variable 0
  };
  for (const auto& c : cases) {
    a_ = b_ = 12345;
    f_ = 99.0f;
    Apply(c.text);
    EXPECT_EQ(a_, c.a) << c.text;
    EXPECT_EQ(b_, c.b) << c.text;
    EXPECT_FLOAT_EQ(f_, c.f) << c.text;
  }
}

TEST_F(IniFile, LongKeysAndValuesAndManyLinesStopAtTheirLimits) {
  // a key of 40 characters keeps 32 and so matches nothing registered; a long value keeps 32 digits
  Apply(std::string(40, 'k') + "=1\nalpha=" + std::string(31, '0') + "71\n");
  EXPECT_EQ(a_, 7);
  // the 257th line is not read
  std::string text;
  for (int i = 0; i < 256; i++) text += "beta=" + std::to_string(i) + "\n";
  Apply(text + "beta=999\nalpha=3\n");
  EXPECT_EQ(b_, 255);
  EXPECT_EQ(a_, 0);
  // text without a line feed or NUL within its size
  const std::string full(QUJ_INI_FILE_MAX, '=');
  Apply(full);
  EXPECT_EQ(a_, 0);
}

TEST_F(IniFile, AMissingFileSetsEveryVariableToZero) {
  EXPECT_EQ(qujIniReadFile("disc0:/PSP_GAME/USRDIR/data/no-such.ini"), 1);
  EXPECT_EQ(a_, 0);
  EXPECT_EQ(b_, 0);
  EXPECT_FLOAT_EQ(f_, 0.0f);
  EXPECT_EQ(qujIniGetKeyCount(), 3);
  EXPECT_STREQ(qujIniGetKey(2)->name, "gamma");
  EXPECT_EQ(qujIniGetKey(3), nullptr);
}

TEST(IniRegistry, The257thRegistrationEndsTheProgram) {
  qujIniClearKeys();
  static int32_t v;
  for (int i = 0; i < QUJ_INI_KEY_MAX; i++) {
    char name[16];
    snprintf(name, sizeof(name), "k%d", i);
    qujIniRegist(name, QUJ_INI_INT, &v, nullptr);
  }
  EXPECT_EXIT(qujIniRegist("one-too-many", QUJ_INI_INT, &v, nullptr), ::testing::ExitedWithCode(1), "");
  qujIniClearKeys();
}

TEST(StringUtilities, ReplaceEveryOccurrenceInPlace) {
  const struct {
    const char* text;
    const char* from;
    const char* to;
    const char* result;
  } cases[] = {
      {"data/map/normal/m001/", "normal", "winter", "data/map/winter/m001/"},
      {"normal/normal", "normal", "fall", "fall/fall"},
      {"item/girl/i053/", "girl", "boy", "item/boy/i053/"},
      {"aaa", "a", "aa", "aaaaaa"},
      {"none here", "normal", "spring", "none here"},
  };
  for (const auto& c : cases) {
    char buffer[64] = {};
    strcpy(buffer, c.text);
    EXPECT_STREQ(qujStrReplace(buffer, c.from, c.to), c.result);
  }
  float colour[4];
  qujGetPresetColor(colour, 2);
  EXPECT_FLOAT_EQ(colour[0], 0.6f);
  EXPECT_FLOAT_EQ(colour[3], 1.0f);
  EXPECT_EQ(qujClampInt(-4, 0, 10), 0);
  EXPECT_FLOAT_EQ(qujClampFloat(1.5f, 0.0f, 1.0f), 1.0f);
  for (int i = 0; i < 50; i++) {
    const int32_t r = qujRandRange(3, 6);
    EXPECT_GE(r, 3);
    EXPECT_LT(r, 6);
  }
  EXPECT_EQ(qujRandRange(5, 5), 5);
  EXPECT_EQ(qujGetColorName(10), nullptr);
  EXPECT_EQ(strlen(qujGetColorName(2)), 8u);
}

}  // namespace
