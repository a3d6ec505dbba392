// The editor's canvas background: the grid's look for the zoom, its pixels,
// the band-parallel paint against a plain rectangle-by-rectangle reference, and
// what the background step draws in which canvas state.
#include "notice/canvas_grid.h"

#include "document/kaleno_drawer.h"
#include "document/text_object.h"
#include "graphics/bitmap32.h"

#include <gtest/gtest.h>

namespace {

// White is both the paper colour and the colour a pixel keeps where no line is drawn.
constexpr TColor32 kWhite = clWhite32;

// The cases pin the thresholds. 1050 of 2100 is exactly one half and still shows only the
// hundreds, so the test is strict. 1575 is exactly three quarters and still draws two-pixel lines,
// so the one-pixel test is strict too. When zoomed out, the lines are 4 pixels thick.
TEST(CanvasGrid, LookFollowsTheZoom) {
  struct TCase {
    double Screen;
    bool AllLines;
    int Thickness;
  };
  // A 2100-unit paper: more than 1050 pixels on screen shows every line,
  // more than 1575 pixels draws them one pixel thick.
  const TCase cases[] = {
      {1600, true, 1}, {1575, true, 2}, {1200, true, 2}, {1050, false, 4}, {500, false, 4}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Screen);
    const TCanvasGrid grid = CanvasGridFor(20, 2100, c.Screen);
    EXPECT_EQ(grid.AllLines, c.AllLines);
    EXPECT_EQ(grid.Thickness, c.Thickness);
  }
  // The grid size is 20 with the grid shown and 5 without it.
  EXPECT_EQ(CanvasGridSize(true), 20);
  EXPECT_EQ(CanvasGridSize(false), 5);
  // GridCellsAround widens a rectangle out to whole cells. 25..55 x 21..31 becomes 20..60 x
  // 20..40. In the next case x = -5 rounds down to -20, not towards zero.
  EXPECT_EQ(GridCellsAround(QRect(25, 21, 30, 10), 20), QRect(20, 20, 40, 20));
  EXPECT_EQ(GridCellsAround(QRect(-5, 40, 20, 20), 20), QRect(-20, 40, 40, 20));
}

TBitmap32 WhiteBitmap(int aWidth, int aHeight) {
  TBitmap32 b(aWidth, aHeight);
  b.Clear(kWhite);
  return b;
}

// With cell 20, thickness 1 and paper 250, a line lies on each multiple of 20, and each multiple
// of 100 is a major line.
TEST(CanvasGrid, ZoomedInDrawsEveryLineWithMajorLinesOnTop) {
  TBitmap32 b = WhiteBitmap(300, 260);
  TCanvasGrid grid;
  grid.Cell = 20;
  grid.Thickness = 1;
  grid.PaperWidth = 250;
  PaintCanvasGrid(b, grid);
  EXPECT_EQ(b.Pixel(10, 10), kWhite);
  EXPECT_EQ(b.Pixel(20, 10), GridMinorColor);  // vertical minor line
  EXPECT_EQ(b.Pixel(21, 10), kWhite);          // one pixel thick
  EXPECT_EQ(b.Pixel(10, 40), GridMinorColor);  // horizontal minor line
  EXPECT_EQ(b.Pixel(100, 10), GridMajorColor); // vertical line at 100
  // The minor horizontal line at y = 40 crosses the major vertical at x = 100, and the pixel takes
  // the major colour, so major lines are drawn after minor ones.
  EXPECT_EQ(b.Pixel(100, 40), GridMajorColor); // crossing: the major line wins
  EXPECT_EQ(b.Pixel(20, 200), GridMajorColor);
  // Lines start at one cell from the origin, so nothing is drawn at 0.
  EXPECT_EQ(b.Pixel(0, 0), kWhite);             // no line at 0
  // Vertical lines stop at PaperWidth (250), while horizontal lines span the whole bitmap width.
  EXPECT_EQ(b.Pixel(260, 10), kWhite);          // no vertical line beyond the paper
  EXPECT_EQ(b.Pixel(270, 240), GridMinorColor); // horizontal lines run across
}

TEST(CanvasGrid, ZoomedOutDrawsOnlyHundredsThickAndPale) {
  TBitmap32 b = WhiteBitmap(300, 260);
  // 100 screen pixels for 300 units is below one half, so only hundreds are drawn, 4 pixels thick.
  TCanvasGrid grid = CanvasGridFor(20, 300, 100); // far zoomed out
  ASSERT_FALSE(grid.AllLines);
  ASSERT_EQ(grid.Thickness, 4);
  PaintCanvasGrid(b, grid);
  EXPECT_EQ(b.Pixel(20, 10), kWhite);
  EXPECT_EQ(b.Pixel(10, 40), kWhite);
  // A 4-pixel line is centred on its position: half = 2, so x = 100 covers 98..101.
  for (int x : {98, 99, 100, 101}) EXPECT_EQ(b.Pixel(x, 10), GridZoomedOutColor) << x;
  EXPECT_EQ(b.Pixel(97, 10), kWhite);
  EXPECT_EQ(b.Pixel(102, 10), kWhite);
  EXPECT_EQ(b.Pixel(10, 200), GridZoomedOutColor);
}

// The same picture drawn one whole rectangle at a time: minor lines, then
// major lines, then the cells.
void PaintReference(TBitmap32& b, const TCanvasGrid& g) {
  // Thickness 4 gives half = 2 and covers p-2..p+1. Thickness 1 gives half = 0, a single pixel at
  // p.
  const int half = g.Thickness / 2;
  for (int pass = 0; pass < 2; ++pass) {
    // The bound covers vertical lines across the paper and horizontal lines down to the bitmap's
    // bottom edge, shifted by the origin.
    for (int p = g.Cell; p < std::max(g.PaperWidth, b.Height() - g.Origin.y()); p += g.Cell) {
      const bool major = p % 100 == 0;
      if (!g.AllLines && !major) continue;
      // Pass 0 draws minor lines and pass 1 draws major ones, so majors land on top. When zoomed
      // out, every drawn line is counted as pass 1.
      if ((pass == 1) != (major || !g.AllLines)) continue;
      const TColor32 c = !g.AllLines ? GridZoomedOutColor : major ? GridMajorColor : GridMinorColor;
      // Vertical lines are clipped to the paper width. Horizontal lines are not.
      if (p < g.PaperWidth)
        b.FillRect(QRect(p - half + g.Origin.x(), 0, g.Thickness, b.Height()), c);
      b.FillRect(QRect(0, p - half + g.Origin.y(), b.Width(), g.Thickness), c);
    }
  }
  // Selection cells come last, moved by the origin, and go through FillRectT rather than FillRect.
  for (const QRect& cell : g.Cells) b.FillRectT(cell.translated(g.Origin), GridSelectionColor);
}

// Three bitmaps should match pixel for pixel: band-parallel, sequential, and the reference. The
// origin (3, -7) has a negative y, and the last cell runs past both the paper and the bitmap. The
// clipped pass checks that each path honours the same clip rectangle.
TEST(CanvasGrid, BandsInParallelEqualThePlainPaint) {
  TCanvasGrid grid;
  grid.Cell = 20;
  grid.Thickness = 2;
  grid.PaperWidth = 1000;
  grid.Origin = QPoint(3, -7);
  grid.Cells = {QRect(20, 40, 60, 300), QRect(60, 200, 400, 40), QRect(980, 1180, 100, 100)};
  for (const QRect clip : {QRect(), QRect(50, 130, 333, 251)}) {
    SCOPED_TRACE(clip.isEmpty() ? "whole" : "clipped");
    // The bitmap is 32 pixels wider and taller than the 1000-unit paper, so lines beyond the paper
    // and the origin shift are both exercised.
    TBitmap32 parallel = WhiteBitmap(1032, 1232);
    TBitmap32 sequential = WhiteBitmap(1032, 1232);
    TBitmap32 reference = WhiteBitmap(1032, 1232);
    if (!clip.isEmpty())
      for (TBitmap32* b : {&parallel, &sequential, &reference}) b->SetClipRect(clip);
    PaintCanvasGrid(parallel, grid, true);
    PaintCanvasGrid(sequential, grid, false);
    PaintReference(reference, grid);
    EXPECT_TRUE(parallel.Image() == sequential.Image());
    EXPECT_TRUE(parallel.Image() == reference.Image());
  }
}

// ---- the background step of a paint ----

struct TBackgroundFixture : ::testing::Test {
  // The paper is 400x300 inside a 432x332 buffer filled red, so any pixel still red was left
  // untouched by the background step.
  TBackgroundFixture() {
    drawer.SetInnerSize(400, 300);
    drawer.FScaleWidth = 1; // the paper shown at its own size: every line, thin
    buffer = TBitmap32(432, 332);
    buffer.Clear(clRed32);
    item = drawer.Add<TTextObject>();
    // The item spans 25..55 x 21..31 and is used by the selection test below.
    item->SetBounds(25, 21, 30, 10);
  }
  TKalenoDrawer drawer;
  TBitmap32 buffer;
  TDrawObject* item = nullptr;
};

TEST_F(TBackgroundFixture, GridOnlyWhileEditingAndNotPrinting) {
  TCanvasBackground state;
  state.ShowGrid = true;
  // A drawer that is not editing gets no background at all: the call returns false and the buffer
  // stays red.
  EXPECT_FALSE(PaintCanvasBackground(drawer, buffer, state));
  EXPECT_EQ(buffer.Pixel(20, 5), clRed32) << "a preview canvas gets no grid";

  drawer.SetEditing(true);
  // Printing suppresses the grid even while editing.
  drawer.fPrinting = true;
  PaintCanvasBackground(drawer, buffer, state);
  EXPECT_EQ(buffer.Pixel(20, 5), clRed32) << "output never shows the grid";

  drawer.fPrinting = false;
  state.ShowGrid = false;
  PaintCanvasBackground(drawer, buffer, state);
  EXPECT_EQ(buffer.Pixel(20, 5), clRed32);
  // With the grid off the pixel stays red, yet the drawer's grid width is still set, to 5, the
  // same as CanvasGridSize(false).
  EXPECT_EQ(drawer.fGridWidth, 5);

  state.ShowGrid = true;
  PaintCanvasBackground(drawer, buffer, state);
  // With the grid on, the width and height become 20, matching CanvasGridSize(true).
  EXPECT_EQ(drawer.fGridWidth, 20);
  EXPECT_EQ(drawer.fGridHeight, 20);
  // With no background picture, the paper is filled white and the grid is drawn over it.
  EXPECT_EQ(buffer.Pixel(5, 5), kWhite) << "no painted background: white paper";
  EXPECT_EQ(buffer.Pixel(20, 5), GridMinorColor);
}

TEST_F(TBackgroundFixture, SelectedItemsTintTheirWholeCells) {
  drawer.SetEditing(true);
  drawer.ChangeSelection(item);
  TCanvasBackground state;
  state.ShowGrid = true;
  PaintCanvasBackground(drawer, buffer, state);
  // The expected tint is the selection colour blended over white paper at full strength 255.
  const TColor32 tinted = BlendRegEx(GridSelectionColor, kWhite, 255);
  // The item covers 25..55 x 21..31: cells 20..60 x 20..40.
  EXPECT_EQ(buffer.Pixel(22, 22), tinted);
  EXPECT_EQ(buffer.Pixel(58, 38), tinted);
  EXPECT_EQ(buffer.Pixel(62, 30), kWhite);
  EXPECT_EQ(buffer.Pixel(30, 42), kWhite);
  EXPECT_EQ(buffer.Pixel(18, 30), kWhite);
}

// A 4x3 blue picture stands in as the screen-only background, to be stretched over the whole
// paper.
TEST_F(TBackgroundFixture, ScreenPictureIsPaintedBackgroundButNeverOutput) {
  TBitmap32 picture(4, 3);
  picture.Clear(clBlue32);
  TCanvasBackground state;
  state.ScreenPicture = &picture;
  state.ScreenAlpha = 255;
  state.ShowGrid = true;
  drawer.SetEditing(true);

  drawer.fPrinting = true;
  // While printing, the screen picture is not drawn and the call reports no painted background.
  EXPECT_FALSE(PaintCanvasBackground(drawer, buffer, state));
  EXPECT_EQ(buffer.Pixel(5, 5), clRed32);

  drawer.fPrinting = false;
  // True means a background was painted, and then the white paper fill is skipped.
  EXPECT_TRUE(PaintCanvasBackground(drawer, buffer, state));
  EXPECT_EQ(buffer.Pixel(5, 5), clBlue32) << "stretched over the paper, no white fill";
  EXPECT_EQ(buffer.Pixel(399, 299), clBlue32);
  // The picture covers only the 400x300 paper. The buffer's margin keeps its red.
  EXPECT_EQ(buffer.Pixel(410, 310), clRed32) << "the paper only, not the whole buffer";
  // The grid is still drawn on top of the picture.
  EXPECT_EQ(buffer.Pixel(20, 5), GridMinorColor);

  // Clearing to white makes the expected pixel the blue blended at alpha 100 over white.
  buffer.Clear(kWhite);
  state.ScreenAlpha = 100;
  PaintCanvasBackground(drawer, buffer, state);
  EXPECT_EQ(buffer.Pixel(5, 5), BlendRegEx(clBlue32, kWhite, 100));
}

// The drawer's own background picture is set only by name and alpha. Alpha 0 counts as no picture
// and returns false. Alpha 40 returns true, so the white fill is skipped and pixel (5,5) keeps its
// red.
TEST_F(TBackgroundFixture, PrintUnderPictureCountsAsPainted) {
  drawer.SetEditing(true);
  drawer.fBackgroundImageName = QStringLiteral("podklad.png");
  drawer.fBackgroundImageAlpha = 0;
  TCanvasBackground state;
  state.ShowGrid = true;
  EXPECT_FALSE(PaintCanvasBackground(drawer, buffer, state));
  buffer.Clear(clRed32);
  drawer.fBackgroundImageAlpha = 40;
  EXPECT_TRUE(PaintCanvasBackground(drawer, buffer, state));
  EXPECT_EQ(buffer.Pixel(5, 5), clRed32) << "no white fill over the drawer's own picture";
}

} // namespace
