// Text layout on a full-size page (2100 x 2970): the captions of a typical
// notice drawn at output resolution, the layout alone, and one large name line.
#include "bench_support.h"

#include "document/kaleno_drawer.h"
#include "document/text_layout.h"
#include "document/text_object.h"
#include "graphics/bitmap32.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Adds a text item spanning x 250 to 1850 at the given top and height, and returns it so a caller
// can change its settings further; InSize is set to 0 here, so an item that needs another value
// must set it afterwards.
TTextObject* AddText(TKalenoDrawer& aDrawer, double aY, double aHeight, int aSize,
                     const QString& aCaption) {
  auto* item = aDrawer.Add<TTextObject>(true);
  item->SetBounds(250, aY, 1600, aHeight);
  item->PrimaryFont.Size = aSize;
  item->PrimaryCaption = aCaption;
  item->InSize = 0;
  return item;
}

// About 40 lines in 6 items, as on a real notice.
void FillNotice(TKalenoDrawer& aDrawer) {
  AddText(aDrawer, 300, 200, 24,
          "S hlubokým zármutkem v srdci oznamujeme všem příbuzným, přátelům a známým, že nás "
          "navždy opustil náš milovaný manžel, tatínek, dědeček a pradědeček");
  AddText(aDrawer, 560, 160, 60, "§Ing. Jan Novák§");
  AddText(aDrawer, 760, 120, 20, "* 12. března 1941      † 3. dubna 2024");
  AddText(aDrawer, 950, 300, 20,
          "Zemřel po dlouhé nemoci v nedožitých 83 letech. S naším drahým zesnulým se "
          "rozloučíme v pátek 12. dubna 2024 ve 14 hodin v obřadní síni krematoria v Brně. "
          "Prosíme o tichou vzpomínku.");
  AddText(aDrawer, 1400, 700, 18,
          "Kdo v srdci žije, neumírá.\r\nOdešel jsi tiše, jak osud si přál,\r\nv srdcích "
          "našich však navždy zůstáváš dál.\r\nTa rána v srdci bolí a zapomenout "
          "nedovolí.\r\nKdo tě znal, ten vzpomene,\r\nkdo tě měl rád, nezapomene.");
  auto* survivors = AddText(aDrawer, 2200, 600, 16,
                            "manželka\tMarie\r\nsyn\tPetr s manželkou Janou\r\ndcera\tEva s "
                            "manželem Karlem\r\nvnoučata\tTomáš, Lucie, Jakub a Anna\r\n"
                            "pravnoučata\tAdam a Ema\r\nsestra\tVěra s rodinou");
  // These settings come after AddText so that they override its InSize of 0.
  survivors->OutSize = 16;
  survivors->InSize = 12;
  survivors->Alignment = taLeftJustify;
}

// The argument is passed to FAntialiasing, so Arg(0) and Arg(1) time the same captions without and
// with it.
void BM_NoticeCaptionsFullSize(benchmark::State& state) {
  EnsureGuiApplication();
  TKalenoDrawer drawer;
  FillNotice(drawer);
  drawer.fPrinting = true;
  drawer.FAntialiasing = int(state.range(0));
  TBitmap32 page(2100, 2970);
  page.SetDrawMode(dmBlend);
  for (auto _ : state) {
    // Clearing to white each round gives every iteration the same page to blend onto, at the cost
    // of a full-page clear inside the timing.
    page.Clear(clWhite32);
    for (int i = 0; i < drawer.DrawList().Count(); ++i)
      DrawCaptions(*drawer.DrawList()[i], page, clBlack32);
    benchmark::DoNotOptimize(page.Bits());
  }
}
BENCHMARK(BM_NoticeCaptionsFullSize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Times layout without drawing: each item's captions are laid out, and each Block caption is
// broken into lines again against the full page rectangle.
void BM_NoticeLayoutOnly(benchmark::State& state) {
  EnsureGuiApplication();
  TKalenoDrawer drawer;
  FillNotice(drawer);
  for (auto _ : state) {
    for (int i = 0; i < drawer.DrawList().Count(); ++i) {
      const TDrawObject& item = *drawer.DrawList()[i];
      const QList<TCaptionDraw> draws = LayoutCaptions(item);
      for (const TCaptionDraw& draw : draws) {
        // Line captions take no block layout, so they add only the cost of LayoutCaptions to this
        // figure.
        if (draw.Kind != TCaptionDraw::Block) continue;
        const TQtLayoutFont font(LayoutQFont(CaptionFont(item, draw.Secondary)));
        benchmark::DoNotOptimize(LayoutTextBlock(font, draw.X, draw.Y, false, draw.Alignment, 1,
                                                 draw.Text, draw.Rect, QRect(0, 0, 2100, 2970)));
      }
    }
  }
}
BENCHMARK(BM_NoticeLayoutOnly)->Unit(benchmark::kMicrosecond);

// One name line at a size (points); above about 48 points Qt draws glyphs as paths.
void BM_NameLine(benchmark::State& state) {
  EnsureGuiApplication();
  TFont font;
  font.Size = int(state.range(0));
  TBitmap32 page(2100, 400);
  page.SetFont(LayoutQFont(font));
  for (auto _ : state) {
    // The page is never cleared, so each round draws the same line over the last one and the time
    // covers drawing alone.
    RenderTextLine(page, 10, 10, clBlack32, 1, "Ing. Jan Novák");
    benchmark::DoNotOptimize(page.Bits());
  }
}
// 24 and 44 points lie below the 48-point mark in the comment above, while 60 and 120 lie above
// it, so both drawing paths are timed.
BENCHMARK(BM_NameLine)->Arg(24)->Arg(44)->Arg(60)->Arg(120)->Unit(benchmark::kMicrosecond);

} // namespace
