// Captions of text objects on a real canvas with real fonts: where each caption
// goes, which text and font it uses, and what DrawCaptions puts into a bitmap.
#include "base/rounding.h"
#include "document/kaleno_drawer.h"
#include "document/text_layout.h"
#include "document/text_object.h"
#include "graphics/bitmap32.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class CaptionLayout : public ::testing::Test {
protected:
  void SetUp() override {
    item = drawer.Add<TTextObject>(true);
    item->SetBounds(100, 200, 300, 60);
    item->PrimaryFont.Size = 12;
    item->SecondaryFont.Size = 10;
    item->InSize = 0;
    item->OutSize = 5;
  }
  TQtLayoutFont Measures(bool bSecondary = false) const {
    return TQtLayoutFont(LayoutQFont(CaptionFont(*item, bSecondary)));
  }

  TKalenoDrawer drawer;
  TTextObject* item = nullptr;
};

TEST_F(CaptionLayout, OneLineIsCentredVerticallyAndRaisedByInSize) {
  item->PrimaryCaption = "Jan Novák";
  const TQtLayoutFont font = Measures();
  const int th = font.TextHeight();
  const int centred = Rnd(230 - th / 2.0);
  for (const int inSize : {0, 8}) {
    item->InSize = inSize;
    const QList<TCaptionDraw> draws = LayoutCaptions(*item);
    ASSERT_EQ(draws.size(), 1);
    EXPECT_EQ(draws[0].Kind, TCaptionDraw::Line);
    EXPECT_EQ(draws[0].Y, centred - inSize);
    EXPECT_EQ(draws[0].X, Rnd(250 - font.Width(u"Jan Novák") / 2));
  }
  // A font taller than the object keeps the line above the bottom edge.
  item->InSize = 0;
  item->PrimaryFont.Size = 60;
  item->PrimaryCaption = "Jan";
  const QList<TCaptionDraw> big = LayoutCaptions(*item);
  ASSERT_EQ(big.size(), 1);
  EXPECT_EQ(big[0].Y, 260 - Measures().TextHeight());
  // Left and right alignment put the line on the object's edges.
  item->PrimaryFont.Size = 12;
  item->PrimaryCaption = "Jan Novák";
  item->Alignment = taLeftJustify;
  EXPECT_EQ(LayoutCaptions(*item)[0].X, 100);
  item->Alignment = taRightJustify;
  EXPECT_EQ(LayoutCaptions(*item)[0].X, Rnd(400 - font.Width(u"Jan Novák")));
}

TEST_F(CaptionLayout, LongOrMultiLineCaptionsRunDownToThePageBottom) {
  item->InSize = 8;
  for (const QString& caption : {QString("Opustil nás náš milovaný manžel, tatínek a dědeček"),
                                 QString("Jan\r\nNovák"), QString("§Jan§ Novák")}) {
    item->PrimaryCaption = caption;
    const QList<TCaptionDraw> draws = LayoutCaptions(*item);
    ASSERT_EQ(draws.size(), 1);
    EXPECT_EQ(draws[0].Kind, TCaptionDraw::Block) << caption.toStdString();
    EXPECT_EQ(draws[0].Rect, RectLTRB(100, 200, 400, 2970));
    EXPECT_EQ(draws[0].X, 100);
    EXPECT_EQ(draws[0].Y, 208);
  }
  // The primary caption's "§" becomes the bold marker.
  EXPECT_EQ(LayoutCaptions(*item)[0].Text, BoldMarker + QString("Jan") + BoldMarker + " Novák");
}

TEST_F(CaptionLayout, TabCaptionsBecomeTablesInsideTheObject) {
  item->PrimaryCaption = "syn\tJan\r\ndcera\tEva";
  item->OutSize = 4;
  item->InSize = 3;
  const QList<TCaptionDraw> draws = LayoutCaptions(*item);
  ASSERT_EQ(draws.size(), 1);
  EXPECT_EQ(draws[0].Kind, TCaptionDraw::Block);
  EXPECT_EQ(draws[0].Rect, RectLTRB(100, 200, 400, 260));
  // The padding keeps its blanks from wrapping.
  EXPECT_EQ(draws[0].Text, KeepCaptionBlanks("syn Jan \t\r\ndcera   Eva \t\r\n"));
  // Column width 8 when OutSize is 0.
  item->OutSize = 0;
  EXPECT_EQ(LayoutCaptions(*item)[0].Text.left(9), KeepCaptionBlanks("syn     J"));
}

TEST_F(CaptionLayout, SecondaryCaptionGoesBelowTheObject) {
  item->SecondaryCaption = "§ 1";
  QList<TCaptionDraw> draws = LayoutCaptions(*item);
  ASSERT_EQ(draws.size(), 1);
  EXPECT_TRUE(draws[0].Secondary);
  EXPECT_EQ(draws[0].Kind, TCaptionDraw::Line);
  EXPECT_EQ(draws[0].Y, 265);
  EXPECT_EQ(draws[0].Text, "§ 1"); // an ordinary character here
  item->SecondaryCaption = "první\ndruhý";
  draws = LayoutCaptions(*item);
  ASSERT_EQ(draws.size(), 1);
  EXPECT_EQ(draws[0].Kind, TCaptionDraw::Block);
  EXPECT_EQ(draws[0].Rect, RectLTRB(90, 190, 410, 2980));
  EXPECT_EQ(draws[0].X, 100);
  EXPECT_EQ(draws[0].Y, 265);
}

TEST_F(CaptionLayout, TextComesFromPlaceholdersExceptInThumbnails) {
  item->PrimaryCaption = "  %UDAJE.JMENO%  ";
  drawer.FTextVariables << "UDAJE.JMENO=Jan Novák";
  EXPECT_EQ(LayoutCaptions(*item)[0].Text, "Jan Novák");
  drawer.FIconPainting = true;
  EXPECT_EQ(LayoutCaptions(*item)[0].Text, "  %UDAJE.JMENO%  ");
  drawer.fPrinting = true;
  EXPECT_EQ(LayoutCaptions(*item)[0].Text, "Jan Novák");
  // A placeholder without a value produces nothing.
  drawer.FTextVariables.clear();
  EXPECT_TRUE(LayoutCaptions(*item).isEmpty());
}

TEST_F(CaptionLayout, SharedFontStyleReplacesTheOwnFont) {
  TFont style;
  style.Name = "Arial";
  style.Size = 20;
  drawer.SetFontStyle("Nadpis", style);
  item->PrimaryFontStyle = " nadpis ";
  EXPECT_EQ(CaptionFont(*item, false).Name, "Arial");
  EXPECT_EQ(CaptionFont(*item, false).Size, 51); // 20 * 2.54
  EXPECT_EQ(CaptionFont(*item, true).Size, 10);
  item->PrimaryFontStyle = "Neznámý";
  EXPECT_EQ(CaptionFont(*item, false).Size, 12);
  // Sizes are points at 96 pixels per inch, capped when drawn.
  TFont font;
  font.Size = 60;
  EXPECT_DOUBLE_EQ(LayoutQFont(font).pointSizeF(), 60);
  font.Size = 2000000;
  EXPECT_DOUBLE_EQ(LayoutQFont(font).pointSizeF(), MaxLayoutFontSize);
}

// ---- drawing --------------------------------------------------------------------

// The rows of a bitmap that hold ink (pixels that are not white).
QRect InkBounds(const TBitmap32& aBitmap) {
  QRect ink;
  for (int y = 0; y < aBitmap.Height(); ++y)
    for (int x = 0; x < aBitmap.Width(); ++x)
      if (aBitmap.Pixel(x, y) != clWhite32) ink |= QRect(x, y, 1, 1);
  return ink;
}

TBitmap32 WhitePage() {
  TBitmap32 page(500, 400);
  page.Clear(clWhite32);
  page.SetDrawMode(dmBlend);
  return page;
}

TEST_F(CaptionLayout, CzechLettersKeepTheirAccents) {
  item->SetBounds(20, 100, 460, 150);
  item->PrimaryFont.Size = 60;
  item->PrimaryCaption = "Jan";
  const struct {
    const char* Plain;
    const char* Accented;
  } pairs[] = {{"SCRZE", "ŠČŘŽĚ"}, {"uyaeo", "ůýáéó"}};
  for (const auto& pair : pairs) {
    TBitmap32 plain = WhitePage(), accented = WhitePage();
    item->PrimaryCaption = QString::fromUtf8(pair.Plain);
    DrawCaptions(*item, plain, clBlack32);
    item->PrimaryCaption = QString::fromUtf8(pair.Accented);
    DrawCaptions(*item, accented, clBlack32);
    const QRect plainInk = InkBounds(plain), accentedInk = InkBounds(accented);
    ASSERT_FALSE(plainInk.isEmpty());
    // The accents add ink above the letters.
    EXPECT_LT(accentedInk.top(), plainInk.top() - 5) << pair.Accented;
  }
}

TEST_F(CaptionLayout, BoldMarkersDrawTheRunBoldAndAreNotDrawn) {
  item->Alignment = taLeftJustify;
  item->PrimaryFont.Size = 20;
  item->PrimaryCaption = "§Novák§";
  TBitmap32 marked = WhitePage();
  DrawCaptions(*item, marked, clBlack32);

  TBitmap32 direct = WhitePage();
  QFont bold = LayoutQFont(item->PrimaryFont);
  bold.setBold(true);
  direct.SetFont(bold);
  direct.RenderText(100, 200, "Novák", 0, clBlack32);
  EXPECT_FALSE(InkBounds(marked).isEmpty());
  EXPECT_TRUE(marked.Image() == direct.Image());

  // The regular word is narrower than its bold form.
  item->PrimaryCaption = "Novák§";
  TBitmap32 regular = WhitePage();
  DrawCaptions(*item, regular, clBlack32);
  EXPECT_LT(InkBounds(regular).width(), InkBounds(marked).width());
}

TEST_F(CaptionLayout, BlockRendererRestoresClipAndFont) {
  TBitmap32 page = WhitePage();
  page.SetClipRect(QRect(0, 0, 300, 400));
  const QFont font = LayoutQFont(item->PrimaryFont);
  page.SetFont(font);
  RenderTextBlock(page, 150, 10, false, 0, clBlack32, 1,
                  "Jan Novák, Marie Nováková a Eva Nováková\r\nEva", QRect(150, 10, 300, 200));
  EXPECT_EQ(page.ClipRect(), QRect(0, 0, 300, 400));
  EXPECT_EQ(page.Font(), font);
  const QRect ink = InkBounds(page);
  ASSERT_FALSE(ink.isEmpty());
  // Nothing lands outside the clip the caller had set.
  EXPECT_LT(ink.right(), 300);
}

TEST_F(CaptionLayout, SeparatorAndEmptyPlaceholderOutline) {
  item->PrimaryCaption = "Jan";
  item->SecondaryCaption = "Novák";
  item->InSize = 2;
  TBitmap32 page = WhitePage();
  DrawCaptions(*item, page, clBlack32);
  EXPECT_EQ(page.Pixel(250, 260), 0xFFC0C0C0u);
  EXPECT_EQ(page.Pixel(100, 260), clWhite32); // twice the primary width, centred

  // On screen an empty placeholder shows where its value would go ...
  item->PrimaryCaption = "%UDAJE.JMENO%";
  item->SecondaryCaption.clear();
  TBitmap32 screen = WhitePage();
  DrawCaptions(*item, screen, clBlack32);
  EXPECT_NE(screen.Pixel(100, 200), clWhite32);
  EXPECT_NE(screen.Pixel(101, 201), clWhite32);
  EXPECT_EQ(screen.Pixel(102, 202), clWhite32);
  // ... printing shows nothing.
  drawer.fPrinting = true;
  TBitmap32 printed = WhitePage();
  DrawCaptions(*item, printed, clBlack32);
  EXPECT_TRUE(InkBounds(printed).isEmpty());
}

TEST_F(CaptionLayout, ThumbnailsFillTheObjectBehindItsCaption) {
  drawer.FIconPainting = true;
  drawer.FIconShift = QPoint(50, 100);
  item->PrimaryCaption = "%UDAJE.JMENO%";
  TBitmap32 page = WhitePage();
  DrawCaptions(*item, page, clBlack32);
  EXPECT_EQ(page.Pixel(55, 105), 0xFFE0E0E0u); // the object at (100, 200) shifted
  EXPECT_EQ(page.Pixel(45, 105), clWhite32);
}

TEST_F(CaptionLayout, ContentRectangle) {
  // Nothing to show: the object's rectangle.
  EXPECT_EQ(CaptionsContentRectangle(*item, 0, 0), RectLTRB(100, 200, 400, 260));
  const TQtLayoutFont font = Measures();
  const int th = font.TextHeight();
  // A short caption is at least half the object wide, centred.
  item->PrimaryCaption = "Jan";
  item->InSize = 4;
  EXPECT_EQ(CaptionsContentRectangle(*item, 10, 20),
            RectLTRB(165, Rnd(210 - 4 - th / 2.0), 315, Rnd(210 - 4 - th / 2.0 + th)));
  // A long one wraps to the object's width and grows downwards.
  item->PrimaryCaption = QString("slovo ").repeated(40);
  const QRect wrapped = CaptionsContentRectangle(*item, 0, 0);
  EXPECT_EQ(wrapped.width(), 300);
  EXPECT_GT(wrapped.height(), 3 * th);
  // With a secondary caption the union of both areas.
  item->PrimaryCaption = "Jan";
  item->SecondaryCaption = "Novák";
  const QRect both = CaptionsContentRectangle(*item, 0, 0);
  EXPECT_EQ(both.y(), Rnd(230 - 4 - th / 2.0));
  EXPECT_EQ(RectBottom(both), 265 + Measures(true).TextHeight());
}

} // namespace
