// quj_fuzz_seeds TARGET FOLDER: writes the seed inputs of one fuzz target, made with the writer tools'
// libraries (and, for save files, the game state itself), into the folder; the sample disc's files
// are copied there by the build beside them. Each target's seeds cover the variants its reader knows:
// the picture formats and layouts, models with skinned and morphing meshes, motions with every storage
// flag, collision maps with groups and deep box trees, archives with several entries, small disc
// images, the saves of two new games, and typical options, pad scripts and key maps.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CoopPlayInput.h"
#include "SaveBlocks.h"
#include "common/JpegFiles.h"
#include "common/WriterTexts.h"
#include "game/coop/bixLanWire.h"
#include "game/state/wemGame.h"
#include "gxo/kmMain.h"
#include "platform/PlatformAdhocWire.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformPng.h"
#include "tools/ctarc/CtWriter.h"
#include "tools/discbuild/DiscWriter.h"
#include "tools/fieldmap/FieldMapWriter.h"
#include "tools/gma/GmaWriter.h"
#include "tools/k5wwriter/K5WWriter.h"
#include "tools/kkdic/KkDic.h"
#include "tools/picwrite/PicWrite.h"
#include "tools/scbasm/ScriptAsm.h"
#include "tools/sound/SoundFiles.h"

#include <jpeglib.h>
#include <zlib.h>

namespace {

using Bytes = std::vector<uint8_t>;
using Seeds = std::map<std::string, Bytes>;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; i++) b[i] = uint8_t(seed + i * 7);
  return b;
}

bool Fail(const std::string& what, const std::string& error) {
  std::fprintf(stderr, "quj_fuzz_seeds: %s: %s\n", what.c_str(), error.c_str());
  return false;
}

// A small picture of eight colours (indexed layouts take 16 at most).
picwrite::Picture Sample(int w, int h) {
  picwrite::Picture p;
  p.width = w;
  p.height = h;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const uint8_t c = uint8_t(((x / 2 + y / 2) % 4) * 60);
      const uint8_t px[4] = {c, uint8_t(255 - c), uint8_t(c / 2), uint8_t(x < w / 2 ? 255 : 128)};
      p.rgba.insert(p.rgba.end(), px, px + 4);
    }
  return p;
}

bool Pictures(Seeds* seeds, bool tim2Only) {
  using picwrite::Layout;
  std::string error;
  const std::vector<picwrite::Picture> one = {Sample(8, 6)};
  const std::vector<picwrite::Picture> two = {Sample(16, 8), Sample(5, 3)};
  for (Layout l : {Layout::k5551, Layout::kRgb24, Layout::k8888, Layout::kT4, Layout::kT8}) {
    for (int variant = 0; variant < 2; variant++) {
      picwrite::Tim2Options o;
      o.layout = l;
      o.levels = variant ? 3 : 1;
      o.version = variant ? 3 : 4;
      o.header128 = variant == 1;
      o.palette32 = variant == 0;
      Bytes out;
      if (!picwrite::WriteTim2(variant ? two : one, o, &out, &error)) return Fail("tim2", error);
      (*seeds)[std::string("tim2_") + picwrite::LayoutName(l) + (variant ? "_levels" : "")] = out;
    }
  }
  {
    picwrite::Tim2Options o;
    o.swizzle = true;
    o.linear = true;
    Bytes out;
    if (!picwrite::WriteTim2({Sample(16, 16)}, o, &out, &error)) return Fail("tim2 swizzled", error);
    (*seeds)["tim2_swizzled"] = out;
  }
  if (tim2Only) return true;
  for (Layout l : {Layout::k5650, Layout::k5551, Layout::k4444, Layout::k8888, Layout::kT4, Layout::kT8}) {
    picwrite::GimOptions o;
    o.layout = l;
    o.levels = l == Layout::k8888 ? 3 : 1;
    Bytes out;
    if (!picwrite::WriteGim(one, o, &out, &error)) return Fail("gim", error);
    (*seeds)[std::string("gim_") + picwrite::LayoutName(l)] = out;
  }
  {
    picwrite::GimOptions o;
    o.layout = Layout::kT8;
    picwrite::GimSequence s;
    s.end = 2;
    s.tracks.push_back({3, 1, {0, 0, 1, 1}});
    o.sequences.push_back(s);
    Bytes out;
    if (!picwrite::WriteGim({Sample(8, 6), Sample(8, 6)}, o, &out, &error)) return Fail("gim frames", error);
    (*seeds)["gim_frames"] = out;
  }
  for (Layout l : {Layout::kT4, Layout::kT8, Layout::k5551, Layout::k5650, Layout::kRgb24, Layout::k8888}) {
    for (bool rle : {false, true}) {
      if (rle && l != Layout::kT4 && l != Layout::kT8) continue;
      picwrite::BmpOptions o;
      o.layout = l;
      o.rle = rle;
      Bytes out;
      if (!picwrite::WriteBmp(one[0], o, &out, &error)) return Fail("bmp", error);
      (*seeds)[std::string("bmp_") + picwrite::LayoutName(l) + (rle ? "_rle" : "")] = out;
    }
  }
  for (Layout l : {Layout::kT8, Layout::k5551, Layout::kRgb24, Layout::k8888}) {
    for (int variant = 0; variant < 2; variant++) {
      picwrite::TgaOptions o;
      o.layout = l;
      o.rle = variant == 1;
      o.topDown = variant == 1;
      o.map32 = variant == 1;
      Bytes out;
      if (!picwrite::WriteTga(one[0], o, &out, &error)) return Fail("tga", error);
      (*seeds)[std::string("tga_") + picwrite::LayoutName(l) + (variant ? "_rle" : "")] = out;
    }
  }
  return true;
}

const char* const kModels[] = {
    // rigid and skinned meshes, materials with textures, a morph target
    quj_test::kTwoNodeModelText,
    // one node, one face, no textures
    R"(
node only -
material plain
mesh tri only
use plain
v 0 0 0
v 1 0 0
v 0 1 0
f 0 1 2
)",
    // translucent sorted materials and s16 positions
    R"(
node a -
node b a t 1 2 3 r 0.1 0.2 0.3 s 1 2 1
material glass sort 1 blend 2 alphatest 4 0.5 texture pane
material wood lighting 2 cull 0 shininess 8
mesh window b position s16 uv s16
use glass
box 0 0 0 0.5 0.5 0.1
use wood
box 0 -0.5 0 0.5 0.2 0.2
)",
};

const char* const kMotions[] = {
    R"(
length 1
track hips
key 0 t 0 -30 0
key 0.5 t 0 -31.5 0 r 0 0.5 0 s 1 2 1
key 1 t 0 -30 0
track arm
key 0 r 0.4 0 0
)",
    R"(
flags quantrot quanttrans quantscale
track a
key 0 t 1 2 3 r 0.1 0.2 0.3 s 2 2 2
key 2 t -1 -2 -3 r -0.1 0.2 -0.3 s 1 1 1
key 3 t 0 0 0
track b
key 0.5 q 0 0 0 1
)",
    R"(
flags noscale notangents
length 4
track only
key 0 t 0 0 0
key 1 t 1 0 0
key 2 t 1 1 0
key 4 t 0 1 0
)",
};

const char* const kCollisions[] = {
    // two floors in two groups
    quj_test::kTwoFloorsCollisionText,
    R"(
twosided
leaf 2
part box
mesh
box -15 -30 -15 15 0 15
part floor
mesh
grid -40 -40 40 40 0 8
)",
};

bool Models(Seeds* seeds) {
  std::string error;
  int i = 0;
  for (const char* text : kModels) {
    k5wtool::ModelDesc d;
    Bytes out;
    if (!k5wtool::ParseModelText(text, ".", &d, &error) || !k5wtool::WriteModel(d, &out, &error))
      return Fail("model", error);
    (*seeds)["model_" + std::to_string(i++)] = out;
  }
  return true;
}

bool Motions(Seeds* seeds) {
  std::string error;
  int i = 0;
  for (const char* text : kMotions) {
    k5wtool::MotionDesc d;
    Bytes out;
    if (!k5wtool::ParseMotionText(text, &d, &error) || !k5wtool::WriteMotion(d, &out, &error))
      return Fail("motion", error);
    (*seeds)["motion_" + std::to_string(i++)] = out;
  }
  return true;
}

bool Collisions(Seeds* seeds) {
  std::string error;
  int i = 0;
  for (const char* text : kCollisions) {
    k5wtool::CollisionDesc d;
    Bytes out;
    if (!k5wtool::ParseCollisionText(text, ".", &d, &error) || !k5wtool::WriteCollision(d, &out, &error))
      return Fail("collision", error);
    (*seeds)["collision_" + std::to_string(i++)] = out;
  }
  return true;
}

bool CtArchives(Seeds* seeds) {
  std::string error;
  const std::vector<std::vector<ArchiveEntry>> sets = {
      {{"a.bin", Text("first entry")}, {"data/b.gim", Bytes(100, 7)}, {"c", Bytes(4096, 1)}},
      {{"only.txt", Text("one")}},
      {},
  };
  int i = 0;
  for (const char* magic : {"CTS", "CTD", "CTA"}) {
    Bytes out;
    if (!CtBuildArchive(magic, sets[size_t(i)], kCtDefaultAlign, &out, &error)) return Fail("ct", error);
    (*seeds)[std::string("ct_") + magic] = out;
    i++;
  }
  return true;
}

bool GmaArchives(Seeds* seeds) {
  std::string error;
  Bytes gim;
  picwrite::GimOptions o;
  o.layout = picwrite::Layout::kT4;
  if (!picwrite::WriteGim({Sample(8, 6)}, o, &gim, &error)) return Fail("gim", error);
  const std::vector<std::vector<ArchiveEntry>> sets = {
      {{"leaf.gim", gim}, {"bark.gim", gim}},
      {{"one.gim", gim}},
      {},
  };
  int i = 0;
  for (const auto& entries : sets) {
    Bytes out;
    if (!GmaBuildArchive(entries, &out, &error)) return Fail("gma", error);
    (*seeds)["gma_" + std::to_string(i++)] = out;
  }
  return true;
}

// Field data files: a grid of every placement form, the value tables, an empty map and a short file.
bool FieldData(Seeds* seeds) {
  FieldMapFiles files;
  std::string error;
  if (!FieldMapFromText("place T 0 0 100 100\nplace d 11 90 50 0\nplace s 129 359 65535 1\nfield\nT.d\n..s\n"
                        "putstat\n1a-\nattr\nzc9\n",
                        &files, &error)) {
    fprintf(stderr, "quj_fuzz_seeds: %s\n", error.c_str());
    return false;
  }
  (*seeds)["field_grid"] = files.field;
  (*seeds)["field_putstat"] = files.putstat;
  (*seeds)["field_attr"] = files.attr;
  FieldMapFromText("", &files, &error);
  (*seeds)["field_empty"] = files.field;
  files.field.resize(9999);
  (*seeds)["field_short"] = files.field;
  return true;
}

// The residents' save block: 352 records of 20 bytes (kind, motion, flag, loop, wander, chosen, map, x,
// y, two zeros, heading, script, resident, two zeros), a zero record ending the list.
bool ResidentLayout(Seeds* seeds) {
  Bytes block(7040, 0);
  const struct {
    int16_t kind;
    uint8_t map, x, y, script, resident;
  } rows[] = {{279, 5, 12, 10, 80, 0}, {259, 22, 11, 13, 6, 1}, {438, 22, 255, 255, 29, 0}, {456, 27, 3, 4, 29, 0},
              {263, 6, 8, 7, 49, 5},   {264, 80, 7, 18, 33, 5}, {265, 255, 1, 1, 40, 5}};
  for (size_t i = 0; i < sizeof rows / sizeof rows[0]; i++) {
    uint8_t* r = &block[20 * i];
    r[0] = static_cast<uint8_t>(rows[i].kind);
    r[1] = static_cast<uint8_t>(rows[i].kind >> 8);
    r[2] = 1;
    r[4] = r[5] = 1;
    r[7] = rows[i].map;
    r[8] = rows[i].x;
    r[9] = rows[i].y;
    r[16] = rows[i].script;
    r[17] = rows[i].resident;
  }
  (*seeds)["resident_layout"] = block;
  block[16] = 200;   // a script number outside the 111 names
  block[20] = 0xff;  // a kind outside the model table
  block[21] = 0x7f;
  (*seeds)["resident_layout_damaged"] = block;
  (*seeds)["resident_layout_short"] = Bytes(block.begin(), block.begin() + 90);
  return true;
}

// Ini files: every form of line the reader knows.
// The field items' save block: ten records of five little-endian int32 (item object, map, x, z, model).
bool FieldItems(Seeds* seeds) {
  Bytes block;
  for (int32_t i = 0; i < 10; i++)
    for (int32_t v : {-1, i < 6 ? 22 : -1, i, 39 - i, i < 6 ? 438 + i : -1})
      for (int k = 0; k < 4; k++) block.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
  (*seeds)["field_items"] = block;
  block[4] = 104;  // a map outside the table
  (*seeds)["field_items_bad_map"] = block;
  (*seeds)["field_items_short"] = Bytes(block.begin(), block.begin() + 120);
  return true;
}

// Page scripts: a mode byte (UTF-8 program, or 8 + UTF-8 for a handler body), then the text.
bool ScriptPrograms(Seeds* seeds) {
  (*seeds)["script_closures"] =
      Text("\x01function mk(x){ return function(){ return x } } var a = mk(1), b = mk(2); a() + b()");
  (*seeds)["script_statements"] = Text(
      "\x01var s = '', o = {a: 1, 2: 'b'}; for (var k in o) s += k; outer: for (var i = 0; i < 3; i++) {"
      " switch (i) { case 0: continue outer; default: break outer } } with (o) { a = 2 }"
      " do { s += i-- } while (i > 0); s");
  (*seeds)["script_exceptions"] = Text(
      "\x01function f(){ try { throw new Object() } catch (e) { return typeof e } finally { g = 1 } }"
      " try { f(); missing() } catch (e) { e.message } eval('var v = 1; v + 1');");
  (*seeds)["script_recursion"] = Text("\x01function r(n){ return r(n + 1) + 1 } r(0)");
  (*seeds)["script_loop"] = Text("\x01while (1) { try { for (;;) {} } catch (e) {} }");
  (*seeds)["script_handler"] = Text("\x09x = this; return arguments.length");
  (*seeds)["script_builtins"] = Text(
      "\x01var s = 'abcabc'; s.replace(/(b)(c)?/g, '$2$1$&'); s.split(/b/, 3); s.match(/c/g);"
      " new Date(2005, 1, 2).toString(); Date.parse('2005/1/1 gmt+0100'); new Date('x').setMonth(13);"
      " /(a*)*b/.test('aaaaaaaaaaaaaaaaaaaaaaaaa')");
  (*seeds)["script_syntax"] = Text("\x01} x = (1 + ; if (a { var 1 } --> b\n<!-- c\n/re[/gi");
  return true;
}

// Regular expressions: a flags byte (1 g, 2 i, 4 m), the pattern, a NUL, the subject.
bool ScriptRegExps(Seeds* seeds) {
  struct {
    uint8_t flags;
    const char* pattern;
    const char* subject;
  } const texts[] = {
      {1, "(a|ab)(c|bcd)(d*)", "abcd abcd"},
      {3, "^(?:[a-z]\\d+|(?=x)x\\b)\\1?$", "x\nA1\nb22"},
      {0, "(a*)*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
      {5, "[^\\s\\x41-\\u005a]{2,3}?(?!\\w)", "AB ab, c"},
      {0, "((((a)))){", "a"},
  };
  int n = 0;
  for (const auto& t : texts) {
    Bytes bytes{t.flags};
    bytes.insert(bytes.end(), t.pattern, t.pattern + std::strlen(t.pattern));
    bytes.push_back(0);
    bytes.insert(bytes.end(), t.subject, t.subject + std::strlen(t.subject));
    (*seeds)["regexp_" + std::to_string(n++)] = bytes;
  }
  return true;
}

// Nested constructs (construct, count pairs of the nesting target): one of each kind deep enough for
// the depth guard, and a few mixed ones.
bool ScriptNestings(Seeds* seeds) {
  for (uint8_t c = 0; c < 49; ++c) (*seeds)["nest_" + std::to_string(c)] = Bytes{c, 200};
  (*seeds)["nest_mixed_statements"] = Bytes{0, 20, 1, 20, 8, 20, 12, 20, 5, 20, 10, 255};
  (*seeds)["nest_mixed_expressions"] = Bytes{18, 40, 19, 40, 20, 40, 42, 10, 29, 40, 34, 255};
  (*seeds)["nest_functions_and_regexp"] = Bytes{12, 127, 43, 127, 44, 1, 45, 150};
  return true;
}

// Date texts as pages write them.
bool ScriptDateTexts(Seeds* seeds) {
  (*seeds)["date_slashes"] = Text("2005/12/31 23:59:59 GMT+0100");
  (*seeds)["date_names"] = Text("Sun, 02 Jan 2005 03:04:05 JST");
  (*seeds)["date_clock"] = Text("12/25/99 10:30 pm gmt");
  (*seeds)["date_big"] = Text("99999999999/2147483648/0 gmt-99999999 13 am");
  return true;
}

bool IniFiles(Seeds* seeds) {
  (*seeds)["ini_lines"] = Text("# tuning\nKinokoRecoveryRate=10\nitem_haifu_fruit_1 =5\nratio=0.25\n");
  (*seeds)["ini_crlf"] = Text("KinokoRecoveryRate=7\r\n#x=1\r\nratio=1e3 # big\r\n");
  (*seeds)["ini_long"] = Text(std::string(40, 'k') + "=" + std::string(40, '9') + "\n==\n\n");
  return true;
}

// Script files: the built-in item script and a small script with texts, labels, a chain and data.
bool ScriptFiles(Seeds* seeds) {
  (*seeds)["script_item"] = ItemScriptFile();
  Bytes file;
  std::string error;
  const bool ok = AssembleScript(
      "text a \"<PN> <NUM> <MONEY> <DAN> <UC> <UN> <STR> <n>x\" name \"a\"\ntext b \"<col.RED>b</col>\"\n"
      "Label @L1\nIf 7 1 0\nTalk a\nElse\nSelectStr b 1\nWaitSelectStr\nEndIf\nWait 2\nIfWork 0 3 7\n"
      "Goto @L1\nEndIf\nSetWork 0 0 7\nChain 1\n"
      "data text 360 \"u\"\ndata int32 1 2 3\n",
      &file, &error);
  if (!ok) std::fprintf(stderr, "script seed: %s\n", error.c_str());
  (*seeds)["script_small"] = file;
  return ok;
}

bool PadScripts(Seeds* seeds) {
  (*seeds)["pad_walk"] = Text("# walk and talk\n30 start\n40-60 right stick:128,0\n70 tap:circle\n");
  (*seeds)["pad_all"] = Text(
      "1 select start up right down left l r triangle circle cross square\n"
      "2-3 stick:0,255\n5 tap:cross tap:start\n");
  (*seeds)["pad_empty"] = Text("\n# nothing\n");
  (*seeds)["pad_marked"] = Text(
      "\xEF\xBB\xBF"
      "3 tap:circle\n4 \xEF\xBB\xBFup\n");
  return true;
}

// Texts of the conversions: Shift-JIS, UTF-8 of one to four bytes, a cut lead byte.
bool TextCodes(Seeds* seeds) {
  (*seeds)["text_sjis"] = Text("A\x8B\x67\x8B\x67\x82\xCC\x93\x87\xB1\x5C\x81\x5F\n");
  (*seeds)["text_utf8"] = Text("A\xC2\xA5\xE5\x90\x89\xF0\x9F\x98\x80");
  (*seeds)["text_cut"] = Text("AB\x82");
  return true;
}

// Window texts with their markup: line, page and scroll marks, colour and name tags, marks that may
// not begin a line, a cut tag and a cut two-byte character.
bool WindowTexts(Seeds* seeds) {
  (*seeds)["window_marks"] = Text("AB<n>CD\n\x82\xA0\x82\xA2\x81\x42<p>E?F<s>G");
  (*seeds)["window_colour"] = Text("<col.RED>A</col><col.BLUE>B<col.LIGHTBLUE>C<col.Q");
  (*seeds)["window_name"] = Text("<PN>,<PN>!%s%n%x");
  (*seeds)["window_cut"] = Text("\x82\xA0<col.G");
  return true;
}

// Save folders as the savedata load target splits them: a data file, PARAM.BIN, ICON0.PNG.
bool SaveFolders(Seeds* seeds) {
  Bytes small = {16, 0};
  for (int i = 0; i < 16; ++i) small.push_back(uint8_t(i));
  (*seeds)["save_small"] = small;
  Bytes param = {2, 0, 'A', 'B'};
  param.resize(2 + 2 + 1284, 0);  // two data bytes, then a PARAM.BIN of its size and an icon
  param.push_back(0x89);
  (*seeds)["save_param"] = param;
  (*seeds)["save_empty"] = Bytes();
  // PARAM.BIN with the data file's sums after the texts: the data file is the two bytes {2, 0} that
  // choose the cut; sums that match it, and sums of another file (damaged data)
  for (bool match : {true, false}) {
    Bytes b = {2, 0};
    Bytes sums(1284 + 24, 0);
    const uint8_t data[2] = {2, 0};
    const uint32_t crc = uint32_t(crc32(crc32(0L, Z_NULL, 0), data, 2)) ^ (match ? 0u : 1u);
    const uint32_t fields[6] = {1, 2, 0, crc, 0, 0};  // count, sizes, CRCs
    std::memcpy(&sums[1284], "QSUM", 4);
    std::memcpy(&sums[1288], fields, sizeof fields - 4);
    b.insert(b.end(), sums.begin(), sums.end());
    b.resize(2 + 2 * sums.size(), 0x89);  // the icon: as long as PARAM.BIN, so the cut falls after it
    (*seeds)[match ? "save_sums" : "save_sums_damaged"] = b;
  }
  return true;
}

// Kana-kanji dictionaries as the target splits them: the stem's length, the stem, the attached words.
bool KanaDictionaries(Seeds* seeds) {
  const char skk[] =
      ";; okuri-nasi entries.\n"
      "\xe3\x81\x8b\xe3\x82\x93\xe3\x81\x98 /\xe6\xbc\xa2\xe5\xad\x97/\xe6\x84\x9f\xe3\x81\x98/\n"  // かんじ
      "\xe3\x81\x8d\xe3\x82\x87\xe3\x81\x86 /\xe4\xbb\x8a\xe6\x97\xa5/\n"                           // きょう
      "\xe3\x81\x82 /\xe4\xba\x9c/\n";                                                              // あ
  std::vector<uint8_t> stem, attached;
  std::string error;
  if (!kkdic::WriteStem(kkdic::ReadSkk(skk, kkdic::Limits{}), &stem, &error) ||
      !kkdic::WriteAttached(kkdic::DefaultAttachedWords(), &attached, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  Bytes b = {uint8_t(stem.size()), uint8_t(stem.size() >> 8), uint8_t(stem.size() >> 16), 0};
  b.insert(b.end(), stem.begin(), stem.end());
  (*seeds)["dictionary_small"] = b;
  b.insert(b.end(), attached.begin(), attached.end());
  (*seeds)["dictionary_attached"] = b;
  return true;
}

// Save files as the target reads them: every block of a new game, back to back.
bool SaveFiles(Seeds* seeds) {
  for (int sex : {0, 1}) {
    PlatformClockUseVirtualTime(ScePspDateTime{uint16_t(2005 + sex), 6, 15, 12, 0, 0, 0});
    kmLaunchRoom = 0;
    kmwemStartUpGame();
    kmwemEnterNewGame();
    kmwemSetPlayerSex(sex);
    kmwemExitNewGame();
    Bytes file;
    for (const fuzz::SaveBlock& b : fuzz::kSaveBlocks) {
      int32_t n = 0;
      const uint8_t* p = static_cast<const uint8_t*>(b.get(&n));
      file.insert(file.end(), p, p + n);
    }
    (*seeds)["save_" + std::to_string(sex)] = file;
  }
  return true;
}

// Small disc images: a few files of the sizes the layout treats apart.
bool DiscImages(Seeds* seeds, const std::string& folder) {
  const std::vector<std::vector<DiscFile>> discs = {
      {{"PSP_GAME/USRDIR/data/quj.ini", "", Text("[quj]\n")},
       {"PSP_GAME/USRDIR/data/b.bin", "", Pattern(2048, 2)},
       {"PSP_GAME/USRDIR/gxodata/pspnet.prx", "", Text("Platform module pspnet.prx")}},
      {{"UMD_DATA.BIN", "", Pattern(10, 4)}},
  };
  int i = 0;
  for (const auto& files : discs) {
    const std::string path = folder + "/disc_" + std::to_string(i++);
    std::string error;
    if (!DiscWriteImage(files, path, 64, nullptr, &error)) return Fail("disc image", error);
  }
  (void)seeds;
  return true;
}

bool Pngs(Seeds* seeds) {
  const std::vector<uint32_t> pixels = {0xff0000ffu, 0xff00ff00u, 0x80ff0000u, 0x00000000u, 0xffffffffu, 0x12345678u};
  (*seeds)["png_alpha"] = PlatformPngEncode(pixels.data(), 3, 2, 3, true);
  (*seeds)["png_rgb"] = PlatformPngEncode(pixels.data(), 2, 3, 2, false);
  return true;
}

// HTTP date texts in each form the browser reads, and near misses.
bool HttpDates(Seeds* seeds) {
  (*seeds)["date_rfc1123"] = Text("Sun, 06 Nov 1994 08:49:37 GMT");
  (*seeds)["date_rfc850"] = Text("Sunday, 06-Nov-94 08:49:37 GMT");
  (*seeds)["date_asctime"] = Text("Sun Nov  6 08:49:37 1994");
  (*seeds)["date_quoted"] = Text("\"Thu, 01 Jan 2037 00:00:00 GMT\";");
  (*seeds)["date_zero"] = Text("0");
  (*seeds)["date_far"] = Text("Fri, 31 Dec 9999 23:59:59 GMT");
  return true;
}

// Set-Cookie values, one to a line, as responses send them.
bool SetCookies(Seeds* seeds) {
  (*seeds)["cookie_simple"] = Text("a=1\nb=2; path=/; max-age=60\n");
  (*seeds)["cookie_attributes"] = Text(
      "id=\"x y\"; Domain=.example.com; Path=/dir; Expires=Thu, 01 Jan 2037 00:00:00 GMT; Secure; Version=1\n"
      "s=1; domain=example.com; max-age=99999999999\nflag; path=/\n");
  (*seeds)["cookie_refused"] = Text("a=1; domain=com\nb=2; domain=example.org\nc=3; domain=localhost\n");
  (*seeds)["cookie_expiry"] = Text("a=1; max-age=0\nb=2; expires=Thu, 01 Jan 1970 00:00:00 GMT\nc=3; expires=0\n");
  return true;
}

// Command lines as the target reads them: arguments separated by NULs.
bool Options(Seeds* seeds) {
  auto line = [](std::initializer_list<const char*> args) {
    Bytes b;
    for (const char* a : args) {
      b.insert(b.end(), a, a + std::strlen(a));
      b.push_back(0);
    }
    return b;
  };
  (*seeds)["options_headless"] = line({"--headless", "--frames", "300", "--trace", "--log"});
  (*seeds)["options_all"] = line({"--disc", "x.img", "--save", "dir", "--pad-script", "p.pad", "--start-time",
                                  "2005-06-15 12:00:00", "--seed", "7", "--argv0", "a", "--", "room"});
  (*seeds)["options_bad"] = line({"--frames", "-1", "--screenshot", "every:0"});
  (*seeds)["keymap"] = Text("# keys\ncross X\ncircle Z Return\nstart Space\nl Q\n");
  (*seeds)["keymap_spaced"] =
      Text("\xEF\xBB\xBFl Left  Shift\nr \"Right Shift\" W \"Keypad #\" # quoted\nup Page Up\ncircle \"open\n");
  return true;
}

// Sounds: VAG files once and looping (and a header alone), short music pieces with and without loop
// points, mono and stereo WAV files.
std::vector<int16_t> Tone(int n, int step) {
  std::vector<int16_t> v;
  for (int i = 0; i < n; i++) v.push_back(int16_t(((i * step) % 200 - 100) * 150));
  return v;
}

bool Sounds(Seeds* seeds) {
  (*seeds)["once.vag"] = VagEncode(Tone(300, 7), 22050, false, "once");
  (*seeds)["loop.vag"] = VagEncode(Tone(100, 13), 22050, true, "loop");
  (*seeds)["header.vag"] = VagEncode({}, 22050, false, "");
  return true;
}

bool Music(Seeds* seeds) {
  std::string error;
  for (int loop = 0; loop < 2; loop++) {
    Bytes out;
    std::vector<int16_t> pcm = Tone(2 * 8000, loop ? 3 : 5);
    if (!MusicEncode(pcm, 0.1f, loop ? 1000 : 0, loop ? 5000 : -1, &out, &error)) return Fail("music", error);
    (*seeds)[loop ? "loop.at3" : "once.at3"] = out;
  }
  return true;
}

bool Wavs(Seeds* seeds) {
  for (int channels = 1; channels <= 2; channels++) {
    WavSound w;
    w.rate = 22050;
    w.channels = channels;
    w.samples = Tone(64 * channels, 11);
    (*seeds)[channels == 1 ? "mono.wav" : "stereo.wav"] = WavWrite(w);
  }
  return true;
}

// Co-op records: a kind byte (profile, peer table, player record) and a record of zeros, which every
// reader takes.
// A received bottle mail (256 bytes) followed by a name card (212 bytes): one from the card's owner
// with a known item, and one whose item and fields are out of their ranges.
bool BottleMails(Seeds* seeds) {
  Bytes mail(256 + 212, 0);
  auto put = [&mail](size_t at, int32_t v) { std::memcpy(&mail[at], &v, 4); };
  put(4, 2006);
  put(8, 5);
  put(12, 1);
  std::memcpy(&mail[16], "friend", 6);
  std::memcpy(&mail[46], "hello<n>there", 13);
  put(248, 12);
  put(256 + 60, 2);
  for (int k = 0; k < 6; k++) put(256 + 72 + 4 * size_t(k), 1);
  (*seeds)["mail_and_card"] = mail;
  put(248, 289);
  put(256 + 60, 77);
  put(256 + 64, -3);
  put(256 + 68, 12);
  (*seeds)["out_of_range"] = mail;
  return true;
}

bool CoopRecords(Seeds* seeds) {
  const size_t sizes[3] = {620, 980, 80};
  const char* names[3] = {"profile", "peer_table", "player"};
  for (int k = 0; k < 3; k++) {
    Bytes b(1 + sizes[k], 0);
    b[0] = uint8_t(k);
    (*seeds)[names[k]] = b;
  }
  return true;
}

// Co-op play inputs as the fuzz target reads them (CoopPlayInput.h): the owner taking a guest's
// request, a guest finding a room, joining it and starting from the owner's table, play with the
// partners' records (a hand-over, a partner leaving, a door passed), a lost link, and a guest starting
// from a table with affinities beyond any limit.
namespace coopseed {

using namespace coopfuzz;

Bytes Raw(const void* p, size_t n) { return Bytes(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n); }

void Add(Bytes* b, std::initializer_list<uint8_t> bytes) { b->insert(b->end(), bytes); }
void Add(Bytes* b, const Bytes& bytes) { b->insert(b->end(), bytes.begin(), bytes.end()); }
void Frames(Bytes* b, int n, uint8_t pad = 0) {
  for (; n > 0; n -= 32) Add(b, {kFrames, uint8_t(std::min(n, 32) - 1), pad}), pad = 0;
}

bixLanProfile Profile(const char* name, int16_t sign) {
  bixLanProfile p{};
  std::snprintf(p.card.nickname, sizeof p.card.nickname, "%s", name);
  p.card.horoscope = sign;
  p.affinity.horoscope = sign;
  p.psyType = 3;
  p.clothUpper = p.clothLower = -1;
  p.horoscope = sign;
  return p;
}

// The owner's table with the owner and `guests` guests in the room, the affinities each `affinity`.
Bytes Table(int guests, float affinity) {
  PeerInfo t[BIX_LAN_PEERS] = {};
  for (int slot = 0; slot <= guests; slot++) {
    PeerInfo& e = t[slot];
    e.state = BIX_PEER_IN_ROOM;
    std::memcpy(e.mac, kSlotMac, 6);
    e.mac[5] = uint8_t(kSlotMac[5] + slot);
    e.card.name[0] = 'P';
    e.card.name[1] = char('0' + slot);
    for (float& a : e.affinity) a = affinity;
    for (int area = 0; area < BIX_LAN_AREAS; area++) e.rockKind[area] = area == 2 ? 1 : -1;
    e.rockStrength[2] = 5;
    e.rockReward[2] = 100;
  }
  return Raw(t, sizeof t);
}

// Slot `slot`'s record on map 91 in `action`, facing the player of `partner`, holding out `item`.
Bytes Record(int slot, int action, uint16_t seq, int partner = -1, int item = -1, uint8_t deal = 0,
             uint8_t dealTo = 0) {
  bixLanPlayer r{};
  r.pos[0] = 40.0f * float(slot);
  r.pos[2] = 40.0f;
  r.pos[3] = r.hold[3] = 1.0f;
  r.itemScale = 1.0f;
  r.item = int16_t(item);
  r.partner = int16_t(partner);
  r.map = 91;
  r.slot = uint8_t(slot);
  r.action = uint8_t(action);
  r.seq = seq;
  r.deal = deal;
  r.dealTo = dealTo;
  return Raw(&r, sizeof r);
}

void Matching(Bytes* b, uint8_t sender, uint8_t message, const bixLanProfile* profile) {
  Add(b, {kMatching, sender, message, uint8_t(profile ? 1 : 0)});
  if (profile) Add(b, Raw(profile, sizeof *profile));
}

}  // namespace coopseed

bool CoopPlay(Seeds* seeds) {
  using namespace coopseed;
  const bixLanProfile owner = Profile("OWNER", 3), guest = Profile("GUEST", 7);
  const auto setup = [](bool asGuest, Start start, int guests, int own) {
    return uint8_t((asGuest ? 1 : 0) | start << 1 | (guests - 1) << 3 | (own - 1) << 5);
  };
  {  // the owner: a guest's request, the owner's select, the guest's completion and its bye
    Bytes b{setup(false, kStartRoom, 1, 1)};
    Frames(&b, 5);
    Matching(&b, 1, 2, &guest);  // request
    Frames(&b, 20);
    Matching(&b, 1, 4, nullptr);  // complete
    Frames(&b, 40, 1);
    Matching(&b, 1, 7, nullptr);  // bye
    Frames(&b, 70);
    (*seeds)["owner_room"] = b;
  }
  {  // a guest: the owner's hello, circle on the room, the owner's accept, its table, the start
    Bytes b{setup(true, kStartRoom, 1, 1)};
    Frames(&b, 3);
    Matching(&b, 0, 1, &owner);  // hello
    Frames(&b, 5);
    Frames(&b, 2, 1);            // circle on the room
    Matching(&b, 0, 3, &owner);  // accept
    Frames(&b, 10);
    Add(&b, {kTable, 0});
    Add(&b, Table(1, 50.0f));
    Frames(&b, 120);
    (*seeds)["guest_room"] = b;
  }
  {  // a guest in the room starts from the owner's table: the start banner, then the count-down
    Bytes b{setup(true, kStartAwaited, 2, 1)};
    Add(&b, {kTable, 0});
    Add(&b, Table(2, 40.0f));
    Frames(&b, 120);
    Add(&b, {kField, 9});  // map 91
    Frames(&b, 10);
    (*seeds)["guest_start"] = b;
  }
  {  // the owner awaits its guests' goodbyes; one never comes
    Bytes b{setup(false, kStartAwaited, 2, 1)};
    Matching(&b, 1, 7, nullptr);
    Frames(&b, 100);
    (*seeds)["owner_start"] = b;
  }
  {  // play: a partner holds out an item to the player, who takes it; another leaves; a door
    Bytes b{setup(false, kStartPlay, 2, 1)};
    uint16_t seq = 1;
    for (int i = 0; i < 3; i++) {
      Add(&b, {kRecord, 1});
      Add(&b, Record(1, 5, seq++, 0, 3));
      Add(&b, {kRecord, 2});
      Add(&b, Record(2, 0, seq++));
      Frames(&b, 10);
    }
    Frames(&b, 2, 1);  // circle: up to the giver
    Add(&b, {kRecord, 1});
    Add(&b, Record(1, 10, seq++, 0, 3, 1, 1));
    Frames(&b, 20);
    Add(&b, {kRecord, 2});
    Add(&b, Record(2, 21, seq++));
    Frames(&b, 40);
    Add(&b, {kMenu, 3, 3});  // a door
    Frames(&b, 20);
    Add(&b, {kMenu, 1, 3});  // an item held out
    Frames(&b, 240);
    (*seeds)["play"] = b;
  }
  {  // a release far ahead, a join answer with an error, then the link lost: the error path home
    Bytes b{setup(true, kStartPlay, 1, 1)};
    Frames(&b, 5);
    Add(&b, {kLink, adhocwire::kFrameGo, 0xff, 0xff, 0xff, 0x7f, 0, 0});
    Add(&b, {kLink, adhocwire::kJoined, 0x0e, 0x0b, 0x41, 0x80, 0, 0});
    Add(&b, {kMenu, 5, 2 * 6 + 1});  // the control service's error: the link is lost
    Frames(&b, 30);
    Add(&b, {kDialogs});
    Frames(&b, 60);
    (*seeds)["link_lost"] = b;
  }
  {  // the owner asks whether to start; a guest waits for the owner's answer
    Bytes b{setup(false, kStartAnswered, 1, 1)};
    Frames(&b, 3, 1);
    Frames(&b, 80);
    (*seeds)["owner_asks"] = b;
    Bytes g{setup(true, kStartAnswered, 1, 1)};
    Frames(&g, 400);
    (*seeds)["guest_waits"] = g;
  }
  return true;
}

// The online service's mail replies: an addressed mail, a system mail, another date form, "OK".
bool MailReplies(Seeds* seeds) {
  const char* replies[4] = {
      "id=m1\nfromuser=0102030405060708090a0b0c0d0e0f10\ndate=2005/11/25\nhandle=a\nmessage=hi\nitem=3",
      "id=m2\nfromuser=SYSTEMMAIL\ndate=2006-01-02\nmessage=notice\nitem=-1", "date=2006\nhandle=\nfromuser=01", "OK"};
  for (int k = 0; k < 4; k++)
    (*seeds)["reply" + std::to_string(k)] = Bytes(replies[k], replies[k] + std::strlen(replies[k]));
  return true;
}

// The service pages' "proc:" queries: a bet, a mileage exchange, a prize; and a jigsaw download's start.
bool ProcQueries(Seeds* seeds) {
  const char* queries[4] = {
      "bet1=100&bet2=0&bet3=5&bet4=0&bet5=0&bet6=0&urlok=aHR0cDovL2lzbGFuZC5leGFtcGxlL29rPw==&urlng="
      "aHR0cDovL2lzbGFuZC5leGFtcGxlL25nPw==",
      "mileage=00030000000000000000000000000155&returl=aHR0cDovL2lzbGFuZC5leGFtcGxlL20/bT0=",
      "returl=aHR0cDovL2lzbGFuZC5leGFtcGxlL3A/&value=QUJDREVGR0gsMTAwCUFCQ0RFRkdILDUw",
      "20051225________________________picture"};
  for (int k = 0; k < 4; k++)
    (*seeds)["query" + std::to_string(k)] = Bytes(queries[k], queries[k] + std::strlen(queries[k]));
  return true;
}

// Ad-hoc link input: datagrams as the fuzz target frames them (control byte, 16-bit length, bytes). A
// guest's request with its profile, its completion and keep-alive, a room's hello, PDP data and frames.
bool AdhocLink(Seeds* seeds) {
  auto add = [](Bytes* b, uint8_t control, const Bytes& bytes) {
    b->push_back(control);
    b->push_back(uint8_t(bytes.size()));
    b->push_back(uint8_t(bytes.size() >> 8));
    b->insert(b->end(), bytes.begin(), bytes.end());
  };
  Bytes request(621, 0), hello(621, 0);
  request[0] = 2;  // request, from console 1
  hello[0] = 1;    // hello, from console 2
  Bytes guest, room;
  add(&guest, 1 | 0 << 2, request);
  add(&guest, 3, {});
  add(&guest, 1 | 0 << 2, {4});  // complete
  add(&guest, 2 | 0 << 2, Bytes(980, 0));
  add(&guest, 3 | 30 << 2, {});
  add(&guest, 1 | 0 << 2, {7});  // bye
  add(&room, 1 | 1 << 2, hello);
  add(&room, 1 | 1 << 2, {3});  // accept
  add(&room, 3 | 63 << 2, {});
  (*seeds)["guest"] = guest;
  (*seeds)["room"] = room;
  return true;
}

// Header texts: cookies with quoted values, a content type with parameters, a path with a query.
bool HeaderTexts(Seeds* seeds) {
  (*seeds)["cookie"] = Text("id=\"a b\"; Path=/; expires=Sun, 06 Nov 1994 08:49:37 GMT; secure\r\n");
  (*seeds)["type"] = Text("text/html; charset='Shift_JIS' , q=0.5");
  (*seeds)["path"] = Text("/cgi/mail.php?to=1#top");
  return true;
}

// Character sets: one short Japanese text in each set the browser reads, and a mixed line.
bool Charsets(Seeds* seeds) {
  (*seeds)["sjis.txt"] = Text("<p>\x93\x87\x82\xCC\x8D\x4C\x8F\xEA \xB1\xB2 \x87\x40</p>\n");
  (*seeds)["eucjp.txt"] = Text("<p>\xC5\xE7\xA4\xCE\xB9\xAD\xBE\xEC \x8E\xB1 \x8F\xF3\xF3</p>\n");
  (*seeds)["iso2022jp.txt"] = Text("<p>\x1B$BEg$N9->l\x1B(B \x1B$(Dss\x1B(J~\x1B(B</p>\n");
  (*seeds)["utf8.txt"] = Text("<p>\xE5\xB3\xB6\xE3\x81\xAE\xE5\xBA\x83\xE5\xA0\xB4 \xC3\xA9</p>\n");
  (*seeds)["ucs2.txt"] = Text(std::string("\x42\x30\x44\x30\x5E\xFF\x3D\xD8\x00\xDE\x41\x00", 12));
  return true;
}

// HTML pages (the first byte sets the piece size, the second the HTTP charset): a Shift_JIS page with a META
// declaration, tables, forms, references, comments, scripts and styles, and broken markup.
bool HtmlPages(Seeds* seeds) {
  (*seeds)["page"] = Text(
      "\x07\x06<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">"
      "<title> \x93\x87 </title><style>p{color:red}</style></head><body bgcolor=#fff>"
      "<table><tr><td>a &amp; &copy2006 &#169;<td>b</table><form action=x><input type=text name=q>"
      "<select><option>1<option selected>2</select><textarea>t<b></textarea></form>"
      "<!-- c <p> --><script>document.write('<b>x</b>')</script><p>\x82\xA0<br/>end</body></html>");
  (*seeds)["broken"] = Text(
      "\x01\x01<p <a href='x>< 1<<!--<![x]><?y<!DOCTYPE<ul><li>a<li>b</ul></div><table><td><table><tr>"
      "<frameset><frame src=a></frameset><blah x=&notit;>&#65534;&#x0;</");
  return true;
}

// Pages for the box builders: a byte that says where the page is cut, then the page.
bool BoxPages(Seeds* seeds) {
  (*seeds)["text"] = Text(
      "\x60<html><head><base href=\"http://b.example/\"><meta http-equiv=refresh content=\"5;url='n.html'\">"
      "<basefont size=4></head><body marginwidth=3 bgcolor=red><h1 align=center>T</h1><p>a <b>b</b> <font "
      "size=+2 color=blue>c</font><br>d<pre>\r\n\tx\r\n\r\ny</pre><hr noshade size=8 width=50%><marquee "
      "behavior=slide width=100>m</marquee><blockquote>q<span>s</span>t</blockquote></body></html>");
  (*seeds)["table"] = Text(
      "\x30<body><table border=1>stray<caption>c</caption><tr><td>1<td bgcolor=red>2<form><tr><th>3</form>"
      "<tr><td><table><tr><td>in</table>x</table><fieldset><legend align=RIGHT>L</legend>f</fieldset>"
      "<button><a href=x>a</a><input></button><select><option>o</select><img align=left width=50%></body>");
  (*seeds)["forms"] = Text(
      "\x10<body><form action=x method=post><input type=file disabled><input type=radio name=r checked>"
      "<input type=radio name=r checked><input size=-5 maxlength=99999 tabindex=70000><select size=0 multiple>"
      "<option selected value=\"\">a<option selected></select><textarea cols=-1 rows=99999>t</textarea>"
      "<input type=image src=x><input type=hidden><button disabled>b</button></form><input type=checkbox></body>");
  return true;
}

// Pages of links for the direction pad (the first byte: the moves), with tab indexes and FOCUSNAVI texts.
bool FocusPages(Seeds* seeds) {
  (*seeds)["links"] = Text(
      "\x1b<body><a href=a tabindex=2 focusnavi=\"navi-down:'b';navi-left:x\">a</a> <a href=b name=b>b</a><br>"
      "<a href=c tabindex=1><img width=20 height=20></a><p><a href=#d>d</a> <a href=e focusnavi='navi-up:a'>e</a>"
      "</body>");
  return true;
}

// Whole pages (flags, a byte for click places and chunk size, a byte for keys, then the page): the test
// pages of the browser's tests served each way, and pages whose scripts write, set timers, change
// pictures and options, submit forms and navigate.
bool WholePages(Seeds* seeds) {
  const std::string root = QUJ_SOURCE_DIR;
  const char* const kFolders[] = {"/tests/browser/layout/pages", "/tests/browser/loader/html_pages"};
  const uint8_t kWays[] = {0x00, 0x02, 0x03 | 0x08, 0x02 | 0x10};  // file, length, chunked with clicks, keys
  int n = 0;
  for (const char* folder : kFolders) {
    std::error_code ec;
    std::vector<std::filesystem::path> pages;
    for (const auto& e : std::filesystem::directory_iterator(root + folder, ec))
      if (e.path().extension() == ".html") pages.push_back(e.path());
    std::sort(pages.begin(), pages.end());
    for (const auto& path : pages) {
      std::ifstream in(path, std::ios::binary);
      const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const uint8_t way = kWays[n++ % std::size(kWays)];
      (*seeds)["page-" + path.stem().string()] = Text(std::string{char(way), '\x45', '\x1b'} + page);
    }
  }
  const std::string kScripted[][2] = {
      {"write",
       "<html><body><script>document.write('<p>a<b>b</b>', 1 + 1); document.title = 'T'</script>"
       "<p id=p onclick=\"this.innerText = 'x'\">c</p></body></html>"},
      {"timers",
       "<body><select id=s><option>1<option>2<option>3</select><script>var k = 0;"
       "setInterval(function () { var s = document.forms.length; k++; }, 10);"
       "setTimeout(\"document.bgColor = 'red'\", 20); setTimeout('', 5)</script></body>"},
      {"form",
       "<body><form action=sent.html method=post onsubmit=\"return true\"><input name=t value=v>"
       "<select name=s><option>a<option selected>b</select><textarea name=a>t</textarea>"
       "<input type=submit onclick=\"this.form.t.value = 'w'\"></form></body>"},
      {"pictures",
       "<style>p { background-image: url(a.png) }</style><body background=b.gif><p>x</p>"
       "<img src=c.png name=i onload=\"document.images[0].src = ''\" width=20 height=10>"
       "<script>new Image().src = 'd.png'</script></body>"},
      {"dialogs", "<body onload=\"alert('a'); if (confirm('b')) location = 'n.html'\"><a href=x.html>x</a></body>"},
      {"redirect", "HTTP/1.1 302 Found\r\nLocation: /p2.html\r\nContent-Length: 0\r\n\r\n"},
      {"strings",
       "<script>var s = ''; for (var i = 0; i < 200; i++) s += 'abcdefghijklmno';"
       "var a = []; a.push(s, s.length, a); document.write(a.length)</script>"},
  };
  const uint8_t kScriptedWays[] = {0x02, 0x03 | 0x80, 0x02 | 0x08, 0x02 | 0x04, 0x02 | 0x10, 0x01 | 0x04, 0x00};
  for (size_t i = 0; i < std::size(kScripted); ++i) {
    const uint8_t way = kScriptedWays[i];
    (*seeds)["script-" + kScripted[i][0]] = Text(std::string{char(way), '\x21', '\x2d'} + kScripted[i][1]);
  }
  return true;
}

// ROWS and COLS texts (the first two bytes: the available length): every kind of length, sums of 0,
// negative and huge values, more than sixteen entries.
// Host answers to form controls: a counted text, and a dialog answer {kind, L1, text padded, L2, text}.
bool FormAnswers(Seeds* seeds) {
  (*seeds)["counted"] = Text(std::string("\x00\x07\x00\x00\x00", 5) + "island");
  (*seeds)["lines"] = Text(std::string("\x00\x07\x00\x00\x00", 5) + "one\ntwo");
  (*seeds)["file"] = Text(std::string("\x00\x04\x00\x00\x00\x03\x00\x00\x00", 9) + std::string("C:/\0", 4) +
                          std::string("\x05\x00\x00\x00", 4) + "a.jpg");
  (*seeds)["declined"] = Text(std::string("\x01\x04\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 13));
  return true;
}

bool FramesetLengths(Seeds* seeds) {
  (*seeds)["mixed"] = Text(std::string("\x01\xae") + "100,*,2*");
  (*seeds)["percent"] = Text(std::string("\x01\x10") + "30%,70%,0%,-5%");
  (*seeds)["zero"] = Text(std::string("\x00\x00") + "0,0,*,0*,,");
  (*seeds)["many"] = Text(std::string("\xff\xff") + "2147483647,-2147483648,1*,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1");
  return true;
}

// Frameset pages (view width / 2, frame count, second width / 2, then COLS, ROWS, BORDER, BORDERCOLOR,
// the nested COLS and ROWS and the drag distances, one a line).
bool FramesetBuild(Seeds* seeds) {
  (*seeds)["grid"] = Text(std::string("\xf0\x06\x80") + "100,*,2*\n30%,70%\n4\n#2040a0\n*,*\n\n\x10\xf0\x7f\x80");
  (*seeds)["rows"] = Text(std::string("\x01\x05\xff") + "\n0,0,0\n-3\ngray\n\n2147483647,*\n\x81\x7f");
  (*seeds)["wide"] =
      Text(std::string("\xff\x17\x00") + "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\n*\n99999\n\n0%\n0*\n\x40");
  return true;
}

// Pages to paint (the first byte: the rectangle's top row / 16): the border styles, backgrounds,
// decorations and hidden boxes, with widths a hostile page may give.
bool PaintPages(Seeds* seeds) {
  (*seeds)["borders"] = Text(
      "\x02<body bgcolor=#e0e0ff><div style=\"border: 3px double red; background-color: #ff0\">d</div>"
      "<div style=\"border: 5px groove; border-left: 30000px dashed blue\">g</div><span style=\"border: 2px "
      "dotted; margin: -40px; padding: -9px\">s</span><p style=\"visibility: hidden\"><u>u</u><s>s</s>"
      "<span style=\"visibility: visible; border: 4px ridge green\">v</span></p><marquee>m</marquee>"
      "<blink>b</blink></body>");
  (*seeds)["pictures"] = Text(
      "\x00<body background=t.png><map name=m><area shape=poly coords=\"0,0,40,40,40,0,0,40,9\" href=a>"
      "<area shape=circle coords=\"5,5,150%\"><a shape=rect coords=\"-2147483648,1,99999999999\" href=b>x</a>"
      "</map><img usemap=#m src=p.png alt=\"alt text\" width=30><img src=proc:x ismap><object data=o.gif>"
      "<p>fallback</object><div style=\"background: url(b.png) repeat-y\">d</div><img src=p.png width=0></body>");
  (*seeds)["inline-blocks"] = Text(
      "\x00<body><p align=center>a <button style=\"width: 50%\">b<br>c<div style=\"float: right\">f</div></button> "
      "<button style=\"position: absolute; left: 9px; top: 40px\">x</button><button style=\"float: left; "
      "height: 30%\"><table><tr><td>t</table></button></p><input style=\"width: 300%; height: 50%\">"
      "<select size=4><option>a</select><select style=\"vertical-align: middle\"><option>b</select><br clear=all>"
      "<img src=p.png width=99% height=250%><sup><button>s</button></sup></body>");
  return BoxPages(seeds);
}

// Style texts (the first byte 0: one unit per byte): a sheet with every kind of rule, selectors,
// shorthands and broken endings, and a STYLE attribute.
bool StyleTexts(Seeds* seeds) {
  (*seeds)["sheet"] =
      Text(std::string(1, '\0') +
           "@charset \"x\"; @import url(a.css) print; <!-- p.Big > a:link, h1 + #x[t='1'] :lang(ja) "
           "{ color: #f0a; margin: 1px 2px 3px; font: bold 12px/14px serif, 'a b'; border: 1px solid red } "
           "@media screen, tv { div * { background: url(\"b.gif\") no-repeat top left rgb(1,2%,3) } @foo; } "
           "@page :first { margin: 1in } @font-face { x: y } @bar { { } } p { text-shadow: 1px 1px red, 2px 2px; "
           "content: counters(c, '.', disc) attr(x) 'q\\\n'; clip: rect(1px,auto,2em 3pt); counter-reset: a 2 b } -->");
  (*seeds)["attribute"] = Text(std::string(1, '\0') + "color:red;;margin:2px !important; width: -5px; x: 'unclosed");
  return true;
}

// Operation sequences over the document tree (a code byte, then its argument bytes): elements built,
// nested, moved and given attributes; copies, imports, text edits and splits; lists taken before and
// after changes; the caches released with lists and orphans alive.
bool DomOps(Seeds* seeds) {
  (*seeds)["build"] =
      Bytes{0,   0,   0,  0, 0, 1, 1,   0,  3, 'a', 'b', 'c', 6,  4, 5, 6,  5, 6, 6,  6, 7, 12, 5,  6, 2,
            'x', 'y', 12, 5, 2, 1, 'z', 20, 4, 21,  0,   3,   22, 0, 1, 10, 4, 1, 11, 1, 4, 1,  25, 0};
  (*seeds)["edit"] = Bytes{1, 0, 5, 'h', 'e', 'l', 'l', 'o', 0, 0,   0,   6,  4, 3, 18, 3, 2,  19, 3, 1, 2,  1, 'q',
                           2, 1, 1, 0,   17,  4,   27,  3,   2, 'n', 'o', 25, 4, 8, 4,  3, 23, 22, 0, 0, 25, 0};
  (*seeds)["attributes"] = Bytes{0, 0, 4, 1, 4, 6, 14, 3, 4, 14, 3, 5, 16, 3, 6, 15,  3,  4,  24, 3,  1, 5, 24,
                                 3, 2, 1, 6, 5, 3, 14, 3, 5, 6,  3, 6, 28, 5, 1, 'v', 23, 26, 0,  10, 3, 1};
  return true;
}

// URLs, response headers and colour texts of the browser, a few typical ones each.
bool Urls(Seeds* seeds) {
  (*seeds)["http"] = Text("http://user:pw@example.jp:8080/a/b/../c/./d.html?q=1#top");
  (*seeds)["relative"] = Text("../../img/a.gif?x=%E3%81%82");
  (*seeds)["file"] = Text("file://ms0:/PSP/SAVEDATA/index.html");
  (*seeds)["ipv6"] = Text("https://[::1]:443//x/y;p");
  return true;
}

bool HexFonts(Seeds* seeds) {
  (*seeds)["two-glyphs"] = Text(
      "0041:0000000018242442427E424242420000\n"
      "5C71:0000000000000000000000000000000000000000000000000000000000000000\n");
  (*seeds)["bad-line"] = Text("0041:00\nxyz\n");
  return true;
}

bool PageRequests(Seeds* seeds) {
  using namespace std::string_literals;
  (*seeds)["credentials"] = Text("http://user:pw@example.jp/dir/page.html#top\0http://example.jp/from\0"s +
                                 "Content-Type: application/x-www-form-urlencoded\r\n\r\na=1&b=2");
  (*seeds)["plain"] = Text("http://example.jp/cgi/form.cgi?x=1\0\0x=1&y=2"s);
  (*seeds)["at-in-path"] = Text("http://example.jp/a:b@c#f"s);
  return true;
}

bool HttpHeaders(Seeds* seeds) {
  (*seeds)["ok"] = Text(
      "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=\"Shift_JIS\"\r\n"
      "Content-Length: 120\r\nConnection: close\r\n\r\n<html>");
  (*seeds)["auth"] = Text(
      "HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"island mail\"\r\n"
      "Proxy-Authenticate: Basic realm='p'\r\n\r\n");
  (*seeds)["cookies"] = Text(
      "HTTP/1.1 302 Found\r\nLocation: /next\r\nSet-Cookie: id=1; path=/; "
      "expires=Sun, 06 Nov 1994 08:49:37 GMT; secure\r\nSet-Cookie: b=\"2 3\"\r\n\r\n");
  return true;
}

// Response header texts as the transport hands them to the I/O manager: expiry headers of every kind,
// repeated Set-Cookie lines, an oversized Content-Length.
bool HttpResponses(Seeds* seeds) {
  (*seeds)["expiry"] = Text(
      "HTTP/1.1 200 OK\r\nCache-Control: max-age=60\r\nPragma: no-cache\r\n"
      "Expires: Thu, 01 Dec 2094 16:00:00 GMT\r\n"
      "Last-Modified: Sunday, 06-Nov-94 08:49:37 GMT\r\nContent-Type: text/plain\r\n\r\n");
  (*seeds)["cookies"] = Text(
      "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; domain=example.com; path=/\r\n"
      "Set-Cookie2: x=1\r\nset-cookie : b=2; max-age=99999999999; secure\r\n"
      "Set-Cookie: c=\"q v\"; expires=Wed, 09 Jun 2021 10:18:14 GMT\r\n\r\n");
  (*seeds)["length"] = Text(
      "HTTP/1.0 404 Not Found\r\nContent-Length: 99999999999999999999\r\n"
      "Cache-Control: private, no-cache\r\n\r\n");
  return true;
}

bool Colours(Seeds* seeds) {
  (*seeds)["name"] = Text("LightGoldenRodYellow");
  (*seeds)["hex"] = Text("#12345");
  (*seeds)["long"] = Text("123456789abcdefO");
  (*seeds)["file"] = Text("/cgi/page.jpeg?x=1.5#a.b");
  return true;
}

// Widget-tree scenes of the picture tool, with page texts of every width.
bool ViewScenes(Seeds* seeds) {
  (*seeds)["controls"] = Text(
      "button 8 8 \"Send\" focus pressed\ncheckbox 8 40 checked\nradio 30 40\ninput 8 60 120 16 \"typed\" max=3\n"
      "listbox 8 80 100 40 multiple select=1 \"a\" \"b\"\ndropdown 200 8 80 16 selected=0 open \"x\" \"y\"\n");
  (*seeds)["text"] = Text(
      "mode key\ntext 0 0 \"\xE5\xB3\xB6\xE3\x81\x82 ab\\ncd\" wrap=30 colour=FF0000\n"
      "textarea 4 4 60 30 \"line\\nline\\nline\" readonly top=1\n");
  return true;
}

// File paths of "file:" URLs: plain, with ".." inside and past the root, an overlong "..", Japanese.
bool FilePaths(Seeds* seeds) {
  (*seeds)["plain"] = Text("/www/index.html");
  (*seeds)["dots"] = Text("/a/./b/../c.txt");
  (*seeds)["escape"] = Text("/../../etc/passwd");
  (*seeds)["overlong"] = Text("/\xC0\xAE\xC0\xAE/x");
  (*seeds)["japanese"] = Text("/日記/手紙\xC2\xA0.txt");
  return true;
}

// The browser's picture decoders and inflater: zlib streams of every block kind, PNG files of each
// colour type (plain and interlaced, with palette transparency and gamma), JPEG files baseline and
// progressive with restarts and greyscale, GIF files still, interlaced and animated.
Bytes Zlib(const Bytes& raw, int level, int strategy) {
  z_stream zs{};
  deflateInit2(&zs, level, Z_DEFLATED, 15, 8, strategy);
  Bytes out(deflateBound(&zs, raw.size()) + 16);
  zs.next_in = const_cast<Bytef*>(raw.data());
  zs.avail_in = static_cast<uInt>(raw.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

bool Inflates(Seeds* seeds) {
  Bytes raw = Text("island fortune island puzzle resident island fortune ");
  for (int i = 0; i < 6; i++) raw.insert(raw.end(), raw.begin(), raw.end());
  raw.insert(raw.end(), 300, 'z');
  const Bytes noise = Pattern(700, 3);
  raw.insert(raw.end(), noise.begin(), noise.end());
  (*seeds)["zlib_stored"] = Zlib(raw, 0, Z_DEFAULT_STRATEGY);
  (*seeds)["zlib_fast"] = Zlib(raw, 1, Z_DEFAULT_STRATEGY);
  (*seeds)["zlib_best"] = Zlib(raw, 9, Z_DEFAULT_STRATEGY);
  (*seeds)["zlib_fixed"] = Zlib(raw, 6, Z_FIXED);
  (*seeds)["zlib_huffman"] = Zlib(raw, 6, Z_HUFFMAN_ONLY);
  (*seeds)["zlib_rle"] = Zlib(raw, 6, Z_RLE);
  return true;
}

void PngChunk(Bytes* f, const char* type, const Bytes& data) {
  for (int s = 24; s >= 0; s -= 8) f->push_back(uint8_t(data.size() >> s));
  size_t at = f->size();
  f->insert(f->end(), type, type + 4);
  f->insert(f->end(), data.begin(), data.end());
  uint32_t crc = uint32_t(crc32(0, f->data() + at, uInt(4 + data.size())));
  for (int s = 24; s >= 0; s -= 8) f->push_back(uint8_t(crc >> s));
}

Bytes BrowserPng(int w, int h, int depth, int type, int interlace,
                 const std::vector<std::pair<const char*, Bytes>>& extra) {
  Bytes f = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr = {0, 0, 0, uint8_t(w), 0, 0, 0, uint8_t(h), uint8_t(depth), uint8_t(type), 0, 0, uint8_t(interlace)};
  PngChunk(&f, "IHDR", ihdr);
  for (const auto& [t, d] : extra) PngChunk(&f, t, d);
  int channels = type == 2 ? 3 : type == 6 ? 4 : type == 4 ? 2 : 1;
  size_t rowBytes = (size_t(w) * channels * depth + 7) / 8;
  Bytes raw;
  for (int y = 0; y < h * 2; y++) {  // enough rows for the interlaced passes too
    raw.push_back(uint8_t(y % 5));
    Bytes row = Pattern(rowBytes, uint8_t(y * 3));
    raw.insert(raw.end(), row.begin(), row.end());
  }
  // Interlaced rows are shorter: every byte is then a valid filter type.
  if (interlace)
    for (size_t i = 0; i < raw.size(); i++) raw[i] = uint8_t(i % 5);
  PngChunk(&f, "IDAT", Zlib(raw, 6, Z_DEFAULT_STRATEGY));
  PngChunk(&f, "IEND", {});
  return f;
}

bool BrowserPngs(Seeds* seeds) {
  Pngs(seeds);
  const Bytes gamma = {0, 1, 0x86, 0xA0};
  (*seeds)["png_grey1"] = BrowserPng(9, 5, 1, 0, 0, {{"gAMA", gamma}});
  (*seeds)["png_grey16_trns"] = BrowserPng(4, 3, 16, 0, 1, {{"tRNS", {0x12, 0x34}}});
  (*seeds)["png_palette4"] = BrowserPng(7, 7, 4, 3, 1, {{"PLTE", Pattern(24, 9)}, {"tRNS", {0, 128, 255}}});
  (*seeds)["png_rgb16_trns"] = BrowserPng(3, 4, 16, 2, 0, {{"tRNS", Pattern(6, 1)}, {"pHYs", Pattern(9, 2)}});
  (*seeds)["png_grey_alpha"] = BrowserPng(5, 2, 8, 4, 1, {});
  (*seeds)["png_rgba"] = BrowserPng(6, 6, 8, 6, 0, {{"gAMA", {0, 0, 0xB1, 0x8F}}});
  return true;
}

Bytes Jpeg(int w, int h, bool grey, int hs, bool progressive, int restart) {
  const size_t channels = grey ? 1 : 3;
  Bytes px(size_t(w) * h * channels);
  for (int y = 0; y < h; y++)
    for (size_t i = 0; i < size_t(w) * channels; i++) px[y * w * channels + i] = uint8_t(i * 5 + size_t(y) * 9);
  jpeg_test::EncodeOptions o;
  o.h0 = o.v0 = hs;
  o.grey = grey;
  o.progressive = progressive;
  o.restart = restart;
  o.quality = 75;
  return jpeg_test::Encode(px, w, h, o);
}

bool BrowserJpegs(Seeds* seeds) {
  (*seeds)["jpeg_420_restart"] = Jpeg(24, 18, false, 2, false, 2);
  (*seeds)["jpeg_444"] = Jpeg(9, 9, false, 1, false, 0);
  (*seeds)["jpeg_grey"] = Jpeg(16, 8, true, 1, false, 0);
  (*seeds)["jpeg_progressive"] = Jpeg(24, 16, false, 2, true, 0);
  (*seeds)["jpeg_progressive_grey_restart"] = Jpeg(17, 11, true, 1, true, 3);
  return true;
}

// A GIF made of literal LZW codes only (a leading clear code, entries added as the decoder adds them).
Bytes Gif(int w, int h, bool interlace, int frames, bool control, int loop) {
  Bytes f = {'G', 'I', 'F', '8', '9', 'a', uint8_t(w), 0, uint8_t(h), 0, 0x82, 0, 0};
  for (int i = 0; i < 8; i++) f.insert(f.end(), {uint8_t(i * 30), uint8_t(255 - i * 30), uint8_t(i * 7)});
  if (loop >= 0) {
    const Bytes app = {0x21, 0xFF, 11,  'N', 'E', 'T', 'S',           'C', 'A', 'P',
                       'E',  '2',  '.', '0', 3,   1,   uint8_t(loop), 0,   0};
    f.insert(f.end(), app.begin(), app.end());
  }
  for (int k = 0; k < frames; k++) {
    if (control) f.insert(f.end(), {0x21, 0xF9, 4, uint8_t(1 | (k % 4) << 2), 10, 0, uint8_t(k % 8), 0});
    f.insert(f.end(), {0x2C, uint8_t(k), 0, 0, 0, uint8_t(w - k), 0, uint8_t(h), 0,
                       uint8_t((interlace ? 0x40 : 0) | (k % 2 ? 0x81 : 0))});
    if (k % 2) f.insert(f.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    f.push_back(3);
    Bytes data;
    uint32_t buf = 0;
    int bits = 0, width = 4, next = 10;
    auto put = [&](int code) {
      buf |= uint32_t(code) << bits;
      for (bits += width; bits >= 8; bits -= 8, buf >>= 8) data.push_back(uint8_t(buf));
    };
    put(8);
    for (int i = 0; i < (w - k) * h; i++) {
      put((i + k) % (k % 2 ? 4 : 8));
      if (i >= 1 && next < 4096 && ++next > (1 << width) - 1 && width < 12) width++;
    }
    put(9);
    if (bits) data.push_back(uint8_t(buf));
    for (size_t i = 0; i < data.size(); i += 255) {
      size_t n = std::min<size_t>(255, data.size() - i);
      f.push_back(uint8_t(n));
      f.insert(f.end(), data.begin() + long(i), data.begin() + long(i + n));
    }
    f.push_back(0);
  }
  f.push_back(0x3B);
  return f;
}

bool BrowserGifs(Seeds* seeds) {
  (*seeds)["gif_still"] = Gif(12, 7, false, 1, false, -1);
  (*seeds)["gif_interlaced"] = Gif(5, 19, true, 1, true, -1);
  (*seeds)["gif_animation"] = Gif(16, 10, false, 4, true, 0);
  (*seeds)["gif_loop5"] = Gif(40, 30, false, 2, true, 5);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quj_fuzz_seeds TARGET FOLDER\n");
    return 2;
  }
  const std::string target = argv[1], folder = argv[2];
  const std::map<std::string, std::function<bool(Seeds*)>> makers = {
      {"fuzz_picture", [](Seeds* s) { return Pictures(s, false); }},
      {"fuzz_tim2", [](Seeds* s) { return Pictures(s, true); }},
      {"fuzz_model", Models},
      {"fuzz_motion", Motions},
      {"fuzz_collision", Collisions},
      {"fuzz_object", [](Seeds* s) { return Models(s) && Motions(s) && Collisions(s); }},
      {"fuzz_ct_archive", CtArchives},
      {"fuzz_gma", GmaArchives},
      {"fuzz_pad_script", PadScripts},
      {"fuzz_text_code", TextCodes},
      {"fuzz_window_text", WindowTexts},
      {"fuzz_savedata_load", SaveFolders},
      {"fuzz_kana_dictionary", KanaDictionaries},
      {"fuzz_field_data", FieldData},
      {"fuzz_ini", IniFiles},
      {"fuzz_script_file", ScriptFiles},
      {"fuzz_field_items", FieldItems},
      {"fuzz_resident_layout", ResidentLayout},
      {"fuzz_options", Options},
      {"fuzz_charset", Charsets},
      {"fuzz_url", Urls},
      {"fuzz_hex_font", HexFonts},
      {"fuzz_page_request", PageRequests},
      {"fuzz_http_header", HttpHeaders},
      {"fuzz_http_response", HttpResponses},
      {"fuzz_colour", Colours},
      {"fuzz_css", StyleTexts},
      {"fuzz_view_scene", ViewScenes},
      {"fuzz_http_date", HttpDates},
      {"fuzz_cookie", SetCookies},
      {"fuzz_html", HtmlPages},
      {"fuzz_box_build", BoxPages},
      {"fuzz_focus_navigation", FocusPages},
      {"fuzz_box_paint", PaintPages},
      {"fuzz_form_answers", FormAnswers},
      {"fuzz_frameset_lengths", FramesetLengths},
      {"fuzz_frameset_build", FramesetBuild},
      {"fuzz_dom_ops", DomOps},
      {"fuzz_whole_page", WholePages},
      {"fuzz_save_blocks", SaveFiles},
      {"fuzz_disc_image", [&folder](Seeds* s) { return DiscImages(s, folder); }},
      {"fuzz_png", Pngs},
      {"fuzz_vag", Sounds},
      {"fuzz_music", Music},
      {"fuzz_wav", Wavs},
      {"fuzz_header_tokens", HeaderTexts},
      {"fuzz_file_paths", FilePaths},
      {"fuzz_browser_inflate", Inflates},
      {"fuzz_browser_png", BrowserPngs},
      {"fuzz_browser_jpeg", BrowserJpegs},
      {"fuzz_browser_gif", BrowserGifs},
      {"fuzz_picdecode", [](Seeds* s) { return BrowserPngs(s) && BrowserJpegs(s) && BrowserGifs(s); }},
      {"fuzz_picture_answer",
       [](Seeds* s) {
         // Data answers (first byte 0) with a response header, and one failed request.
         Seeds pictures;
         if (!BrowserPngs(&pictures) || !BrowserGifs(&pictures)) return false;
         const std::string header = "HTTP/1.0 200 OK\r\nContent-Type: image\r\n\r\n";
         for (auto& [name, bytes] : pictures) {
           bytes.insert(bytes.begin(), header.begin(), header.end());
           bytes.insert(bytes.begin(), uint8_t(0));
           (*s)[name] = bytes;
         }
         (*s)["failed"] = Text(std::string(1, '\x01'));
         (*s)["empty-body"] = Text(std::string(1, '\0') + header);
         return true;
       }},
      {"fuzz_browser_view_image",
       [](Seeds* s) {
         // One byte for the conversion before each picture.
         Seeds pictures;
         if (!BrowserPngs(&pictures) || !BrowserJpegs(&pictures) || !BrowserGifs(&pictures)) return false;
         for (auto& [name, bytes] : pictures) {
           bytes.insert(bytes.begin(), uint8_t(name.size()));
           (*s)[name] = bytes;
         }
         return true;
       }},
      {"fuzz_coop_records", CoopRecords},
      {"fuzz_coop_play", CoopPlay},
      {"fuzz_bottle_mail", BottleMails},
      {"fuzz_online_mail_reply", MailReplies},
      {"fuzz_online_proc", ProcQueries},
      {"fuzz_adhoc_link", AdhocLink},
      {"fuzz_script_program", ScriptPrograms},
      {"fuzz_script_nesting", ScriptNestings},
      {"fuzz_script_regexp", ScriptRegExps},
      {"fuzz_script_date_text", ScriptDateTexts},
  };
  Seeds seeds;
  auto it = makers.find(target);
  if (it != makers.end() && !it->second(&seeds)) return 1;
  for (const auto& [name, bytes] : seeds) {
    const std::string path = folder + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
      std::fprintf(stderr, "quj_fuzz_seeds: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
