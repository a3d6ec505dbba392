// The image editor's filters on photograph-sized pictures: the blur and the
// lightness/saturation filter on a 4000 x 3000 picture (compared with vips and
// convert by bench/image_filters_vs_vips.sh), the overlay of every filter at
// once on a 1600 x 1200 preview (refreshed while a slider moves) and on the
// full picture, the undo of a baked filter step, and on the 4000 x 3000
// picture the removal of a scratch and of a spot and "Oříznout na obličej".
#include "graphics/bitmap32.h"
#include "imaging/face_crop.h"
#include "imaging/image_filters.h"
#include "imaging/img_document.h"
#include "imaging/img_view_buffer.h"
#include "imaging/photo_opencv.h"

#include "../tests/support/drawn_face.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

// A photograph-like picture: soft gradients, a few large shapes with edges and
// fine noise, so neither the codecs nor the filters meet flat areas only.
TBitmap32 Photograph(int aWidth, int aHeight) {
  TBitmap32 picture(aWidth, aHeight);
  std::minstd_rand random(7);
  for (int y = 0; y < aHeight; ++y) {
    TColor32* row = picture.ScanLine(y);
    for (int x = 0; x < aWidth; ++x) {
      const double u = double(x) / aWidth, v = double(y) / aHeight;
      double r = 90 + 120 * u + 30 * std::sin(v * 9), g = 70 + 100 * v + 25 * std::cos(u * 7);
      double b = 60 + 80 * (1 - u) * v;
      const double dx = u - 0.5, dy = v - 0.45;
      if (dx * dx + dy * dy < 0.05) r += 60, g += 40, b += 30; // a face-like disc
      if (x % 600 < 20) r -= 50, g -= 50, b -= 50;             // dark verticals
      const int noise = int(random() % 17) - 8;
      auto c = [noise](double v) { return uint8_t(std::clamp(int(v) + noise, 0, 255)); };
      row[x] = Color32(c(r), c(g), c(b), 255);
    }
  }
  return picture;
}

const TBitmap32& Photo12M() {
  static const TBitmap32 photo = Photograph(4000, 3000);
  return photo;
}

const TBitmap32& Preview() {
  static const TBitmap32 preview = Photograph(1600, 1200);
  return preview;
}

void RunFilters(benchmark::State& state, const TBitmap32& aPicture,
                const TImgFilterValues& aValues) {
  TImgFilterInput input;
  input.Current = &aPicture;
  input.Original = &aPicture;
  input.Color = 0x80C04020u;
  TBitmap32 overlay;
  for (auto _ : state) {
    ComputeFilterOverlay(overlay, aValues, input);
    benchmark::DoNotOptimize(overlay.Bits());
  }
  state.counters["Mpx/s"] = benchmark::Counter(double(aPicture.Width()) * aPicture.Height() / 1e6,
                                               benchmark::Counter::kIsIterationInvariantRate);
}

// "Rozmazanost" at its strongest (9 rings, a reach of 9 pixels).
void BM_Blur12M(benchmark::State& state) {
  TImgFilterValues v;
  v.Blur = int(state.range(0));
  RunFilters(state, Photo12M(), v);
}
BENCHMARK(BM_Blur12M)->Arg(255)->Arg(-255)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Sytost" (lightness down, saturation up) and "Barevnost".
void BM_Sytost12M(benchmark::State& state) {
  TImgFilterValues v;
  v.Sytost = 200;
  RunFilters(state, Photo12M(), v);
}
BENCHMARK(BM_Sytost12M)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Barevnost12M(benchmark::State& state) {
  TImgFilterValues v;
  v.Barevnost = 60;
  RunFilters(state, Photo12M(), v);
}
BENCHMARK(BM_Barevnost12M)->Unit(benchmark::kMillisecond)->UseRealTime();

TImgFilterValues AllFilters() {
  TImgFilterValues v;
  v.FillColor = 40;
  v.Ramecek = 30;
  v.Vinetace = 60;
  v.PixelVinetace = 80;
  v.SphereVinetace = 90;
  v.Blur = 255;
  v.Smooth = 100;
  v.Barevnost = 30;
  v.Paleta = 20;
  v.Sytost = 120;
  v.Original = 50;
  return v;
}

// Every filter active, as the overlay is refreshed while a slider moves.
void BM_AllFiltersPreview(benchmark::State& state) {
  RunFilters(state, Preview(), AllFilters());
}
BENCHMARK(BM_AllFiltersPreview)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The circular vignette covers what the hue turn and the blur before it did,
// so those two are left out while it is on: every other filter together is
// the heavier refresh.
void BM_AllButCircularVignettePreview(benchmark::State& state) {
  TImgFilterValues v = AllFilters();
  v.SphereVinetace = 0;
  RunFilters(state, Preview(), v);
}
BENCHMARK(BM_AllButCircularVignettePreview)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_AllFilters12M(benchmark::State& state) {
  RunFilters(state, Photo12M(), AllFilters());
}
BENCHMARK(BM_AllFilters12M)->Unit(benchmark::kMillisecond)->UseRealTime();

// The editor's display while a slider moves on a 12-megapixel picture shown
// in a 1600 x 1200 view: the composition with the overlay at the view's size.
void BM_DisplayOverlay12MAt1600(benchmark::State& state) {
  TBitmap32 picture(Photo12M());
  TImgDocument doc(false);
  doc.SetSource(&picture);
  doc.Filters = AllFilters();
  TBitmap32 view;
  TImgViewBuffer buffer;
  for (auto _ : state) {
    buffer.Render(doc, 0.4, view);
    benchmark::DoNotOptimize(view.Bits());
  }
}
BENCHMARK(BM_DisplayOverlay12MAt1600)->Unit(benchmark::kMillisecond)->UseRealTime();

// Undo right after "APLIKOVAT" on the 12-megapixel picture, with the history's
// compression finished (as it is a moment after the step), and the Redo back.
void BM_UndoFilterStep12M(benchmark::State& state) {
  TBitmap32 picture(Photo12M());
  TImgDocument doc(false);
  doc.SetSource(&picture);
  doc.Filters.Sytost = 100;
  doc.ApplyFilters();
  doc.UndoHistory().WaitForCompression();
  for (auto _ : state) {
    doc.Undo();
    state.PauseTiming();
    doc.UndoHistory().WaitForCompression();
    doc.Redo();
    doc.UndoHistory().WaitForCompression();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UndoFilterStep12M)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

namespace {

// Each filter alone on the 1600 x 1200 preview, in the panel's order.
void BM_EachFilterPreview(benchmark::State& state) {
  static const char* const kNames[] = {
      "Výplň barvou",     "Rámeček",     "Vinětace ostrá", "Vinětace čtvercová",
      "Vinětace kruhová", "Rozmazanost", "Vyhlazení",      "Barevnost",
      "Paleta",           "Sytost",      "Originál"};
  TImgFilterValues v;
  int TImgFilterValues::*const fields[] = {
      &TImgFilterValues::FillColor,      &TImgFilterValues::Ramecek,
      &TImgFilterValues::Vinetace,       &TImgFilterValues::PixelVinetace,
      &TImgFilterValues::SphereVinetace, &TImgFilterValues::Blur,
      &TImgFilterValues::Smooth,         &TImgFilterValues::Barevnost,
      &TImgFilterValues::Paleta,         &TImgFilterValues::Sytost,
      &TImgFilterValues::Original};
  const TImgFilterValues all = AllFilters();
  v.*fields[state.range(0)] = all.*fields[state.range(0)];
  state.SetLabel(kNames[state.range(0)]);
  RunFilters(state, Preview(), v);
}
BENCHMARK(BM_EachFilterPreview)
    ->DenseRange(0, 10)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

namespace {

// The photograph's corrections each on the 12-megapixel picture, the whole
// picture (as "APLIKOVAT" and a full-size display compute them), and with a
// selection of its middle: "Světlejší / tmavší", "Kontrast", "Automaticky
// vyrovnat" (both ways), "Rozostření" at full strength and sharpening.
void BM_PhotoCorrection12M(benchmark::State& state) {
  TImgFilterValues v;
  const char* name = "";
  switch (state.range(0)) {
  case 0:
    v.Brightness = 120, name = "Světlejší / tmavší";
    break;
  case 1:
    v.Contrast = 90, name = "Kontrast";
    break;
  case 2:
    v.AutoLevel = 255, name = "Automaticky vyrovnat";
    break;
  case 3:
    v.AutoLevel = -255, name = "Automaticky vyrovnat (barvy zvlášť)";
    break;
  case 4:
    v.SoftBlur = 255, name = "Rozostření 255";
    break;
  default:
    v.SoftBlur = -200, name = "Rozostření -200 (doostření)";
    break;
  }
  state.SetLabel(name);
  if (state.range(1) == 0) {
    RunFilters(state, Photo12M(), v);
    return;
  }
  TBitmap32 picture(Photo12M());
  TImgDocument doc(false);
  doc.SetSource(&picture);
  doc.Selection().SetEllipse(QPointF(1000, 700), QPointF(3000, 2300), false, false);
  doc.Filters = v;
  TBitmap32 overlay;
  doc.ComputeOverlay(overlay); // the selection's mask is made once, not per refresh
  for (auto _ : state) {
    doc.ComputeOverlay(overlay);
    benchmark::DoNotOptimize(overlay.Bits());
  }
}
BENCHMARK(BM_PhotoCorrection12M)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// A repair stroke 9 pixels wide across the whole 12-megapixel photograph
// (about 3600 pixels long), filled from its surroundings when let go: the
// undo copy and the fill, as the editor runs them.
void BM_RepairScratch12M(benchmark::State& state) {
  TBitmap32 picture(Photo12M());
  TImgDocument doc(false);
  doc.SetSource(&picture);
  for (auto _ : state) {
    state.PauseTiming();
    doc.UndoHistory().Clear();
    state.ResumeTiming();
    for (int i = 0; i <= 1500; ++i) doc.MarkRepair(QPointF(500 + 2 * i, 500 + 1.3 * i), 4);
    QString error;
    if (!doc.RepairMarked(&error)) state.SkipWithError(error.toStdString().c_str());
  }
}
BENCHMARK(BM_RepairScratch12M)->Unit(benchmark::kMillisecond)->UseRealTime();

// A selected spot of 120 x 90 pixels (an ellipse) filled from its surroundings.
void BM_RepairSpot12M(benchmark::State& state) {
  TBitmap32 picture(Photo12M());
  TImgDocument doc(false);
  doc.SetSource(&picture);
  doc.Selection().SetEllipse(QPointF(1800, 1400), QPointF(1920, 1490), false, false);
  for (auto _ : state) {
    state.PauseTiming();
    doc.UndoHistory().Clear();
    state.ResumeTiming();
    QString error;
    if (!doc.RepairSelection(&error)) state.SkipWithError(error.toStdString().c_str());
  }
}
BENCHMARK(BM_RepairSpot12M)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Oříznout na obličej" on the photograph with a group of three faces about
// 500 pixels wide: finding them (at reduced size) and cropping round one at
// full resolution, which the crop's undo step copies whole.
void BM_CropToFace12M(benchmark::State& state) {
  TBitmap32 group(Photo12M());
  {
    QPainter p(&group.Image());
    for (const double x : {1000.0, 2000.0, 3000.0}) DrawFace(p, QPointF(x, 1300), 500);
  }
  for (auto _ : state) {
    state.PauseTiming();
    TBitmap32 picture(group);
    TImgDocument doc(false);
    doc.SetSource(&picture);
    state.ResumeTiming();
    QString error;
    const std::vector<QRect> faces = DetectFaces(picture, &error);
    if (faces.size() != 3) {
      state.SkipWithError("the three faces were not found");
      break;
    }
    if (state.range(0)) doc.CropToFace(faces[0], kPortraitAspect);
    benchmark::DoNotOptimize(picture.Bits());
  }
}
// 0: finding the faces only, 1: finding them and cropping.
BENCHMARK(BM_CropToFace12M)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
