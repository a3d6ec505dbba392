// Drawing objects: class defaults, geometry, hit testing and technical names.
#include "document/frame.h"
#include "document/image_object.h"
#include "document/kaleno_drawer.h"
#include "document/text_object.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Alpha must match exactly, then red, green and blue are compared as the bytes at shifts 16, 8 and
// 0; base 0xF0CDF1CD accepts 0xF0CBF3CD (red -2, green +2) but not 0xF0D0F1CD (red +3).
bool NearColor(TColor32 aActual, TColor32 aBase) {
  // Jittered colours move each of red, green and blue by -3..+2 and keep alpha.
  if (AlphaComponent(aActual) != AlphaComponent(aBase)) return false;
  for (int shift : {16, 8, 0}) {
    const int d = int((aActual >> shift) & 0xFF) - int((aBase >> shift) & 0xFF);
    if (d < -3 || d > 2) return false;
  }
  return true;
}

// Each class is created without a drawer and given a name, a font style, a font size and a hidden
// state before Init, so the checks afterwards prove that Init resets these rather than keeping
// them.
TEST(DrawObjectInit, ClassDefaults) {
  struct TCase {
    TDrawObjectClass Class;
    double Width, Height;
    TColor32 Color;
    bool Jittered;
    int InSize, OutSize, ZOrder;
  } cases[] = {
      {TDrawObject::StaticClass(), 8, 8, 0xFFC0C0C0, false, 8, 8, 0},
      {TCell::StaticClass(), 32, 32, 0xF0CDF1CD, true, 8, 8, 0},
      {TCellBorder::StaticClass(), 320, 320, 0x7AD0D0D0, false, 8, 32, -1},
      {TTextObject::StaticClass(), 300, 60, 0xFF000000, false, 8, 8, 0},
      {TImageObject::StaticClass(), 100, 150, 0xFF000000, false, 0, 4, 0},
      {TFrame::StaticClass(), 96, 96, 0xF0CDF1CD, true, 0, 0, 0},
      {TRectangle::StaticClass(), 96, 96, 0xF0CDF1CD, true, 0, 16, 0},
      {TVerticalLine::StaticClass(), 3, 500, 0xF0CDF1CD, true, 1, 0, 0},
      {THorizontalLine::StaticClass(), 500, 3, 0xF0CDF1CD, true, 1, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Class->ClassName);
    auto item = c.Class->Create(nullptr);
    item->Name = "x";
    item->PrimaryFontStyle = "styl";
    item->PrimaryFont.Size = 7;
    item->Visible = false;
    item->Init();
    EXPECT_EQ(item->ClassName(), c.Class->ClassName);
    EXPECT_DOUBLE_EQ(item->Width, c.Width);
    EXPECT_DOUBLE_EQ(item->Height, c.Height);
    // Jittered classes get a colour near the listed one rather than that exact value, so they are
    // checked with NearColor.
    if (c.Jittered)
      EXPECT_TRUE(NearColor(item->Color, c.Color)) << std::hex << item->Color;
    else
      EXPECT_EQ(item->Color, c.Color);
    EXPECT_EQ(item->InSize, c.InSize);
    EXPECT_EQ(item->OutSize, c.OutSize);
    EXPECT_EQ(item->ZOrder, c.ZOrder);
    EXPECT_TRUE(item->Visible);
    EXPECT_TRUE(item->Name.isEmpty());
    EXPECT_TRUE(item->PrimaryFontStyle.isEmpty());
    EXPECT_EQ(item->PrimaryFont.Name, "Times New Roman");
    EXPECT_EQ(item->PrimaryFont.Size, 60);
    EXPECT_EQ(item->PrimaryFont.Style, 0);
    EXPECT_EQ(item->SecondaryFont.Size, 24);
    EXPECT_EQ(item->SecondaryFont.Style, fsBold);
    EXPECT_EQ(item->Alignment, taCenter);
    EXPECT_EQ(item->LineHeight, -1);
  }
  // The class chain is checked on the class objects themselves: the vertical line counts as a text
  // object and the cell does not.
  EXPECT_TRUE(InheritsFrom(TVerticalLine::StaticClass(), TTextObject::StaticClass()));
  EXPECT_FALSE(InheritsFrom(TCell::StaticClass(), TTextObject::StaticClass()));
}

TEST(DrawObjectGeometry, TestMouseGrowsByAbsoluteOutSizeEdgesIncluded) {
  TKalenoDrawer drawer;
  TDrawObject* item = drawer.Add<TDrawObject>(true);
  item->SetBounds(10, 10, 100, 50);
  // A negative OutSize still widens the hit area by its absolute value: the 10..110 by 10..60 box
  // becomes 6..114 by 6..64 with the edges counted, so 5, 65 and 115 each miss by one.
  item->OutSize = -4;
  struct TCase {
    int X, Y;
    bool Hit;
  } cases[] = {{6, 6, true}, {114, 64, true}, {5, 30, false}, {60, 65, false}, {115, 30, false}};
  for (const TCase& c : cases) EXPECT_EQ(item->TestMouse(c.X, c.Y), c.Hit) << c.X << "," << c.Y;
  // The test point is a control point: the scroll position is added.
  drawer.SetScroll(100, 0);
  EXPECT_TRUE(item->TestMouse(-94, 6));
  EXPECT_FALSE(item->TestMouse(-95, 6));
  EXPECT_FALSE(item->TestMouse(15, 6));
}

TEST(DrawObjectGeometry, RectanglesRoundHalvesToEvenAndNormaliseNegativeSizes) {
  TDrawObject item;
  item.X = 10.5;
  item.Y = 20;
  item.Width = -4; // spans 6.5 .. 10.5
  item.Height = 3.5;
  EXPECT_EQ(item.DrawRectangle(0, 0), RectLTRB(6, 20, 10, 24)); // rnd(6.5)=6, rnd(6+4)=10
  EXPECT_EQ(item.DrawRectangle(2, 5), RectLTRB(4, 15, 8, 18));  // rnd(4.5)=4, rnd(18.5)=18
  EXPECT_EQ(item.ScreenRect(0, 0),
            RectLTRB(6, 16, 10, 28)); // rnd(6.5), rnd(16), rnd(10.5), rnd(27.5)
  // DrawRect keeps the unrounded 6.5..10.5 by 20..23.5 in 16.16 fixed point, 65536 per unit.
  EXPECT_EQ(item.DrawRect(0, 0),
            (TFixedRect{6 * 65536 + 32768, 20 * 65536, 10 * 65536 + 32768, int(23.5 * 65536)}));
  EXPECT_EQ(item.Center(), QPoint(8, 22)); // rnd(8.5)=8, rnd(21.75)=22
  // Size keeps the negative width as -4 and rounds the height 3.5 to the even 4.
  EXPECT_EQ(item.Size(), QSize(-4, 4));

  // SetCenter takes a negative width by its size: a width of 20 about x 100 puts X at 90.
  item.SetCenter(100, 100, -20, 10);
  EXPECT_DOUBLE_EQ(item.X, 90);
  EXPECT_DOUBLE_EQ(item.Width, 20);
  // SetRight keeps X and sets the width to reach the given edge: 150 - 90 = 60.
  item.SetRight(150);
  EXPECT_DOUBLE_EQ(item.Width, 60);
  item.Move(5, -5);
  EXPECT_DOUBLE_EQ(item.X, 95);
  EXPECT_DOUBLE_EQ(item.Y, 90);
}

TEST(DrawObjectGeometry, RepaintAreasPerClass) {
  TTextObject text;
  text.X = 100;
  text.Y = 100;
  text.Width = 92; // ScreenRect 96..196 x 96..156: 100 wide, 60 high
  text.Height = 52;
  // For text, the repaint area reaches far past the ScreenRect: 25 more on each side and 120 more
  // above and below, which here is a quarter of the width of 100 and twice the height of 60.
  EXPECT_EQ(text.GetInvalidateRect(), RectLTRB(71, -24, 221, 276));
  TCell cell;
  cell.X = cell.Y = 100;
  cell.Width = cell.Height = 10;
  EXPECT_EQ(cell.GetInvalidateRect(), cell.ScreenRect());
  TImageObject image;
  image._LastDrawRect = RectLTRB(10, 20, 30, 40);
  // An image repaints its last drawn rectangle grown by 4 on each side.
  EXPECT_EQ(image.GetInvalidateRect(), RectLTRB(6, 16, 34, 44));
  TImageObject copy;
  copy._LastDrawRect = RectLTRB(1, 1, 2, 2);
  // Assign leaves the target's _LastDrawRect alone, so copy keeps its own.
  copy.Assign(image);
  EXPECT_EQ(copy._LastDrawRect, RectLTRB(1, 1, 2, 2));
}

TEST(DrawObjectGeometry, DrawableOnlyOverTheSheet) {
  TKalenoDrawer drawer;
  TDrawObject* item = drawer.Add<TDrawObject>(true);
  struct TCase {
    double X, Y;
    bool Drawable;
  } cases[] = {{0, 0, true},     {-11, 0, true},     {-12, 0, false},
               {2104, 0, false}, {2103, 2000, true}, {0, 2974, false}};
  // With this drawer, x of -11 and 2103 are the last drawable values and -12 and 2104 the first
  // ones outside; y of 2974 is outside.
  for (const TCase& c : cases) {
    item->X = c.X;
    item->Y = c.Y;
    EXPECT_EQ(item->IsDrawble(), c.Drawable) << c.X << "," << c.Y;
  }
  // An object with no drawer is not drawable at its starting place.
  TDrawObject orphan;
  EXPECT_FALSE(orphan.IsDrawble());
}

TEST(DrawObjectNames, TechnicalName) {
  TKalenoDrawer drawer;
  for (int i = 0; i < 5; ++i) drawer.Add<TCell>(true);
  TDrawObject* text = drawer.Add<TTextObject>(true);
  text->Name = "jmeno";
  text->PrimaryCaption = "Jan";
  // The technical name is the name, then the class name with the list index in two digits (05
  // after five cells), then the caption.
  EXPECT_EQ(text->TechnicalName(), "jmeno { TTextObject05 }: Jan");
  text->PrimaryCaption = "  ";
  text->SecondaryCaption = "Novák";
  // A caption of only spaces falls back to the secondary caption.
  EXPECT_EQ(text->TechnicalName(), "jmeno { TTextObject05 }: Novák");
  // With no name and no caption, only the class name and index remain.
  EXPECT_EQ(drawer.DrawList()[0]->TechnicalName(), "TCell00");
}

TEST(DrawObjectNames, DisplayNameIsCzechForEveryClass) {
  TKalenoDrawer drawer;
  const struct {
    TDrawObjectClass Class;
    const char* Shown;
  } cases[] = {
      {TCell::StaticClass(), "Kolečko 0"},
      {TCellBorder::StaticClass(), "Kruh 1"},
      {TTextObject::StaticClass(), "Text 2"},
      {TImageObject::StaticClass(), "Obrázek 3"},
      {TFrame::StaticClass(), "Ostrý rámeček 4"},
      {TRectangle::StaticClass(), "Oblý rámeček 5"},
      {TVerticalLine::StaticClass(), "Vertikála 6"},
      {THorizontalLine::StaticClass(), "Horizontála 7"},
  };
  // Each display name is a class label followed by the object's index in the list.
  for (const auto& c : cases) {
    TDrawObject* item = drawer.Add(c.Class, true);
    EXPECT_EQ(item->DisplayName(), QString::fromUtf8(c.Shown)) << c.Class->ClassName;
  }
  TDrawObject* named = drawer.DrawList()[2];
  named->Name = "jmeno";
  named->SecondaryCaption = "Novák";
  // A named object shows the name, then the label with its index in brackets, then its caption
  // after a colon.
  EXPECT_EQ(named->DisplayName(), QStringLiteral("jmeno (Text 2): Novák"));
  TImageObject loose;
  EXPECT_EQ(loose.DisplayName(), QStringLiteral("Obrázek")); // in no document
}

TEST(DrawObjectAssign, CopiesEveryFieldButTheCanvas) {
  TKalenoDrawer drawer;
  TDrawObject* source = drawer.Add<TTextObject>(true);
  source->SetBounds(1, 2, 3, 4);
  source->LayerIndex = 3;
  source->Color = 0x11223344;
  source->Visible = false;
  source->ZOrder = 9;
  source->InSize = -2;
  source->OutSize = 7;
  source->GroupIndex = 5;
  source->Angle = 90;
  source->Name = "n";
  source->PrimaryCaption = "p";
  source->SecondaryCaption = "s";
  source->PrimaryFont.Charset = 238;
  source->SecondaryFont.Color = 0x00FF00;
  source->ImageName = "a.png";
  source->Alignment = taRightJustify;
  source->PrimaryFontStyle = "ps";
  source->SecondaryFontStyle = "ss";
  source->LineHeight = 12;
  TCell copy;
  // Assign copies from a TTextObject into a TCell; the copy stays outside any document, so its
  // technical name shows index -1 and its own class name.
  copy.Assign(*source);
  EXPECT_EQ(copy.Drawer(), nullptr);
  EXPECT_EQ(copy.TechnicalName(), "n { TCell-01 }: p"); // not in any document
  // Self-assignment has to leave every field as it was; the loop below checks copy after it.
  copy.Assign(copy);
  TTextObject check(&drawer);
  // Assigning back into a TTextObject shows that the fields survive a second hop between classes.
  check.Assign(copy);
  for (const TDrawObject* o :
       {static_cast<const TDrawObject*>(&copy), static_cast<const TDrawObject*>(&check)}) {
    EXPECT_EQ(o->X, 1);
    EXPECT_EQ(o->Height, 4);
    EXPECT_EQ(o->LayerIndex, 3);
    EXPECT_EQ(o->Color, 0x11223344u);
    EXPECT_FALSE(o->Visible);
    EXPECT_EQ(o->ZOrder, 9);
    EXPECT_EQ(o->InSize, -2);
    EXPECT_EQ(o->OutSize, 7);
    EXPECT_EQ(o->GroupIndex, 5);
    EXPECT_EQ(o->Angle, 90);
    EXPECT_EQ(o->Name + o->PrimaryCaption + o->SecondaryCaption + o->ImageName, "npsa.png");
    EXPECT_EQ(o->PrimaryFont, source->PrimaryFont);
    EXPECT_EQ(o->SecondaryFont, source->SecondaryFont);
    EXPECT_EQ(o->Alignment, taRightJustify);
    EXPECT_EQ(o->PrimaryFontStyle + o->SecondaryFontStyle, "psss");
    EXPECT_EQ(o->LineHeight, 12);
  }
}

} // namespace
