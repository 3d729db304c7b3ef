// Form controls on pages built with the fixed-metric font (every half-width character 8 x 16): the
// kind record, size, colours and focus entry each control gets, the OPTION rules, the widgets placed
// over the controls with the SELECT and radio-group rules, a golden picture of every control's default
// look, activation (check boxes, radio groups, reset), submission by GET and POST and to a "proc:"
// action, and the values a page gets back from the history.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/host/api/Core.h"
#include "browser/host/view/FormControl.h"
#include "browser/layout/LoBuild.h"
#include "browser/layout/LoFocus.h"
#include "browser/layout/LoInput.h"
#include "browser/loader/dom/DomApi.h"
#include "browser/loader/dom/DomNode.h"
#include "browser/loader/page/PsRequest.h"
#include "tests/browser/layout/PaintedPageFixture.h"

namespace {

// A queued submission, its texts read out.
struct Submission {
  int code;
  int method;
  std::string url, referrer, data;
};

// The events the form code raises, as the script task is handed them: "type:NAME" of the element. With
// gTakeEvents set a handler takes each one (the script task then owns the payload, kept in gTaken for
// the answer); the related node of the last event is kept.
std::vector<std::string> gHeard;
bool gTakeEvents = false;
void* gRelated = nullptr;
void* gTaken = nullptr;

int HearEvent(ps_Body* body) {
  js_EventRecord record;
  memcpy(&record, static_cast<uint8_t*>(body->payload.get()) + 4, sizeof record);
  char* name = lo_getAttrText(static_cast<dom_Node*>(record.target.get()), "NAME");
  const char* type = record.type == JS_EV_CHANGE   ? "change"
                     : record.type == JS_EV_BLUR   ? "blur"
                     : record.type == JS_EV_FOCUS  ? "focus"
                     : record.type == JS_EV_SUBMIT ? "submit"
                     : record.type == JS_EV_RESET  ? "reset"
                     : record.type == JS_EV_CLICK  ? "click"
                                                   : "other";
  gHeard.push_back(std::string(type) + ":" + (name ? name : "?"));
  if (name) E_free(nullptr, name);
  gRelated = record.related.get();
  if (!gTakeEvents) return 0;  // no handler: the payload stays with the layout
  if (gTaken) E_free(nullptr, gTaken);
  gTaken = body->payload.get();
  return 1;
}

// A text input request (0x3b) as the host reads it.
struct TextRequest {
  int mode, inputMode, maxLength;
  std::string text;
};

class FormControlsTest : public lo_test::PaintedPageTest {
 protected:
  void SetUp() override {
    lo_test::PaintedPageTest::SetUp();
    lo_state.requests = {};  // what earlier tests left lived in their own pool
    lo_task->focusSession = lo_test::BoxPage::kSession;
    gHeard.clear();
    gTakeEvents = false;
    gRelated = nullptr;
    gTaken = nullptr;
  }
  void TearDown() override {
    if (gTaken) E_free(nullptr, gTaken);
    gTaken = nullptr;
    Drain();
    lo_setScriptEntries(nullptr);
    lo_setInputHooks(nullptr);
    lo_state.jsThread = 0;
    lo_test::PaintedPageTest::TearDown();
  }

  // The form hooks of the layout task, and a script task that hears the events of the given controls.
  static void ListenTo(const std::vector<lo_Box*>& controls) {
    lo_installFormHooks();
    lo_ScriptEntries entries{};
    entries.dispatchEvent = HearEvent;
    lo_setScriptEntries(&entries);
    lo_state.jsThread = 1;  // events go out only while a script thread is said to run
    for (lo_Box* b : controls) dom_setScriptObject(b->node, b->node);
  }

  // The text input requests queued since the last call (dropped with the other requests).
  std::vector<TextRequest> TextRequests() {
    std::vector<TextRequest> out;
    for (lo_Request* r = lo_state.requests.head; r; r = r->next) {
      if (r->body.code != PS_EV_LAYOUT_3B) continue;
      const auto* q = static_cast<const core_InputRequest*>(r->body.payload.get());
      EXPECT_EQ(r->body.length, int(sizeof(core_InputRequest)) + q->reserved + 1);
      out.push_back({q->zero, q->first, q->second, std::string(q->text, size_t(q->reserved))});
    }
    lo_dropRequests(&lo_state.requests, 0);
    return out;
  }

  // A page loader message with a payload {count, bytes} (0x310, 0x312).
  static void FieldMessage(int code, int32_t count, const std::string& bytes, int word4 = 0) {
    auto* payload = static_cast<char*>(E_calloc(nullptr, 4 + bytes.size() + 1));
    memcpy(payload, &count, 4);
    memcpy(payload + 4, bytes.data(), bytes.size());
    ps_Body body{MQ_PS, lo_test::BoxPage::kSession, 0, code, word4, 0, int(4 + bytes.size()), p32<void>(payload)};
    lo_pageMessage(&body);
  }
  // The host's answer: the length with its NUL, then the text.
  static void Answer(const std::string& text) {
    FieldMessage(LO_PS_SET_FIELD, int32_t(text.size() + 1), text + std::string(1, '\0'));
  }

  static std::string Shown(lo_Box* field) {
    char text[64] = {};
    fctl_getText(field, text, 63);
    return text;
  }

  std::vector<lo_Box*> Boxes(lo_Box* root, int elementId) {
    std::vector<lo_Box*> out;
    lo_test::CollectBoxes(root, elementId, out);
    return out;
  }

  // The requests queued since the last call; they are dropped with their payloads.
  std::vector<Submission> Drain() {
    std::vector<Submission> out;
    for (lo_Request* r = lo_state.requests.head; r; r = r->next) {
      if (r->body.code == PS_EV_LAYOUT_3A) continue;  // every layout reports the view state
      if (r->destination == LO_TO_IOM) continue;      // an image input's picture
      Submission s{r->body.code, r->body.arg4, "", "", ""};
      auto* bytes = static_cast<uint8_t*>(r->body.payload.get());
      if (bytes && r->body.code == PS_EV_SUBMIT) {
        const auto* record = reinterpret_cast<const ps_SubmitRecord*>(bytes);
        s.method = record->method;
        s.url.assign(record->url, size_t(record->urlLength));
        s.referrer.assign(record->referer, size_t(record->refererLength));
        s.data.assign(record->post, size_t(record->postLength));
      } else if (bytes && r->body.code == PS_EV_HOST_LINK) {
        s.url = reinterpret_cast<char*>(bytes + 8);
      }
      out.push_back(s);
    }
    lo_dropRequests(&lo_state.requests, 0);
    return out;
  }

  // The content box of a control box: where its widget must sit.
  static lo_Rect Content(const lo_Box* b) {
    const css_Style* s = b->style;
    const int l = s->margin[CSS_SIDE_LEFT] + s->borderWidth[CSS_SIDE_LEFT] + s->padding[CSS_SIDE_LEFT];
    const int t = s->margin[CSS_SIDE_TOP] + s->borderWidth[CSS_SIDE_TOP] + s->padding[CSS_SIDE_TOP];
    const int r = s->margin[CSS_SIDE_RIGHT] + s->borderWidth[CSS_SIDE_RIGHT] + s->padding[CSS_SIDE_RIGHT];
    const int bt = s->margin[CSS_SIDE_BOTTOM] + s->borderWidth[CSS_SIDE_BOTTOM] + s->padding[CSS_SIDE_BOTTOM];
    return {b->x + l, b->y + t, b->width - l - r, b->height - t - bt};
  }

  static int FocusEntries(lo_Box* document, lo_Box* box) {
    int n = 0;
    for (auto* e = static_cast<lo_FocusEntry*>(lo_docData(document)->focusFirst); e; e = e->next)
      n += e->box == box ? 1 : 0;
    return n;
  }

  // The page's boxes built again from its document, as when the page comes back from the history.
  lo_Box* Rebuild() { return LayOutAndPaint(lo_buildBoxes(box_.page(), 1)); }
  static void SetType(dom_Node* element, const char* type) {
    dom_String name = dom_strFromASCII("TYPE");
    dom_String value = dom_strFromASCII(type);
    dom_setAttribute(element, &name, &value);
    dom_freeString(&name);
    dom_freeString(&value);
  }

  // The script task's answer to the last event a handler took, as it sends it: the outcome (2: the
  // handler did not return false) and the event's payload handed back with a length word of 0.
  static void Answer(int outcome) {
    ps_Body answer{LO_SOURCE_SCRIPT, lo_test::BoxPage::kSession, 1, LO_JS_EVENT_DONE, outcome, 0, 0, p32<void>(gTaken)};
    gTaken = nullptr;
    lo_scriptMessage(&answer);
  }

  // Activation as the pad's activate command or a pointer click delivers it.
  // The default action of the command on the box, the pointer (for a pointer command) at x, y on the
  // screen.
  int Activate(lo_Box* box, int16_t code, int x = 0, int y = 0) {
    // Payloads live in the browser's pool (32-bit references).
    auto* command = static_cast<lo_InputCommand*>(E_calloc(nullptr, sizeof(lo_InputCommand)));
    *command = {code, 0, 0, x, y, LO_BUTTON_MAIN};
    ps_Body message{};
    message.code = 0x306;
    message.payload = p32<void>(command);
    const int r = lo_activateBox(&message, box, nullptr, x, y);
    E_free(nullptr, command);
    return r;
  }
};

TEST_F(FormControlsTest, EachInputTypeGetsItsRecordSizeAndColours) {
  struct Case {
    const char* input;
    int kind;
    const char* caption;  // input buttons
    int subtype;          // text fields
    int contentWidth, contentHeight;
    uint32_t background;
  };
  // Text fields: 8 per character + 4 by 16 + 4; a caption's width + 4; marks twice "m" square.
  const Case cases[] = {
      {"<input>", LO_BOX_TEXTFIELD, nullptr, LO_FIELD_TEXT, 84, 20, 0xFFFFFF},
      {"<input type=bogus size=3>", LO_BOX_TEXTFIELD, nullptr, LO_FIELD_TEXT, 28, 20, 0xFFFFFF},
      {"<input type=PassWord size=4>", LO_BOX_TEXTFIELD, nullptr, LO_FIELD_PASSWORD, 36, 20, 0xFFFFFF},
      {"<input type=submit>", LO_BOX_INPUTBUTTON, "SUBMIT", 0, 52, 20, 0xCCCCCC},
      {"<input type=reset>", LO_BOX_INPUTBUTTON, "RESET", 0, 44, 20, 0xCCCCCC},
      {"<input type=submit value=Go>", LO_BOX_INPUTBUTTON, "Go", 0, 20, 20, 0xCCCCCC},
      {"<input type=button>", LO_BOX_INPUTBUTTON, nullptr, 0, 16, 16, 0xCCCCCC},
      {"<input type=checkbox>", LO_BOX_CHECKBOX, nullptr, 0, 16, 16, 0xCCCCCC},
      {"<input type=radio name=r>", LO_BOX_RADIO, nullptr, 0, 16, 16, 0xCCCCCC},
      {"<input type=submit style=\"width: 70px\">", LO_BOX_INPUTBUTTON, "SUBMIT", 0, 70, 20, 0xCCCCCC},
  };
  for (const Case& c : cases) {
    Restart();
    std::vector<lo_Box*> boxes = BuildAndFind(std::string("<body><form>") + c.input + "</form></body>", LO_EL_INPUT);
    ASSERT_EQ(boxes.size(), 1u) << c.input;
    lo_Box* b = boxes[0];
    EXPECT_EQ(b->kind, c.kind) << c.input;
    const lo_Rect r = Content(b);
    EXPECT_EQ(r.width, c.contentWidth) << c.input;
    EXPECT_EQ(r.height, c.contentHeight) << c.input;
    EXPECT_EQ(b->style->margin[CSS_SIDE_LEFT], 2) << c.input;
    EXPECT_EQ(b->style->bgColor, c.background) << c.input;
    EXPECT_EQ(b->style->color, 0x000000u) << c.input;
    if (c.kind == LO_BOX_INPUTBUTTON) {
      const char* caption = lo_inputButtonData(b)->caption;
      EXPECT_STREQ(caption, c.caption) << c.input;
    }
    if (c.kind == LO_BOX_TEXTFIELD) {
      EXPECT_EQ(lo_fieldData(b)->subtype, c.subtype) << c.input;
    }
  }
}

TEST_F(FormControlsTest, HiddenFileAndDisabledControlsAndTheirFocusEntries) {
  lo_Box* d = Build(
      "<body><form action=go>"
      "<input type=hidden name=h value=1>"
      "<input type=file name=f>"
      "<input name=t disabled>"
      "<input name=u tabindex=-1>"
      "<button>Press</button>"
      "</form></body>");
  ASSERT_NE(d, nullptr);
  std::vector<lo_Box*> in = Boxes(d, LO_EL_INPUT);
  ASSERT_EQ(in.size(), 5u);  // the file control has two boxes
  EXPECT_EQ(in[0]->kind, LO_BOX_PLAIN);
  EXPECT_EQ(in[0]->data, nullptr);
  EXPECT_EQ(FocusEntries(d, in[0]), 0);

  // The file field and its browse button; the button is the focus entry, the field the element's box.
  EXPECT_EQ(in[1]->kind, LO_BOX_TEXTFIELD);
  EXPECT_EQ(in[1]->style->whiteSpace, CSS_WS_NOWRAP);
  EXPECT_EQ(in[2]->kind, LO_BOX_INPUTBUTTON);
  EXPECT_STREQ(lo_inputButtonData(in[2])->caption, "\xE5\x8F\x82\xE7\x85\xA7");
  EXPECT_EQ(in[2]->node, in[1]->node);
  EXPECT_EQ(in[1]->node->layoutBox, in[1]);
  EXPECT_EQ(FocusEntries(d, in[1]), 0);
  EXPECT_EQ(FocusEntries(d, in[2]), 1);

  // A disabled control has no focus entry but stays in its form; TABINDEX -1 counts as 0.
  EXPECT_EQ(in[3]->disabled, 1);
  EXPECT_EQ(FocusEntries(d, in[3]), 0);
  ASSERT_EQ(FocusEntries(d, in[4]), 1);
  for (auto* e = static_cast<lo_FocusEntry*>(lo_docData(d)->focusFirst); e; e = e->next)
    if (e->box == in[4]) {
      EXPECT_EQ(e->tabIndex, 0);
    }
  lo_FormEntry* form = lo_findFormEntry(d, in[3]->node);
  ASSERT_NE(form, nullptr);
  int controls = 0;
  for (lo_FormControl* c = form->form.controls; c; c = c->next) ++controls;
  EXPECT_EQ(controls, 5);  // hidden, file, the two text fields and the button

  // BUTTON: an inline-block with the raised border colours.
  std::vector<lo_Box*> buttons = Boxes(d, LO_EL_BUTTON);
  ASSERT_EQ(buttons.size(), 1u);
  const css_Style* s = buttons[0]->style;
  EXPECT_EQ(buttons[0]->kind, LO_BOX_BUTTON);
  EXPECT_EQ(buttons[0]->flow, LO_FLOW_INLINE_BLOCK);
  EXPECT_EQ(s->borderColor[CSS_SIDE_TOP], 0xEEEEEEu);
  EXPECT_EQ(s->borderColor[CSS_SIDE_RIGHT], 0x444444u);
  EXPECT_EQ(s->borderWidth[CSS_SIDE_LEFT], 2);
  EXPECT_EQ(s->bgColor, 0xCCCCCCu);
}

TEST_F(FormControlsTest, OptionsTakeTheirLabelsValuesAndSelection) {
  struct Case {
    const char* select;
    std::vector<std::string> labels;
    std::vector<const char*> values;  // nullptr: no value
    std::vector<int> selected;
  };
  const Case cases[] = {
      {"<select><option value=a>One<option>  Two  words <option value=\"\">Three</select>",
       {"One", "Two words", "Three"},
       {"a", "Two words", nullptr},
       {0, 0, 0}},
      {"<select><option selected>A<option selected>B</select>", {"A", "B"}, {"A", "B"}, {1, 0}},
      {"<select multiple><option selected>A<option selected>B</select>", {"A", "B"}, {"A", "B"}, {1, 1}},
      {"<select><option></select>", {""}, {""}, {0}},
  };
  for (const Case& c : cases) {
    Restart();
    std::vector<lo_Box*> boxes = BuildAndFind(std::string("<body><form>") + c.select + "</form></body>", LO_EL_SELECT);
    ASSERT_EQ(boxes.size(), 1u) << c.select;
    size_t i = 0;
    for (lo_Option* o = lo_selectData(boxes[0])->first; o; o = o->next, ++i) {
      ASSERT_LT(i, c.labels.size()) << c.select;
      EXPECT_EQ(o->label, c.labels[i]) << c.select;
      if (c.values[i]) {
        EXPECT_STREQ(o->value, c.values[i]) << c.select;
      } else {
        EXPECT_EQ(o->value, nullptr) << c.select;
      }
      EXPECT_EQ(o->selected, c.selected[i]) << c.select << " option " << i;
    }
    EXPECT_EQ(i, c.labels.size()) << c.select;
  }
}

TEST_F(FormControlsTest, WidgetsSitOnTheContentBoxesAndFollowTheSelectRules) {
  lo_Box* d = Show(
      "<body><form>"
      "<input name=t value=hello maxlength=2><textarea name=a>Line</textarea>"
      "<select name=s1><option>A<option>B</select>"
      "<select name=s2 size=2><option>A<option selected>B</select>"
      "<select name=s3 size=1 multiple><option>A</select>"
      "<select name=s4><option selected>A<option selected>B<option>C</select>"
      "<input type=radio name=r checked><input type=radio name=r><input type=radio name=q>"
      "</form></body>");
  ASSERT_NE(d, nullptr);
  std::vector<lo_Box*> in = Boxes(d, LO_EL_INPUT);
  std::vector<lo_Box*> sel = Boxes(d, LO_EL_SELECT);
  std::vector<lo_Box*> area = Boxes(d, LO_EL_TEXTAREA);
  ASSERT_EQ(in.size(), 4u);
  ASSERT_EQ(sel.size(), 4u);
  ASSERT_EQ(area.size(), 1u);

  for (lo_Box* b : {in[0], in[1], in[2], in[3], sel[0], sel[1], sel[2], sel[3], area[0]}) {
    wgt_Node* w = Widget(b);
    ASSERT_NE(w, nullptr);
    const lo_Rect r = Content(b);
    int x = 0, y = 0, width = 0, height = 0;
    wgt_getPosition(w, &x, &y);
    wgt_getSize(w, &width, &height);
    EXPECT_EQ(x, r.x);
    EXPECT_EQ(y, r.y);
    EXPECT_EQ(width, r.width);
    EXPECT_EQ(height, r.height);
  }
  // The initial text is shown whole although it is longer than MAXLENGTH; the TEXTAREA shows its text.
  char text[16];
  EXPECT_EQ(fctl_getText(in[0], text, 15), 5);
  EXPECT_STREQ(text, "hello");
  EXPECT_EQ(fctl_getText(area[0], text, 15), 4);

  // A single-row SELECT is a drop-down showing its first option; SIZE 2, or MULTIPLE even with SIZE 1,
  // make list boxes.
  EXPECT_EQ(Widget(sel[0])->flags & WGT_TYPE_MASK, uint32_t(WGT_DROPDOWN));
  EXPECT_EQ(fctl_getSelectedIndex(sel[0]), 0);
  EXPECT_EQ(lo_selectData(sel[0])->first->selected, 1);
  EXPECT_EQ(Widget(sel[1])->flags & WGT_TYPE_MASK, uint32_t(WGT_LISTBOX));
  EXPECT_EQ(fctl_isOptionSelected(sel[1], 1), 1);
  EXPECT_EQ(fctl_isOptionSelected(sel[1], 0), 0);
  EXPECT_EQ(Widget(sel[2])->flags & WGT_TYPE_MASK, uint32_t(WGT_LISTBOX));
  // Two SELECTED options of a drop-down: the builder takes the first; a record with several selected
  // (as a script leaves it) keeps only the last at the next update.
  EXPECT_EQ(fctl_getSelectedIndex(sel[3]), 0);
  std::vector<lo_Option*> options;
  for (lo_Option* o = lo_selectData(sel[3])->first; o; o = o->next) options.push_back(o);
  ASSERT_EQ(options.size(), 3u);
  EXPECT_EQ(options[1]->selected, 0);
  for (lo_Option* o : options) o->selected = 1;
  lo_beginChange();
  EXPECT_EQ(lo_paintDocument(d), LO_WIDGET_OK);
  lo_endChange();
  EXPECT_EQ(fctl_getSelectedIndex(sel[3]), 2);
  EXPECT_EQ(options[0]->selected + options[1]->selected + options[2]->selected, 1);
  EXPECT_EQ(lo_selectRegisterFind(Widget(sel[1])), sel[1]);

  // The two buttons named r share a group widget; q has its own.
  EXPECT_EQ(wgt_getRadioGroup(Widget(in[1])), wgt_getRadioGroup(Widget(in[2])));
  EXPECT_NE(wgt_getRadioGroup(Widget(in[1])), wgt_getRadioGroup(Widget(in[3])));
  EXPECT_EQ(fctl_getRadioChecked(in[1]), 1);

  // A second update makes no new widget.
  wgt_Node* before = Widget(in[0]);
  lo_beginChange();
  EXPECT_EQ(lo_paintDocument(d), LO_WIDGET_OK);
  lo_endChange();
  EXPECT_EQ(Widget(in[0]), before);
}

TEST_F(FormControlsTest, DefaultLooksGoldenPicture) {
  ASSERT_NE(Show("<body bgcolor=#E0F0FF><form>"
                 "<input value=text> <input type=password value=secret><br>"
                 "<input type=checkbox checked> <input type=checkbox> "
                 "<input type=radio name=r checked> <input type=radio name=r><br>"
                 "<input type=submit> <input type=reset> <input type=button value=Button> <input type=button><br>"
                 "<select size=3><option>One<option selected>Two<option>Three</select><br>"
                 "<select><option>First<option>Second</select><br>"
                 "<textarea cols=12 rows=2>Two lines of text</textarea> <input type=file> "
                 "<input disabled value=off><br>"
                 "<button>Inside</button>"
                 "</form></body>"),
            nullptr);
  Frame();
  ExpectScreen("controls");
}

TEST_F(FormControlsTest, CheckBoxesAndRadioButtonsActivate) {
  lo_Box* d = Show(
      "<body><form><input type=checkbox name=c>"
      "<input type=radio name=r value=1 checked><input type=radio name=r value=2>"
      "</form><form><input type=radio name=r value=3 checked></form></body>");
  ASSERT_NE(d, nullptr);
  std::vector<lo_Box*> in = Boxes(d, LO_EL_INPUT);
  ASSERT_EQ(in.size(), 4u);

  // The activate command toggles; a pointer click has toggled the widget already and is only read.
  EXPECT_EQ(Activate(in[0], LO_IN_ACTIVATE), 0);
  EXPECT_EQ(fctl_getChecked(in[0]), 1);
  EXPECT_EQ(lo_toggleData(in[0])->checked, 1);
  fctl_setChecked(in[0], 0);
  EXPECT_EQ(Activate(in[0], LO_IN_CLICK), 0);
  EXPECT_EQ(fctl_getChecked(in[0]), 0);
  EXPECT_EQ(lo_toggleData(in[0])->checked, 0);

  // Checking the second r of the first form unchecks the first only, not the r of the other form.
  EXPECT_EQ(Activate(in[2], LO_IN_ACTIVATE), 0);
  EXPECT_EQ(fctl_getRadioChecked(in[2]), 1);
  EXPECT_EQ(fctl_getRadioChecked(in[1]), 0);
  EXPECT_EQ(lo_toggleData(in[1])->checked, 0);
  EXPECT_EQ(fctl_getRadioChecked(in[3]), 1);
  EXPECT_EQ(lo_toggleData(in[3])->checked, 1);
}

TEST_F(FormControlsTest, SubmissionQueuesTheFormData) {
  const std::string page = lo_test::BoxPage::kUrl;
  struct Case {
    const char* form;
    Submission want;
  };
  const Case cases[] = {
      {"<form action=find.cgi>", {PS_EV_SUBMIT, 0, "http://island.example/dir/find.cgi?q=a+b&n=2", page, ""}},
      {"<form action=\"find.cgi?old=1#top\">",
       {PS_EV_SUBMIT, 0, "http://island.example/dir/find.cgi?q=a+b&n=2", page, "#top"}},
      {"<form>", {PS_EV_SUBMIT, 0, "http://island.example/dir/page.html?q=a+b&n=2", page, ""}},
      {"<form action=/post.cgi method=PoSt>",
       {PS_EV_SUBMIT, 1, "http://island.example/post.cgi", page,
        "Content-Type: application/x-www-form-urlencoded\r\n\r\nq=a+b&n=2"}},
      {"<form action=\"proc://shop/buy\" method=post>", {PS_EV_HOST_LINK, 0, "proc://shop/buy", "", ""}},
  };
  for (const Case& c : cases) {
    Restart();
    lo_Box* d = Show(std::string("<body>") + c.form +
                     "<input name=q value=\"a b\"><select name=n><option>1<option selected>2</select>"
                     "<input type=password name=p value=pw disabled><input type=submit></form></body>");
    ASSERT_NE(d, nullptr);
    std::vector<lo_Box*> in = Boxes(d, LO_EL_INPUT);
    ASSERT_EQ(in.size(), 3u);
    EXPECT_EQ(Activate(in[2], LO_IN_ACTIVATE), 0) << c.form;
    const std::vector<Submission> sent = Drain();
    ASSERT_EQ(sent.size(), 1u) << c.form;
    EXPECT_EQ(sent[0].code, c.want.code) << c.form;
    EXPECT_EQ(sent[0].url, c.want.url) << c.form;
    if (c.want.code != PS_EV_SUBMIT) continue;
    EXPECT_EQ(sent[0].method, c.want.method) << c.form;
    EXPECT_EQ(sent[0].referrer, c.want.referrer) << c.form;
    EXPECT_EQ(sent[0].data, c.want.data) << c.form;
  }
}

// Activating a submit button or an image input raises submit on the form first, a reset button reset.
// Without a handler the form is submitted or reset at once; a handler that takes the event holds the
// action back, and the script task's answer (the handler did not return false) acts for the control.
TEST_F(FormControlsTest, SubmitAndResetControlsRaiseTheFormsEventFirst) {
  struct Case {
    size_t control;  // 1 submit, 2 image, 3 reset
    bool taken;
    const char* heard;
    size_t submissions;
    const char* fieldAfter;  // the text field after the action (typed "typed" before it)
  };
  const Case cases[] = {
      {1, false, "submit:f", 1, "typed"}, {1, true, "submit:f", 0, "typed"}, {2, false, "submit:f", 1, "typed"},
      {2, true, "submit:f", 0, "typed"},  {3, false, "reset:f", 0, "a"},     {3, true, "reset:f", 0, "typed"},
  };
  for (const Case& c : cases) {
    Restart();
    lo_Box* d = Show(
        "<body><form name=f action=go.cgi><input name=q value=a><input type=submit name=s value=go>"
        "<input type=image name=i src=x.png width=20 height=10><input type=reset name=r value=no></form></body>");
    ASSERT_NE(d, nullptr);
    const std::vector<lo_Box*> in = Boxes(d, LO_EL_INPUT);
    const std::vector<lo_Box*> forms = Boxes(d, LO_EL_FORM);
    ASSERT_EQ(in.size(), 4u);
    ASSERT_EQ(forms.size(), 1u);
    ListenTo(forms);
    gHeard.clear();
    gTakeEvents = c.taken;
    fctl_setText(in[0], "typed");
    Activate(in[c.control], LO_IN_ACTIVATE);
    EXPECT_EQ(gHeard, std::vector<std::string>{c.heard}) << c.control << " " << c.taken;
    EXPECT_EQ(Drain().size(), c.submissions) << c.control << " " << c.taken;
    EXPECT_EQ(Shown(in[0]), c.fieldAfter) << c.control << " " << c.taken;
    if (!c.taken) continue;
    // The event names the control that raised it; the answer lets that control act.
    EXPECT_EQ(gRelated, static_cast<void*>(in[c.control]->node)) << c.control;
    Answer(2);
    EXPECT_EQ(Drain().size(), c.control == 3 ? 0u : 1u) << c.control;
    EXPECT_EQ(Shown(in[0]), c.control == 3 ? "a" : "typed") << c.control;
  }
}

// An image input activated by the pointer sends the pointer's place in the image (the screen position
// plus the page's scroll, less the image box's place), also when the form's submit handler held the
// submission back and its answer lets it go on; activated otherwise, (0, 0).
TEST_F(FormControlsTest, AnImageInputSendsWhereThePointerHitIt) {
  lo_Box* d = Show(
      "<body><div style='height: 400px'>x</div><form action=go.cgi>"
      "<input type=image name=i src=x.png width=40 height=30></form><div style='height: 400px'>y</div></body>");
  ASSERT_NE(d, nullptr);
  const std::vector<lo_Box*> in = Boxes(d, LO_EL_INPUT);
  const std::vector<lo_Box*> forms = Boxes(d, LO_EL_FORM);
  ASSERT_EQ(in.size(), 1u);
  ASSERT_EQ(forms.size(), 1u);
  lo_Box* image = in[0];
  lo_scrollDocument(d, 0, 300);
  int sx = 0, sy = 0, vw = 0, vh = 0;
  lo_getView(d, &sx, &sy, &vw, &vh);
  ASSERT_EQ(sy, 300);
  struct Case {
    int16_t command;
    int dx, dy;  // the pointer from the image box's corner
    const char* query;
  };
  const Case cases[] = {
      {LO_IN_CLICK, 7, 5, "i.x=7&i.y=5"},
      {LO_IN_RELEASE, 12, 0, "i.x=12&i.y=0"},
      {LO_IN_ACTIVATE, 7, 5, "i.x=0&i.y=0"},
      {LO_IN_ACCESS_KEY, 7, 5, "i.x=0&i.y=0"},
  };
  for (bool handler : {false, true}) {
    if (handler) ListenTo(forms);
    gTakeEvents = handler;
    for (const Case& c : cases) {
      Activate(image, c.command, image->x + c.dx - sx, image->y + c.dy - sy);
      if (handler) {
        EXPECT_TRUE(Drain().empty()) << c.command << ": the handler holds the submission back";
        Answer(2);
      }
      const std::vector<Submission> sent = Drain();
      ASSERT_EQ(sent.size(), 1u) << c.command << " handler " << handler;
      EXPECT_EQ(sent[0].url, std::string("http://island.example/dir/go.cgi?") + c.query)
          << c.command << " handler " << handler;
    }
  }
}

// The view's focus follows the focused entry: a control's widget gets it; a missing entry, a disabled
// control and an entry focused again whose box has no widget of its own leave it on the document.
TEST_F(FormControlsTest, ADisabledOrMissingFocusEntryLeavesTheViewFocusOnTheDocument) {
  lo_Box* d = Show("<body><a href=a.html>link</a><input name=on><input name=off disabled></body>");
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->widget, nullptr);
  const std::vector<lo_Box*> in = Boxes(d, LO_EL_INPUT);
  const std::vector<lo_Box*> links = Boxes(d, LO_EL_A);
  ASSERT_EQ(in.size(), 2u);
  ASSERT_FALSE(links.empty());
  // A disabled control has no entry of its own: the test gives it one, as a script may focus it.
  auto entryOf = [&](lo_Box* b) {
    lo_FocusEntry* e = lo_findFocusEntry(d, b);
    return e ? e : lo_addFocusEntry(d, LO_FOCUS_ELEMENT, b, 0, nullptr);
  };
  lo_FocusEntry* link = entryOf(links[0]);
  lo_FocusEntry* on = entryOf(in[0]);
  lo_FocusEntry* off = entryOf(in[1]);
  ASSERT_TRUE(link && on && off);
  auto focused = [] { return view_inspect().focus; };
  auto* document = static_cast<wgt_Node*>(d->widget);
  lo_setFocus(d, on, LO_FOCUS_GIVE);
  EXPECT_EQ(focused(), Widget(in[0]));
  lo_setFocus(d, off, LO_FOCUS_GIVE);
  EXPECT_EQ(focused(), document) << "a disabled control";
  lo_setFocus(d, on, LO_FOCUS_GIVE);
  lo_setFocus(d, nullptr, LO_FOCUS_GIVE);
  EXPECT_EQ(focused(), document) << "no entry";
  lo_setFocus(d, on, LO_FOCUS_GIVE);
  lo_setFocus(d, on, LO_FOCUS_TAKE_AWAY);
  EXPECT_EQ(focused(), document) << "the focus taken away";
  lo_setFocus(d, link, LO_FOCUS_GIVE);
  wgt_setFocus(Widget(in[0]), 1);
  lo_setFocus(d, link, LO_FOCUS_GIVE);
  EXPECT_EQ(focused(), document) << "a link focused again";
}

// The scripts' submit() on a form and click() on a checkbox reach the form code through the hooks the
// layout task installs at its start: the form's data is queued, the box is checked (no handler takes
// either here).
TEST_F(FormControlsTest, AScriptsSubmitAndClickActOnTheForm) {
  lo_installFormHooks();
  lo_Box* d = Show(
      "<body><form id=f action=find.cgi><input name=q value=a><input type=checkbox id=c name=c value=1>"
      "</form></body>");
  ASSERT_NE(d, nullptr);
  std::vector<lo_Box*> forms = Boxes(d, LO_EL_FORM), in = Boxes(d, LO_EL_INPUT);
  ASSERT_EQ(forms.size(), 1u);
  ASSERT_EQ(in.size(), 2u);
  auto scriptAction = [](int action, dom_Node* node) {
    ps_Body body{LO_SOURCE_SCRIPT, lo_test::BoxPage::kSession, 0, LO_JS_FORM_ACTION, action, 0, 0, p32<void>(node)};
    lo_scriptMessage(&body);
  };
  constexpr int kSubmit = 0, kClick = 2;
  scriptAction(kClick, in[1]->node);
  EXPECT_EQ(fctl_getChecked(in[1]), 1);
  scriptAction(kSubmit, forms[0]->node);
  const std::vector<Submission> sent = Drain();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].url, "http://island.example/dir/find.cgi?q=a&c=1");
  lo_setInputHooks(nullptr);
}

TEST_F(FormControlsTest, ValuesComeBackWithThePageButNotPasswords) {
  const std::string html =
      "<body><form><input name=t><input type=password name=p><input type=checkbox name=c>"
      "<select name=s><option>A<option>B<option>C</select><textarea name=a>source</textarea></form></body>";
  lo_Box* d = Show(html);
  ASSERT_NE(d, nullptr);
  std::vector<lo_Box*> in = Boxes(d, LO_EL_INPUT);
  ASSERT_EQ(in.size(), 3u);
  fctl_setText(in[0], "typed");
  fctl_setText(in[1], "secret");
  fctl_setChecked(in[2], 1);
  fctl_setSelectedIndex(Boxes(d, LO_EL_SELECT)[0], 2);
  fctl_setText(Boxes(d, LO_EL_TEXTAREA)[0], "edited");
  const int session = lo_docData(d)->session;

  // Leaving the page saves the values in its session memo; building it again hands them out.
  lo_resetDocumentBox(d);
  ASSERT_NE(lo_memoFind(session), nullptr);
  lo_Box* again = Rebuild();
  ASSERT_EQ(again, d);
  in = Boxes(again, LO_EL_INPUT);
  ASSERT_EQ(in.size(), 3u);
  char text[32];
  fctl_getText(in[0], text, 31);
  EXPECT_STREQ(text, "typed");
  EXPECT_EQ(fctl_getText(in[1], text, 31), 0);
  EXPECT_EQ(fctl_getChecked(in[2]), 1);
  EXPECT_EQ(fctl_getSelectedIndex(Boxes(again, LO_EL_SELECT)[0]), 2);
  fctl_getText(Boxes(again, LO_EL_TEXTAREA)[0], text, 31);
  EXPECT_STREQ(text, "edited");
}

// A page left with its forms dropped has every form reset first, so it comes back from the history with
// the values its document gives, not the ones typed.
TEST_F(FormControlsTest, APageLeftWithItsFormsResetComesBackWithItsFirstValues) {
  lo_Box* d = Show(
      "<body><form><input name=t value=start><input type=checkbox name=c checked>"
      "<textarea name=a>source</textarea></form></body>");
  ASSERT_NE(d, nullptr);
  std::vector<lo_Box*> in = Boxes(d, LO_EL_INPUT);
  ASSERT_EQ(in.size(), 2u);
  fctl_setText(in[0], "typed");
  fctl_setChecked(in[1], 0);
  fctl_setText(Boxes(d, LO_EL_TEXTAREA)[0], "edited");
  lo_resetPageForms(box_.page());
  char text[32];
  fctl_getText(in[0], text, 31);
  EXPECT_STREQ(text, "start");
  EXPECT_EQ(fctl_getChecked(in[1]), 1);
  lo_resetDocumentBox(d);
  lo_Box* again = Rebuild();
  ASSERT_EQ(again, d);
  in = Boxes(again, LO_EL_INPUT);
  ASSERT_EQ(in.size(), 2u);
  fctl_getText(in[0], text, 31);
  EXPECT_STREQ(text, "start");
  EXPECT_EQ(fctl_getChecked(in[1]), 1);
  fctl_getText(Boxes(again, LO_EL_TEXTAREA)[0], text, 31);
  EXPECT_STREQ(text, "source");
}

TEST_F(FormControlsTest, AControlOfAnotherKindTakesNoSavedValueAndLeavesItForTheNext) {
  lo_Box* d = Show("<body><form><input name=t><input type=checkbox name=c></form></body>");
  ASSERT_NE(d, nullptr);
  std::vector<lo_Box*> in = Boxes(d, LO_EL_INPUT);
  ASSERT_EQ(in.size(), 2u);
  fctl_setText(in[0], "kept");
  fctl_setChecked(in[1], 1);
  dom_Node* const first = in[0]->node;
  dom_Node* const second = in[1]->node;
  lo_resetDocumentBox(d);  // the boxes are freed
  // The page changed: a check box first now. It takes nothing; the text field after it takes the text.
  SetType(first, "checkbox");
  SetType(second, "text");
  lo_Box* again = Rebuild();
  ASSERT_NE(again, nullptr);
  in = Boxes(again, LO_EL_INPUT);
  ASSERT_EQ(in.size(), 2u);
  EXPECT_EQ(fctl_getChecked(in[0]), 0);
  char text[16];
  fctl_getText(in[1], text, 15);
  EXPECT_STREQ(text, "kept");
}

// Activating a text field, a password or a text area asks the host for its text (0x3b with the mode, the
// IM input mode, MAXLENGTH and the text shown); the host's answer (0x312) becomes the focused field's
// text, a single-line field taking its first line.
TEST_F(FormControlsTest, TextFieldsAskTheHostForTheirTextAndTakeItsAnswer) {
  struct Case {
    const char* field;
    TextRequest want;
    const char* answer;
    const char* shown;
  };
  const Case cases[] = {
      {"<input name=f value=abc im=3 maxlength=8>", {LO_TEXT_INPUT_TEXT, 3, 8, "abc"}, "one\ntwo", "one"},
      {"<input type=password name=f value=pw>", {LO_TEXT_INPUT_PASSWORD, -1, -1, "pw"}, "secret", "secret"},
      {"<textarea name=f>two\nlines</textarea>", {LO_TEXT_INPUT_TEXTAREA, -1, -1, "two\r\nlines"}, "a\nb", "a\r\nb"},
      {"<input name=f>", {LO_TEXT_INPUT_TEXT, -1, -1, ""}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    Restart();
    lo_Box* d = Show(std::string("<body><form>") + c.field + "</form></body>");
    ASSERT_NE(d, nullptr);
    std::vector<lo_Box*> fields = Boxes(d, LO_EL_INPUT);
    if (fields.empty()) fields = Boxes(d, LO_EL_TEXTAREA);
    ASSERT_EQ(fields.size(), 1u);
    lo_focusBox(d, fields[0], LO_FOCUS_GIVE);
    EXPECT_EQ(Activate(fields[0], LO_IN_ACTIVATE), 0);
    const std::vector<TextRequest> asked = TextRequests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].mode, c.want.mode);
    EXPECT_EQ(asked[0].inputMode, c.want.inputMode);
    EXPECT_EQ(asked[0].maxLength, c.want.maxLength);
    EXPECT_EQ(asked[0].text, c.want.text);
    fctl_setText(fields[0], "before");
    Answer(c.answer);
    EXPECT_EQ(Shown(fields[0]), c.shown);
  }
}

// A read-only field asks nothing; answers with a count of 0, a count beyond their payload, or for a focus
// that is not a text field change nothing; text entry (0x310) replaces the field's selection (the view
// keeps none: the text goes in front) only when its word 4 is 0.
TEST_F(FormControlsTest, AnswersOnlyReachAFocusedFieldTheyFit) {
  lo_Box* d = Show(
      "<body><form><input name=r readonly value=fixed><input name=t value=old>"
      "<input type=checkbox name=c></form></body>");
  ASSERT_NE(d, nullptr);
  std::vector<lo_Box*> in = Boxes(d, LO_EL_INPUT);
  ASSERT_EQ(in.size(), 3u);
  lo_focusBox(d, in[0], LO_FOCUS_GIVE);
  EXPECT_EQ(Activate(in[0], LO_IN_ACTIVATE), 0);
  EXPECT_TRUE(TextRequests().empty());
  Answer("typed");
  EXPECT_EQ(Shown(in[0]), "fixed");

  lo_focusBox(d, in[1], LO_FOCUS_GIVE);
  FieldMessage(LO_PS_SET_FIELD, 0, "zero");
  FieldMessage(LO_PS_SET_FIELD, 100, "short");
  FieldMessage(LO_PS_SET_FIELD, -5, "negative");
  EXPECT_EQ(Shown(in[1]), "old");
  FieldMessage(LO_PS_TEXT_ENTRY, 4, "new", 1);
  EXPECT_EQ(Shown(in[1]), "old");
  FieldMessage(LO_PS_TEXT_ENTRY, 4, std::string("new", 4));
  EXPECT_EQ(Shown(in[1]), "newold");

  lo_focusBox(d, in[2], LO_FOCUS_GIVE);
  Answer("box");
  EXPECT_EQ(fctl_getChecked(in[2]), 0);
  EXPECT_EQ(Shown(in[1]), "newold");
}

// A text field the player changed raises change when it loses the focus, before its blur; one left as
// it was raises none.
TEST_F(FormControlsTest, AnEditedFieldRaisesChangeWhenItLosesTheFocus) {
  lo_Box* d = Show("<body><form><input name=f value=a><input name=g value=b></form></body>");
  ASSERT_NE(d, nullptr);
  std::vector<lo_Box*> in = Boxes(d, LO_EL_INPUT);
  ASSERT_EQ(in.size(), 2u);
  ListenTo(in);
  lo_focusBox(d, in[1], LO_FOCUS_GIVE);  // the page starts with f focused
  lo_focusBox(d, in[0], LO_FOCUS_GIVE);
  Answer("typed");
  lo_focusBox(d, in[1], LO_FOCUS_GIVE);
  lo_focusBox(d, in[0], LO_FOCUS_GIVE);
  lo_focusBox(d, in[1], LO_FOCUS_GIVE);
  const std::vector<std::string> want = {"blur:f",  "focus:g", "blur:g",  "focus:f", "change:f", "blur:f",
                                         "focus:g", "blur:g",  "focus:f", "blur:f",  "focus:g"};
  EXPECT_EQ(gHeard, want);
}

// The view's report of a new selection (command 24 with the widget) updates the SELECT's options and
// raises change; a report without a change, or for a widget no SELECT has, raises nothing.
TEST_F(FormControlsTest, ASelectionChangedOnScreenReachesTheOptionsAndTheScripts) {
  lo_Box* d = Show(
      "<body><form><select name=s><option>A<option>B<option>C</select>"
      "<select name=m multiple><option>X<option selected>Y</select></form></body>");
  ASSERT_NE(d, nullptr);
  std::vector<lo_Box*> sel = Boxes(d, LO_EL_SELECT);
  ASSERT_EQ(sel.size(), 2u);
  ListenTo(sel);
  auto report = [](wgt_Node* widget) {
    auto* c = static_cast<lo_InputCommand*>(E_calloc(nullptr, sizeof(lo_InputCommand)));
    *c = {LO_IN_SELECT_CHANGED, 0, int32_t(p32<wgt_Node>(widget).raw()), 0, 0, 0};
    ps_Body body{MQ_PS, lo_test::BoxPage::kSession, 0, LO_PS_INPUT, 0, 0, int(sizeof *c), p32<void>(c)};
    lo_pageMessage(&body);
  };
  auto selected = [](lo_Box* select) {
    std::string out;
    for (lo_Option* o = lo_selectData(select)->first; o; o = o->next) out += o->selected ? '1' : '0';
    return out;
  };
  fctl_setSelectedIndex(sel[0], 2);
  report(Widget(sel[0]));
  EXPECT_EQ(selected(sel[0]), "001");
  report(Widget(sel[0]));
  fctl_setOptionSelected(sel[1], 0, 1);
  report(Widget(sel[1]));
  EXPECT_EQ(selected(sel[1]), "11");
  report(root_);
  EXPECT_EQ(gHeard, (std::vector<std::string>{"change:s", "change:m"}));
}

// The layout task's queues as the file control's wait uses them: the task's own (which the test fills
// beforehand, so that the wait never blocks) and the page loader's (which gets the file-name request).
class FileWaitTest : public FormControlsTest {
 protected:
  void SetUp() override {
    FormControlsTest::SetUp();
    kept_ = {lo_state.mqLo, lo_state.mqPs};
    for (const char* name : {kLo, kPs}) OS_mq_unlink(name);
    lo_state.mqLo = OS_mq_open(kLo, OS_O_CREAT | OS_O_RDWR | OS_O_NONBLOCK, 0700, &OS_MQ_DEFAULT_ATTR);
    lo_state.mqPs = OS_mq_open(kPs, OS_O_CREAT | OS_O_RDWR | OS_O_NONBLOCK, 0700, &OS_MQ_DEFAULT_ATTR);
    ASSERT_GE(lo_state.mqLo, 0);
    ASSERT_GE(lo_state.mqPs, 0);
  }
  void TearDown() override {
    for (OS_mqd_t q : {lo_state.mqLo, lo_state.mqPs}) {
      ps_Body body;
      while (lo_receive(q, &body)) lo_freePayload(&body);
      OS_mq_close(q);
    }
    for (const char* name : {kLo, kPs}) OS_mq_unlink(name);
    lo_freeDeferred();
    lo_state.mqLo = kept_[0];
    lo_state.mqPs = kept_[1];
    lo_state.flags = 0;
    FormControlsTest::TearDown();
  }

  static void Post(int source, int code, int word4 = 0, const std::string& payload = "") {
    void* block = nullptr;
    if (!payload.empty()) {
      block = E_calloc(nullptr, payload.size());
      memcpy(block, payload.data(), payload.size());
    }
    const ps_Body body{source, lo_test::BoxPage::kSession, 0, code, word4, 0, int(payload.size()), p32<void>(block)};
    ASSERT_TRUE(lo_send(lo_state.mqLo, &body));
  }
  // A dialog answer {kind, L1, text 1 padded to 4, L2, text 2}; `second` may claim more than it holds.
  static std::string DialogAnswer(const std::string& first, const std::string& second, int32_t secondLength = -1) {
    std::string out(8, '\0');
    const int32_t words[2] = {4, int32_t(first.size())};
    memcpy(&out[0], words, 8);
    out += first + std::string((4 - first.size() % 4) % 4, '\0');
    const int32_t l2 = secondLength >= 0 ? secondLength : int32_t(second.size());
    out += std::string(reinterpret_cast<const char*>(&l2), 4) + second;
    return out;
  }

  // The file-name requests the page loader got: each must be the 36-byte {4, zeros}.
  static int FileRequests() {
    int n = 0;
    ps_Body body;
    while (lo_receive(lo_state.mqPs, &body)) {
      EXPECT_EQ(body.code, PS_EV_SCRIPT_DIALOG);
      EXPECT_EQ(body.length, 36);
      const std::string bytes(static_cast<const char*>(body.payload.get()), size_t(body.length));
      EXPECT_EQ(bytes, std::string("\4\0\0\0", 4) + std::string(32, '\0'));
      lo_freePayload(&body);
      ++n;
    }
    return n;
  }

  static constexpr const char* kLo = "/tmp/forms_test_lo";
  static constexpr const char* kPs = "/tmp/forms_test_ps";
  std::vector<OS_mqd_t> kept_;
};

// The browse button asks for a file name and waits: timer ticks are handled meanwhile, other messages
// are kept in order for the task's loop; the answer's two texts joined become the field's text, unless
// it was declined or cannot be read; a queue that fails ends the wait (it never blocks for ever).
TEST_F(FileWaitTest, TheBrowseButtonWaitsForTheFileName) {
  struct Case {
    const char* name;
    int declined;
    std::string answer;  // empty: nothing arrives
    int result;
    const char* field;
  };
  const Case cases[] = {
      {"answered", 0, DialogAnswer("C:/photo", "s/island.jpg"), LO_FORM_OK, "C:/photos/island.jpg"},
      {"declined", 1, DialogAnswer("C:/", "x"), LO_FORM_OK, ""},
      {"second text beyond the answer", 0, DialogAnswer("C:/", "x", 1000), LO_FORM_FAILED, ""},
      {"nothing arrives", 0, "", LO_FORM_OK, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    lo_Box* d = Show("<body><form><input type=file name=up></form></body>");
    ASSERT_NE(d, nullptr);
    std::vector<lo_Box*> parts = Boxes(d, LO_EL_INPUT);
    ASSERT_EQ(parts.size(), 2u);
    ASSERT_EQ(parts[1]->kind, LO_BOX_INPUTBUTTON);
    Post(MQ_TIMER, 0);  // an animation tick
    Post(MQ_PS, LO_PS_INPUT, 0, std::string(sizeof(lo_InputCommand), '\0'));
    Post(MQ_PS, LO_PS_RELAYOUT, 1);
    if (!c.answer.empty()) Post(MQ_PS, LO_PS_DIALOG_ANSWER, c.declined, c.answer);
    EXPECT_EQ(Activate(parts[1], LO_IN_ACTIVATE), c.result);
    EXPECT_EQ(FileRequests(), 1);
    EXPECT_EQ(Shown(parts[0]), c.field);
    // The loop gets the input and the relayout, in order; the tick was handled.
    std::vector<int> kept;
    ps_Body body;
    while (lo_takeDeferred(&body)) {
      kept.push_back(body.code);
      lo_freePayload(&body);
    }
    EXPECT_EQ(kept, (std::vector<int>{LO_PS_INPUT, LO_PS_RELAYOUT}));
  }
}

// The loader's stop ends the wait: the task's stop runs (the script task is told) and an answer behind
// the stop is not read.
TEST_F(FileWaitTest, AStopEndsTheWait) {
  lo_Box* d = Show("<body><form><input type=file name=up></form></body>");
  ASSERT_NE(d, nullptr);
  std::vector<lo_Box*> parts = Boxes(d, LO_EL_INPUT);
  ASSERT_EQ(parts.size(), 2u);
  static int stops = 0;
  stops = 0;
  lo_ScriptEntries entries{};
  entries.sendStop = [](OS_mq_msg* message) {
    ++stops;
    E_free(nullptr, message);
    return 0;
  };
  lo_setScriptEntries(&entries);
  lo_state.jsThread = 1;
  lo_state.jsStopMsg = static_cast<OS_mq_msg*>(E_calloc(nullptr, sizeof(OS_mq_msg)));
  // The stop frees the set-up the layout reads; the page's own is put back afterwards.
  lo_Setup* const setup = lo_state.setup;
  lo_state.setup = static_cast<lo_Setup*>(E_calloc(nullptr, sizeof(lo_Setup)));
  Post(MQ_PS, LO_PS_STOP);
  Post(MQ_PS, LO_PS_DIALOG_ANSWER, 0, DialogAnswer("late", ".jpg"));
  EXPECT_EQ(lo_activateControl(nullptr, nullptr, parts[1], LO_CTL_FILE), LO_FORM_OK);
  EXPECT_EQ(lo_state.setup, nullptr);
  lo_state.setup = setup;
  EXPECT_EQ(stops, 1);
  EXPECT_NE(lo_state.flags & LO_F_STOPPING, 0u);
  EXPECT_EQ(Shown(parts[0]), "");
  ps_Body left;
  ASSERT_TRUE(lo_receive(lo_state.mqLo, &left));
  EXPECT_EQ(left.code, LO_PS_DIALOG_ANSWER);
  lo_freePayload(&left);
}

}  // namespace
