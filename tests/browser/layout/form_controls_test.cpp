// Form controls on pages built with the fixed-metric font (every half-width character 8 x 16): the
// kind record, size, colours and focus entry each control gets, the OPTION rules, the widgets placed
// over the controls with the SELECT and radio-group rules, a golden picture of every control's default
// look, activation (check boxes, radio groups, reset), submission by GET and POST and to a "proc:"
// action, and the values a page gets back from the history.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/host/view/FormControl.h"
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

class FormControlsTest : public lo_test::PaintedPageTest {
 protected:
  void SetUp() override {
    lo_test::PaintedPageTest::SetUp();
    lo_state.requests = {};  // what earlier tests left lived in their own pool
  }
  void TearDown() override {
    Drain();
    lo_test::PaintedPageTest::TearDown();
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

  // Activation as the pad's activate command or a pointer click delivers it.
  int Activate(lo_Box* box, int16_t code) {
    // Payloads live in the browser's pool (32-bit references).
    auto* command = static_cast<lo_InputCommand*>(E_calloc(nullptr, sizeof(lo_InputCommand)));
    *command = {code, 0, 0, 0, 0, LO_BUTTON_MAIN};
    ps_Body message{};
    message.code = 0x306;
    message.payload = p32<void>(command);
    const int r = lo_activateBox(&message, box, nullptr, 0, 0);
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
      "<select name=s3 multiple><option>A</select>"
      "<input type=radio name=r checked><input type=radio name=r><input type=radio name=q>"
      "</form></body>");
  ASSERT_NE(d, nullptr);
  std::vector<lo_Box*> in = Boxes(d, LO_EL_INPUT);
  std::vector<lo_Box*> sel = Boxes(d, LO_EL_SELECT);
  std::vector<lo_Box*> area = Boxes(d, LO_EL_TEXTAREA);
  ASSERT_EQ(in.size(), 4u);
  ASSERT_EQ(sel.size(), 3u);
  ASSERT_EQ(area.size(), 1u);

  for (lo_Box* b : {in[0], in[1], in[2], in[3], sel[0], sel[1], sel[2], area[0]}) {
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

  // A single-row SELECT is a drop-down showing its first option; SIZE 2 or MULTIPLE make list boxes.
  EXPECT_EQ(Widget(sel[0])->flags & WGT_TYPE_MASK, uint32_t(WGT_DROPDOWN));
  EXPECT_EQ(fctl_getSelectedIndex(sel[0]), 0);
  EXPECT_EQ(lo_selectData(sel[0])->first->selected, 1);
  EXPECT_EQ(Widget(sel[1])->flags & WGT_TYPE_MASK, uint32_t(WGT_LISTBOX));
  EXPECT_EQ(fctl_isOptionSelected(sel[1], 1), 1);
  EXPECT_EQ(fctl_isOptionSelected(sel[1], 0), 0);
  EXPECT_EQ(Widget(sel[2])->flags & WGT_TYPE_MASK, uint32_t(WGT_LISTBOX));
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

}  // namespace
