// The image browser's speed: thumbnails of 500 photographs of 3000 x 2000
// from a cold cache (three workers) and from a warm cache, and the computer
// search over a tree of 100,000 files.
//
// The photographs are made once into $KALENO_BENCH_PHOTOS (default
// /tmp/kaleno-bench-photos) and kept, so bench/thumbnails_vs_vips.sh can run
// a parallel `vips thumbnail` over the same files.
#include "bench_support.h"

#include "base/data_folders.h"
#include "graphics/bitmap32.h"
#include "graphics/image_thumbnails.h"
#include "graphics/jpeg_io.h"
#include "notice/picture_search.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Number of photographs made and thumbnailed; the names are padded to three digits, so each count
// up to 1000 keeps them in step.
constexpr int kPhotos = 500;

// The default ends with a slash because callers append file names to the folder directly.
QString PhotoFolder() {
  const QByteArray env = qgetenv("KALENO_BENCH_PHOTOS");
  return env.isEmpty() ? QStringLiteral("/tmp/kaleno-bench-photos/")
                       : WithDelimiter(QString::fromLocal8Bit(env));
}

// Photograph-like pictures: smooth colour fields with grain, so the
// decoder does the work a real photograph asks for.
QStringList Photos() {
  const QString folder = PhotoFolder();
  QDir().mkpath(folder);
  QStringList files;
  // One bitmap is reused for every photograph; each pass writes every pixel.
  TBitmap32 photo(3000, 2000);
  QRandomGenerator random(22);
  for (int i = 0; i < kPhotos; ++i) {
    const QString file = folder + QStringLiteral("foto_%1.jpg").arg(i, 3, 10, QChar(u'0'));
    files << file;
    // Existing files are kept and skip their random draws too, so a photograph remade after others
    // were deleted differs from the one the first run made.
    if (QFile::exists(file)) continue;
    const int r0 = random.bounded(256), g0 = random.bounded(256), b0 = random.bounded(256);
    for (int y = 0; y < photo.Height(); ++y) {
      uint32_t* row = photo.ScanLine(y);
      for (int x = 0; x < photo.Width(); ++x) {
        // Grain from the low five bits: -16 to 15 added to each channel.
        const int n = int(random.generate() & 31) - 16;
        const int r = std::clamp(r0 + x / 24 + n, 0, 255), g = std::clamp(g0 + y / 16 + n, 0, 255),
                  b = std::clamp(b0 + (x + y) / 40 + n, 0, 255);
        // Packed as opaque alpha, then red, green and blue from the high byte down.
        row[x] = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
      }
    }
    SaveJPEG(photo, file, 88, 16 * 1024, 0, 0);
  }
  return files;
}

// The data folder is set before the folder caches are cleared, so the thumbnail folder is found
// anew under it.
void SetDataFolder() {
  EnsureGuiApplication();
  static const QString data = QStringLiteral("/tmp/kaleno-bench-browser-data");
  qputenv("KALENO_DATA_DIR", data.toUtf8());
  ClearFolderCaches();
}

void ClearCache() {
  QDir(ImageThumbnailFolder()).removeRecursively();
  ClearFolderCaches();
}

// Every file is queued between BeginLoading and EndLoading; the results are discarded, and the
// wait for the queue to go idle has a limit of 600000.
void FillCold(TImageThumbnails& aThumbs, const QStringList& aFiles) {
  aThumbs.Queue().BeginLoading();
  for (const QString& f : aFiles) {
    QImage image;
    aThumbs.Load(f, image);
  }
  aThumbs.Queue().EndLoading();
  aThumbs.Queue().WaitIdle(600000);
}

void BM_ThumbnailsColdCache(benchmark::State& state) {
  SetDataFolder();
  const QStringList files = Photos();
  for (auto _ : state) {
    // Removing the cached thumbnails is left out of the timing.
    state.PauseTiming();
    ClearCache();
    state.ResumeTiming();
    TImageThumbnails thumbs;
    FillCold(thumbs, files);
  }
  state.counters["photos"] = double(files.size());
}
// A single cold run, each one thumbnailing all 500 photographs.
BENCHMARK(BM_ThumbnailsColdCache)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ThumbnailsWarmCache(benchmark::State& state) {
  SetDataFolder();
  const QStringList files = Photos();
  {
    TImageThumbnails thumbs;
    FillCold(thumbs, files);
  }
  int shown = 0;
  for (auto _ : state) {
    TImageThumbnails thumbs;
    shown = 0;
    for (const QString& f : files) {
      QImage image;
      // Only loads that return true count; the counter reports the last iteration.
      shown += thumbs.Load(f, image) ? 1 : 0;
    }
  }
  state.counters["shown"] = shown;
}
BENCHMARK(BM_ThumbnailsWarmCache)->Unit(benchmark::kMillisecond)->UseRealTime();

QString SearchTree() {
  const QString root = QStringLiteral("/tmp/kaleno-bench-tree/");
  // The marker is written last, so a tree left half built is removed and built again.
  if (QFile::exists(root + QStringLiteral("done"))) return root;
  QDir(root).removeRecursively();
  // 100 x 10 folders of 100 files: 100,000 files, a few of them the wanted one.
  for (int a = 0; a < 100; ++a)
    for (int b = 0; b < 10; ++b) {
      const QString folder = root + QStringLiteral("d%1/e%2/").arg(a).arg(b);
      QDir().mkpath(folder);
      for (int f = 0; f < 100; ++f) {
        // The index runs from 0 to 99999, and its multiples of 9973 give 11 wanted files; index
        // 9973, for example, is a=9, b=9, f=73, giving "hledana_ruze_73.jpg".
        const QString name = (a * 1000 + b * 100 + f) % 9973 == 0
                                 ? QStringLiteral("hledana_ruze_%1.jpg").arg(f)
                                 : QStringLiteral("soubor_%1.%2").arg(f).arg(f % 3 ? "png" : "txt");
        QFile(folder + name).open(QIODevice::WriteOnly);
      }
    }
  QFile(root + QStringLiteral("done")).open(QIODevice::WriteOnly);
  return root;
}

void BM_SearchTree100k(benchmark::State& state) {
  const QString root = SearchTree();
  int found = 0;
  for (auto _ : state) {
    TPictureSearch search(QStringLiteral("ruze"), {}, {root});
    // Step is called until it returns false; the count found comes from the last iteration.
    while (search.Step(1000)) {
    }
    found = int(search.Found().size());
  }
  state.counters["found"] = found;
}
BENCHMARK(BM_SearchTree100k)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
