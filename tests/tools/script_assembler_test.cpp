// The script assembler and disassembler: the round trip, the file it writes, the sources it refuses
// (each with its line) and the built-in item script.
#include "tools/scbasm/ScriptAsm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/Sjis.h"
#include "game/script/format/voraScriptFile.h"

namespace {

int32_t Word(const std::vector<uint8_t>& f, uint32_t at) { return voraReadWord(f.data(), at); }
int32_t Arg(const std::vector<uint8_t>& f, int32_t record, int32_t k) {
  return Word(f, kVoraRecordOffset + uint32_t(record) * 40 + 4 + 4 * uint32_t(k));
}
int32_t Command(const std::vector<uint8_t>& f, int32_t record) {
  return Word(f, kVoraRecordOffset + uint32_t(record) * 40);
}

const char kSource[] =
    "# a resident asks\n"
    "text ask \"こんにちは、<PN>さん。<n>お話しする？\" name \"挨拶\"\n"
    "text yes \"<col.RED>ありがとう</col>！<NUM>個\"\n"
    "text far \"q\\\"uote\\\\ \\x82\\xa0\" at 7\n"
    "Talk ask\n"
    "TalkFFWait\n"
    "Select2 1 0\n"
    "WaitSelect2\n"
    "IfWork 7 1 8\n"
    "  Talk yes\n"
    "  If 3 2 -1\n"
    "    Goto @done\n"
    "  EndIf\n"
    "Else\n"
    "  scpTalk far\n"
    "  Goto @L4\n"
    "EndIf\n"
    "Label @L4\n"
    "cmd 17 1 2 3 4 5 6 7 8 9\n"
    "Label @done\n"
    "TalkEnd\n"
    "Exit\n"
    "count 30\n"
    "data text 360 \"石碑の言葉\"\n"
    "data int32 7 -2 0x10\n"
    "data at 400\n"
    "data bytes 01 02 ff\n"
    "data zero 40\n";

TEST(ScriptAssembler, WritesTheFileLayout) {
  std::vector<uint8_t> f;
  std::string error;
  ASSERT_TRUE(AssembleScript(kSource, &f, &error)) << error;
  ASSERT_EQ(f.size(), kVoraDataOffset + 443u);
  EXPECT_EQ(Word(f, 0), 30);
  // Records: texts by number, labels by number, If / IfWork / Else / EndIf as written.
  EXPECT_EQ(Command(f, 0), 120);
  EXPECT_EQ(Arg(f, 0, 0), 0);
  EXPECT_EQ(Command(f, 2), 126);
  EXPECT_EQ(Arg(f, 2, 0), 1);
  EXPECT_EQ(Command(f, 4), 5);
  EXPECT_EQ(Arg(f, 5, 0), 1);
  EXPECT_EQ(Arg(f, 6, 2), -1);
  EXPECT_EQ(Command(f, 10), 120);
  EXPECT_EQ(Arg(f, 10, 0), 7);
  EXPECT_EQ(Command(f, 11), 6);
  EXPECT_EQ(Arg(f, 11, 0), 4);  // "@L4" is label 4
  EXPECT_EQ(Arg(f, 13, 0), 4);
  EXPECT_EQ(Command(f, 14), 17);
  EXPECT_EQ(Arg(f, 14, 8), 9);
  // "@done" follows the highest numbered label, and the Goto finds it.
  EXPECT_EQ(Arg(f, 7, 0), 5);
  EXPECT_EQ(Command(f, 15), 7);
  EXPECT_EQ(Arg(f, 15, 0), 5);
  EXPECT_EQ(Command(f, 17), 1);
  EXPECT_EQ(Command(f, 18), 0);  // records after the program are zero
  // Texts in Shift-JIS at their slots, escapes as bytes, the dial name in its field.
  const std::string ask = quj_test::Sjis("こんにちは、<PN>さん。<n>お話しする？");
  EXPECT_EQ(std::string((const char*)&f[kVoraTextOffset]), ask);
  EXPECT_EQ(std::string((const char*)&f[kVoraTextOffset + 7 * 640]), "q\"uote\\ \x82\xa0");
  EXPECT_EQ(std::string((const char*)&f[kVoraTextNameOffset]), quj_test::Sjis("挨拶"));
  EXPECT_EQ(f[kVoraTextNameOffset + 8], 0);
  // The data area: a text slot, words, zeros up to 400, bytes, zeros.
  EXPECT_EQ(std::string((const char*)&f[kVoraDataOffset]), quj_test::Sjis("石碑の言葉"));
  EXPECT_EQ(Word(f, kVoraDataOffset + 360), 7);
  EXPECT_EQ(Word(f, kVoraDataOffset + 364), -2);
  EXPECT_EQ(Word(f, kVoraDataOffset + 368), 16);
  EXPECT_EQ(f[kVoraDataOffset + 400], 1);
  EXPECT_EQ(f[kVoraDataOffset + 402], 0xff);
  char why[128];
  EXPECT_EQ(voraScriptCheck(f.data(), uint32_t(f.size()), why, sizeof why), 1) << why;
}

TEST(ScriptAssembler, RoundTrip) {
  std::vector<uint8_t> first, second;
  std::string text, again, error;
  ASSERT_TRUE(AssembleScript(kSource, &first, &error)) << error;
  ASSERT_TRUE(DisassembleScript(first, &text, &error)) << error;
  ASSERT_TRUE(AssembleScript(text, &second, &error)) << error << "\n" << text;
  EXPECT_EQ(first, second);
  ASSERT_TRUE(DisassembleScript(second, &again, &error)) << error;
  EXPECT_EQ(text, again);
  // The source form the disassembler writes: named texts, labels, nesting shown by indentation.
  EXPECT_NE(text.find("text t0 \"こんにちは、<PN>さん。<n>お話しする？\" name \"挨拶\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("text t7 \"q\\\"uote\\\\ あ\" at 7\n"), std::string::npos) << text;
  EXPECT_NE(text.find("IfWork 7 1 8\n  Talk t1\n  If 3 2 -1\n    Goto @L5\n  EndIf\nElse\n  Talk t7\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("count 30\n"), std::string::npos);
  EXPECT_NE(text.find("cmd 17 1 2 3 4 5 6 7 8 9\n"), std::string::npos);

  // A file's text with a '<' that starts no tag, a character iconv maps elsewhere, a cut character:
  // written as escapes, and they come back as the same bytes.
  std::vector<uint8_t> odd = first;
  const char bytes[] = "<XYZ> \xed\x40 \x82";
  std::memcpy(&odd[kVoraTextOffset + 640], bytes, sizeof bytes);
  ASSERT_TRUE(DisassembleScript(odd, &text, &error)) << error;
  EXPECT_NE(text.find("text t1 \"\\x3cXYZ> \\xed\\x40 \\x82\"\n"), std::string::npos) << text;
  ASSERT_TRUE(AssembleScript(text, &second, &error)) << error;
  EXPECT_EQ(std::string((const char*)&second[kVoraTextOffset + 640]), bytes);

  // A file whose conditions do not nest runs (a skip that runs out ends it): written as raw numbers.
  ASSERT_TRUE(AssembleScript("If 3 1 -1\nEndIf\nExit\n", &odd, &error)) << error;
  odd[4 + 40] = 0;  // the EndIf becomes a no-operation
  ASSERT_TRUE(DisassembleScript(odd, &text, &error)) << error;
  EXPECT_EQ(text, "cmd 2 3 1 -1\nNOP\nExit\n");
  ASSERT_TRUE(AssembleScript(text, &second, &error)) << error;
  EXPECT_EQ(second, odd);
}

TEST(ScriptAssembler, RefusesBadSourcesWithTheirLine) {
  const struct {
    const char* source;
    const char* error;
  } cases[] = {
      {"Talk 1\nFly 3\n", "line 2: unknown command Fly"},
      {"If 0 1 0\nExit\n", "line 1: If without EndIf"},
      {"Exit\nElse\n", "line 2: Else without If"},
      {"EndIf\n", "line 1: EndIf without If"},
      {"Goto @nowhere\n", "line 1: Goto @nowhere has no label"},
      {"Label @a\nLabel @a\n", "line 2: label @a is defined twice"},
      {"Talk greeting\n", "line 1: unknown text or value greeting"},
      {"Talk 100\n", "line 1: text number 100 outside 0-99"},
      {"Chain 111\n", "line 1: Chain to script 111 outside 0-110"},
      {"cmd 308\n", "line 1: cmd needs a number 0-307"},
      {"Wait 1 2 3 4 5 6 7 8 9 10\n", "line 1: Wait has more than nine arguments"},
      {"text a \"x\"\ntext a \"y\"\n", "line 2: text a is defined twice"},
      {"text a \"<PM>\"\n", "line 1: unknown tag <PM>"},
      {"text a \"x\" at 100\n", "line 1: text number 100 outside 0-99"},
      {"text a \"x\" name \"なななな\"\n", "line 1: the name of text a is 8 bytes, at most 7"},
      {"text a \"\\x00\"\n", "line 1: text a holds a zero byte"},
      {"text a \"☃\"\n", "line 1: \"☃\" has no Shift-JIS form"},
      {"text a \"open\n", "line 1: the quoted text has no end"},
      {"Exit\nExit\ncount 1\n", "line 3: count 1 is less than the 2 records"},
      {"data text 4 \"abcd\"\n", "line 1: the text is 4 bytes, at most 3"},
      {"data zero 8\ndata at 4\n", "line 2: data at 4 lies before the 8 bytes written"},
      {"data bytes 1\n", "line 1: bad byte 1"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> f;
    std::string error;
    const bool ok = AssembleScript(c.source, &f, &error);
    EXPECT_FALSE(ok) << c.source;
    EXPECT_EQ(error, c.error) << c.source;
  }
  // 639 bytes fit a text slot, 640 do not; 520 records fit, 521 do not.
  std::vector<uint8_t> f;
  std::string error;
  EXPECT_TRUE(AssembleScript("text a \"" + std::string(639, 'x') + "\"\n", &f, &error)) << error;
  EXPECT_FALSE(AssembleScript("text a \"" + std::string(640, 'x') + "\"\n", &f, &error));
  EXPECT_EQ(error, "line 1: text a is 640 bytes, at most 639");
  std::string many;
  for (int i = 0; i < 520; i++) many += "NOP\n";
  EXPECT_TRUE(AssembleScript(many, &f, &error)) << error;
  EXPECT_FALSE(AssembleScript(many + "Exit\n", &f, &error));
  EXPECT_EQ(error, "line 521: more than 520 records");
}

// Typed records of the data area land where the commands read them, in any order.
TEST(ScriptAssembler, TypedDataRecordsAtTheirPlaces) {
  const char source[] =
      "data psy 1 2 7 1 2 3 10 20 30 \"Q\" \"A<n>B\" \"AFTER\" \"C0\" \"C1\" \"C2\"\n"
      "data quiz 0 2 1 \"問題\" \"はい<n>いいえ\"\n"
      "data trait 19 3 \"T\"\n"
      "data kensaresult 47 \"TYPE\" \"DESC\"\n"
      "data colour 11 19 \"C\"\n"
      "data question 10 \"Q\" \"a\" \"b\" \"c\" \"d\" \"e\" \"f\"\n"
      "data tarot 3 \"X\" \"Y\" \"Z\"\n";
  std::vector<uint8_t> f;
  std::string error;
  ASSERT_TRUE(AssembleScript(source, &f, &error)) << error;
  auto text = [&f](uint32_t at) { return std::string(reinterpret_cast<const char*>(&f[at])); };
  const uint32_t d = kVoraDataOffset;
  EXPECT_EQ(Word(f, d + 0), 2);
  EXPECT_EQ(Word(f, d + 4), 1);
  EXPECT_EQ(text(d + 8), quj_test::Sjis("問題"));
  EXPECT_EQ(text(d + 128), quj_test::Sjis("はい<n>いいえ"));
  const uint32_t psy = d + 1608;
  EXPECT_EQ(Word(f, psy + 0), 2);
  EXPECT_EQ(Word(f, psy + 4), 7);
  EXPECT_EQ(Word(f, psy + 16), 3);
  EXPECT_EQ(Word(f, psy + 28), 30);
  EXPECT_EQ(text(psy + 32), "Q");
  EXPECT_EQ(text(psy + 160), "A<n>B");
  EXPECT_EQ(text(psy + 288), "AFTER");
  EXPECT_EQ(text(psy + 1288), "C2");
  EXPECT_EQ(text(326868 + 1152 * 19 + 384 * 2), "T");
  EXPECT_EQ(text(123884 + 392 * 47), "TYPE");
  EXPECT_EQ(text(123884 + 392 * 47 + 32), "DESC");
  EXPECT_EQ(text(d + 7200 * 11 + 360 * 19), "C");
  EXPECT_EQ(text(d + 672 * 10 + 96 + 288), "d");
  EXPECT_EQ(text(d + 1080 * 3 + 720), "Z");
  // the file ends with its last record: the trait texts of a psychology file end at 349,908
  EXPECT_EQ(f.size(), 349908u);

  const struct {
    std::string source;
    const char* error;
  } cases[] = {
      {"data quiz 750 0 0 \"q\" \"a\"\n", "line 1: question of quiz must be 0-749"},
      {"data trait 0 4 \"t\"\n", "line 1: level of trait must be 1-3"},
      {"data quiz 0 0 \"q\" \"a\"\n", "line 1: data quiz needs 1 index and 4 fields"},
      {"data quiz 0 0 0 1 \"a\"\n", "line 1: field 4 of quiz needs a quoted text"},
      {"data kensa 0 \"t\" \"q\"\n", "line 1: field 2 of kensa needs a number"},
      {"data quiz 0 0 0 \"q\" \"" + std::string(64, 'x') + "\"\n", "line 1: field 5 of quiz is 64 bytes, at most 63"},
      {"data zero 200\ndata quiz 1 0 0 \"q\" \"a\"\n", "line 2: data quiz overlaps bytes written before, at 192"},
      {"data quiz 0 0 0 \"<PM>\" \"a\"\n", "line 1: unknown tag <PM>"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(AssembleScript(c.source, &f, &error)) << c.source;
    EXPECT_EQ(error, c.error) << c.source;
  }
  // zeros written by "data at" may be filled by a typed record later
  EXPECT_TRUE(AssembleScript("data at 400\ndata quiz 1 0 0 \"q\" \"a\"\n", &f, &error)) << error;
}

TEST(ScriptAssembler, DisassemblerRefusesWhatTheGameRefuses) {
  std::vector<uint8_t> f;
  std::string error, text;
  ASSERT_TRUE(AssembleScript("Talk 3\nExit\n", &f, &error)) << error;
  auto refused = [&](std::vector<uint8_t> bad) { return !DisassembleScript(bad, &text, &error); };
  EXPECT_TRUE(refused(std::vector<uint8_t>(f.begin(), f.end() - 1)));
  EXPECT_EQ(error, "the file has 85603 bytes, fewer than the 85604 of a script");
  std::vector<uint8_t> bad = f;
  bad[0] = 9, bad[1] = 2;  // 521 records
  EXPECT_TRUE(refused(bad));
  EXPECT_EQ(error, "record count 521 outside 0-520");
  bad = f;
  bad[4] = 0x34, bad[5] = 1;  // command 308
  EXPECT_TRUE(refused(bad));
  EXPECT_EQ(error, "record 0: command 308 outside 0-307");
  bad = f;
  bad[8] = 100;  // text 100
  EXPECT_TRUE(refused(bad));
  EXPECT_EQ(error, "record 0: text 100 outside 0-99");
  bad = f;
  bad[44] = 10, bad[48] = 0xff, bad[49] = 0xff, bad[50] = 0xff, bad[51] = 0xff;  // chain to -1
  EXPECT_TRUE(refused(bad));
  EXPECT_EQ(error, "record 1: chain to script -1 outside 0-110");
  // A record after the count is never run: its number is not looked at.
  bad = f;
  bad[0] = 1;
  bad[44] = 0x34, bad[45] = 1;
  EXPECT_FALSE(refused(bad)) << error;
}

TEST(ScriptAssembler, ItemScript) {
  const std::vector<uint8_t> f = ItemScriptFile();
  std::string text, error;
  ASSERT_TRUE(DisassembleScript(f, &text, &error)) << error;
  // The count word reads 520; 48 records; every path of the If ends in an Exit before record 48.
  EXPECT_EQ(text.substr(0, 10), "count 520\n");
  EXPECT_NE(text.find("ItemInCheck\nIf 3 1 -1\n  FieldItemDel\n  ItemPutCheck\n  If 3 1 -1\n    ItemGetDialog 1\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("ItemIn 11\nFieldItemDel\nInvisible 11\nItemDel\nIdleMotion\nExit\n"), std::string::npos);
  std::vector<uint8_t> back;
  ASSERT_TRUE(AssembleScript(text, &back, &error)) << error;
  EXPECT_EQ(back, f);
  for (int32_t r = 0; r < kVoraItemScriptRecords; r++) EXPECT_EQ(voraItemScript[r].command, Command(f, r));
  EXPECT_EQ(Command(f, 47), 1);
}

TEST(ScriptFile, NamesAndPaths) {
  char path[64];
  EXPECT_EQ(voraScriptPath(0, path, sizeof path), 0);
  EXPECT_STREQ(path, "disc0:/PSP_GAME/USRDIR/data/script/sample.scb");
  EXPECT_EQ(voraScriptPath(30, path, sizeof path), 0);
  EXPECT_STREQ(path, "disc0:/PSP_GAME/USRDIR/data/script/gk01.scb");
  EXPECT_EQ(voraScriptPath(79, path, sizeof path), 0);
  EXPECT_STREQ(path, "disc0:/PSP_GAME/USRDIR/data/script/gk50.scb");
  EXPECT_EQ(voraScriptPath(110, path, sizeof path), 0);
  EXPECT_STREQ(path, "disc0:/PSP_GAME/USRDIR/data/script/debug6.scb");
  // A script byte from a save file chooses only among the 111 names.
  for (int32_t bad : {-1, 111, 255}) {
    EXPECT_EQ(voraScriptPath(bad, path, sizeof path), -1);
    EXPECT_STREQ(path, "");
  }
  EXPECT_EQ(voraCommandByName("Talk"), 120);
  EXPECT_EQ(voraCommandByName("scpSelectNumOpen"), 291);
  EXPECT_EQ(voraCommandName(268), nullptr);
  EXPECT_EQ(voraCommandName(17), nullptr);
  int named = 0;
  for (int32_t c = 0; c < kVoraCommandMax; c++) named += voraCommandName(c) != nullptr;
  EXPECT_EQ(named, 288);
}

}  // namespace
