// lo_initStyle: what a new box takes from its parent and what a root starts from.
#include <gtest/gtest.h>

#include "browser/layout/LoBox.h"
#include "browser/layout/LoStyle.h"

namespace {

// Checks lo_initStyle on hand-built boxes, with no page or parser involved. Each StyledBox keeps a
// box and its style side by side and points box.style at its own member, so a copy would still
// refer to the original's style. The parent is linked by a bare pointer, so it has to outlive the
// child and carry its values before the child is initialized. The tests fill the parent,
// initialize the child and compare what came through.
struct StyledBox {
  lo_Box box{};
  css_Style style{};
  explicit StyledBox(lo_Box* parent = nullptr, int16_t element = LO_EL_DIV) {
    box.style = &style;
    box.parent = parent;
    box.elementId = element;
  }
};

TEST(StyleInit, RootsStartFromTheBrowserDefaults) {
  // The two frame elements get a parent with odd colours, so a value leaking into a root would
  // show; BODY covers the case of no parent at all.
  for (int16_t element : {LO_EL_BODY, LO_EL_FRAME, LO_EL_FRAMESET}) {
    StyledBox parent;
    parent.style.bgColor = 0x123456;
    parent.style.color = 0x00FF00;
    StyledBox root(element == LO_EL_BODY ? nullptr : &parent.box, element);
    root.style.margin[0] = 9;  // cleared
    lo_initStyle(&root.box);
    const css_Style& s = root.style;
    EXPECT_EQ(s.bgColor, 0xFFFFFFu) << element;
    EXPECT_EQ(s.color, 0u);
    EXPECT_EQ(s.linkColor, 0x0000FFu);
    EXPECT_EQ(s.visitedColor, 0x800080u);
    EXPECT_EQ(s.focusColor, 0x0000FFu);
    EXPECT_EQ(s.fontSize, CSS_FONT_SIZE_NORMAL);
    EXPECT_EQ(s.margin[0], 0);
    for (int side = 0; side < CSS_SIDE_COUNT; ++side) {
      EXPECT_EQ(s.borderWidth[side], 2);
      EXPECT_EQ(s.borderStyle[side], CSS_BORDER_NONE);
      EXPECT_EQ(s.borderColor[side], 0u);
    }
  }
}

TEST(StyleInit, ChildrenInheritAndTheTableWrapperRestartsItsText) {
  StyledBox doc(nullptr, LO_EL_BODY);
  // The parent chain ends in a box of document kind whose text colour is 0, while the box between
  // turns red below. That difference tells an inherited colour from a restarted one.
  doc.box.kind = LO_BOX_DOCUMENT;
  lo_initStyle(&doc.box);
  StyledBox parent(&doc.box, LO_EL_FONT);
  lo_initStyle(&parent.box);
  parent.style.color = 0xFF0000;
  parent.style.bgColor = 0x00FF00;
  parent.style.textDecoration = CSS_DECO_UNDERLINE;
  parent.style.fontStyle = CSS_FONT_BOLD;
  parent.style.fontSize = 5;
  parent.style.whiteSpace = CSS_WS_PRE;
  parent.style.textAlign = CSS_ALIGN_CENTER;
  // Margin and float belong to the box itself: they are set here only to show that the child does
  // not take them over.
  parent.style.margin[CSS_SIDE_LEFT] = 7;
  parent.style.floatSide = CSS_FLOAT_LEFT;

  StyledBox child(&parent.box, LO_EL_SPAN);
  lo_initStyle(&child.box);
  EXPECT_EQ(child.style.color, 0xFF0000u);
  EXPECT_EQ(child.style.bgColor, 0x00FF00u);
  EXPECT_EQ(child.style.textDecoration, CSS_DECO_UNDERLINE);
  EXPECT_EQ(child.style.fontStyle, CSS_FONT_BOLD);
  EXPECT_EQ(child.style.fontSize, 5);
  EXPECT_EQ(child.style.whiteSpace, CSS_WS_PRE);
  EXPECT_EQ(child.style.textAlign, CSS_ALIGN_CENTER);
  EXPECT_EQ(child.style.margin[CSS_SIDE_LEFT], 0);
  EXPECT_EQ(child.style.floatSide, CSS_FLOAT_NONE);
  // The border colour follows the child's inherited text colour. The parent's own border colours
  // were set up before its text turned red.
  EXPECT_EQ(child.style.borderColor[CSS_SIDE_TOP], 0xFF0000u);

  StyledBox wrap(&parent.box, LO_EL_TABLEWRAP);
  lo_initStyle(&wrap.box);
  EXPECT_EQ(wrap.style.color, 0u);  // the document's text colour
  EXPECT_EQ(wrap.style.bgColor, 0x00FF00u);
  EXPECT_EQ(wrap.style.textDecoration, 0);
  EXPECT_EQ(wrap.style.fontStyle, 0);
  EXPECT_EQ(wrap.style.whiteSpace, CSS_WS_NORMAL);
  EXPECT_EQ(wrap.style.fontSize, 5);  // the size index stays the parent's
}

TEST(StyleInit, VerticalAlignIsInheritedOnlyForSubAndSuper) {
  const struct {
    uint8_t parent, child;
  } cases[] = {{CSS_VALIGN_SUB, CSS_VALIGN_SUB},
               {CSS_VALIGN_SUPER, CSS_VALIGN_SUPER},
               {CSS_VALIGN_MIDDLE, CSS_VALIGN_BASELINE},
               {CSS_VALIGN_TOP, CSS_VALIGN_BASELINE}};
  for (const auto& c : cases) {
    StyledBox parent;
    // The alignment goes in after the parent's own initialization, so it is the value the child
    // sees.
    lo_initStyle(&parent.box);
    parent.style.verticalAlign = c.parent;
    StyledBox child(&parent.box);
    lo_initStyle(&child.box);
    // The cast prints a number; a uint8_t would be streamed as a character.
    EXPECT_EQ(child.style.verticalAlign, c.child) << int(c.parent);
  }
}

}  // namespace
