// Page-sized bitmap work: the notice is 2100 x 2970 pixels when rendered for
// print or export, and is scaled down to a window on every repaint.
#include "graphics/affine_transformation.h"
#include "graphics/bitmap32.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kPageW = 2100, kPageH = 2970;

TBitmap32 Page() {
  TBitmap32 page(kPageW, kPageH);
  for (int y = 0; y < kPageH; ++y)
    for (int x = 0; x < kPageW; ++x)
      page.SetPixel(x, y,
                    Color32(uint8_t(x), uint8_t(y), uint8_t(x ^ y), uint8_t(128 + (x & 127))));
  return page;
}

void BM_BlendPage(benchmark::State& state) {
  TBitmap32 src = Page(), dst(kPageW, kPageH);
  src.SetDrawMode(dmBlend);
  src.SetMasterAlpha(uint8_t(state.range(0)));
  for (auto _ : state) {
    dst.Clear(clWhite32);
    dst.Draw(0, 0, src);
    benchmark::DoNotOptimize(dst.Bits());
  }
}
BENCHMARK(BM_BlendPage)->Arg(255)->Arg(128)->Unit(benchmark::kMillisecond);

// The page scaled into a 1000-pixel-high window, as on every repaint.
void BM_StretchPageToWindow(benchmark::State& state) {
  static const char* const kNames[] = {"TNearestResampler", "TDraftResampler", "TLinearResampler"};
  TBitmap32 src = Page(), dst(707, 1000);
  src.SetResamplerClassName(QString::fromLatin1(kNames[state.range(0)]));
  state.SetLabel(kNames[state.range(0)]);
  for (auto _ : state) {
    dst.StretchDraw(dst.BoundsRect(), src);
    benchmark::DoNotOptimize(dst.Bits());
  }
}
BENCHMARK(BM_StretchPageToWindow)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A picture enlarged onto the page, as picture objects are drawn for print.
void BM_StretchPictureToPage(benchmark::State& state) {
  TBitmap32 src(800, 1000), dst(kPageW, kPageH);
  src.Clear(0xFF336699u);
  src.SetDrawMode(dmBlend);
  src.SetResamplerClassName(u"TLinearResampler");
  for (auto _ : state) {
    dst.StretchDraw(QRect(100, 100, 1900, 2600), src);
    benchmark::DoNotOptimize(dst.Bits());
  }
}
BENCHMARK(BM_StretchPictureToPage)->Unit(benchmark::kMillisecond);

void BM_RotatePicture(benchmark::State& state) {
  TBitmap32 src(1000, 1000), dst(kPageW, kPageH);
  src.Clear(0xFF336699u);
  src.SetResamplerClassName(u"TLinearResampler");
  TAffineTransformation t;
  t.Rotate(500, 500, 30);
  t.Translate(500, 800);
  for (auto _ : state) {
    Transform(dst, src, t);
    benchmark::DoNotOptimize(dst.Bits());
  }
}
BENCHMARK(BM_RotatePicture)->Unit(benchmark::kMillisecond);

void BM_FillEllipseOnPage(benchmark::State& state) {
  TBitmap32 dst(kPageW, kPageH);
  QPainterPath path;
  path.addEllipse(QRectF(100, 100, 1900, 2700));
  for (auto _ : state) {
    dst.FillPath(path, 0x80FF0000u);
    benchmark::DoNotOptimize(dst.Bits());
  }
}
BENCHMARK(BM_FillEllipseOnPage)->Unit(benchmark::kMillisecond);

} // namespace
