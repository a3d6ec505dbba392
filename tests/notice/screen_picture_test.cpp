// The screen-only picture: the size it is used at, loading it, and which
// delivered picture the editor keeps.
#include "notice/screen_picture.h"

#include "graphics/png_io.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Both sides are multiplied by three quarters, step by step, until the picture fits; the cases
// show a width limit of 1200 and a height limit of 2000, with 0.75 × 2025 = 1518.75 rounding to
// 1519 and 0.75 × 1201 = 900.75 rounding to 901.
TEST(ScreenPicture, ShrinksByThreeQuartersUntilItFits) {
  const std::pair<QSize, QSize> cases[] = {
      {QSize(1600, 1200), QSize(1200, 900)},  // one step
      {QSize(1000, 1500), QSize(1000, 1500)}, // fits: unscaled
      {QSize(1200, 2000), QSize(1200, 2000)}, // the limits themselves fit
      {QSize(1201, 10), QSize(901, 8)},       // 7.5 rounds to even
      {QSize(800, 2700), QSize(450, 1519)},   // two steps: 600 x 2025, 450 x 1519
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ScreenPictureSize(in), out) << in.width();
}

struct TScreenPictureFiles : ::testing::Test {
  QString Write(const char* aName, int aWidth, int aHeight) {
    TBitmap32 b(aWidth, aHeight);
    // A single colour everywhere makes the centre pixel of the reduced picture independent of how
    // it was filtered.
    b.Clear(0xFF336699u);
    const QString file = dir.filePath(QString::fromLatin1(aName));
    EXPECT_TRUE(SavePNG(file, b, false));
    return file;
  }
  QTemporaryDir dir;
};

TEST_F(TScreenPictureFiles, LoadsLargePicturesReduced) {
  TBitmap32 b;
  ASSERT_TRUE(LoadScreenPicture(Write("big.png", 1600, 1200), b));
  EXPECT_EQ(b.Size(), QSize(1200, 900));
  EXPECT_EQ(b.Pixel(600, 450), 0xFF336699u);
  ASSERT_TRUE(LoadScreenPicture(Write("tall.png", 100, 150), b));
  EXPECT_EQ(b.Size(), QSize(100, 150));
  // A failed load leaves the bitmap empty even though it held a picture before.
  EXPECT_FALSE(LoadScreenPicture(dir.filePath(QStringLiteral("missing.png")), b));
  EXPECT_TRUE(b.Empty());
}

TEST_F(TScreenPictureFiles, KeepsOnlyThePictureOfTheWantedFile) {
  std::vector<std::pair<QString, std::shared_ptr<TBitmap32>>> delivered;
  // The callback only records what it is given, so each request that starts a load shows up at
  // once as one entry in delivered.
  TScreenPicture picture([&](const QString& aName, std::shared_ptr<TBitmap32> aBitmap) {
    delivered.emplace_back(aName, std::move(aBitmap));
  });
  const QString first = Write("a.png", 10, 10), second = Write("b.png", 20, 10);

  picture.Request(first, true);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(picture.State(), TScreenPicture::TState::Loading);
  // Asking again for the name already wanted starts no second load.
  picture.Request(first, true); // already wanted: no second load
  EXPECT_EQ(delivered.size(), 1u);

  picture.Request(second, true); // the user chose another file meanwhile
  ASSERT_EQ(delivered.size(), 2u);
  // A delivery whose name is no longer the one requested is refused and leaves no bitmap.
  EXPECT_FALSE(picture.Accept(delivered[0].first, delivered[0].second)) << "stale load";
  EXPECT_EQ(picture.Bitmap(), nullptr);
  EXPECT_TRUE(picture.Accept(delivered[1].first, delivered[1].second));
  ASSERT_NE(picture.Bitmap(), nullptr);
  EXPECT_EQ(picture.Bitmap()->Width(), 20);

  // A new name drops the old bitmap at once; its delivery is accepted, but a file that cannot be
  // loaded leaves the state Failed.
  picture.Request(dir.filePath(QStringLiteral("nothing.png")), true);
  EXPECT_EQ(picture.Bitmap(), nullptr) << "the old picture goes with its name";
  EXPECT_TRUE(picture.Accept(delivered.back().first, delivered.back().second));
  EXPECT_EQ(picture.State(), TScreenPicture::TState::Failed);

  // An empty name resets the state to None.
  picture.Request(QString());
  EXPECT_EQ(picture.State(), TScreenPicture::TState::None);
}

} // namespace
