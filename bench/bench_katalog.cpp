// Catalogues on the real editor and the real print dialog (offscreen), and the
// design loader's icons. The catalogues are made of the bundled samples
// (data/Vzory, each a filled notice with its pictures), cycled to the page
// count; the editor works in a private copy of the bundled data folder.
//   BM_KatalogOpen/100       opening a catalogue of 100 pages in the editor
//                            (read, temporary copies, the settings tab shown)
//   BM_KatalogTabSwitch/100  a page tab chosen: the previous page stored, the
//                            next one loaded into the editor and painted
//   BM_KatalogBookletPdf/24  24 pages to the booklet PDF, as "catalog print"
//   BM_KatalogPrintFirstPreview/24  the print dialog opened until the first
//                            page preview is in its grid (no preview files
//                            kept from before)
//   BM_DesignIconsCold       icons of every bundled design (data/Template)
//                            through TParteLoader, the icon cache emptied
//   BM_DesignIconsWarm       the same with every icon in the cache
#include "base/data_folders.h"
#include "catalog/kaleno_katalog.h"
#include "catalog/katalog_print.h"
#include "document/kaleno_drawer.h"
#include "library/parte_library.h"
#include "notice/katalog_page_values.h"
#include "notice/notice_pictures.h"
#include "notice/parte_loader.h"
#include "ui/catalog/katalog_print_dialog.h"
#include "ui/controls/nice_cells.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/katalog_editor.h"
#include "ui/editor/parte_form.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

const QString kData = QStringLiteral(KALENO_SOURCE_DIR "/data/");

// Copies a folder tree (the bundled data is small).
void CopyTree(const QString& aFrom, const QString& aTo) {
  QDir().mkpath(aTo);
  QDirIterator it(aFrom, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString target = aTo + path.mid(aFrom.size());
    if (it.fileInfo().isDir())
      QDir().mkpath(target);
    else
      QFile::copy(path, target);
  }
}

// The application, a private root folder with the bundled data, and the data
// and settings folders inside it; the editor's questions answered "no".
struct TBenchWorld {
  QTemporaryDir Dir;
  QString Root;
  TBenchWorld() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_katalog";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process, as the test programs keep theirs.
    static QApplication* const app = new QApplication(argc, argv);
    Q_UNUSED(app);
    Root = Dir.path() + QStringLiteral("/root/");
    CopyTree(kData, Root);
    qputenv("KALENO_DATA_DIR", (Dir.path() + QStringLiteral("/data")).toUtf8());
    qputenv("KALENO_CONFIG_DIR", (Dir.path() + QStringLiteral("/config")).toUtf8());
    ClearFolderCaches();
    TEditorDialogs& d = EditorDialogs();
    d.YesNo = [](const QString&) { return false; };
    d.YesNoCancel = [](const QString&) { return 2; };
    d.Warning = [](const QString& aText) { std::fprintf(stderr, "%s\n", qPrintable(aText)); };
  }
};

TBenchWorld& World() {
  static TBenchWorld* world = new TBenchWorld();
  return *world;
}

// A catalogue of aPages pages cycling through the bundled samples; its file.
QString MakeKatalog(int aPages) {
  const QString file = World().Root + QStringLiteral("vzory-%1.katalog").arg(aPages);
  if (QFileInfo::exists(file)) return file;
  const QStringList samples =
      QDir(kData + QStringLiteral("Vzory")).entryList({QStringLiteral("*.kaleno")}, QDir::Files);
  TKalenoKatalog k;
  k.SetCaption(QStringLiteral("Vzory služby"));
  for (int i = 0; i < aPages; ++i) {
    TKalenoKatalogPage* page = k.AddPage();
    const QString sample = samples[i % samples.size()];
    if (!page->LoadFromFile(kData + QStringLiteral("Vzory/") + sample))
      throw std::runtime_error("cannot read a bundled sample");
    page->SetCaption(QStringLiteral("Stránka %1 (%2)").arg(i + 1).arg(sample));
    page->SetTabVisible(true);
  }
  if (!k.SaveToFile(file)) throw std::runtime_error("cannot write the catalogue");
  return file;
}

// Counts the paint events of the editor's paper.
class TPaintCounter : public QObject {
public:
  int Paints = 0;
  bool eventFilter(QObject*, QEvent* aEvent) override {
    if (aEvent->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

std::unique_ptr<TfParteForm> ShowForm() {
  auto form = std::make_unique<TfParteForm>(nullptr, World().Root);
  form->resize(1280, 670);
  form->show();
  if (!QTest::qWaitForWindowExposed(form.get())) return nullptr;
  return form;
}

void BM_KatalogOpen(benchmark::State& state) {
  World();
  const QString file = MakeKatalog(int(state.range(0)));
  auto form = ShowForm();
  if (!form) return state.SkipWithError("no window");
  TKatalogEditor& ke = *form->KatalogEditor();
  for (auto _ : state) {
    if (!ke.OpenKatalog(file)) return state.SkipWithError("cannot open the catalogue");
    QApplication::processEvents();
    state.PauseTiming();
    ke.CloseKatalog();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  form->FormClose();
}
BENCHMARK(BM_KatalogOpen)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_KatalogTabSwitch(benchmark::State& state) {
  World();
  const int pages = int(state.range(0));
  const QString file = MakeKatalog(pages);
  auto form = ShowForm();
  if (!form) return state.SkipWithError("no window");
  TKatalogEditor& ke = *form->KatalogEditor();
  if (!ke.OpenKatalog(file)) return state.SkipWithError("cannot open the catalogue");
  QWidget* paper = form->findChild<QWidget*>(QStringLiteral("panPaper"));
  if (!paper) return state.SkipWithError("no paper widget");
  TPaintCounter counter;
  paper->installEventFilter(&counter);
  ke.ChooseTab(1);
  QApplication::processEvents();
  int next = 2, shown = 0;
  for (auto _ : state) {
    const int before = counter.Paints;
    ke.ChooseTab(next);
    // Until the page is painted: the paper's paint event runs in the loop.
    for (int i = 0; i < 100 && counter.Paints == before; ++i) QApplication::processEvents();
    shown += counter.Paints > before;
    if (ke.CurrentPageNumber() != next) return state.SkipWithError("the page did not open");
    next = next % pages + 1;
  }
  state.counters["painted_share"] = double(shown) / double(state.iterations());
  paper->removeEventFilter(&counter);
  form->FormClose();
}
BENCHMARK(BM_KatalogTabSwitch)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

TThumbnailPictures BundledPictures() {
  static TNoticePictureFiles* files = [] {
    auto* f = new TNoticePictureFiles();
    f->SetBundledFolder(kData + QStringLiteral("Images"));
    f->SetImageSourcePath(World().Root + QStringLiteral("Images"));
    f->UpdateImageCache();
    return f;
  }();
  return [](const QString& aName, QSize aSize, bool bGray, TBitmap32& aBitmap) {
    return files->LoadPicture(aName, aSize, bGray, aBitmap);
  };
}

void BM_KatalogBookletPdf(benchmark::State& state) {
  World();
  TKalenoKatalog k;
  if (!k.LoadFromFile(MakeKatalog(int(state.range(0)))))
    return state.SkipWithError("cannot read the catalogue");
  TParteLibrary library(World().Root + QStringLiteral("Library.xml"));
  const TThumbnailPictures pictures = BundledPictures();
  TKatalogPrintJob job;
  job.Katalog = &k;
  job.Pages = SelectedKatalogPages(k, {});
  job.Mode = TKatalogPrintMode::Booklet;
  job.Prepare = [&](TKalenoDrawer& aDrawer, const TKalenoKatalogPage& aPage) {
    aDrawer.FOnImageBuffer = [&](TCustomRuzozaDrawer* aSender, TDrawObject*, const QString& aName,
                                 TBitmap32& aBuffer) {
      pictures(aName, QSize(), aSender->fGrayScale, aBuffer);
    };
    ApplyKatalogPageValues(aDrawer, k, aPage, &library);
  };
  qint64 bytes = 0;
  for (auto _ : state) {
    const QByteArray pdf = RenderKatalogPdf(job, QStringLiteral("Katalog Vzory služby"));
    bytes = pdf.size();
    benchmark::DoNotOptimize(pdf.data());
  }
  state.counters["pdf_kB"] = double(bytes) / 1024.0;
}
BENCHMARK(BM_KatalogBookletPdf)->Arg(24)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_KatalogPrintFirstPreview(benchmark::State& state) {
  World();
  TKalenoKatalog k;
  if (!k.LoadFromFile(MakeKatalog(int(state.range(0)))))
    return state.SkipWithError("cannot read the catalogue");
  TParteLibrary library(World().Root + QStringLiteral("Library.xml"));
  const QString previews = TempFolder();
  double allMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Preview files of an earlier round would make this a warm start.
    for (const QString& f : QDir(previews).entryList({QStringLiteral("*.png")}, QDir::Files))
      QFile::remove(previews + f);
    QElapsedTimer all;
    state.ResumeTiming();
    all.start();
    TfKatalogPrint dialog(k, BundledPictures(), &library);
    dialog.show();
    bool first = false;
    QObject::connect(&dialog, &TfKatalogPrint::PreviewArrived, [&] { first = true; });
    while (!first) QApplication::processEvents(QEventLoop::AllEvents, 5);
    // The cell's paint with the preview in it.
    dialog.Cells()->viewport()->repaint();
    state.PauseTiming();
    while (dialog.PreviewsDone() < int(state.range(0)) && all.elapsed() < 60000)
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    allMs += double(all.elapsed());
    dialog.reject();
    state.ResumeTiming();
  }
  state.counters["all_previews_ms"] = allMs / double(state.iterations());
}
BENCHMARK(BM_KatalogPrintFirstPreview)
    ->Arg(24)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

QStringList BundledDesigns() {
  QStringList designs;
  QDirIterator it(World().Root + QStringLiteral("Template"), {QStringLiteral("*.kaleno")},
                  QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) designs << it.next();
  return designs;
}

// Asks for every icon as the browser's painting does; true when all came
// from the cache.
bool AllIcons(TParteLoader& aLoader, const QStringList& aDesigns) {
  QImage icon;
  bool cached = true;
  aLoader.BeginLoading();
  for (const QString& d : aDesigns) cached &= aLoader.LoadFilePreview(d, icon);
  aLoader.EndLoading();
  aLoader.WaitIdle(120000);
  return cached;
}

void BM_DesignIconsCold(benchmark::State& state) {
  World();
  const QStringList designs = BundledDesigns();
  for (auto _ : state) {
    state.PauseTiming();
    QDir(AppDataSubfolder(u"Nahledy")).removeRecursively();
    ClearFolderCaches();
    for (const QString& d : designs)
      if (QFileInfo::exists(TParteLoader::IconCacheFile(d)))
        return state.SkipWithError("the icon cache was not emptied");
    state.ResumeTiming();
    TParteLoader loader(BundledPictures());
    AllIcons(loader, designs);
  }
  state.counters["designs"] = double(designs.size());
  int icons = 0;
  for (const QString& d : designs) icons += QFileInfo::exists(TParteLoader::IconCacheFile(d));
  state.counters["icons"] = icons;
}
BENCHMARK(BM_DesignIconsCold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_DesignIconsWarm(benchmark::State& state) {
  World();
  const QStringList designs = BundledDesigns();
  {
    TParteLoader loader(BundledPictures());
    AllIcons(loader, designs);
  }
  for (auto _ : state) {
    TParteLoader loader(BundledPictures());
    if (!AllIcons(loader, designs)) return state.SkipWithError("an icon was not cached");
  }
  state.counters["designs"] = double(designs.size());
}
BENCHMARK(BM_DesignIconsWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
