// Picture writing and loading on page-sized bitmaps.
//
//   Jpeg/SaveJPEG vs Jpeg/TurboDirect   our JPEG writer (quality 90, to a file) against
//                                       a bare TurboJPEG call on the same pixels, also
//                                       written to a file
//   Png/SavePNG vs Png/ConvertProcess   our PNG writer against the `convert` program
//                                       turning a raw PPM of the same picture into PNG
//                                       (skipped when convert is not installed)
//   Cache/FirstLoad vs Cache/SecondLoad a 4000 x 3000 JPEG shown at 300 x 200: decoding
//                                       and reducing, then reading the cached copy
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <turbojpeg.h>

#include <cstdio>
#include <random>

#include "base/data_folders.h"
#include "base/job_queue.h"
#include "graphics/bitmap32.h"
#include "graphics/jpeg_io.h"
#include "graphics/picture_cache.h"
#include "graphics/png_io.h"

namespace {

// A page-like picture: smooth shading, text-like dark strokes and some grain.
TBitmap32 PagePicture(int aWidth, int aHeight) {
  TBitmap32 bitmap(aWidth, aHeight);
  std::mt19937 random(42);
  for (int y = 0; y < aHeight; ++y) {
    TColor32* row = bitmap.ScanLine(y);
    for (int x = 0; x < aWidth; ++x) {
      const int grain = int(random() % 9) - 4;
      int v = 200 + (x * 40 / aWidth) + grain;
      if ((y / 40) % 3 == 0 && (x / 7) % 5 != 0 && (y % 40) < 22) v = 30 + grain;
      const auto c = uint8_t(std::clamp(v, 0, 255));
      row[x] = Color32(c, uint8_t(std::clamp(v - 10, 0, 255)), uint8_t(std::clamp(v - 25, 0, 255)));
    }
  }
  return bitmap;
}

const TBitmap32& Page() {
  static const TBitmap32 page = PagePicture(2100, 2970);
  return page;
}

QTemporaryDir& Scratch() {
  static QTemporaryDir dir;
  return dir;
}

void WriteBytes(const QString& aPath, const void* aData, size_t aSize) {
  std::FILE* file = std::fopen(QFile::encodeName(aPath).constData(), "wb");
  if (!file) return;
  std::fwrite(aData, 1, aSize, file);
  std::fclose(file);
}

void Jpeg_SaveJPEG(benchmark::State& aState) {
  const TBitmap32& page = Page();
  const QString path = Scratch().filePath("ours.jpg");
  qint64 size = 0;
  for (auto _ : aState)
    // A bound no page reaches, so one encoding as in the direct call.
    SaveJPEG(page, path, 90, 64 * 1024 * 1024, 0, 0, &size);
  aState.counters["bytes"] = double(size);
}

void Jpeg_TurboDirect(benchmark::State& aState) {
  const TBitmap32& page = Page();
  const QString path = Scratch().filePath("direct.jpg");
  tjhandle handle = tjInitCompress();
  unsigned long size = 0;
  for (auto _ : aState) {
    unsigned char* buffer = nullptr;
    size = 0;
    tjCompress2(handle, reinterpret_cast<const unsigned char*>(page.Bits()), page.Width(),
                page.Width() * 4, page.Height(), TJPF_BGRX, &buffer, &size, TJSAMP_420, 90, 0);
    WriteBytes(path, buffer, size);
    tjFree(buffer);
  }
  tjDestroy(handle);
  aState.counters["bytes"] = double(size);
}

void Png_SavePNG(benchmark::State& aState) {
  const TBitmap32& page = Page();
  const QString path = Scratch().filePath("ours.png");
  for (auto _ : aState) SavePNG(path, page, false);
  aState.counters["bytes"] = double(QFileInfo(path).size());
}

void Png_ConvertProcess(benchmark::State& aState) {
  const QString convert = QStandardPaths::findExecutable("convert");
  if (convert.isEmpty()) {
    aState.SkipWithError("convert is not installed");
    return;
  }
  const TBitmap32& page = Page();
  const QString input = Scratch().filePath("page.ppm");
  const QString output = Scratch().filePath("convert.png");
  QByteArray ppm =
      QStringLiteral("P6\n%1 %2\n255\n").arg(page.Width()).arg(page.Height()).toLatin1();
  ppm.reserve(ppm.size() + qsizetype(page.Width()) * page.Height() * 3);
  for (int i = 0; i < page.Width() * page.Height(); ++i) {
    const TColor32 c = page.Bits()[i];
    ppm.append(char(RedComponent(c)))
        .append(char(GreenComponent(c)))
        .append(char(BlueComponent(c)));
  }
  WriteBytes(input, ppm.constData(), size_t(ppm.size()));
  for (auto _ : aState) {
    QProcess process;
    process.start(convert, {input, output});
    process.waitForFinished(-1);
    if (process.exitCode() != 0) {
      aState.SkipWithError("convert failed");
      return;
    }
  }
  aState.counters["bytes"] = double(QFileInfo(output).size());
}

// The cache lives in a data folder of its own under the scratch folder.
QString CachePhoto() {
  static const QString photo = [] {
    qputenv("KALENO_DATA_DIR", Scratch().filePath("data").toUtf8());
    ClearFolderCaches();
    const QString path = Scratch().filePath("IMG_0001.JPG");
    SaveJPEG(PagePicture(4000, 3000), path, 90, 64 * 1024 * 1024, 0, 0);
    return path;
  }();
  return photo;
}

void Cache_FirstLoad(benchmark::State& aState) {
  const QString photo = CachePhoto();
  const QString cacheFile = PictureCacheFile(photo, {300, 200}, false);
  TBitmap32 bitmap;
  for (auto _ : aState) {
    aState.PauseTiming();
    thProcWait();
    QFile::remove(cacheFile);
    aState.ResumeTiming();
    LoadPictureFileSized(bitmap, photo, {300, 200}, false);
  }
  thProcWait();
}

void Cache_SecondLoad(benchmark::State& aState) {
  const QString photo = CachePhoto();
  TBitmap32 bitmap;
  LoadPictureFileSized(bitmap, photo, {300, 200}, false);
  thProcWait();
  for (auto _ : aState) LoadPictureFileSized(bitmap, photo, {300, 200}, false);
}

} // namespace

BENCHMARK(Jpeg_SaveJPEG)->Unit(benchmark::kMillisecond);
BENCHMARK(Jpeg_TurboDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(Png_SavePNG)->Unit(benchmark::kMillisecond);
BENCHMARK(Png_ConvertProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Cache_FirstLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Cache_SecondLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
