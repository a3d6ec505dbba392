// Rendering a realistic notice (two frames, a line, two pictures, about 40
// lines of text in 6 items) as printed output:
//   BM_RenderFullSize     the whole sheet, 2100 x 2970, as printing and export do
//   BM_RenderWidth1050    the same 1050 pixels wide, drawn at that scale, as
//                         "kaleno-cli render --width 1050" does
//   BM_RenderFullThenReduce1050  the full sheet shrunk to 1050 (the old way)
//   BM_QPainterBaseline   the same frames, pictures and text runs drawn straight
//                         with QPainter, the lines already laid out (the cost of
//                         the drawing itself, without layout or our blending)
#include "bench_support.h"

#include "document/image_object.h"
#include "document/kaleno_drawer.h"
#include "document/text_layout.h"
#include "document/text_object.h"
#include "graphics/bitmap32.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

void BM_RenderFullSize(benchmark::State& state) {
  auto drawer = LoadNotice();
  for (auto _ : state) {
    RenderOutput(*drawer);
    benchmark::DoNotOptimize(drawer->Buffer().Bits());
  }
}
BENCHMARK(BM_RenderFullSize)->Unit(benchmark::kMillisecond);

void BM_RenderWidth1050(benchmark::State& state) {
  auto drawer = LoadNotice();
  TBitmap32 scaled;
  for (auto _ : state) {
    drawer->InitOutputPrinting();
    drawer->RenderSheetTo(scaled, 1050, clWhite32, true);
    drawer->FinishOutputPrinting();
    benchmark::DoNotOptimize(scaled.Bits());
  }
}
BENCHMARK(BM_RenderWidth1050)->Unit(benchmark::kMillisecond);

// The way a reduced picture was made before: the full sheet, then shrunk.
void BM_RenderFullThenReduce1050(benchmark::State& state) {
  auto drawer = LoadNotice();
  TBitmap32 scaled(1050, 1485);
  for (auto _ : state) {
    RenderOutput(*drawer);
    TBitmap32& sheet = drawer->Buffer();
    sheet.SetDrawMode(dmOpaque);
    sheet.SetResamplerClassName(u"TDraftResampler");
    scaled.Draw(scaled.BoundsRect(), QRect(0, 0, 2100, 2970), sheet);
    benchmark::DoNotOptimize(scaled.Bits());
  }
}
BENCHMARK(BM_RenderFullThenReduce1050)->Unit(benchmark::kMillisecond);

// ---- baseline ------------------------------------------------------------------------

struct TRun {
  QFont Font;
  QPointF Baseline;
  QString Text;
};

struct TBaselineScene {
  std::vector<QRectF> Frames;
  std::vector<std::pair<QRect, QImage>> Pictures;
  std::vector<TRun> Runs;
};

// The notice's shapes and its text runs, laid out once by the program's own layout.
TBaselineScene MakeScene(TKalenoDrawer& aDrawer) {
  TBaselineScene scene;
  RenderOutput(aDrawer); // fills the picture cache and the fitted rectangles
  QImage device(1, 1, QImage::Format_ARGB32);
  device.setDotsPerMeterX(3780);
  device.setDotsPerMeterY(3780);
  for (TDrawObject* item : aDrawer.DrawList()) {
    if (item->ClassName() == u"TFrame" || item->ClassName() == u"THorizontalLine")
      scene.Frames.push_back(QRectF(item->X, item->Y, item->Width, item->Height));
    if (auto* image = dynamic_cast<TImageObject*>(item)) {
      TBitmap32* picture = nullptr;
      if (aDrawer.GetImageCachedBuffer(image->ImageName, picture))
        scene.Pictures.emplace_back(image->_LastDrawRect, picture->Image().copy());
    }
    for (const TCaptionDraw& draw : LayoutCaptions(*item)) {
      const QFont font = LayoutQFont(CaptionFont(*item, draw.Secondary));
      const double ascent = QFontMetricsF(font, &device).ascent();
      const QString text = QString(draw.Text).remove(BoldMarker);
      if (draw.Kind == TCaptionDraw::Line) {
        scene.Runs.push_back({font, QPointF(draw.X, draw.Y + ascent), text});
        continue;
      }
      const TQtLayoutFont measure(font);
      const TTextBlockLayout block =
          LayoutTextBlock(measure, draw.X, draw.Y, false, draw.Alignment, 1, draw.Text, draw.Rect,
                          QRect(0, 0, aDrawer.InnerWidth(), aDrawer.InnerHeight()));
      for (const TLaidOutLine& line : block.Lines)
        scene.Runs.push_back({font, QPointF(line.X, line.Y + ascent), line.Text});
    }
  }
  return scene;
}

void BM_QPainterBaseline(benchmark::State& state) {
  auto drawer = LoadNotice();
  const TBaselineScene scene = MakeScene(*drawer);
  QImage target(2100, 2970, QImage::Format_ARGB32_Premultiplied);
  target.setDotsPerMeterX(3780);
  target.setDotsPerMeterY(3780);
  for (auto _ : state) {
    target.fill(Qt::white);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(QPen(Qt::black, 6));
    for (const QRectF& frame : scene.Frames) painter.drawRect(frame);
    for (const auto& [rect, picture] : scene.Pictures) painter.drawImage(rect, picture);
    painter.setPen(Qt::black);
    for (const TRun& run : scene.Runs) {
      painter.setFont(run.Font);
      painter.drawText(run.Baseline, run.Text);
    }
    painter.end();
    benchmark::DoNotOptimize(target.bits());
  }
  state.counters["runs"] = double(scene.Runs.size());
}
BENCHMARK(BM_QPainterBaseline)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// One line of a notice's name at a point size (90 points draw 120-pixel glyphs,
// past the size up to which Qt caches glyph pictures).
void BM_NameLine(benchmark::State& state) {
  EnsureGuiApplication();
  TBitmap32 bitmap(2100, 400);
  QFont font(QStringLiteral("Times New Roman"));
  font.setPointSize(int(state.range(0)));
  font.setBold(true);
  bitmap.SetFont(font);
  const QString name = QStringLiteral("Josef Dvořák");
  for (auto _ : state) {
    bitmap.RenderText(50, 20, name, 1, clBlack32);
    benchmark::DoNotOptimize(bitmap.Bits());
  }
}
BENCHMARK(BM_NameLine)->Arg(40)->Arg(45)->Arg(90)->Arg(180)->Unit(benchmark::kMicrosecond);

} // namespace
