// Parallel pixel loops and compressed text on a full notice sheet
// (2100 x 2970 pixels of 32 bits). The loops report wall time and the CPU
// time of the whole process, so the cost of handing out work shows even when
// other programs share the processors.
#include "base/compressed_text.h"
#include "base/parallel_for.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace {

// The sheet is 2100 x 2970 = 6,237,000 pixels, about 24.9 MB at four bytes each.
constexpr int kWidth = 2100;
constexpr int kHeight = 2970;

// A photograph-like sheet: smooth gradients with some noise, opaque.
std::vector<uint32_t> MakeSheet() {
  std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
  uint32_t noise = 12345;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Steps the same fixed-seed generator for every pixel, so each run builds the same sheet.
      noise = noise * 1664525u + 1013904223u;
      // Bits 28 to 30 of the state give noise from 0 to 7, added to each channel.
      const uint32_t n = (noise >> 28) & 7;
      // A channel over 255 wraps through the mask, e.g. red at x = 2099 is 254, and with noise 7
      // it becomes 261 & 0xFF = 5.
      const uint32_t r = (x * 255 / kWidth + n) & 0xFF, g = (y * 255 / kHeight + n) & 0xFF,
                     b = ((x + y) / 20 + n) & 0xFF;
      pixels[size_t(y) * kWidth + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
  return pixels;
}

std::vector<uint32_t>& Sheet() {
  // Built once on the first call and shared by every benchmark; each one calls it before its timed
  // loop, so building never counts.
  static std::vector<uint32_t> sheet = MakeSheet();
  return sheet;
}

// Grey scale as the picture helpers do it: min(255, round((R + G + B) / 2.97)).
inline uint32_t Gray(uint32_t c) {
  const uint32_t sum = ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF);
  // The clamp matters only near white: 255 + 255 + 255 = 765 gives 765 / 2.97 + 0.5 = 258.1,
  // stored as 255.
  const uint32_t v = std::min<uint32_t>(255, uint32_t(sum / 2.97 + 0.5));
  return (c & 0xFF000000u) | (v << 16) | (v << 8) | v;
}

void BM_PixelLoop_OneThread(benchmark::State& state) {
  std::vector<uint32_t> out(Sheet().size());
  const auto& in = Sheet();
  // One item per pixel gives 6,237,000 items per run, against 2,970 in the row loops.
  const TthForProc proc = [&](int i) { out[size_t(i)] = Gray(in[size_t(i)]); };
  for (auto _ : state) {
    for (int i = 0; i < int(in.size()); ++i) proc(i);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(in.size()));
}

void BM_PixelLoop_thWorkingFor(benchmark::State& state) {
  std::vector<uint32_t> out(Sheet().size());
  const auto& in = Sheet();
  const TthForProc proc = [&](int i) { out[size_t(i)] = Gray(in[size_t(i)]); };
  for (auto _ : state) {
    thWorkingFor(int(in.size()), proc);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(in.size()));
}

// One item per row, the form the whole-picture passes use.
void RowLoop(benchmark::State& state, int (*aLoop)(int, const TthForProc&)) {
  std::vector<uint32_t> out(Sheet().size());
  const auto& in = Sheet();
  const TthForProc proc = [&](int y) {
    const size_t row = size_t(y) * kWidth;
    for (int x = 0; x < kWidth; ++x) out[row + x] = Gray(in[row + x]);
  };
  for (auto _ : state) {
    // A null aLoop runs the rows in this thread as the one-thread baseline.
    if (aLoop)
      aLoop(kHeight, proc);
    else
      for (int y = 0; y < kHeight; ++y) proc(y);
    benchmark::DoNotOptimize(out.data());
  }
  // Counts pixels rather than rows, so items per second compare directly with the pixel loops.
  state.SetItemsProcessed(state.iterations() * int64_t(in.size()));
}

void BM_RowLoop_OneThread(benchmark::State& state) {
  RowLoop(state, nullptr);
}
void BM_RowLoop_thWorkingFor(benchmark::State& state) {
  RowLoop(state, &thWorkingFor);
}
void BM_RowLoop_thFor(benchmark::State& state) {
  RowLoop(state, &thFor);
}

QByteArrayView SheetBytes() {
  // A non-owning view of the sheet's 24,948,000 bytes; it stays valid because the sheet is a
  // static that lives for the whole program.
  return QByteArrayView(reinterpret_cast<const char*>(Sheet().data()),
                        qsizetype(Sheet().size() * sizeof(uint32_t)));
}

void BM_CompressToText(benchmark::State& state) {
  const QByteArrayView bytes = SheetBytes();
  for (auto _ : state) benchmark::DoNotOptimize(CompressStringToText(bytes, true));
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_RawZlibLevel1(benchmark::State& state) {
  const QByteArrayView bytes = SheetBytes();
  std::vector<Bytef> out(compressBound(uLong(bytes.size())));
  for (auto _ : state) {
    // compress2 overwrites this with the compressed length, so it is reset to the buffer size
    // before every call.
    uLongf size = uLongf(out.size());
    compress2(out.data(), &size, reinterpret_cast<const Bytef*>(bytes.data()), uLong(bytes.size()),
              1);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

// UseRealTime bases iterations and rates on wall time, while process CPU time sums the work of
// every thread.
BENCHMARK(BM_PixelLoop_OneThread)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_PixelLoop_thWorkingFor)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_RowLoop_OneThread)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_RowLoop_thWorkingFor)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_RowLoop_thFor)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_CompressToText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawZlibLevel1)->Unit(benchmark::kMillisecond)->UseRealTime();
