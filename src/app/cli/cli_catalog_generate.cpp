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
    if (!library) throw cli::InputError(QStringLiteral("no text library found"));
    return library;
  }
  if (!QFileInfo(aFileName).isFile())
    throw cli::InputError(QStringLiteral("cannot read %1: no such file").arg(aFileName));
  auto library = std::make_unique<TParteLibrary>(aFileName);
  if (library->FileName().isEmpty())
    throw cli::InputError(
        QStringLiteral("cannot read %1: %2").arg(aFileName, library->LastError()));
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
      if (i + 1 >= aArgs.size()) throw UsageError(arg + " needs a value");
      return aArgs[++i];
    };
    if (arg == u"--poems" || arg == u"--manual") {
      const int chosen = arg == u"--poems" ? 1 : 2;
      if (source && source != chosen) throw UsageError("give either --poems or --manual");
      source = chosen;
    } else if (arg == u"--library") {
      libraryFile = next();
    } else if (arg == u"--template") {
      templateFile = next();
    } else if (arg == u"--columns") {
      bool ok = false;
      columns = next().toInt(&ok);
      if (!ok || columns < 1 || columns > kKatalGenMaxColumns)
        throw UsageError(QStringLiteral("--columns must be 1 to %1").arg(kKatalGenMaxColumns));
    } else if (arg.startsWith(u"--")) {
      throw UsageError("unknown option: " + arg);
    } else {
      inputs << arg;
    }
  }
  if (inputs.size() != 1) throw UsageError("catalog generate expects one catalogue file");
  if (!source) throw UsageError("catalog generate needs --poems or --manual");
  const QString file = inputs[0];

  TKalenoKatalog k;
  if (QFileInfo::exists(file)) {
    if (!k.LoadFromFile(file))
      throw InputError(QStringLiteral("cannot read %1: %2").arg(file, k.LastError()));
  } else {
    k.SetCaption(QFileInfo(file).completeBaseName());
  }

  TKatalGenSettings settings = source == 1 ? PoemGenSettings(false) : ManualGenSettings(false);
  if (columns > 0) settings.Columns = columns;
  if (!templateFile.isEmpty()) {
    QFile in(templateFile);
    if (!in.open(QIODevice::ReadOnly))
      throw InputError(QStringLiteral("cannot read %1: %2").arg(templateFile, in.errorString()));
    settings.PageTemplate = in.read(kMaxKatalogPageSize + 1);
    if (!IsNoticeDocument(settings.PageTemplate) ||
        settings.PageTemplate.size() > kMaxKatalogPageSize)
      throw InputError(QStringLiteral("cannot read %1: not a notice document").arg(templateFile));
  }

  std::unique_ptr<TParteLibrary> library = ReadLibrary(libraryFile);
  TKatalGenItems items;
  if (source == 1) {
    items = PreparePoemItems(*library);
    if (items.empty()) throw InputError(QStringLiteral("the text library holds no numbered poems"));
  } else {
    QString reason;
    if (!EnsureManualLoaded(*library, &reason))
      throw InputError(QStringLiteral("no manual to generate: %1").arg(reason));
    items = PrepareManualItems(*library);
    if (items.empty()) throw InputError(QStringLiteral("the manual holds no pages with text"));
  }

  TKatalGenResult result;
  try {
    result = TKatalogGenerator(settings).Generate(items, k);
  } catch (const std::exception& e) {
    throw InputError(QStringLiteral("cannot generate: %1").arg(QString::fromUtf8(e.what())));
  }
  if (!k.SaveToFile(file))
    throw InputError(QStringLiteral("cannot write %1: %2").arg(file, k.LastError()));

  JsonValue::Array contents;
  for (const auto& line : result.Contents)
    contents.push_back(JsonValue::Object{{"text", line.Text}, {"page", int64_t(line.Page)}});
  return JsonValue(JsonValue::Object{{"firstPage", int64_t(result.FirstPage)},
                                     {"pages", int64_t(result.PageCount)},
                                     {"items", int64_t(items.size())},
                                     {"contents", std::move(contents)}})
      .Dump();
}
