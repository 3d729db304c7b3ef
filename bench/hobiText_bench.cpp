// The text of one frame of windows as the game draws it every frame: a dialog of three 40-byte lines, a
// message window's paced text of 200 bytes (walked again from its page start each frame), a name
// plate and an 8-row menu of 10 characters a row. The characters come from a pool of N distinct
// full-width glyphs, taken in turn: a pool of 64 stays in the font layer's glyph cache (warm), a pool
// of 600 is larger than its 512 entries, so every glyph is looked up in the glyph table (cold).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "game/hobi/hobiString.h"
#include "gxo/gxofont/GxoFont.h"

namespace {

class Pool {
 public:
  explicit Pool(int n) {
    for (int i = 0; i < n; i++) {
      const uint16_t code = GxoFontFullTable[(i * 7) % GxoFontFullCount].code;
      codes_.push_back(code);
    }
  }
  // A text of n full-width characters, continuing through the pool.
  std::string Text(int n) {
    std::string s;
    for (int i = 0; i < n; i++) {
      const uint16_t c = codes_[next_++ % codes_.size()];
      s += char(c >> 8);
      s += char(c & 0xFF);
    }
    return s;
  }

 private:
  std::vector<uint16_t> codes_;
  size_t next_ = 0;
};

void BM_WindowTextFrame(benchmark::State& state) {
  Pool pool(int(state.range(0)));
  hobiStringInit();
  const hobiColor white = {1, 1, 1, 1};
  int64_t glyphs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string dialog[3] = {pool.Text(20), pool.Text(20), pool.Text(20)};
    std::string message = pool.Text(50) + "<n>" + pool.Text(50);
    std::string name = pool.Text(4);
    std::string rows[8];
    for (std::string& r : rows) r = pool.Text(10);
    hobiMsgTextStart(message.c_str(), 48, 232);
    for (int i = 0; i < 60 && !hobiMsgTextIsEnd(); i++) hobiStringUpdate();  // fully shown
    state.ResumeTiming();

    GxoFontClearBuffer(0);
    for (int i = 0; i < 3; i++) hobiPrintf("%s", 80, 124 + 24.0f * i, -3, dialog[i].c_str());
    hobiStringUpdate();
    kmhobiPrintfColor(&white, "%s", 48, 200, -19, name.c_str());
    for (int k = 0; k < 8; k++) kmhobiPrintfColor(&white, "%s", 40, 64 + 16.0f * k, -17, rows[k].c_str());
    glyphs += GxoFontGetCount(0) + GxoFontGetCount(1);
  }
  state.SetItemsProcessed(glyphs);
  hobiMsgTextStop();
}
BENCHMARK(BM_WindowTextFrame)->Arg(64)->Arg(600);

}  // namespace
