// The editor's display buffer: a brush stamp recomposes only its rectangle and
// gives what a whole recomposition gives; the reduced display keeps filters to
// the selection.
#include "gradient_picture.h"
#include "graphics/bitmap32.h"
#include "imaging/img_document.h"
#include "imaging/img_view_buffer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

int Differing(const TBitmap32& a, const TBitmap32& b, int aTolerance) {
  // Returning -1 for different sizes keeps a size mismatch from ever passing as zero differences.
  if (a.Size() != b.Size()) return -1;
  int count = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a.Pixel(x, y) >> shift) & 0xFF) - int((b.Pixel(x, y) >> shift) & 0xFF)) >
            aTolerance) {
          // A pixel counts once even if several of its channels differ; the break stops the
          // channel loop.
          ++count;
          break;
        }
  return count;
}

TEST(ImgViewBuffer, StampedRectangleMatchesAWholeRecomposition) {
  for (double scale : {1.0, 0.5, 0.37}) {
    TBitmap32 picture = Gradient(200, 150);
    TImgDocument doc(false);
    doc.SetSource(&picture);
    doc.RequestLayer(TImgDocument::lrAddLayer);
    doc.Layer(1).FillRect(QRect(20, 20, 60, 40), Color32(0, 0, 255, 128));
    doc.RequestLayer(0);
    TImgViewBuffer view;
    TBitmap32 shown;
    view.Render(doc, scale, shown);
    doc.ColorRGB = clRed32;
    doc.BrushAlpha = 200;
    // The last stamp sits on the picture's corner, so its rectangle runs past the edge.
    for (QPointF at : {QPointF(50, 40), QPointF(58, 44), QPointF(199, 149)}) {
      doc.StampSquare(at, 6);
      view.InvalidateRect(TImgDocument::BrushRect(at, 8));
    }
    view.Render(doc, scale, shown);
    TImgViewBuffer fresh;
    TBitmap32 whole;
    fresh.Render(doc, scale, whole);
    // Reduced renders may differ by up to 2 levels per channel. At scale 1 the buffer must equal
    // Compose exactly.
    EXPECT_EQ(Differing(shown, whole, 2), 0) << "scale " << scale;
    if (scale == 1.0) {
      TBitmap32 composed;
      doc.Compose(composed, true);
      EXPECT_EQ(Differing(shown, composed, 0), 0);
    }
  }
}

TEST(ImgViewBuffer, ReducedFiltersStayInTheSelection) {
  TBitmap32 picture = Gradient(400, 300);
  TImgDocument doc(false);
  doc.SetSource(&picture);
  TImgViewBuffer view;
  TBitmap32 plain, filtered;
  view.Render(doc, 0.25, plain);
  // A quarter of 400x300 is 100x75.
  ASSERT_EQ(plain.Size(), QSize(100, 75));
  doc.Selection().SetRectangle(QPointF(200, 100), QPointF(320, 220), false);
  doc.Filters.Sytost = -255; // a white wash
  view.Render(doc, 0.25, filtered);
  EXPECT_EQ(filtered.Pixel(10, 10), plain.Pixel(10, 10));
  // Reduced pixel (65, 40) comes from picture point (260, 160), inside the 200..320 by 100..220
  // selection. Pixels (45, 40) and (10, 10) come from (180, 160) and (40, 40), both outside it.
  EXPECT_EQ(filtered.Pixel(65, 40), clWhite32);
  EXPECT_EQ(filtered.Pixel(45, 40), plain.Pixel(45, 40));
}

} // namespace
