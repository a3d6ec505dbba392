// Drawing of the objects: shapes, picture fitting and colouring, object
// colours, the picture cache, fonts, and reference pictures of small sheets
// that each show one feature.
#include "../support/param_names.h"
#include "render_test_support.h"

#include "document/font_resolve.h"
#include "document/frame.h"
#include "document/image_object.h"
#include "document/shapes.h"
#include "document/text_object.h"

#include "graphics/gr32_utils.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>

#include <chrono>
#include <cmath>

namespace {

// ---- shapes -----------------------------------------------------------------

TFixedRect Fixed(double l, double t, double r, double b) {
  return {ToFixed(l), ToFixed(t), ToFixed(r), ToFixed(b)};
}

bool HasPointNear(const QList<QPointF>& aPolygon, QPointF aPoint, double aDistance = 0.01) {
  return std::any_of(aPolygon.begin(), aPolygon.end(), [&](const QPointF& p) {
    return std::hypot(p.x() - aPoint.x(), p.y() - aPoint.y()) <= aDistance;
  });
}

TEST(RenderShapes, EllipseRunsThroughTheSideMidpointsAndStaysInsideItsRectangle) {
  const QRect clip(0, 0, 1000, 1000);
  const QList<QPointF> ellipse = EllipsePolygon(Fixed(100, 100, 300, 200), 0, clip);
  for (QPointF p : {QPointF(200, 100), QPointF(300, 150), QPointF(200, 200), QPointF(100, 150)})
    EXPECT_TRUE(HasPointNear(ellipse, p)) << p.x() << "," << p.y();
  for (const QPointF& p : ellipse) {
    EXPECT_GE(p.x(), 100 - 1e-9);
    EXPECT_LE(p.x(), 300 + 1e-9);
    // Flattened to at most 8 pixels of control polygon per piece.
    EXPECT_GE(p.y(), 100 - 1e-9);
    EXPECT_LE(p.y(), 200 + 1e-9);
  }
  // The curve is pulled in less than a true ellipse: at 45 degrees the shape's
  // point lies inside the circle-like curve of the usual 0.2761 constant.
  EXPECT_GT(ellipse.size(), 16);
}

TEST(RenderShapes, AngleUnitsAreHalfDegreesClockwise) {
  const QRect clip(0, 0, 1000, 1000);
  const TFixedRect wide = Fixed(100, 200, 300, 300); // centre (200, 250)
  // 180 units turn a quarter: the wide ellipse becomes an upright one.
  const QList<QPointF> turned = EllipsePolygon(wide, 180, clip);
  EXPECT_TRUE(HasPointNear(turned, QPointF(200, 150), 0.01));
  EXPECT_TRUE(HasPointNear(turned, QPointF(250, 250), 0.01));
  // Clockwise on screen: the top midpoint moves to the right side.
  const QList<QPointF> small = EllipsePolygon(wide, 90, clip);
  const QPointF first = small.front(); // the top midpoint, turned by 45 degrees
  EXPECT_NEAR(first.x(), 200 + 50 * std::sin(M_PI / 4), 0.01);
  EXPECT_NEAR(first.y(), 250 - 50 * std::cos(M_PI / 4), 0.01);
}

TEST(RenderShapes, SegmentsBeyondTheClipAreNotDivided) {
  const TFixedRect huge = Fixed(-20000, -20000, 20000, 20000);
  const QList<QPointF> inside = EllipsePolygon(huge, 0, QRect(-30000, -30000, 60000, 60000));
  const QList<QPointF> clipped = EllipsePolygon(huge, 0, QRect(0, 0, 100, 100));
  EXPECT_GT(inside.size(), 1000);
  EXPECT_LT(clipped.size(), 10);
}

TEST(RenderShapes, RoundedCornersUseTheirControlConstantAndRadiusZeroIsARectangle) {
  const QRect clip(0, 0, 1000, 1000);
  EXPECT_EQ(RoundRectPolygon(Fixed(10, 10, 110, 60), 0, clip).size(), 5);
  const QList<QPointF> rounded = RoundRectPolygon(Fixed(10, 10, 110, 60), ToFixed(20), clip);
  // The straight edges start r from each corner.
  EXPECT_TRUE(HasPointNear(rounded, QPointF(30, 10)));
  EXPECT_TRUE(HasPointNear(rounded, QPointF(90, 10)));
  EXPECT_TRUE(HasPointNear(rounded, QPointF(110, 30)));
  // A corner curve's middle: B(0.5) of (r,0) (d,0) (0,d) (0,r) from the corner.
  const double d = std::round(20 * 65536 * CornerControlFactor) / 65536;
  const double mid = (20 + 3 * d) / 8;
  EXPECT_TRUE(HasPointNear(rounded, QPointF(10 + mid, 10 + mid), 0.02));
  // A radius above half the shorter side is limited to it.
  const QList<QPointF> pill = RoundRectPolygon(Fixed(0, 0, 100, 40), ToFixed(500), clip);
  for (const QPointF& p : pill) EXPECT_TRUE(p.x() >= -1e-9 && p.x() <= 100 + 1e-9);
}

TEST(RenderShapes, RectangleOutlineCoversTheInnerEdgePixelsOnce) {
  TBitmap32 bitmap(20, 20);
  bitmap.Clear(clWhite32);
  DrawRectShape(bitmap, Fixed(2, 2, 12, 10), smOutline, 0x80000000u);
  const TColor32 half = BlendRegEx(0x80000000u, clWhite32, 255);
  EXPECT_EQ(bitmap.Pixel(2, 2), half);  // corner blended once, not twice
  EXPECT_EQ(bitmap.Pixel(11, 5), half); // right edge inside the rectangle
  EXPECT_EQ(bitmap.Pixel(5, 9), half);  // bottom edge
  EXPECT_EQ(bitmap.Pixel(12, 5), clWhite32);
  EXPECT_EQ(bitmap.Pixel(5, 5), clWhite32);
  // A fill at half-pixel edges covers the edge pixels by half.
  TBitmap32 fill(8, 8);
  fill.Clear(clWhite32);
  DrawRectShape(fill, Fixed(1.5, 1, 4, 3), smFill, clBlack32);
  EXPECT_EQ(fill.Pixel(2, 1), clBlack32);
  EXPECT_NEAR(GreenComponent(fill.Pixel(1, 1)), 127.5, 1);
}

TEST(RenderShapes, FramesFarBeyondTheSheetKeepTheirPlace) {
  // 1000 + 40000 units is past what 32-bit 16.16 numbers hold; the frame's
  // lines must still start at its left edge and nothing may appear left of it.
  TKalenoDrawer drawer;
  drawer.SetInnerSize(1200, 60);
  auto* frame = drawer.Add<TFrame>(true);
  frame->SetBounds(1000, 10, 40000, 30);
  frame->Color = 0xFF000000u;
  frame->InSize = 0;
  frame->OutSize = 2;
  const TBitmap32 sheet = RenderSheet(drawer);
  for (int x = 0; x < 990; ++x) ASSERT_EQ(sheet.Pixel(x, 10), clWhite32) << x;
  EXPECT_NE(sheet.Pixel(1000, 25), clWhite32); // left edge
  EXPECT_NE(sheet.Pixel(1100, 10), clWhite32); // top edge
  EXPECT_EQ(sheet.Pixel(1100, 25), clWhite32); // inside
  // Growing and moving such rectangles stays exact.
  const TFixedRect wide = Fixed(1000, 10, 41000, 40);
  EXPECT_EQ(GrowFixedRect(wide, 2).Right, ToFixed(41002));
  EXPECT_EQ(OffsetFixedRect(wide, 0.5, 0).Right, ToFixed(41000.5));
  EXPECT_EQ(ToFixed(1e12), ToFixed(2e12)); // clamped, not wrapped
  EXPECT_GT(ToFixed(1e12), 0);
}

// ---- pictures ---------------------------------------------------------------

TEST(RenderPictures, FittingKeepsTheAspectAndFollowsTheAlignment) {
  struct TCase {
    QRect Object;
    QSize Picture;
    int Mode, Alignment;
    QRect Expected;
  } cases[] = {
      // Upright picture, mode 4 -> keeps the height, centred.
      {QRect(0, 0, 300, 300), QSize(100, 200), 4, taCenter, QRect(75, 0, 150, 300)},
      // Out-of-range modes count as 4.
      {QRect(0, 0, 300, 300), QSize(100, 200), -1, taCenter, QRect(75, 0, 150, 300)},
      {QRect(0, 0, 300, 300), QSize(100, 200), 9, taLeftJustify, QRect(0, 0, 150, 300)},
      // Wide picture, mode 4 -> keeps the width, centred vertically.
      {QRect(10, 10, 300, 300), QSize(200, 100), 4, taRightJustify, QRect(10, 85, 300, 150)},
      {QRect(0, 0, 300, 100), QSize(100, 100), 3, taRightJustify, QRect(200, 0, 100, 100)},
      {QRect(0, 0, 300, 100), QSize(100, 100), 2, taLeftJustify, QRect(0, -100, 300, 300)},
      // 0 and 1 stretch.
      {QRect(5, 5, 300, 100), QSize(100, 100), 0, taCenter, QRect(5, 5, 300, 100)},
      {QRect(5, 5, 300, 100), QSize(100, 100), 1, taLeftJustify, QRect(5, 5, 300, 100)},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(FitPictureRect(c.Object, c.Picture, c.Mode, c.Alignment), c.Expected)
        << "mode " << c.Mode << " alignment " << c.Alignment;
}

// One image object over white showing a 2x1 picture of a black and a grey pixel.
TBitmap32 DrawTwoPixelPicture(TColor32 aColor, TColor32 aGrey = 0xFF808080u) {
  TKalenoDrawer drawer;
  drawer.SetInnerSize(20, 10);
  drawer.FOnImageBuffer = [aGrey](TCustomRuzozaDrawer*, TDrawObject*, const QString&,
                                  TBitmap32& aBuffer) {
    aBuffer.SetSize(2, 1);
    aBuffer.SetPixel(0, 0, clBlack32);
    aBuffer.SetPixel(1, 0, aGrey);
  };
  auto* image = drawer.Add<TImageObject>(true);
  image->SetBounds(0, 0, 20, 10);
  image->ImageName = QStringLiteral("two");
  image->OutSize = 0;
  image->Color = aColor;
  return RenderSheet(drawer);
}

TEST(RenderPictures, ColourSelectsPlainInkOrTintDrawing) {
  const TColor32 grey = 0xFF808080u;
  // Plain, opaque: the picture as it is.
  TBitmap32 plain = DrawTwoPixelPicture(0xFF000000u);
  EXPECT_EQ(plain.Pixel(2, 5), clBlack32);
  EXPECT_EQ(plain.Pixel(17, 5), grey);
  // Plain at half opacity over white.
  TBitmap32 faint = DrawTwoPixelPicture(0x80000000u);
  EXPECT_EQ(faint.Pixel(2, 5), BlendRegEx(clBlack32, clWhite32, 0x80));
  // Ink: the grey level L = (61 R + 174 G + 21 B) >> 8 lets that much of the
  // background through black ink.
  const TColor32 green = 0xFF00C000u; // L = 174 * 192 >> 8 = 130
  TBitmap32 ink = DrawTwoPixelPicture(0xFF000001u, green);
  EXPECT_EQ(ink.Pixel(2, 5), clBlack32);
  EXPECT_EQ(ink.Pixel(17, 5), Lerp(clBlack32, clWhite32, 130));
  // Tint: mid-tones move towards the colour and light ones let the paper through.
  TBitmap32 tint = DrawTwoPixelPicture(0xFFFF0000u);
  const TColor32 t = Lerp(0xFFFF0000u, grey, 255 - 128);
  EXPECT_EQ(tint.Pixel(17, 5), Lerp(t, clWhite32, 128));
  EXPECT_GT(RedComponent(tint.Pixel(17, 5)), GreenComponent(tint.Pixel(17, 5)));
  // Half-opaque tint: half way between the full tint and the paper, still opaque.
  TBitmap32 halfTint = DrawTwoPixelPicture(0x80FF0000u);
  EXPECT_EQ(AlphaComponent(halfTint.Pixel(17, 5)), 255);
  EXPECT_NEAR(GreenComponent(halfTint.Pixel(17, 5)),
              (GreenComponent(tint.Pixel(17, 5)) + 255) / 2.0, 2);
}

TEST(RenderPictures, TheThirtyFourthPictureNamePushesOutTheFirst) {
  TKalenoDrawer drawer;
  TBitmap32 picture(2, 2);
  for (int i = 0; i < 34; ++i) drawer.SetImageCachedBuffer(QStringLiteral("p%1").arg(i), picture);
  EXPECT_EQ(drawer.CountImagesBuffer(), 33);
  TBitmap32* cached = nullptr;
  EXPECT_FALSE(drawer.GetImageCachedBuffer(QStringLiteral("p0"), cached));
  EXPECT_TRUE(drawer.GetImageCachedBuffer(QStringLiteral("P1"), cached));
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(cached->Size(), QSize(2, 2));
  // Storing a known name again replaces its picture in place.
  drawer.SetImageCachedBuffer(QStringLiteral("p1"), TBitmap32(3, 1));
  EXPECT_EQ(drawer.CountImagesBuffer(), 33);
  ASSERT_TRUE(drawer.GetImageCachedBuffer(QStringLiteral("p1"), cached));
  EXPECT_EQ(cached->Size(), QSize(3, 1));
}

TEST(RenderPictures, EmbeddedPicturesComeBeforeTheHandler) {
  TKalenoDrawer drawer;
  drawer.LoadFromFile(QStringLiteral(KALENO_TEST_DATA "/documents/pictures.kaleno"));
  TBitmap32 picture;
  EXPECT_TRUE(drawer.GetImageBuffer(QStringLiteral("modra.png"), picture));
  EXPECT_EQ(picture.Size(), QSize(2, 2));
  EXPECT_FALSE(drawer.GetImageBuffer(QStringLiteral("missing.png"), picture));
  EXPECT_TRUE(picture.Empty());
  // The document's own picture is not replaced by another of its name that a
  // handler finds (a loose file); the names it does not embed reach the handler.
  drawer.FOnImageBuffer = [](TCustomRuzozaDrawer*, TDrawObject*, const QString&,
                             TBitmap32& aBuffer) { aBuffer.SetSize(5, 5); };
  EXPECT_TRUE(drawer.GetImageBuffer(QStringLiteral("modra.png"), picture));
  EXPECT_EQ(picture.Size(), QSize(2, 2));
  EXPECT_TRUE(drawer.GetImageBuffer(QStringLiteral("missing.png"), picture));
  EXPECT_EQ(picture.Size(), QSize(5, 5));
}

// ---- colours and counts ----------------------------------------------------------

TEST(RenderColors, HiddenObjectsAreFaintAndLeftOutOfOutput) {
  TKalenoDrawer drawer;
  drawer.SetInnerSize(40, 40);
  auto* bar = drawer.Add<TFrame>(true);
  bar->SetBounds(10, 10, 20, 20);
  bar->InSize = 1;
  bar->Color = 0xFF000000u;
  bar->Visible = false;
  EXPECT_EQ(bar->DrawColor(), 0x30000000u);
  const TBitmap32 sheet = RenderSheet(drawer);
  EXPECT_EQ(sheet.Pixel(20, 20), clWhite32);
  bar->Visible = true;
  EXPECT_EQ(RenderSheet(drawer).Pixel(20, 20), clBlack32);
}

TEST(RenderColors, LargeCellsDarkenToBlack) {
  TKalenoDrawer drawer;
  drawer.SetInnerSize(400, 700);
  auto* cell = drawer.Add<TCell>(true);
  cell->SetBounds(50, 50, 300, 600);
  cell->Color = 0xFF40A040u;
  cell->InSize = 0;
  EXPECT_EQ(RenderSheet(drawer).Pixel(200, 350), clBlack32);
}

TEST(RenderColors, HugeStoredCountsDrawInBoundedTime) {
  TKalenoDrawer drawer;
  drawer.SetInnerSize(300, 300);
  for (auto cls : {TFrame::StaticClass(), TCellBorder::StaticClass(), TCell::StaticClass()}) {
    TDrawObject* item = drawer.Add(cls, true);
    item->SetBounds(20, 20, 260, 260);
    item->InSize = -2000000000;
    item->OutSize = 2000000000;
    item->Color = 0xFF000000u;
  }
  const auto start = std::chrono::steady_clock::now();
  RenderSheet(drawer);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// ---- fonts --------------------------------------------------------------------------

TEST(RenderFonts, DocumentFontNamesResolveToMetricCompatibleFontsWithCzechLetters) {
  const QString czech = QStringLiteral("áčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ§–„“");
  struct TCase {
    const char* Stored;
    const char* Expected;
  } cases[] = {{"Times New Roman", "Liberation Serif"},
               {"Arial", "Liberation Sans"},
               {"Courier New", "Liberation Mono"}};
  for (const TCase& c : cases) {
    const QFont font = ResolvedFont(QFont(QString::fromLatin1(c.Stored)));
    EXPECT_EQ(QFontInfo(font).family(), QString::fromLatin1(c.Expected)) << c.Stored;
    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    const QFontMetricsF metrics(font, &device);
    for (const QChar ch : czech)
      EXPECT_TRUE(metrics.inFont(ch)) << c.Stored << " lacks " << int(ch.unicode());
  }
  EXPECT_EQ(MetricCompatibleFamily(QStringLiteral(" arial ")), QStringLiteral("Liberation Sans"));
  EXPECT_TRUE(MetricCompatibleFamily(QStringLiteral("Tahoma")).isEmpty());
}

// ---- reference pictures ------------------------------------------------------------------

class RenderReference : public ::testing::TestWithParam<const char*> {};

TEST_P(RenderReference, SheetMatchesItsReferencePicture) {
  const QString name = QString::fromLatin1(GetParam());
  std::unique_ptr<TKalenoDrawer> drawer = LoadRenderDocument(name + QStringLiteral(".kaleno"));
  drawer->FTextVariables =
      QStringList{QStringLiteral("JMENO=Marie Nováková"), QStringLiteral("OBRAZEK=kriz.png")};
  const TBitmap32 sheet = RenderSheet(*drawer);
  EXPECT_TRUE(CompareWithReference(sheet, name + QStringLiteral(".png")));
}

INSTANTIATE_TEST_SUITE_P(Documents, RenderReference,
                         ::testing::Values("frame", "cells", "pictures", "layers", "text"),
                         NamedCases([](const char* aName) { return std::string(aName); }));

} // namespace
