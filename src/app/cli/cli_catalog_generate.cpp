// kaleno-cli catalog generate CAT.katalog --poems|--manual [--library FILE.xml]
//     [--template DOC.kaleno] [--columns N]
// Lays out the numbered poems of the text library, or the pages of the help
// manual, on A4 pages with a table of contents and appends them to CAT (a
// missing CAT is created), saved atomically. The library is the editor's one
// unless --library names another; the manual comes from the library, or from
// the manual the program carries when the library holds none. Prints a JSON summary:
// the first appended page, the number of pages, the contents.
// Nothing is written unless every input could be read and something was laid out.
#include "cli.h"
#include "json_out.h"
#include "messages.h"
#include "picture_finder.h"

#include "base/content_install.h"
#include "base/data_folders.h"
#include "catalog/kaleno_katalog.h"
#include "catalog/katalog_generate.h"
#include "catalog/manual_source.h"
#include "library/parte_library.h"

#include <QFile>
#include <QFileInfo>

namespace {

std::unique_ptr<TParteLibrary> ReadLibrary(const QString& aFileName) {
  if (aFileName.isEmpty()) {
    std::unique_ptr<TParteLibrary> library = cli::OpenLibrary();
    if (!library) throw cli::InputError(QStringLiteral("knihovna textů (Library.xml) nenalezena"));
    return library;
  }
  if (!QFileInfo(aFileName).isFile()) throw cli::InputError(cli::CannotRead(aFileName));
  auto library = std::make_unique<TParteLibrary>(aFileName);
  if (library->FileName().isEmpty())
    throw cli::InputError(
        cli::CannotRead(aFileName, QStringLiteral("není to knihovna textů, nebo je poškozená")));
  return library;
}

} // namespace

QByteArray cli::RunCatalogGenerate(const QStringList& aArgs) {
  QStringList inputs;
  QString libraryFile, templateFile;
  int source = 0; // 1 poems, 2 manual
  int columns = 0;
  for (qsizetype i = 0; i < aArgs.size(); ++i) {
    const QString arg = aArgs[i];
    auto next = [&]() -> QString {
      if (i + 1 >= aArgs.size()) throw UsageError("volba " + arg + " potřebuje hodnotu");
      return aArgs[++i];
    };
    if (arg == u"--poems" || arg == u"--manual") {
      const int chosen = arg == u"--poems" ? 1 : 2;
      if (source && source != chosen) throw UsageError("zadejte buď --poems, nebo --manual");
      source = chosen;
    } else if (arg == u"--library") {
      libraryFile = next();
    } else if (arg == u"--template") {
      templateFile = next();
    } else if (arg == u"--columns") {
      bool ok = false;
      columns = next().toInt(&ok);
      if (!ok || columns < 1 || columns > kKatalGenMaxColumns)
        throw UsageError(QStringLiteral("--columns musí být od 1 do %1").arg(kKatalGenMaxColumns));
    } else if (arg.startsWith(u"--")) {
      throw UsageError("neznámá volba " + arg);
    } else {
      inputs << arg;
    }
  }
  if (inputs.size() != 1) throw UsageError("catalog generate očekává jeden soubor katalogu");
  if (!source) throw UsageError("catalog generate potřebuje --poems nebo --manual");
  const QString file = inputs[0];

  TKalenoKatalog k;
  if (QFileInfo::exists(file)) {
    if (!k.LoadFromFile(file)) throw InputError(cli::CannotRead(file, cli::Reason(k.LastError())));
  } else {
    k.SetCaption(QFileInfo(file).completeBaseName());
  }

  TKatalGenSettings settings = source == 1 ? PoemGenSettings(false) : ManualGenSettings(false);
  if (columns > 0) settings.Columns = columns;
  if (!templateFile.isEmpty()) {
    QFile in(templateFile);
    if (!in.open(QIODevice::ReadOnly)) throw InputError(cli::CannotRead(templateFile));
    settings.PageTemplate = in.read(kMaxKatalogPageSize + 1);
    if (!IsNoticeDocument(settings.PageTemplate) ||
        settings.PageTemplate.size() > kMaxKatalogPageSize)
      throw InputError(cli::CannotRead(templateFile, QStringLiteral("není to dokument parte")));
  }

  std::unique_ptr<TParteLibrary> library = ReadLibrary(libraryFile);
  TKatalGenItems items;
  if (source == 1) {
    items = PreparePoemItems(*library);
    if (items.empty())
      throw InputError(QStringLiteral("knihovna textů nemá žádné číslované básně"));
  } else {
    QString reason;
    if (!EnsureManualLoaded(*library, &reason))
      throw InputError(QStringLiteral("příručka není k dispozici"));
    items = PrepareManualItems(*library);
    if (items.empty()) throw InputError(QStringLiteral("příručka nemá žádné stránky s textem"));
  }

  TKatalGenResult result;
  try {
    result = TKatalogGenerator(settings).Generate(items, k);
  } catch (const std::exception&) {
    throw InputError(
        QStringLiteral("stránky katalogu %1 se nepodařilo vytvořit").arg(cli::Quoted(file)));
  }
  if (!k.SaveToFile(file)) throw InputError(cli::CannotWrite(file));

  JsonValue::Array contents;
  for (const auto& line : result.Contents)
    contents.push_back(JsonValue::Object{{"text", line.Text}, {"page", int64_t(line.Page)}});
  return JsonValue(JsonValue::Object{{"firstPage", int64_t(result.FirstPage)},
                                     {"pages", int64_t(result.PageCount)},
                                     {"items", int64_t(items.size())},
                                     {"contents", std::move(contents)}})
      .Dump();
}
