// Notice documents: parse + load and save of a 2,000-item document and of a
// document embedding five 1000 x 1000 pictures, and the decoding of those five
// pictures alone (Base64 + zlib + PNG) for comparison.
#include "document/frame.h"
#include "document/image_object.h"
#include "document/kaleno_drawer.h"
#include "document/picture_store.h"
#include "graphics/bitmap32.h"

#include <QBuffer>

#include <benchmark/benchmark.h>

namespace {

QByteArray Save(TCustomRuzozaDrawer& aDrawer) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  aDrawer.SaveAllToStream(buffer);
  return buffer.data();
}

void Load(TCustomRuzozaDrawer& aDrawer, QByteArray aBytes) {
  QBuffer buffer(&aBytes);
  buffer.open(QIODevice::ReadOnly);
  aDrawer.LoadFromStream(buffer);
}

QByteArray ItemsDocument() {
  TKalenoDrawer d;
  for (int n = 0; n < 2000; ++n) {
    TDrawObject* item = n % 2 ? d.Add<TTextObject>(true) : d.Add(TFrame::StaticClass(), true);
    item->X = 10.25 * n;
    item->Y = 3.5 * n;
    item->ZOrder = n;
    item->LayerIndex = n % 6;
    item->PrimaryCaption = QStringLiteral("Řádek %1 – %UDAJE.JMENO%").arg(n);
    item->Name = QStringLiteral("polozka%1").arg(n);
  }
  for (int n = 0; n < 40; ++n)
    d.FStoredVariables << QStringLiteral("UDAJE.POLE%1=Hodnota č. %1").arg(n);
  return Save(d);
}

// A photograph-like picture: smooth gradients with some noise, so it compresses
// about as real pictures do.
TBitmap32 Photo(int aSeed) {
  TBitmap32 b(1000, 1000);
  uint32_t r = 12345u + aSeed;
  for (int y = 0; y < 1000; ++y)
    for (int x = 0; x < 1000; ++x) {
      r = r * 1664525u + 1013904223u;
      const int noise = int(r >> 28);
      b.SetPixel(x, y,
                 Color32((x / 4 + noise + aSeed * 40) & 0xFF, (y / 4 + noise) & 0xFF,
                         ((x + y) / 8 + noise) & 0xFF, 0xFF));
    }
  return b;
}

const std::vector<TBitmap32>& Photos() {
  static const std::vector<TBitmap32> photos = [] {
    std::vector<TBitmap32> v;
    for (int n = 0; n < 5; ++n) v.push_back(Photo(n));
    return v;
  }();
  return photos;
}

// Five image objects whose pictures come from the picture handler, as in the editor.
void FillPictureDrawer(TKalenoDrawer& d) {
  for (int n = 0; n < 5; ++n)
    d.Add<TImageObject>(true)->ImageName = QStringLiteral("foto%1.jpg").arg(n);
  d.FOnImageBuffer = [](TCustomRuzozaDrawer*, TDrawObject*, const QString& aName,
                        TBitmap32& aBitmap) {
    aBitmap = Photos()[size_t(aName.mid(4, 1).toInt())];
  };
}

QByteArray PicturesDocument() {
  TKalenoDrawer d;
  FillPictureDrawer(d);
  return Save(d);
}

const QByteArray& Items() {
  static const QByteArray bytes = ItemsDocument();
  return bytes;
}

const QByteArray& Pictures() {
  static const QByteArray bytes = PicturesDocument();
  return bytes;
}

void BM_LoadItems(benchmark::State& state) {
  for (auto _ : state) {
    TKalenoDrawer d;
    Load(d, Items());
    benchmark::DoNotOptimize(d.DrawList().Count());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * Items().size());
}

// Plain cells by the thousand: loading must grow linearly with their number.
QByteArray CellsDocument(int aCount) {
  QByteArray xml = "<RuzozaIcon innerWidth=\"2100\" innerHeight=\"2970\">";
  for (int i = 0; i < aCount; ++i)
    xml += "<Item class=\"cell\" X=\"" + QByteArray::number(i % 2000) + "\" Y=\"" +
           QByteArray::number(i / 20) + "\" Width=\"20\" Height=\"20\"/>";
  return xml + "</RuzozaIcon>";
}

void BM_LoadCells(benchmark::State& state) {
  const QByteArray bytes = CellsDocument(int(state.range(0)));
  for (auto _ : state) {
    TKalenoDrawer d;
    Load(d, bytes);
    benchmark::DoNotOptimize(d.DrawList().Count());
  }
}

void BM_SaveItems(benchmark::State& state) {
  TKalenoDrawer d;
  Load(d, Items());
  for (auto _ : state) benchmark::DoNotOptimize(Save(d));
  state.SetBytesProcessed(int64_t(state.iterations()) * Items().size());
}

// Load as the editor does: every embedded picture goes to the picture handler.
void BM_LoadPictures(benchmark::State& state) {
  for (auto _ : state) {
    TKalenoDrawer d;
    int received = 0;
    d.FOnLoadImage = [&](TCustomRuzozaDrawer*, const QString&, TBitmap32&) { ++received; };
    Load(d, Pictures());
    if (received != 5) state.SkipWithError("pictures were not all decoded");
  }
}

// Load without a handler: pictures stay encoded until something draws them.
void BM_LoadPicturesLazy(benchmark::State& state) {
  for (auto _ : state) {
    TKalenoDrawer d;
    Load(d, Pictures());
    benchmark::DoNotOptimize(d.FPictureStore.Count());
  }
}

// Every picture encoded anew (PNG + zlib + Base64).
void BM_SavePictures(benchmark::State& state) {
  TKalenoDrawer d;
  FillPictureDrawer(d);
  for (auto _ : state) benchmark::DoNotOptimize(Save(d));
}

// Pictures the document brought along are written back as they came.
void BM_SavePicturesKept(benchmark::State& state) {
  TKalenoDrawer d;
  Load(d, Pictures());
  for (auto _ : state) benchmark::DoNotOptimize(Save(d));
}

void BM_DecodeFivePictures(benchmark::State& state) {
  TKalenoDrawer d;
  Load(d, Pictures());
  std::vector<TEmbeddedPicture> pictures;
  for (int n = 0; n < d.FPictureStore.Count(); ++n) pictures.push_back(d.FPictureStore.At(n));
  for (auto _ : state) {
    for (const TEmbeddedPicture& p : pictures) {
      TBitmap32 bitmap;
      DecodeEmbeddedPicture(p.Data, p.Width, p.Height, bitmap);
      benchmark::DoNotOptimize(bitmap.Bits());
    }
  }
}

} // namespace

BENCHMARK(BM_LoadItems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCells)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveItems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeFivePictures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPictures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPicturesLazy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePictures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePicturesKept)->Unit(benchmark::kMillisecond);
