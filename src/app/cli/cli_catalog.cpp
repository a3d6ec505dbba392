// kaleno-cli catalog: catalogues of designs.
//   catalog info FILE.katalog            the catalogue and its pages as JSON
//   catalog add CAT.katalog DOC.kaleno... appends pages (a missing CAT is
//                                        created) and saves CAT atomically
//   catalog extract CAT.katalog N OUT    writes page N (from 1) byte for byte
//   catalog print CAT.katalog --out FILE.pdf [--mode a4|a5|a3|booklet|stapled]
//         [--pages 1-3,5] [--mirror none|frame|all]
//                                        the print-ready PDF of the pages, one
//                                        PDF page per printed side
//   catalog generate CAT.katalog --poems|--manual  (cli_catalog_generate.cpp)
// Nothing is written unless every input could be read.
#include "cli.h"
#include "json_out.h"
#include "messages.h"
#include "picture_finder.h"

#include "base/date_utils.h"
#include "catalog/kaleno_katalog.h"
#include "catalog/katalog_print.h"
#include "document/kaleno_drawer.h"
#include "graphics/png_io.h"
#include "library/parte_library.h"
#include "notice/katalog_page_values.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

// Returns an empty string for a day of zero or less, so `info` shows "" for an unset creation or
// modification date. A positive day number is formatted as "yyyy-MM-dd HH:mm:ss".
QString DateText(double aDay) {
  return aDay > 0 ? DayNumberToDateTime(aDay).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                  : QString();
}

// Turns a failed load into an InputError that carries the catalogue's LastError. Each subcommand
// calls this before it writes anything.
void Load(TKalenoKatalog& aKatalog, const QString& aFileName) {
  if (!aKatalog.LoadFromFile(aFileName))
    throw cli::InputError(cli::CannotRead(aFileName, cli::Reason(aKatalog.LastError())));
}

// Takes exactly one argument. It walks page numbers from 1 to Count() through PageNumber, and any
// number that yields no page is skipped. Each page is reported by caption, original file name and
// the byte size of its stored data.
QByteArray Info(const QStringList& aArgs) {
  if (aArgs.size() != 1) throw cli::UsageError("catalog info očekává jeden soubor katalogu");
  TKalenoKatalog k;
  Load(k, aArgs[0]);
  cli::JsonValue::Array pages;
  for (int i = 1; i <= k.Count(); ++i)
    if (TKalenoKatalogPage* p = k.PageNumber(i))
      pages.push_back(cli::JsonValue::Object{{"caption", p->Caption()},
                                             {"originalFileName", p->PageOriginalFileName()},
                                             {"bytes", int64_t(p->PageData().size())}});
  return cli::JsonValue(cli::JsonValue::Object{{"caption", k.Caption()},
                                               {"author", k.Author()},
                                               {"version", k.Version()},
                                               {"description", k.Popis()},
                                               {"created", DateText(k.CreationDate())},
                                               {"modified", DateText(k.LastModifiedDate())},
                                               {"pages", std::move(pages)}})
      .Dump();
}

// Needs the catalogue plus at least one document. An existing catalogue is loaded. A missing one
// starts empty, with its caption taken from completeBaseName, e.g. "Smutek.v2.katalog" gives
// "Smutek.v2".
QByteArray Add(const QStringList& aArgs) {
  if (aArgs.size() < 2) throw cli::UsageError("catalog add očekává katalog a aspoň jeden dokument");
  TKalenoKatalog k;
  const QString file = aArgs[0];
  if (QFileInfo::exists(file))
    Load(k, file);
  else
    k.SetCaption(QFileInfo(file).completeBaseName());
  for (const QString& doc : aArgs.mid(1)) {
    QString reason;
    // The page is appended before its document is read. A failed read throws before SaveToFile, so
    // the catalogue file stays untouched even if earlier documents in the list loaded fine.
    TKalenoKatalogPage* page = k.AddPage();
    if (!page->LoadFromFile(doc, &reason))
      throw cli::InputError(cli::CannotRead(doc, cli::Reason(reason)));
    // Every appended page gets its tab shown.
    page->SetTabVisible(true);
  }
  // The catalogue is saved once, only after all documents have been read.
  if (!k.SaveToFile(file)) throw cli::InputError(cli::CannotWrite(file));
  return {};
}

QByteArray Extract(const QStringList& aArgs) {
  if (aArgs.size() != 3)
    throw cli::UsageError("catalog extract očekává katalog, číslo stránky a výstupní soubor");
  bool ok = false;
  // toInt also accepts 0 and negative numbers. These reach PageNumber, and when it returns no page
  // the error reports the catalogue's page count.
  const int number = aArgs[1].toInt(&ok);
  if (!ok) throw cli::UsageError("číslo stránky musí být celé číslo od 1");
  TKalenoKatalog k;
  Load(k, aArgs[0]);
  TKalenoKatalogPage* page = k.PageNumber(number);
  if (!page)
    throw cli::InputError(QStringLiteral("katalog %1 nemá stránku %2 (stránek: %3)")
                              .arg(cli::Quoted(aArgs[0]))
                              .arg(number)
                              .arg(k.Count()));
  // QSaveFile writes to a temporary file and replaces the target only on commit(). A failed open,
  // a short write (the byte count differs from the page size) or a failed commit therefore leaves
  // an existing OUT as it was.
  QSaveFile out(aArgs[2]);
  if (!out.open(QIODevice::WriteOnly) || out.write(page->PageData()) != page->PageData().size() ||
      !out.commit())
    throw cli::InputError(cli::CannotWrite(aArgs[2]));
  return {};
}

QByteArray Print(const QStringList& aArgs) {
  QStringList inputs;
  QString out, pages;
  TKatalogPrintMode mode = TKatalogPrintMode::A4;
  TKatalogMirror mirror = TKatalogMirror::None;
  // Options and the catalogue name may come in any order. next() consumes the following argument
  // by advancing i, so in "--out --pages" the text "--pages" becomes the value of --out.
  for (qsizetype i = 0; i < aArgs.size(); ++i) {
    const QString arg = aArgs[i];
    auto next = [&]() -> QString {
      if (i + 1 >= aArgs.size()) throw cli::UsageError("volba " + arg + " potřebuje hodnotu");
      return aArgs[++i];
    };
    if (arg == u"--out") {
      out = next();
    } else if (arg == u"--pages") {
      pages = next();
    } else if (arg == u"--mode") {
      const QString value = next().toLower();
      // The value is lowercased first, so "A5" is accepted. Only booklet and stapled are matched
      // here; the other names are resolved by KatalogPrintModeFromValue.
      if (value == u"booklet")
        mode = TKatalogPrintMode::Booklet;
      else if (value == u"stapled")
        mode = TKatalogPrintMode::StapledBooklet;
      else if (auto m = KatalogPrintModeFromValue(value))
        mode = *m;
      else
        throw cli::UsageError("--mode musí být a4, a5, a3, booklet nebo stapled, zadáno: " + value);
    } else if (arg == u"--mirror") {
      const QString value = next().toLower();
      if (value == u"none")
        mirror = TKatalogMirror::None;
      else if (value == u"frame")
        mirror = TKatalogMirror::Frame;
      else if (value == u"all")
        mirror = TKatalogMirror::All;
      else
        throw cli::UsageError("--mirror musí být none, frame nebo all, zadáno: " + value);
    } else if (arg.startsWith(u"--")) {
      throw cli::UsageError("neznámá volba " + arg);
    } else {
      inputs << arg;
    }
  }
  if (inputs.size() != 1) throw cli::UsageError("catalog print očekává jeden soubor katalogu");
  if (out.isEmpty()) throw cli::UsageError("chybí volba --out");
  // The suffix is compared case-insensitively, so "x.PDF" passes and "x.pdf.tmp" is rejected.
  if (QFileInfo(out).suffix().compare(u"pdf", Qt::CaseInsensitive) != 0)
    throw cli::UsageError("--out musí být soubor .pdf, zadáno: " + out);
  const std::vector<int> selection = ParsePageSelection(pages);
  // Only a non-blank --pages that selects nothing is rejected here. A blank one is passed on
  // unchanged.
  if (!pages.trimmed().isEmpty() && selection.empty())
    throw cli::UsageError("--pages neurčuje žádnou stránku: " + pages);

  TKalenoKatalog k;
  Load(k, inputs[0]);
  TKatalogPrintJob job;
  job.Katalog = &k;
  job.Pages = SelectedKatalogPages(k, selection);
  job.Mode = mode;
  job.Mirror = mirror;
  // The selection may name pages the catalogue lacks. This check fails only when none of them
  // exist, and it runs after the catalogue is loaded.
  if (job.Pages.empty())
    throw cli::InputError(
        QStringLiteral("katalog %1 nemá žádnou ze stránek %2").arg(cli::Quoted(inputs[0]), pages));
  // Prepare captures the library, the finder and k by reference. All three must therefore outlive
  // the RenderKatalogPdf call below.
  const std::unique_ptr<TParteLibrary> library = cli::OpenLibrary();
  cli::TPictureFinder finder(QFileInfo(inputs[0]).absolutePath() + u'/');
  // Runs once for each printed page's drawer. The picture finder is attached first, and then the
  // catalogue and page values are applied.
  job.Prepare = [&](TKalenoDrawer& aDrawer, const TKalenoKatalogPage& aPage) {
    finder.Attach(aDrawer);
    ApplyKatalogPageValues(aDrawer, k, aPage, library.get());
  };
  QByteArray pdf;
  try {
    // A blank caption gives the title "Katalog Katalog". Otherwise the title is "Katalog "
    // followed by the caption, untrimmed.
    const QString caption =
        k.Caption().trimmed().isEmpty() ? QStringLiteral("Katalog") : k.Caption();
    pdf = RenderKatalogPdf(job, QStringLiteral("Katalog %1").arg(caption));
  } catch (const std::exception&) {
    throw cli::InputError(
        QStringLiteral("katalog %1 nelze vytisknout do PDF").arg(cli::Quoted(inputs[0])));
  }
  if (!WriteFileAtomically(out, pdf)) throw cli::InputError(cli::CannotWrite(out));
  return {};
}

} // namespace

// The first argument selects the subcommand and the rest are passed to it; generate is handled by
// RunCatalogGenerate. An empty list or an unknown name raises a UsageError.
QByteArray cli::RunCatalog(const QStringList& aArgs) {
  if (aArgs.isEmpty()) throw UsageError("catalog očekává info, add, extract, print nebo generate");
  const QString sub = aArgs[0];
  if (sub == u"info") return Info(aArgs.mid(1));
  if (sub == u"add") return Add(aArgs.mid(1));
  if (sub == u"extract") return Extract(aArgs.mid(1));
  if (sub == u"print") return Print(aArgs.mid(1));
  if (sub == u"generate") return RunCatalogGenerate(aArgs.mid(1));
  throw UsageError(QStringLiteral("neznámý příkaz katalogu „%1“").arg(sub));
}
