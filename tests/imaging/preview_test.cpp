// The editor's background preview: the job's picture equals the display buffer's
// reduced composition of the document; the copy taken for the job does not see
// later edits; a newer request supersedes older ones.
#include "base/job_queue.h"
#include "gradient_picture.h"
#include "graphics/bitmap32.h"
#include "imaging/img_document.h"
#include "imaging/img_preview.h"
#include "imaging/img_view_buffer.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

// A document with a line on the base, a painted visible layer, a hidden layer
// covering everything, a selection and two filters.
struct TRichDocument {
  TBitmap32 Picture = Gradient(120, 90);
  TImgDocument Doc{false};

  TRichDocument() {
    Doc.SetSource(&Picture);
    Doc.ColorRGB = clRed32;
    auto line = std::make_unique<TDrawingLine>(&Picture);
    TDrawing* drawn = Doc.Drawings().AddDrawing(std::move(line));
    drawn->SetMasterSize(4);
    drawn->AddWorldPoint(5, 80);
    drawn->AddWorldPoint(110, 10);
    Doc.RequestLayer(TImgDocument::lrAddLayer);
    Doc.Layer(1).FillRect(QRect(20, 20, 30, 30), clBlue32);
    Doc.Layer(1).SetAlphaValue(128);
    Doc.RequestLayer(TImgDocument::lrAddLayer);
    Doc.Layer(2).Clear(clBlack32);
    Doc.Layer(2).FIsVisible = false;
    Doc.RequestLayer(0);
    Doc.Selection().SetEllipse(QPointF(10, 10), QPointF(100, 70), false, false);
    Doc.Filters.Sytost = 90;
    Doc.Filters.Blur = 60;
  }
};

TEST(ImgPreview, EqualsTheReducedDisplay) {
  TRichDocument rich;
  for (double scale : {1.0, 0.4}) {
    TBitmap32 display;
    TImgViewBuffer view;
    view.Render(rich.Doc, scale, display);
    const QImage preview = RenderPreview(TakePreviewInput(rich.Doc, scale));
    ASSERT_EQ(preview.size(), display.Image().size()) << scale;
    EXPECT_EQ(preview, display.Image()) << scale;
  }
}

TEST(ImgPreview, TakenInputKeepsItsMoment) {
  TRichDocument rich;
  const TImgPreviewInput input = TakePreviewInput(rich.Doc, 0.5);
  const QImage before = RenderPreview(input);
  rich.Picture.Clear(clWhite32);
  rich.Doc.Drawings().Item(0)->SetWorldPoint(0, QPointF(60, 45));
  rich.Doc.Filters.Reset();
  EXPECT_EQ(RenderPreview(input), before);
}

TEST(ImgPreview, NewerRequestSupersedesOlder) {
  TRichDocument rich;
  std::mutex lock;
  std::vector<quint64> delivered;
  TImgPreviewJobs jobs([&](const QImage& aPicture, quint64 aTicket) {
    std::lock_guard guard(lock);
    EXPECT_FALSE(aPicture.isNull());
    delivered.push_back(aTicket);
  });
  const quint64 first = jobs.Request(TakePreviewInput(rich.Doc, 0.3));
  const quint64 second = jobs.Request(TakePreviewInput(rich.Doc, 0.3));
  EXPECT_GT(second, first);
  EXPECT_EQ(jobs.Latest(), second);
  thProcWait();
  {
    std::lock_guard guard(lock);
    ASSERT_FALSE(delivered.empty());
    EXPECT_EQ(delivered.back(), second);
    // The older one may only have arrived before the newer was asked for.
    for (size_t i = 0; i + 1 < delivered.size(); ++i) EXPECT_NE(delivered[i], second);
    delivered.clear();
  }
  jobs.Stop();
  jobs.Request(TakePreviewInput(rich.Doc, 0.3));
  thProcWait();
  std::lock_guard guard(lock);
  EXPECT_TRUE(delivered.empty());
}

} // namespace
