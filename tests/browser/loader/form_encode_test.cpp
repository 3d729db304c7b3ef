// Form submission encoding: urlencoded and multipart texts from a form's controls, values in the
// page's character code, file uploads limited to files the user chose, and resetting a form.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "browser/host/base/ChrConvert.h"
#include "browser/host/os/EMem.h"
#include "browser/host/os/FileLayer.h"
#include "browser/loader/page/FormEncode.h"
#include "common/TempFiles.h"
#include "platform/PlatformHostFiles.h"
#include "tests/browser/host/FakeBoxes.h"
#include "tests/browser/loader/DomApiFixture.h"

namespace quj_test {
namespace {

// Builds small forms by hand and compares the whole text that form_encode makes of them, then
// checks form_reset and the helper functions on their own. A form here is a FORM element with
// control elements under it, while the state a user would change sits in widgets; the layout box
// set by Control joins the two, and the lo_FormControl chain hands the controls to the encoder.
// SetUp brings up the display before the root widget that the tests' widgets are created under. A
// test adds its controls, sets widget state and calls Encode, which can be repeated on the same
// form after a change.
class FormEncodeTest : public DomApiTest {
 protected:
  void SetUp() override {
    DomApiTest::SetUp();
    // The buffer gets its full size before its address goes into the display description, because
    // a later resize could move the storage.
    pixels_.assign(512 * 512, 0);
    const view_Display d{pixels_.data(), 512, 512, 512, 272, VIEW_POINTER, 12};
    ASSERT_EQ(view_init(&d), 0);
    root_ = wgt_create(nullptr);
    form_ = El(u"FORM");
  }
  void TearDown() override {
    // form_allowUpload takes a path and no form, so its choices are not tied to one test's form.
    // Clearing them keeps a file chosen in one test from being sendable in the next.
    form_clearUploads();
    for (lo_FormControl* c = controls_; c;) {
      // The next pointer is read before the delete, since the node is gone afterwards.
      lo_FormControl* next = c->next;
      delete c;
      c = next;
    }
    // Teardown runs in the reverse order of SetUp: widgets, then the display, then the base
    // fixture.
    wgt_destroyAll();
    view_term();
    DomApiTest::TearDown();
  }

  // A control element with its attributes (name, value pairs), a box and the widget behind it.
  dom_Node* Control(const std::u16string& tag, std::initializer_list<std::pair<std::u16string, std::u16string>> attrs,
                    wgt_Node* widget, int textArea = 0) {
    dom_Node* e = El(tag);
    for (const auto& [n, v] : attrs) dom_setAttribute(e, S(n), S(v));
    dom_appendChild(form_, e);
    // Passing a null widget leaves the element without a layout box, which is how a test makes a
    // control that is in the form but has no widget to read.
    if (widget) dom_setLayoutBox(e, boxes_.Control(widget, textArea));
    // The walk ends at the null link to fill, which is controls_ itself for the first control, so
    // an empty chain needs no special case. Appending at the tail keeps the chain in the order of
    // the Control calls, and the expected texts rely on that order.
    lo_FormControl** link = &controls_;
    while (*link) link = &(*link)->next;
    *link = new lo_FormControl{e, nullptr};
    return e;
  }
  wgt_Node* Input(const char* text) {
    wgt_Node* w = wgt_createInput(root_);
    wgt_inputSetText(w, text);
    return w;
  }
  std::string Encode(lo_Box* activating = nullptr, int x = 0, int y = 0, int code = CHR_DOC_UTF8) {
    // Built anew for each call, so it picks up the current head of the chain.
    const lo_Form form{form_, controls_};
    form_Result r{};
    const int n = form_encode(&form, activating, x, y, code, &r);
    EXPECT_GE(n, 0);
    // The marker matches no expected text, so a failed encoding also fails the caller's
    // comparison.
    if (n < 0) return "<failed>";
    EXPECT_EQ(n, r.length);
    // Copied by length and not up to a zero byte, because a multipart text can carry file bytes of
    // any value. The encoder's buffer belongs to the caller and is freed once the copy exists.
    std::string s(r.text, size_t(r.length));
    E_free(nullptr, r.text);
    return s;
  }
  // form_encode is told which control was activated by its layout box, not by its element.
  lo_Box* BoxOf(dom_Node* e) { return static_cast<lo_Box*>(dom_getLayoutBox(e)); }

  FakeBoxes boxes_;
  std::vector<uint16_t> pixels_;
  wgt_Node* root_ = nullptr;
  dom_Node* form_ = nullptr;
  // Head of the control chain; the fixture owns the nodes and deletes them in TearDown.
  lo_FormControl* controls_ = nullptr;
};

// Five controls give three pairs: an empty value is still sent as "empty=", but a control without
// a NAME or without a box is left out.
TEST_F(FormEncodeTest, UrlencodedForGetAndPost) {
  Control(u"INPUT", {{u"NAME", u"a"}}, Input("1 2"));
  Control(u"INPUT", {{u"NAME", u"b"}, {u"TYPE", u"password"}}, Input("x&y"));
  Control(u"INPUT", {{u"NAME", u"empty"}}, Input(""));
  Control(u"INPUT", {{u"TYPE", u"text"}}, Input("no name"));
  Control(u"INPUT", {{u"NAME", u"nobox"}}, nullptr);
  EXPECT_EQ(Encode(), "a=1+2&b=x%26y&empty=");
  // The method is matched without regard to case. For POST the header and a blank line come in
  // front of the same pairs, all in one text.
  dom_setAttribute(form_, S(u"METHOD"), S(u"PoSt"));
  EXPECT_EQ(Encode(), "Content-Type: application/x-www-form-urlencoded\r\n\r\na=1+2&b=x%26y&empty=");
  // Called directly because Encode expects success. On refusal the text stays null, so there is
  // nothing to free.
  const lo_Form none{nullptr, nullptr};
  form_Result r{};
  EXPECT_EQ(form_encode(&none, nullptr, 0, 0, CHR_DOC_UTF8, &r), FORM_NO_FORM);
  EXPECT_EQ(r.text, nullptr);
}

TEST_F(FormEncodeTest, ChecksHiddenDisabledAndButtons) {
  wgt_Node* off = wgt_createCheckBox(root_, nullptr);
  wgt_Node* on = wgt_createCheckBox(root_, nullptr);
  wgt_setChecked(on, 1);
  wgt_Node* valued = wgt_createCheckBox(root_, nullptr);
  wgt_setChecked(valued, 1);
  wgt_Node* disabled = Input("gone");
  wgt_setEnabled(disabled, 0);
  // An unchecked box adds nothing, and a checked one without a VALUE sends "on", as c2 does. The
  // disabled input further down is dropped although it has a name and text.
  Control(u"INPUT", {{u"NAME", u"c1"}, {u"TYPE", u"checkbox"}}, off);
  Control(u"INPUT", {{u"NAME", u"c2"}, {u"TYPE", u"CHECKBOX"}}, on);
  Control(u"INPUT", {{u"NAME", u"c3"}, {u"TYPE", u"checkbox"}, {u"VALUE", u"yes"}}, valued);
  Control(u"INPUT", {{u"NAME", u"d"}}, disabled);
  // The text "secret value" stands only in the attribute, so the encoder has to take it from
  // there.
  Control(u"INPUT", {{u"NAME", u"h"}, {u"TYPE", u"hidden"}, {u"VALUE", u"secret value"}},
          wgt_createHidden(root_, nullptr));
  dom_Node* go = Control(u"INPUT", {{u"NAME", u"go"}, {u"TYPE", u"submit"}, {u"VALUE", u"Go!"}},
                         wgt_createButton(root_, "Go!", nullptr, 0));
  Control(u"BUTTON", {{u"NAME", u"other"}, {u"VALUE", u"o"}}, wgt_createButton(root_, "o", nullptr, 0));
  Control(u"INPUT", {{u"NAME", u"r"}, {u"TYPE", u"reset"}}, wgt_createButton(root_, "r", nullptr, 0));
  // Only the submit button that was activated adds its value.
  EXPECT_EQ(Encode(BoxOf(go)), "c2=on&c3=yes&h=secret+value&go=Go%21");
  EXPECT_EQ(Encode(), "c2=on&c3=yes&h=secret+value");
}

// The name becomes a prefix, as in "pic.x=10". Without a name an activated image control still
// sends plain x and y, unlike a text input, and the image that was not activated adds nothing.
TEST_F(FormEncodeTest, ImageControlsAddTheClickPosition) {
  dom_Node* pic = Control(u"INPUT", {{u"NAME", u"pic"}, {u"TYPE", u"image"}}, wgt_createButton(root_, "", nullptr, 1));
  dom_Node* bare = Control(u"INPUT", {{u"TYPE", u"image"}}, wgt_createButton(root_, "", nullptr, 1));
  EXPECT_EQ(Encode(BoxOf(pic), 10, 20), "pic.x=10&pic.y=20");
  EXPECT_EQ(Encode(BoxOf(bare), 3, 4), "x=3&y=4");
}

TEST_F(FormEncodeTest, ValuesInThePagesCharacterCode) {
  // U+5CF6 (an island) and U+30A2 (katakana a): each byte above 0x7F percent-encoded on its own, a
  // second byte that is a letter kept.
  Control(u"INPUT", {{u"NAME", u"k"}}, Input("\xE5\xB3\xB6"));
  // k comes from a widget as UTF-8 and n from an attribute as UTF-16, so the cases cover the
  // conversion from both sources.
  Control(u"INPUT", {{u"NAME", u"n"}, {u"TYPE", u"hidden"}, {u"VALUE", u"\u30a2"}}, wgt_createHidden(root_, nullptr));
  struct Case {
    int code;
    const char* text;
  };
  // In Shift_JIS U+30A2 is the bytes 83 41, and 41 is the letter A, which gives "%83A". In EUC-JP
  // both bytes are above 7F, which gives "%A5%A2".
  const Case cases[] = {
      {CHR_DOC_SJIS, "k=%93%87&n=%83A"},
      {CHR_DOC_EUCJP, "k=%C5%E7&n=%A5%A2"},
      {CHR_DOC_UTF8, "k=%E5%B3%B6&n=%E3%82%A2"},
  };
  for (const Case& c : cases) EXPECT_EQ(Encode(nullptr, 0, 0, c.code), c.text) << c.code;
}

TEST_F(FormEncodeTest, SelectsAddTheirChosenOptions) {
  wgt_Node* combo = wgt_createDropDown(root_);
  wgt_comboAddItem(combo, "First", 0);
  wgt_comboAddItem(combo, "Second", 1);
  dom_Node* select = Control(u"SELECT", {{u"NAME", u"s"}}, combo);
  dom_Node* o1 = El(u"OPTION");
  dom_setAttribute(o1, S(u"VALUE"), S(u"v1"));
  dom_appendChild(select, o1);
  // This option has no VALUE, so choosing it sends the widget item's text instead. Options and
  // widget items are matched by position.
  dom_appendChild(select, El(u"OPTION"));
  wgt_Node* list = wgt_createListBox(root_, 1);
  for (const char* t : {"a", "b", "c"}) wgt_listAddItem(list, t, -1);
  dom_Node* multi = Control(u"SELECT", {{u"NAME", u"m"}, {u"MULTIPLE", u""}}, list);
  for (int i = 0; i < 3; ++i) dom_appendChild(multi, El(u"OPTION"));
  EXPECT_EQ(Encode(), "");  // no option chosen: the drop-down's index is -1
  wgt_comboSetSelected(combo, 0);
  wgt_listSelectItem(list, 0);
  wgt_listSelectItem(list, 2);
  // The list sends one pair for each selected item, all under the same name.
  EXPECT_EQ(Encode(), "s=v1&m=a&m=c");
  wgt_comboSetSelected(combo, 1);
  EXPECT_EQ(Encode(), "s=Second&m=a&m=c");
  wgt_comboSetSelected(combo, 5);  // past the last option
  // An index with no option behind it drops the pair for s altogether; no empty "s=" is sent.
  EXPECT_EQ(Encode(), "m=a&m=c");
}

TEST_F(FormEncodeTest, MultipartWithFilesTheUserChose) {
  const std::string folder = TempPath("form_upload/");
  std::filesystem::create_directories(folder);
  // Maps the device prefix to the temporary folder, so "ms0:/note.txt" names the file written
  // below.
  PlatformHostFilesSetRoot("ms0:", folder);
  ASSERT_EQ(file_init(), 0);
  WriteFile(folder + "note.txt", std::string("line one\nline two\n"));
  WriteFile(folder + "photo.JPG", std::string("JPEGDATA"));
  dom_setAttribute(form_, S(u"METHOD"), S(u"post"));
  dom_setAttribute(form_, S(u"ENCTYPE"), S(u"multipart/form-data"));
  Control(u"INPUT", {{u"NAME", u"t"}}, Input("a \"quoted\" & raw"));
  Control(u"INPUT", {{u"NAME", u"f1"}, {u"TYPE", u"file"}}, Input("ms0:/note.txt"));
  // The "?x=1" stays in the filename that is sent but is not part of the file's path.
  Control(u"INPUT", {{u"NAME", u"f2"}, {u"TYPE", u"file"}}, Input("ms0:/photo.JPG?x=1"));
  // A file control left empty still gets its own part, with an empty filename and no content.
  Control(u"INPUT", {{u"NAME", u"f3"}, {u"TYPE", u"file"}}, Input(""));
  ASSERT_EQ(form_allowUpload("ms0:/note.txt"), 0);  // photo.JPG was not chosen through the dialog
  const std::string text = Encode();
  const std::string head = "Content-Type: multipart/form-data; boundary=";
  ASSERT_EQ(text.compare(0, head.size(), head), 0) << text;
  // The boundary is read out of the result and put into the expected text, so the test does not
  // depend on its value.
  const size_t eol = text.find("\r\n");
  const std::string announced = text.substr(head.size(), eol - head.size());
  const std::string b = "--" + announced;  // the delimiter lines are two characters longer
  // Two dashes plus an announced boundary of 39 characters.
  EXPECT_EQ(b.size(), 41u);
  // Multipart values go out raw, with quotes and "&" unescaped. The file that was not chosen keeps
  // its part but has an empty body, and the closing delimiter ends in two more dashes.
  const std::string want = head + announced + "\r\n\r\n" +                                                       //
                           b + "\r\nContent-Disposition: form-data; name=\"t\"\r\n\r\na \"quoted\" & raw\r\n" +  //
                           b + "\r\nContent-Disposition: form-data; name=\"f1\"; filename=\"note.txt\"\r\n" +
                           "Content-Type: text/plain\r\n\r\nline one\nline two\n\r\n" +  //
                           b + "\r\nContent-Disposition: form-data; name=\"f2\"; filename=\"photo.JPG?x=1\"\r\n" +
                           "Content-Type: application/octet-stream\r\n\r\n\r\n" +  //
                           b + "\r\nContent-Disposition: form-data; name=\"f3\"; filename=\"\"\r\n" +
                           "Content-Type: application/octet-stream\r\n\r\n\r\n" +  //
                           b + "--\r\n";
  EXPECT_EQ(text, want);
  // Chosen, the same file is sent whole.
  form_allowUpload("ms0:/photo.JPG");
  EXPECT_NE(Encode().find("application/octet-stream\r\n\r\nJPEGDATA\r\n"), std::string::npos);
  EXPECT_EQ(file_term(), 0);
}

TEST(FormEncodeParts, EscapesTypesAndSearch) {
  struct Escape {
    uint8_t byte;
    const char* text;
  };
  // Letters, digits and "-", "_", "." and "*" stay as they are, a space becomes "+", and "~" is
  // escaped.
  const Escape escapes[] = {{' ', "+"}, {'-', "-"},   {'_', "_"},   {'.', "."},    {'*', "*"},   {'Z', "Z"},
                            {'0', "0"}, {'&', "%26"}, {'~', "%7E"}, {0xFF, "%FF"}, {'\n', "%0A"}};
  for (const Escape& e : escapes) {
    // Room for the longest result, such as "%FF", and its terminating zero.
    char buffer[4];
    form_escapeByte(buffer, e.byte);
    EXPECT_STREQ(buffer, e.text) << int(e.byte);
  }
  struct Type {
    const char* name;
    const char* type;
  };
  // Names without a dot, with a dot only in the folder, or ending in ".JPG" get the general
  // octet-stream type.
  const Type types[] = {{"a.txt", "text/plain"},
                        {"b.htm", "text/html"},
                        {"dir.x/readme", "application/octet-stream"},
                        {"photo.JPG", "application/octet-stream"},
                        {"c.jpeg", "image/jpeg"},
                        {"noext", "application/octet-stream"},
                        {"dir.css", "text/css"},
                        {"p.png", "image/png"}};
  for (const Type& t : types) EXPECT_STREQ(form_fileType(t.name), t.type) << t.name;
  // The zero at index 2 would end a string search. With the length of 9 passed in, the search goes
  // on and finds "--x" at index 5.
  const char bytes[] = "ab\0cd--xy";
  EXPECT_EQ(form_memfind(bytes, 9, "--x"), bytes + 5);
  EXPECT_EQ(form_memfind(bytes, 9, "zz"), nullptr);
}

TEST_F(FormEncodeTest, ResetRestoresTheDefaults) {
  wgt_Node* box = wgt_createCheckBox(root_, nullptr);
  wgt_Node* text = Input("changed");
  wgt_Node* area = wgt_createTextArea(root_);
  wgt_textareaSetText(area, "changed");
  wgt_Node* combo = wgt_createDropDown(root_);
  wgt_comboAddItem(combo, "a", 0);
  wgt_comboAddItem(combo, "b", 1);
  wgt_comboSetSelected(combo, 0);
  Control(u"INPUT", {{u"TYPE", u"checkbox"}, {u"CHECKED", u""}}, box);
  Control(u"INPUT", {{u"VALUE", u"default"}}, text);
  dom_Node* ta = Control(u"TEXTAREA", {}, area, 1);
  dom_appendChild(ta, Txt(u"first text"));
  dom_Node* select = Control(u"SELECT", {}, combo);
  dom_appendChild(select, El(u"OPTION"));
  dom_Node* chosen = El(u"OPTION");
  dom_setAttribute(chosen, S(u"SELECTED"), S(u""));
  dom_appendChild(select, chosen);
  // Only the form node is passed, so the controls are found without the fixture's chain. Each
  // default has its own source: CHECKED, VALUE, the TEXTAREA's child text and the SELECTED option.
  form_reset(form_);
  EXPECT_EQ(wgt_getChecked(box), 1);
  char* t = wgt_inputGetText(text);
  EXPECT_STREQ(t, "default");
  // Widget texts are released with E_hostFree, unlike the encoder's result, which goes to E_free.
  E_hostFree(t);
  t = wgt_textareaGetText(area);
  EXPECT_STREQ(t, "first text");
  E_hostFree(t);
  EXPECT_EQ(wgt_comboGetSelected(combo), 1);
}

}  // namespace
}  // namespace quj_test
