// The undo history: strokes, mixed kinds of entries, a crop, the entry limit
// and memory.
#include "graphics/bitmap32.h"
#include "imaging/img_document.h"

#include "gradient_picture.h"

#include <gtest/gtest.h>

namespace {

TEST(ImgUndo, EmptyHistoryDoesNothing) {
  TBitmap32 picture(4, 4);
  TImgDocument doc(false);
  doc.SetSource(&picture);
  // Undo and Redo both return false when the history holds no entry.
  EXPECT_FALSE(doc.Undo());
  EXPECT_FALSE(doc.Redo());
}

TEST(ImgUndo, BrushStrokeIsOneStep) {
  TBitmap32 picture(30, 30);
  picture.Clear(clWhite32);
  TImgDocument doc(false);
  doc.SetSource(&picture);
  doc.ColorRGB = clBlack32;
  doc.BrushAlpha = 255;
  // Seven overlapping stamps at x = 5, 8, ..., 23 form one stroke. EndStroke closes it into a
  // single entry.
  for (int x = 5; x < 25; x += 3) doc.StampSquare(QPointF(x, 10), 3);
  doc.EndStroke();
  EXPECT_EQ(doc.UndoHistory().Count(), 1);
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(picture.Pixel(20, 10), clWhite32);
  // Undo must clear both the first stamp's area at x = 6 and a late stamp's area at x = 20, so the
  // one step covers the whole stroke.
  EXPECT_EQ(picture.Pixel(6, 10), clWhite32);
  ASSERT_TRUE(doc.Redo());
  EXPECT_EQ(picture.Pixel(20, 10), clBlack32);
}

// Stamps outside the selection paint nothing and store nothing; the stroke's
// step comes with the first stamp that reaches inside.
TEST(ImgUndo, StrokeOutsideTheSelectionIsNoStep) {
  TBitmap32 picture(30, 30);
  picture.Clear(clWhite32);
  TImgDocument doc(false);
  doc.SetSource(&picture);
  doc.Selection().SetRectangle(QPointF(20, 20), QPointF(29, 29), false);
  doc.ColorRGB = clBlack32;
  doc.BrushAlpha = 255;
  for (int x = 2; x < 12; x += 2) doc.StampCircle(QPointF(x, 5), 3);
  // The circles along y = 5 and this square off the picture all miss the selection, which spans
  // 20..29.
  doc.StampSquare(QPointF(-20, -20), 3);
  doc.EndStroke();
  EXPECT_EQ(doc.UndoHistory().Count(), 0);
  EXPECT_EQ(picture.Pixel(5, 5), clWhite32);
  // Only the later squares of this diagonal reach the selection, yet the whole stroke still yields
  // a single entry.
  for (int x = 12; x < 26; x += 2) doc.StampSquare(QPointF(x, x), 3);
  doc.EndStroke();
  EXPECT_EQ(doc.UndoHistory().Count(), 1);
  EXPECT_NE(picture.Pixel(24, 24), clWhite32);
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(picture.Pixel(24, 24), clWhite32);
}

TEST(ImgUndo, MixedStepsUndoAndRedoInOrder) {
  TBitmap32 picture(40, 40);
  picture.Clear(clWhite32);
  TImgDocument doc(false);
  doc.SetSource(&picture);
  doc.ColorRGB = clBlack32;
  doc.BrushAlpha = 255;

  doc.StampSquare(QPointF(5, 5), 1); // 1: base stroke
  doc.EndStroke();
  // The store calls come before each change, so the entries hold what the change replaces: no
  // line, and no selection.
  doc.StoreDrawingsUndo(); // 2: a line
  TDrawing* line = doc.Drawings().AddDrawing(std::make_unique<TDrawingLine>(&picture));
  line->AddWorldPoint(10, 10);
  line->AddWorldPoint(30, 30);
  doc.StoreSelectionUndo(); // 3: a selection
  doc.Selection().SetRectangle(QPointF(1, 1), QPointF(9, 9), false);
  doc.RequestLayer(TImgDocument::lrAddLayer);
  // Selection mode keeps the 1..9 selection from clipping away the stamp at (20, 20).
  doc.SelectionMode = true;
  doc.StampSquare(QPointF(20, 20), 1); // 4: layer stroke
  doc.EndStroke();
  // The reference is taken once and read after both undo and redo, so the stroke entry must
  // restore this same layer's pixels.
  TBitmap32Layer& layer = doc.Layer(1);
  ASSERT_EQ(layer.Pixel(20, 20), clBlack32);

  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(layer.Pixel(20, 20), clTransparentWhite32);
  ASSERT_TRUE(doc.Undo());
  EXPECT_FALSE(doc.Selection().Exists());
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Drawings().Count(), 0);
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(picture.Pixel(5, 5), clWhite32);
  // All four entries are used up, so a fifth undo returns false.
  EXPECT_FALSE(doc.Undo());

  for (int i = 0; i < 4; ++i) ASSERT_TRUE(doc.Redo());
  EXPECT_EQ(picture.Pixel(5, 5), clBlack32);
  EXPECT_EQ(doc.Drawings().Count(), 1);
  EXPECT_EQ(doc.Drawings().Item(0)->GetWorldPoint(1), QPointF(30, 30));
  EXPECT_TRUE(doc.Selection().Exists());
  EXPECT_EQ(layer.Pixel(20, 20), clBlack32);
  // Redo likewise stops once the newest entry has been replayed.
  EXPECT_FALSE(doc.Redo());
}

// A crop is one step: undo brings back the whole picture with its layers (the
// very objects), lines, selection, filter values and reference copy, and the
// steps before it still undo; redo crops again.
TEST(ImgUndo, CropIsOneStepAndKeepsTheEarlierOnes) {
  TBitmap32 picture = Gradient(40, 30);
  // The untouched gradient is kept for checking pixels the stroke never reached.
  const TBitmap32 original(picture);
  TImgDocument doc(false);
  doc.SetSource(&picture);
  doc.ColorRGB = clBlack32;
  doc.BrushAlpha = 255;
  doc.StampSquare(QPointF(5, 5), 1); // 1: base stroke
  doc.EndStroke();
  doc.RequestLayer(TImgDocument::lrAddLayer, QStringLiteral("a"));
  TBitmap32Layer* layer = &doc.Layer(1);
  doc.StampSquare(QPointF(20, 20), 1); // 2: layer stroke
  doc.EndStroke();
  TDrawing* line = doc.Drawings().AddDrawing(std::make_unique<TDrawingLine>(&picture));
  line->AddWorldPoint(2, 2);
  line->AddWorldPoint(38, 28);
  // Called after the line is drawn, this still adds exactly one entry, the line's.
  doc.StoreDrawingsAtRest(); // 3: the line
  doc.StoreSelectionUndo();  // 4: a selection
  doc.Selection().SetRectangle(QPointF(10, 8), QPointF(30, 24), false);
  // The filter change adds no entry of its own; the count stays at four. The crop's step must
  // still bring the value back.
  doc.Filters.Barevnost = -100;
  ASSERT_EQ(doc.UndoHistory().Count(), 4);

  ASSERT_TRUE(doc.CropToSelection());
  const QSize cropped = picture.Size();
  EXPECT_LT(cropped.width(), 40);
  EXPECT_LT(cropped.height(), 30);
  EXPECT_EQ(doc.LayerCount(), 0);
  EXPECT_EQ(doc.Drawings().Count(), 0);
  EXPECT_FALSE(doc.Selection().Exists());
  EXPECT_FALSE(doc.Filters.Any());
  // The crop clears layers, lines, selection and filters, and the reference copy takes on the
  // cropped size.
  EXPECT_EQ(doc.Original().Size(), cropped);
  EXPECT_EQ(doc.UndoHistory().Count(), 5);

  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(picture.Size(), QSize(40, 30));
  EXPECT_EQ(picture.Pixel(5, 5), clBlack32);
  EXPECT_EQ(picture.Pixel(35, 25), original.Pixel(35, 25));
  ASSERT_EQ(doc.LayerCount(), 1);
  // The very layer object returns, so the pointer taken before the crop is valid again.
  EXPECT_EQ(&doc.Layer(1), layer);
  EXPECT_EQ(doc.CurrentLayer(), 1);
  EXPECT_EQ(layer->Pixel(20, 20), clBlack32);
  EXPECT_EQ(doc.Drawings().Count(), 1);
  EXPECT_TRUE(doc.Selection().Exists());
  EXPECT_EQ(doc.Filters.Barevnost, -100);
  EXPECT_EQ(doc.Original().Size(), QSize(40, 30));

  ASSERT_TRUE(doc.Undo());
  EXPECT_FALSE(doc.Selection().Exists());
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Drawings().Count(), 0);
  ASSERT_TRUE(doc.Undo());
  // The earlier layer stroke still undoes on that restored object.
  EXPECT_EQ(layer->Pixel(20, 20), clTransparentWhite32);
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(picture.Pixel(5, 5), original.Pixel(5, 5));
  EXPECT_FALSE(doc.Undo());

  for (int i = 0; i < 5; ++i) ASSERT_TRUE(doc.Redo());
  EXPECT_EQ(picture.Size(), cropped);
  EXPECT_EQ(doc.LayerCount(), 0);
  EXPECT_FALSE(doc.Redo());
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(picture.Size(), QSize(40, 30));
  // The redos replay all five steps. Undoing the crop a second time again returns the same layer
  // object.
  EXPECT_EQ(&doc.Layer(1), layer);
}

TEST(ImgUndo, MovedLinePointComesBack) {
  TBitmap32 picture(40, 40);
  TImgDocument doc(false);
  doc.SetSource(&picture);
  TDrawing* line = doc.Drawings().AddDrawing(std::make_unique<TDrawingLine>(&picture));
  line->AddWorldPoint(10, 10);
  // Stored before the point moves, the entry holds (10, 10).
  doc.StoreDrawingsUndo();
  doc.Drawings().Item(0)->SetWorldPoint(0, QPointF(20, 20));
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Drawings().Item(0)->GetWorldPoint(0), QPointF(10, 10));
}

// Line changes become undo steps when they rest: a drag of many moves is one
// step back to where the point was at the previous rest; a rest without change,
// or the rest after an undo, stores nothing.
TEST(ImgUndo, LineChangesAreOneStepPerRest) {
  TBitmap32 picture(40, 40);
  TImgDocument doc(false);
  doc.SetSource(&picture);
  TDrawing* line = doc.Drawings().AddDrawing(std::make_unique<TDrawingLine>(&picture));
  line->AddWorldPoint(10, 10);
  line->AddWorldPoint(30, 10);
  // The first rest records the new line as one entry.
  doc.StoreDrawingsAtRest();
  ASSERT_EQ(doc.UndoHistory().Count(), 1);
  for (int x = 11; x <= 25; ++x) line->SetWorldPoint(0, QPointF(x, 20));
  doc.StoreDrawingsAtRest();
  doc.StoreDrawingsAtRest();
  // The drag is fifteen moves followed by two rests. Only the first rest sees a change, so the
  // count is two, not three.
  EXPECT_EQ(doc.UndoHistory().Count(), 2);
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Drawings().Item(0)->GetWorldPoint(0), QPointF(10, 10));
  doc.StoreDrawingsAtRest();
  // A rest right after an undo adds nothing, and the redo entry survives: the two redos below
  // still work.
  EXPECT_EQ(doc.UndoHistory().Count(), 2);
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Drawings().Count(), 0);
  ASSERT_TRUE(doc.Redo());
  ASSERT_TRUE(doc.Redo());
  // The redos replay the line's creation and then the end of the drag at (25, 20).
  EXPECT_EQ(doc.Drawings().Item(0)->GetWorldPoint(0), QPointF(25, 20));
}

// Past the entry limit, with compression running in the background: every
// undo must restore the picture of its own step, never another one's.
TEST(ImgUndo, PastTheLimitEachStepRestoresItsOwnPicture) {
  TBitmap32 picture(64, 64);
  picture.Clear(Color32(0, 0, 0));
  TImgDocument doc(true);
  doc.SetSource(&picture);
  const int steps = 150;
  for (int i = 1; i <= steps; ++i) {
    doc.StorePictureUndo();
    picture.Clear(Color32(uint8_t(i), 0, 0));
  }
  EXPECT_EQ(doc.UndoHistory().Count(), TImgUndoHistory::MaxEntries);
  doc.UndoHistory().WaitForCompression();
  for (int i = steps - 1; i >= steps - TImgUndoHistory::MaxEntries; --i) {
    ASSERT_TRUE(doc.Undo());
    // The first undo restores red 149, the picture from before the last clear to 150, and each
    // later undo restores one less.
    ASSERT_EQ(RedComponent(picture.Pixel(3, 3)), i);
  }
  // The oldest kept entry held red 150 - MaxEntries; older ones were dropped, so one more undo
  // fails.
  EXPECT_FALSE(doc.Undo());
  ASSERT_TRUE(doc.Redo());
  // Redoing from the oldest state reapplies the next step, which showed red one higher.
  EXPECT_EQ(RedComponent(picture.Pixel(3, 3)), steps - TImgUndoHistory::MaxEntries + 1);
}

TEST(ImgUndo, HistoryIsCappedByBytes) {
  TBitmap32 picture(100, 100);
  TImgDocument doc(false);
  doc.SetSource(&picture);
  // Each 100x100 frame is 40 000 bytes raw, and 40 of them far exceed the 200 000-byte cap. Old
  // entries must go while at least one remains.
  doc.UndoHistory().SetMaxBytes(200'000);
  for (int i = 0; i < 40; ++i) {
    // Noise compresses badly, so the entries stay large.
    for (int p = 0; p < 100 * 100; ++p)
      picture.Bits()[p] = 0xFF000000u | uint32_t((p * 2654435761u + i * 40503u) >> 8);
    doc.StorePictureUndo();
  }
  EXPECT_LE(doc.UndoHistory().TotalBytes(), 200'000);
  EXPECT_GE(doc.UndoHistory().Count(), 1);
}

TEST(ImgUndo, LayersAreManagedByTheLayerRequests) {
  TBitmap32 picture(10, 10);
  TImgDocument doc(false);
  doc.SetSource(&picture);
  // Layer 0 is the base. Deleting while it is current is refused and returns false.
  EXPECT_FALSE(doc.RequestLayer(TImgDocument::lrDeleteLayer)) << "the base cannot be deleted";
  doc.RequestLayer(TImgDocument::lrAddLayer, QStringLiteral("a"));
  doc.RequestLayer(TImgDocument::lrAddLayer, QStringLiteral("b"));
  EXPECT_EQ(doc.CurrentLayer(), 2);
  // Adding a value to lrAlphaBase sets the current layer's alpha to that value, here 77.
  doc.RequestLayer(TImgDocument::lrAlphaBase + 77);
  EXPECT_EQ(doc.Layer(2).AlphaValue(), 77);
  doc.RequestLayer(TImgDocument::lrToggleVisible);
  EXPECT_FALSE(doc.Layer(2).FIsVisible);
  doc.RequestLayer(TImgDocument::lrDeleteLayer);
  EXPECT_EQ(doc.CurrentLayer(), 0) << "deleting the top layer makes the base current";
  doc.RequestLayer(1);
  // With layer 1 current, the new layer goes in above it as layer 2.
  doc.RequestLayer(TImgDocument::lrAddLayer, QStringLiteral("c"));
  EXPECT_EQ(doc.Layer(2).FCaption, QStringLiteral("c"));
  doc.RequestLayer(2);
  doc.RequestLayer(TImgDocument::lrDeleteLayer);
  EXPECT_EQ(doc.CurrentLayer(), 0);
  doc.RequestLayer(1);
  // After c is deleted, layer 1 is still a: the deletion removed only the current layer.
  EXPECT_EQ(doc.Layer(1).FCaption, QStringLiteral("a"));
}

TEST(ImgCompose, HiddenLayersAndLinesAndFilters) {
  TBitmap32 picture(20, 20);
  picture.Clear(clWhite32);
  TImgDocument doc(false);
  doc.SetSource(&picture);
  doc.RequestLayer(TImgDocument::lrAddLayer);
  doc.Current().FillRect(QRect(0, 0, 5, 5), clRed32);
  TDrawing* line = doc.Drawings().AddDrawing(std::make_unique<TDrawingLine>(&picture));
  line->SetMasterSize(4);
  line->AddWorldPoint(0, 15);
  line->AddWorldPoint(19, 15);
  TBitmap32 out;
  // The composition goes into out; the picture itself is left unchanged.
  doc.Compose(out, true);
  EXPECT_EQ(out.Pixel(2, 2), clRed32);
  EXPECT_EQ(out.Pixel(10, 15), clBlack32);
  doc.RequestLayer(TImgDocument::lrToggleVisible);
  doc.Compose(out, true);
  // The toggle hides the current, added layer, so its red corner falls back to the base's white.
  EXPECT_EQ(out.Pixel(2, 2), clWhite32);
  EXPECT_EQ(picture.Pixel(10, 15), clWhite32) << "lines stay out of the pixels";
}

} // namespace
