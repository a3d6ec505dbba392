// A kept resampled copy of a picture must give exactly the pixels of resampling it
// each time, and follow every change of the picture.
#include "graphics/bitmap32.h"

#include <gtest/gtest.h>

#include <QRectF>

#include <random>
#include <vector>

namespace {

std::vector<TColor32> Pixels(const TBitmap32& aBitmap) {
  return std::vector<TColor32>(aBitmap.Bits(), aBitmap.Bits() + aBitmap.Width() * aBitmap.Height());
}

// A picture with soft, partly transparent content, so every resampler mixes.
TBitmap32 Picture(int aWidth, int aHeight, uint32_t aSeed) {
  TBitmap32 picture(aWidth, aHeight);
  std::mt19937 random(aSeed);
  TColor32* bits = picture.Bits();
  for (int i = 0; i < aWidth * aHeight; ++i) bits[i] = TColor32(random()) | 0x40000000u;
  return picture;
}

TBitmap32 Target() {
  TBitmap32 target(120, 90);
  target.Clear(Color32(250, 245, 240));
  target.SetCombineMode(cmMerge);
  return target;
}

void DrawStretched(TBitmap32& aTarget, TBitmap32& aPicture, const QRect& aRect,
                   const char* aResampler) {
  aPicture.SetResamplerClassName(QString::fromLatin1(aResampler));
  aPicture.SetDrawMode(dmBlend);
  aPicture.SetCombineMode(cmMerge);
  aTarget.StretchDraw(aRect, aPicture);
}

} // namespace

TEST(Bitmap32Repeat, KeptStretchGivesTheSamePixelsAsResamplingEachTime) {
  struct TCase {
    const char* Resampler;
    QRect Rect;
    QRect Clip; // of the target; empty for the whole target
  };
  const TCase cases[] = {
      {"TLinearResampler", QRect(5, 7, 97, 61), {}},
      {"TDraftResampler", QRect(3, 2, 23, 17), {}},
      {"TNearestResampler", QRect(-10, -4, 150, 99), {}},
      {"TLinearResampler", QRect(5, 7, 97, 61), QRect(30, 20, 41, 33)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Resampler);
    TBitmap32 plainPicture = Picture(64, 48, 7);
    TBitmap32 keptPicture = Picture(64, 48, 7);
    keptPicture.SetKeepStretched(true);
    TBitmap32 plain = Target(), kept = Target();
    if (!c.Clip.isEmpty()) {
      plain.SetClipRect(c.Clip);
      kept.SetClipRect(c.Clip);
    }
    // Twice: the second draw comes from the kept copy.
    for (int round = 0; round < 2; ++round) {
      DrawStretched(plain, plainPicture, c.Rect, c.Resampler);
      DrawStretched(kept, keptPicture, c.Rect, c.Resampler);
      ASSERT_EQ(Pixels(plain), Pixels(kept)) << "round " << round;
    }
  }
}

TEST(Bitmap32Repeat, KeptStretchFollowsChangesOfThePictureSizeAndResampler) {
  TBitmap32 picture = Picture(40, 30, 11);
  picture.SetKeepStretched(true);
  TBitmap32 kept = Target();
  DrawStretched(kept, picture, QRect(0, 0, 90, 70), "TLinearResampler");

  auto expectLikeFresh = [&](const QRect& aRect, const char* aResampler) {
    TBitmap32 fresh;
    fresh.Assign(picture);
    fresh.SetKeepStretched(false);
    TBitmap32 a = Target(), b = Target();
    DrawStretched(a, fresh, aRect, aResampler);
    DrawStretched(b, picture, aRect, aResampler);
    EXPECT_EQ(Pixels(a), Pixels(b));
  };
  // Pixels written through Bits() after the copy was kept.
  picture.Bits()[5 * 40 + 5] = 0xFF00FF00u;
  picture.Bits()[29 * 40 + 39] = 0xFFFF0000u;
  expectLikeFresh(QRect(0, 0, 90, 70), "TLinearResampler");
  // Another size and another resampler.
  expectLikeFresh(QRect(0, 0, 91, 70), "TLinearResampler");
  expectLikeFresh(QRect(0, 0, 91, 70), "TNearestResampler");
  // Another picture assigned into the same bitmap.
  picture.Assign(Picture(40, 30, 12));
  expectLikeFresh(QRect(0, 0, 91, 70), "TNearestResampler");
}
