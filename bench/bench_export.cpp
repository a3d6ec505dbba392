// Export of a realistic notice (two frames, a line, two pictures, about 40
// lines of text) at full size:
//   BM_ExportJpeg       render, JPEG at quality 90, written to a file: what the
//                       picture export does
//   BM_RenderOnly       the render alone
//   BM_WriteJpegOnly    the JPEG writing alone (encoding and the file), of an
//                       already rendered sheet
//   BM_ExportPdf        the PDF export (vector output, fonts embedded,
//                       pictures lossless), written to a file
//   BM_EditorJpegExport the editor's "Vytisknout do obrázku": the sheet drawn
//                       at half size and written as JPEG below 500 KiB
//   BM_PrintToPdfPrinter the editor's print path into a PDF printer at 1200
//                       dpi (vectors stretched over the page)
// BM_ExportJpeg should stay close to BM_RenderOnly + BM_WriteJpegOnly: the
// export makes no passes of its own over the sheet.
#include "bench_support.h"

#include "document/kaleno_drawer.h"
#include "document/pdf_export.h"
#include "graphics/bitmap32.h"
#include "graphics/jpeg_io.h"
#include "graphics/png_io.h"
#include "notice/print_output.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QByteArray EncodeSheet(TKalenoDrawer& aDrawer) {
  const TBitmap32& sheet = aDrawer.Buffer();
  return EncodeJPEG(sheet.PixelPtr(0, 0), aDrawer.InnerWidth(), aDrawer.InnerHeight(),
                    sheet.Width(), 90);
}

void BM_ExportJpeg(benchmark::State& state) {
  auto drawer = LoadNotice();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("notice.jpg"));
  RenderOutput(*drawer); // pictures loaded and cached, as in the editor
  for (auto _ : state) {
    RenderOutput(*drawer);
    if (!WriteFileAtomically(file, EncodeSheet(*drawer))) state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_ExportJpeg)->Unit(benchmark::kMillisecond);

void BM_RenderOnly(benchmark::State& state) {
  auto drawer = LoadNotice();
  RenderOutput(*drawer);
  for (auto _ : state) RenderOutput(*drawer);
}
BENCHMARK(BM_RenderOnly)->Unit(benchmark::kMillisecond);

void BM_WriteJpegOnly(benchmark::State& state) {
  auto drawer = LoadNotice();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("notice.jpg"));
  RenderOutput(*drawer);
  for (auto _ : state)
    if (!WriteFileAtomically(file, EncodeSheet(*drawer))) state.SkipWithError("write failed");
  state.counters["bytes"] = double(QFileInfo(file).size());
}
BENCHMARK(BM_WriteJpegOnly)->Unit(benchmark::kMillisecond);

void BM_ExportPdf(benchmark::State& state) {
  auto drawer = LoadNotice();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("notice.pdf"));
  RenderOutput(*drawer);
  for (auto _ : state) ExportNoticeToPdf(*drawer, file);
  state.counters["bytes"] = double(QFileInfo(file).size());
}
BENCHMARK(BM_ExportPdf)->Unit(benchmark::kMillisecond);

void BM_EditorJpegExport(benchmark::State& state) {
  auto drawer = LoadNotice();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("notice.jpg"));
  RenderOutput(*drawer);
  for (auto _ : state)
    if (!ExportNoticeToJpeg(*drawer, file)) state.SkipWithError("export failed");
  state.counters["bytes"] = double(QFileInfo(file).size());
}
BENCHMARK(BM_EditorJpegExport)->Unit(benchmark::kMillisecond);

void BM_PrintToPdfPrinter(benchmark::State& state) {
  auto drawer = LoadNotice();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("printed.pdf"));
  RenderOutput(*drawer);
  for (auto _ : state) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFullPage(true);
    QPainter painter(&printer);
    DrawNoticeOnPage(*drawer, painter,
                     QRectF(QPointF(0, 0), printer.paperRect(QPrinter::DevicePixel).size()));
  }
  state.counters["bytes"] = double(QFileInfo(file).size());
}
BENCHMARK(BM_PrintToPdfPrinter)->Unit(benchmark::kMillisecond);

} // namespace
