// The text library's pages and panel on the bundled content.
//   BM_ManualLoad         the bundled manual file read into a library
//   BM_ManualHtmlExport   the whole bundled manual as one HTML page (target < 200 ms)
//   BM_OpenLibraryPanel   the panel "Knihovna textů" built over the bundled library,
//                         shown with its entry list and the poems chosen (target < 300 ms)
#include "library/library_exports.h"
#include "library/parte_library.h"
#include "ui/library/library_panel.h"

#include <QApplication>
#include <QListWidget>

#include <benchmark/benchmark.h>

namespace {

void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "bench_library";
  static char* argv[] = {name, nullptr};
  static QApplication* const app = new QApplication(argc, argv);
  Q_UNUSED(app);
}

TParteLibrary& BundledLibrary() {
  static TParteLibrary* library = [] {
    auto* l = new TParteLibrary(QStringLiteral(KALENO_SOURCE_DIR "/data/Library.xml"));
    l->LoadManualsFromFile(QStringLiteral(KALENO_SOURCE_DIR "/data/manual/manual.xml"));
    return l;
  }();
  return *library;
}

void BM_ManualLoad(benchmark::State& state) {
  int pages = 0;
  for (auto _ : state) {
    TParteLibrary library;
    library.LoadManualsFromFile(QStringLiteral(KALENO_SOURCE_DIR "/data/manual/manual.xml"));
    pages = library.ManualCount();
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_ManualLoad)->Unit(benchmark::kMillisecond);

void BM_ManualHtmlExport(benchmark::State& state) {
  const TParteLibrary& library = BundledLibrary();
  qsizetype bytes = 0;
  for (auto _ : state) {
    const QByteArray page = ExportHtmlManual(library);
    bytes = page.size();
    benchmark::DoNotOptimize(page.data());
  }
  state.counters["pages"] = library.ManualCount();
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ManualHtmlExport)->Unit(benchmark::kMillisecond);

void BM_OpenLibraryPanel(benchmark::State& state) {
  EnsureApplication();
  TParteLibrary& library = BundledLibrary();
  int entries = 0;
  for (auto _ : state) {
    TLibraryPanel panel(library, {});
    panel.resize(900, 700);
    panel.show();
    panel.RefreshLists();
    panel.SelectEntry(QStringLiteral("BASEN.VYBER"));
    QCoreApplication::processEvents();
    entries = panel.ItemsList()->count();
  }
  state.counters["entries"] = entries;
}
BENCHMARK(BM_OpenLibraryPanel)->Unit(benchmark::kMillisecond);

} // namespace
