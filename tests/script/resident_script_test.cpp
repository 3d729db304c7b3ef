// The sample island's resident scripts (disc/residents/*.sca) under the fake windows: each greets the
// player under the resident's name plate and asks a yes/no question whose answer chooses the reply.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "ScriptFixture.h"
#include "common/Sjis.h"
#include "game/script/voraNPC.h"

namespace {

using quj_test::Sjis;
using ResidentScript = ScriptFixture;

std::string Source(const std::string& name) {
  std::ifstream in(std::string(QUJ_SOURCE_DIR) + "/disc/residents/" + name + ".sca");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Case {
  const char* script;
  int32_t number;  // script number
  int32_t resident;
  const char* name;
  const char* greeting;
  const char* yes;
  const char* no;
};

TEST_F(ResidentScript, TheAnswerChoosesTheReply) {
  const Case cases[] = {
      {"marian", 6, 1, "マリアン", "こんにちは、マリアンよ。<n>今日の運勢、占ってみる？",
       "ふふ、今日はきっといい日になるわ。", "あら、残念。また来てね。"},
      {"chiyo", 8, 3, "チヨさん", "おや、いらっしゃい。<n>お茶でも飲んでいくかい？", "ゆっくりしておいき。",
       "そうかい、気をつけてお帰り。"},
      {"kino", 11, 18, "キーノ", "やあ！ぼくはキーノ。<n>森の話、聞きたい？",
       "森にはふしぎなキノコがいっぱいあるんだ！", "じゃあ、またね！"},
  };
  for (const Case& c : cases) AddScript(c.script, Source(c.script));
  Disc();
  for (const Case& c : cases) {
    for (int32_t answer : {0, 1}) {
      SCOPED_TRACE(std::string(c.script) + (answer ? " no" : " yes"));
      Fake() = FakeWorld{};
      voraNPC.iMapChrCnt = 1;
      voraNPC.chr[0] = voraNPCMapChr{-1, 259, 0, 1, c.number, 3, 0, c.resident};
      voraScript.iNPCID = 0;
      Start(c.number);
      ASSERT_TRUE(Running());
      EXPECT_EQ(Fake().namePlate, Sjis(c.name));
      EXPECT_EQ(Fake().namePlateOpen, 1);
      ASSERT_EQ(Fake().messages.size(), 1u);
      EXPECT_EQ(Fake().messages[0], Sjis(c.greeting));
      // the greeting is typed out, the question opens, the answer is taken
      Fake().msgWinStat = 2;
      Fake().msgEnd = 1;
      Frames(2);
      ASSERT_EQ(Fake().select2Open, 1);
      Fake().select2Cursor = answer;
      Fake().pressed[0] = 0x200;
      Frames(2);
      EXPECT_EQ(voraScript.work_select, answer);
      ASSERT_EQ(Fake().messages.size(), 2u);
      EXPECT_EQ(Fake().messages[1], Sjis(answer == 0 ? c.yes : c.no));
      // circle on the reply ends the talk: window and plate closed, the script over
      Fake().msgEnd = 1;
      for (int i = 0; i < 10 && Running(); i++) {
        Fake().pressed[0] = 0x200;
        Frames(1);
      }
      EXPECT_FALSE(Running());
      EXPECT_EQ(Fake().msgWinStat, 0);
      EXPECT_EQ(Fake().namePlateOpen, 0);
    }
  }
  voraNPC.iMapChrCnt = 0;
}

}  // namespace
