// Kana-kanji conversion: readings cut into segments with their candidates over a small dictionary and
// over the sample disc's, unknown readings as kana, the limits of readings and buffers, damaged
// dictionaries refused, and the name entry's calls after the framework's start-up.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "LayersTestUtil.h"
#include "common/Sjis.h"
#include "common/TempFiles.h"
#include "gxo/GxoWnn.h"
#include "platform/PlatformKanaKanji.h"
#include "tools/kkdic/KkDic.h"

namespace {

using quj_test::Sjis;

// Builds small Shift-JIS dictionaries in memory, hands them to the conversion engine and checks
// how readings are cut into segments and which candidates come back. Data runs from word lists
// through the dictionary writers into byte buffers, then through the fixture's start-up into the
// engine. Queries about segments and candidates take no handle: they refer to the last conversion,
// so a test converts first and asks afterwards. The start-up order matters too: init, stem
// dictionary, attached words, then work and environment memory. The two disc tests use the
// dictionaries of the built sample disc instead.
std::vector<uint8_t> StemOf(const std::vector<std::pair<const char*, std::vector<const char*>>>& words) {
  std::vector<kkdic::Entry> entries;
  for (const auto& [reading, cands] : words) {
    kkdic::Entry e{Sjis(reading), {}};
    for (const char* c : cands) e.candidates.push_back(Sjis(c));
    entries.push_back(e);
  }
  std::vector<uint8_t> out;
  std::string error;
  // EXPECT rather than ASSERT, because gtest's fatal assertions can't be used in a function that
  // returns a value; after a failure the caller still gets whatever is in out.
  EXPECT_TRUE(kkdic::WriteStem(entries, &out, &error)) << error;
  return out;
}

std::vector<uint8_t> AttachedOf() {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(kkdic::WriteAttached(kkdic::DefaultAttachedWords(), &out, &error)) << error;
  return out;
}

// Rounds the buffer's address up to a multiple of 16: an address ending in 0x08 plus 15 ends in
// 0x17, and clearing the low four bits leaves 0x10. Up to 15 bytes are skipped, so callers
// allocate 16 more than they hand over, and the vector must not be resized afterwards.
void* Aligned(std::vector<uint8_t>& v) {
  return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(v.data()) + 15) & ~uintptr_t(15));
}

// The engine started over dictionaries as the framework starts it.
class KanaKanjiTest : public ::testing::Test {
 protected:
  // The dictionaries are copied into members first, so the pointers given to the engine stay valid
  // for the whole test and not just for this call. The stem dictionary goes before the attached
  // words, which are refused without it.
  void Start(const std::vector<uint8_t>& stem, const std::vector<uint8_t>& attached) {
    stem_ = stem;
    attached_ = attached;
    kkInit(1);
    ASSERT_EQ(kkSetStemDictionary(stem_.data(), uint32_t(stem_.size()), freq_, sizeof freq_), 1);
    ASSERT_EQ(kkSetAttachedDictionary(attached_.data(), uint32_t(attached_.size())), 2);
    work_.assign(kkGetWorkSize() + 16, 0);
    env_.assign(kkGetEnvSize() + 16, 0);
    ASSERT_EQ(kkSetWork(Aligned(work_), kkGetWorkSize()), 0);
    ASSERT_EQ(kkSetEnv(Aligned(env_), kkGetEnvSize()), 0);
  }
  void SetUp() override {
    // The words overlap on purpose: きょうはいいてんき could also be cut as きょう, はい, いてん, き, with each
    // piece in this list. The sentence test expects the other cut, so removing はい, いてん or き here
    // would make that test weaker.
    Start(StemOf({{"かんじ", {"漢字", "感じ", "幹事"}},
                  {"にほん", {"日本", "二本"}},
                  {"にほんご", {"日本語"}},
                  {"ご", {"五", "語"}},
                  {"きょう", {"今日", "京"}},
                  {"はい", {"肺", "灰"}},
                  {"いい", {"良い"}},
                  {"いてん", {"移転"}},
                  {"てんき", {"天気", "転機"}},
                  {"き", {"木", "気"}},
                  {"やまだ", {"山田"}}}),
          AttachedOf());
  }
  // gtest runs this before the fixture's vectors are destroyed, so the reset happens while the
  // memory handed to the engine still exists.
  void TearDown() override { kkReset(); }

  // The segments of a conversion as "reading=first candidate" in UTF-8 terms (Shift-JIS compared).
  std::vector<std::pair<std::string, std::string>> Convert(const std::string& reading, std::string* text) {
    char buf[1024];
    const int32_t n = kkConvert(reading.c_str(), buf, sizeof buf);
    std::vector<std::pair<std::string, std::string>> out;
    // A failed conversion gives an empty list and leaves *text as it was, so callers that reuse
    // the string see the old text and their comparison fails.
    if (n < 0) return out;
    *text = buf;
    EXPECT_EQ(std::string(buf + text->size() + 1), reading);  // the reading after the text's NUL
    for (int32_t s = 0; s < n; ++s) {
      char r[256], c[256];
      EXPECT_GT(kkGetSegmentReading(s, r, sizeof r), 0);
      EXPECT_GT(kkGetCandidate(s, 0, c, sizeof c), 0);
      out.push_back({r, c});
    }
    return out;
  }

  std::vector<uint8_t> stem_, attached_, work_, env_;
  uint8_t freq_[kGxoWnnFreqSize] = {};
};

TEST_F(KanaKanjiTest, CommonWordsAndSentences) {
  // Attached words such as は, です and の join the segment of the word before them, in the reading as
  // well as in the candidate: にほんのき gives にほんの with 日本の, then き with 木.
  struct Case {
    const char* reading;
    std::vector<std::pair<const char*, const char*>> segments;  // reading, first candidate
  } cases[] = {
      {"かんじ", {{"かんじ", "漢字"}}},
      {"にほんご", {{"にほんご", "日本語"}}},
      {"きょうはいいてんき", {{"きょうは", "今日は"}, {"いい", "良い"}, {"てんき", "天気"}}},
      {"やまだです", {{"やまだです", "山田です"}}},
      {"にほんのき", {{"にほんの", "日本の"}, {"き", "木"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reading);
    std::string text;
    const auto got = Convert(Sjis(c.reading), &text);
    std::vector<std::pair<std::string, std::string>> expect;
    std::string expectText;
    // The converted text must equal the first candidates of the segments joined in order, so one
    // table gives both expectations.
    for (const auto& [r, cand] : c.segments) {
      expect.push_back({Sjis(r), Sjis(cand)});
      expectText += Sjis(cand);
    }
    EXPECT_EQ(got, expect);
    EXPECT_EQ(text, expectText);
  }
}

TEST_F(KanaKanjiTest, CandidatesOfASegment) {
  std::string text;
  ASSERT_EQ(Convert(Sjis("かんじ"), &text).size(), 1u);
  // the query the name entry makes: the low byte tells that there are candidates
  EXPECT_EQ(kkGetCandidate(0, -1, nullptr, 0) & 0xff, 5);
  char buf[512];
  // Five are the three dictionary words in dictionary order, then the reading in hiragana and in
  // katakana. The last argument is the separator, here 10 for a newline, and it also follows the
  // last candidate.
  EXPECT_EQ(kkGetCandidates(0, buf, sizeof buf, 10), 5);
  EXPECT_EQ(std::string(buf), Sjis("漢字\n感じ\n幹事\nかんじ\nカンジ\n"));
  // with attached words every candidate carries them
  ASSERT_EQ(Convert(Sjis("かんじは"), &text).size(), 1u);
  EXPECT_EQ(kkGetCandidates(0, buf, sizeof buf, '/'), 5);
  EXPECT_EQ(std::string(buf), Sjis("漢字は/感じは/幹事は/かんじは/カンジは/"));
  // Candidates are numbered 0 to 4 and there is one segment, so 5 and segment 1 are the first
  // indexes past the end.
  EXPECT_EQ(kkGetCandidate(0, 5, buf, sizeof buf), kKkErrRange);
  EXPECT_EQ(kkGetCandidate(1, 0, buf, sizeof buf), kKkErrRange);
}

TEST_F(KanaKanjiTest, UnknownReadingsComeBackAsKana) {
  std::string text;
  const auto got = Convert(Sjis("ぬめぬめ"), &text);
  ASSERT_EQ(got.size(), 1u);  // one segment, not one per character
  EXPECT_EQ(text, Sjis("ぬめぬめ"));
  char buf[64];
  // With no dictionary word to offer, just the two kana forms are left.
  EXPECT_EQ(kkGetCandidates(0, buf, sizeof buf, 10), 2);
  EXPECT_EQ(std::string(buf), Sjis("ぬめぬめ\nヌメヌメ\n"));
  // mixed: known words keep theirs, the rest stays kana
  const auto mixed = Convert(Sjis("ぬめてんき"), &text);
  ASSERT_EQ(mixed.size(), 2u);
  EXPECT_EQ(text, Sjis("ぬめ天気"));
  // katakana, digits and letters pass as they are
  Convert(Sjis("ABCミ１"), &text);
  EXPECT_EQ(text, Sjis("ABCミ１"));
}

TEST_F(KanaKanjiTest, ReadingLimits) {
  std::string hundred;
  // Four characters a pass make 100 characters, the longest reading accepted. Each pass yields a
  // known word and a lone unknown kana, hence two segments a pass and 50 in total.
  for (int i = 0; i < 25; i++) hundred += Sjis("てんき") + Sjis("ぬ");
  char buf[1024];
  std::string text;
  const auto got = Convert(hundred, &text);
  EXPECT_EQ(got.size(), 25u * 2);
  EXPECT_EQ(kkConvert((hundred + Sjis("き")).c_str(), buf, sizeof buf), kKkErrBadReading);  // 101 characters
  // Nothing had written to buf before the refused call, so this NUL shows that a failure itself
  // leaves an empty string.
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(kkConvert("", buf, sizeof buf), kKkErrBadReading);
  EXPECT_EQ(kkConvert("\x82", buf, sizeof buf), kKkErrBadReading);  // a cut two-byte character
  EXPECT_EQ(kkConvert(nullptr, buf, sizeof buf), kKkErrBadReading);
  // after a failure there is no conversion to ask about
  EXPECT_EQ(kkGetCandidate(0, -1, nullptr, 0), kKkErrNoConversion);
}

TEST_F(KanaKanjiTest, BuffersAreNeverOverrun) {
  const std::string reading = Sjis("かんじ");  // "漢字", NUL, the reading, NUL: 4 + 1 + 6 + 1 bytes
  // The sizes run to both sides of the 12 bytes needed, so the switch from error to success is
  // checked at the exact byte.
  for (int32_t size = 1; size <= 14; ++size) {
    // Eight guard bytes follow the size the engine is told; any of them changed from 0x55 means a
    // write past the end.
    std::vector<char> buf(size_t(size) + 8, '\x55');
    const int32_t n = kkConvert(reading.c_str(), buf.data(), size);
    EXPECT_EQ(n, size >= 12 ? 1 : kKkErrBuffer) << size;
    for (size_t i = size_t(size); i < buf.size(); ++i) ASSERT_EQ(buf[i], '\x55') << size;
  }
  ASSERT_EQ(kkConvert(reading.c_str(), std::vector<char>(64).data(), 64), 1);
  // The full list takes 29 bytes, 5 + 5 + 5 + 7 + 7 with the newlines, and a NUL, so 30 is the
  // first size that holds it. Below that the call doesn't fail but returns a shorter, terminated
  // string.
  for (int32_t size = 1; size <= 30; ++size) {
    std::vector<char> buf(size_t(size) + 8, '\x55');
    const int32_t n = kkGetCandidates(0, buf.data(), size, 10);
    EXPECT_GE(n, 0);
    EXPECT_LT(std::strlen(buf.data()), size_t(size));
    for (size_t i = size_t(size); i < buf.size(); ++i) ASSERT_EQ(buf[i], '\x55') << size;
    std::vector<char> one(size_t(size) + 8, '\x55');
    const int32_t len = kkGetCandidate(0, 0, one.data(), size);
    // A single candidate is not shortened: 漢字 needs 4 bytes and a NUL, and a smaller buffer is an
    // error. The returned length leaves out the NUL.
    EXPECT_EQ(len, size >= 5 ? 4 : kKkErrBuffer);
    for (size_t i = size_t(size); i < one.size(); ++i) ASSERT_EQ(one[i], '\x55') << size;
  }
  char buf[8];
  EXPECT_EQ(kkConvert(reading.c_str(), nullptr, 8), kKkErrBuffer);
  EXPECT_EQ(kkConvert(reading.c_str(), buf, 0), kKkErrBuffer);
}

TEST_F(KanaKanjiTest, DamagedDictionariesAreRefused) {
  const std::vector<uint8_t> good = stem_;
  // Each case changes one byte of a good dictionary, so the refusal comes from that byte. The
  // offsets follow the layout WriteStem produces and the value must differ from the byte already
  // there; a change of layout needs new offsets here.
  struct Case {
    const char* what;
    size_t at;
    uint8_t value;
  } cases[] = {
      {"magic", 0, 'X'},
      {"version", 4, 2},
      {"entry count", 8, 0xFF},
      {"index offset", 12, 0xFF},
      {"text offset", 16, 0xF0},
      {"text size", 21, 0x40},
      {"reading offset", 35, 0xFF},
      {"reading length", 40, 0x30},
      {"candidate count", 43, 0x40},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    bad[c.at] = c.value;
    kkInit(1);
    EXPECT_EQ(kkSetStemDictionary(bad.data(), uint32_t(bad.size()), nullptr, 0), kKkErrBadDictionary) << c.what;
  }
  // Drops the dictionary loaded by SetUp; the check below that attached words are refused without
  // a stem dictionary depends on it.
  kkInit(1);
  EXPECT_EQ(kkSetStemDictionary(good.data(), 31, nullptr, 0), kKkErrBadDictionary);
  EXPECT_EQ(kkSetStemDictionary(good.data(), uint32_t(good.size() - 1), nullptr, 0), kKkErrBadDictionary);
  // without a stem dictionary the attached words are not taken and conversions fail
  EXPECT_EQ(kkSetAttachedDictionary(attached_.data(), uint32_t(attached_.size())), kKkErrNoDictionary);
  // Work memory is supplied so that the missing dictionary is what makes the conversion fail.
  std::vector<uint8_t> work(kkGetWorkSize() + 16);
  kkSetWork(Aligned(work), kkGetWorkSize());
  char buf[64];
  EXPECT_EQ(kkConvert(Sjis("かんじ").c_str(), buf, sizeof buf), kKkErrNoDictionary);
  // an attached-word dictionary whose last word runs off its end
  ASSERT_EQ(kkSetStemDictionary(good.data(), uint32_t(good.size()), nullptr, 0), 1);
  EXPECT_EQ(kkSetAttachedDictionary(attached_.data(), uint32_t(attached_.size() - 1)), kKkErrBadDictionary);
}

// The sample disc's dictionary, written from the SKK dictionary by the disc build.
TEST(KanaKanjiDiscTest, SampleDiscDictionary) {
  const std::string dir = std::string(QUJ_BINARY_DIR) + "/disc/stage/PSP_GAME/USRDIR/gxodata/dic/";
  std::vector<uint8_t> stem = quj_test::ReadFile(dir + "wnndic.stm");
  std::vector<uint8_t> attached = quj_test::ReadFile(dir + "wnndic.fzk");
  ASSERT_FALSE(stem.empty());
  EXPECT_LE(stem.size(), 515840u);  // the room the console's heap layout has for it
  kkInit(1);
  // No frequency table is given here: a null pointer with size 0 is accepted.
  ASSERT_EQ(kkSetStemDictionary(stem.data(), uint32_t(stem.size()), nullptr, 0), 1);
  ASSERT_EQ(kkSetAttachedDictionary(attached.data(), uint32_t(attached.size())), 2);
  std::vector<uint8_t> work(kkGetWorkSize() + 16);
  // kkSetEnv is not called in this test, so the conversions below run without environment memory.
  ASSERT_EQ(kkSetWork(Aligned(work), kkGetWorkSize()), 0);
  struct Case {
    const char* reading;
    const char* text;
  } cases[] = {
      {"かんじ", "漢字"}, {"にほんご", "日本語"}, {"てんき", "天気"}, {"やまだ", "山田"}, {"ぁぃぅぇぉ", "ぁぃぅぇぉ"},
  };
  char buf[512];
  for (const Case& c : cases) {
    // A result of 1 means the whole reading came back as one segment, which also holds for the
    // small kana that stay as they are.
    ASSERT_EQ(kkConvert(Sjis(c.reading).c_str(), buf, sizeof buf), 1) << c.reading;
    EXPECT_EQ(std::string(buf), Sjis(c.text)) << c.reading;
  }
  ASSERT_EQ(kkConvert(Sjis("きょうはいいてんき").c_str(), buf, sizeof buf), 3);
  // Just the ends are compared, 6 bytes for 今日は and 4 for 天気, which leaves the spelling of the
  // middle segment to the disc's dictionary.
  EXPECT_EQ(std::string(buf).substr(0, 6), Sjis("今日は"));
  EXPECT_EQ(std::string(buf).substr(std::string(buf).size() - 4), Sjis("天気"));
  kkReset();
}

// The name entry's calls after the framework's start-up, which loads the disc's dictionaries.
TEST(KanaKanjiDiscTest, NameEntryAfterStartUp) {
  layers_test::StartProgram();
  const std::string reading = Sjis("やまだ");
  char buf[512];
  GxoWnnReset();
  std::memset(buf, 0, sizeof buf);
  ASSERT_EQ(GxoWnnConvert(reading.c_str(), buf, 512), 1);
  ASSERT_NE(GxoWnnGetCandidate(0, -1, nullptr, 0) & 0xff, 0);
  std::memset(buf, 0, sizeof buf);
  // 山田, やまだ and ヤマダ make at least three; the disc's dictionary may hold more, so the count is a
  // lower bound and the katakana form is searched for rather than expected at a fixed place.
  EXPECT_GE(GxoWnnGetCandidates(0, buf, 512, 10), 3);
  EXPECT_EQ(std::string(buf).substr(0, 5), Sjis("山田\n"));
  EXPECT_NE(std::string(buf).find(Sjis("ヤマダ\n")), std::string::npos);
}

}  // namespace
