// kaleno-cli library [--gender m|f] [--list CODE]: the texts the editor offers
// in its choice lists, as JSON: {"CODE": ["text", ...], ...} in the library's
// order, for a deceased man (m, the default) or woman (f). Texts carry their
// real line breaks.
//
// The library is the one the editor would load: "Library.xml" beside the
// program for a portable copy, else the one in the user's data folder, which
// the first-run installation fills from the bundled content; the bundled file
// itself when neither exists.
//
// kaleno-cli library export manual|translation|entry CODE [--texts all|men|women] --out FILE.html
// writes the whole manual as one HTML page, the page for a web translator, or
// the printable list of one entry's texts (common by default);
// kaleno-cli library import-translation FILE.html reads a translated page back
// into the library and saves it (never into the bundled copy).
#include "cli.h"
#include "json_out.h"
#include "messages.h"

#include "base/content_install.h"
#include "base/data_folders.h"
#include "library/library_exports.h"
#include "library/manual_startup.h"
#include "library/parte_library.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {

QString LibraryFileName() {
  const QString portable = ProgramFolder() + QStringLiteral("Library.xml");
  if (QFileInfo(portable).isFile()) return portable;
  try {
    InstallBundledContent();
  } catch (const std::exception&) {
    // A data folder that cannot be filled still leaves the bundled library.
  }
  const QString user = DataFolder() + QStringLiteral("Library.xml");
  if (QFileInfo::exists(user)) return user;
  const QString bundle = BundledContentFolder();
  if (!bundle.isEmpty() && QFileInfo(bundle + QStringLiteral("Library.xml")).isFile())
    return bundle + QStringLiteral("Library.xml");
  return {};
}

cli::JsonValue EntryTexts(const TLibraryEntry& aEntry, bool aMale) {
  TKeyedLines lines;
  aEntry.GetText(lines, aMale, false);
  cli::JsonValue::Array texts;
  for (const TKeyedLine& line : lines.Lines()) texts.emplace_back(ChoiceTextToValue(line.Text));
  return texts;
}

cli::JsonValue::Object Report(const QString& aFile) {
  cli::JsonValue::Object out;
  out.emplace_back(QStringLiteral("file"), QFileInfo(aFile).absoluteFilePath());
  return out;
}

// The library with the manual the editor would show: the working copy beside
// the library when it is newer or the library has hardly any pages, else the
// program's own manual when the library has none.
void LoadLibrary(TParteLibrary& aLibrary, QString& aFileName) {
  aFileName = LibraryFileName();
  if (aFileName.isEmpty())
    throw cli::InputError(QStringLiteral("knihovna textů (Library.xml) nenalezena"));
  if (!aLibrary.LoadFromFile(aFileName))
    throw cli::InputError(
        cli::CannotRead(aFileName, QStringLiteral("není to knihovna textů, nebo je poškozená")));
  UpdateManualsFromLast(aLibrary, LastManualFileName(QFileInfo(aFileName).path()));
  if (aLibrary.ManualCount() == 0) aLibrary.LoadManualsFromFile(BuiltInManualResource());
}

QByteArray RunExport(const QStringList& aArgs) {
  if (aArgs.isEmpty()) throw cli::UsageError("export potřebuje manual, translation nebo entry KÓD");
  const QString what = aArgs[0];
  QString code, out, texts = QStringLiteral("all");
  qsizetype i = 1;
  if (what == u"entry") {
    if (aArgs.size() < 2 || aArgs[1].startsWith(u"--"))
      throw cli::UsageError("entry potřebuje KÓD");
    code = aArgs[1];
    i = 2;
  } else if (what != u"manual" && what != u"translation") {
    throw cli::UsageError("export manual|translation|entry KÓD, zadáno: " + what);
  }
  for (; i < aArgs.size(); ++i) {
    const QString& arg = aArgs[i];
    if (arg != u"--out" && arg != u"--texts") throw cli::UsageError("neznámá volba " + arg);
    if (i + 1 >= aArgs.size()) throw cli::UsageError("volba " + arg + " potřebuje hodnotu");
    (arg == u"--out" ? out : texts) = aArgs[++i];
  }
  if (out.isEmpty()) throw cli::UsageError("chybí volba --out SOUBOR.html");
  if (texts != u"all" && texts != u"men" && texts != u"women")
    throw cli::UsageError("--texts musí být all, men nebo women, zadáno: " + texts);

  TParteLibrary library;
  QString fileName;
  LoadLibrary(library, fileName);
  QByteArray page;
  if (what == u"manual") {
    page = ExportHtmlManual(library);
  } else if (what == u"translation") {
    page = ExportForTranslation(library);
  } else {
    const TLibraryEntry* entry = library.GetItems(code);
    if (!entry) throw cli::InputError("knihovna " + cli::Quoted(fileName) + " nemá seznam " + code);
    const TKeyedLines& lines = texts == u"men"     ? entry->MenText
                               : texts == u"women" ? entry->FemText
                                                   : entry->AllText;
    page = ExportEntryTexts(*entry, lines, false, QDateTime::currentDateTime());
  }
  try {
    WriteExportFile(out, page);
  } catch (const std::exception& e) {
    throw cli::InputError(QString::fromUtf8(e.what()));
  }
  return cli::JsonValue(Report(out)).Dump();
}

QByteArray RunImportTranslation(const QStringList& aArgs) {
  if (aArgs.size() != 1) throw cli::UsageError("import-translation potřebuje SOUBOR.html");
  QFile in(aArgs[0]);
  if (!in.open(QIODevice::ReadOnly)) throw cli::InputError(cli::CannotRead(aArgs[0]));
  const QByteArray bytes = in.read(kMaxTranslationPage + 1);
  TParteLibrary library;
  QString fileName;
  LoadLibrary(library, fileName);
  const TTranslationImport result = ImportTranslation(library, bytes);
  if (!result.Ok) throw cli::InputError(cli::CannotRead(aArgs[0], cli::Reason(result.Error)));
  // The bundled library is the program's; the user's copy takes the change.
  const QString bundle = BundledContentFolder();
  if (!bundle.isEmpty() && QFileInfo(fileName).absolutePath() == QDir(bundle).absolutePath())
    fileName = DataFolder() + QStringLiteral("Library.xml");
  try {
    library.SaveToFile(fileName);
    library.SaveManualsToFile(LastManualFileName(QFileInfo(fileName).path()));
  } catch (const std::exception& e) {
    throw cli::InputError(QString::fromUtf8(e.what()));
  }
  cli::JsonValue::Object out = Report(fileName);
  out.emplace_back(QStringLiteral("taken"), result.Taken);
  out.emplace_back(QStringLiteral("skipped"), result.Skipped);
  return cli::JsonValue(std::move(out)).Dump();
}

} // namespace

QByteArray cli::RunLibrary(const QStringList& aArgs) {
  if (!aArgs.isEmpty() && aArgs[0] == u"export") return RunExport(aArgs.mid(1));
  if (!aArgs.isEmpty() && aArgs[0] == u"import-translation")
    return RunImportTranslation(aArgs.mid(1));
  bool male = true;
  QString list;
  for (qsizetype i = 0; i < aArgs.size(); ++i) {
    const QString& arg = aArgs[i];
    if (arg != u"--gender" && arg != u"--list") throw UsageError("neznámá volba " + arg);
    if (i + 1 >= aArgs.size()) throw UsageError("volba " + arg + " potřebuje hodnotu");
    const QString value = aArgs[++i];
    if (arg == u"--list") {
      if (value.trimmed().isEmpty()) throw UsageError("--list potřebuje KÓD");
      list = value;
    } else if (value == u"m" || value == u"f") {
      male = value == u"m";
    } else {
      throw UsageError("--gender musí být m nebo f, zadáno: " + value);
    }
  }

  const QString fileName = LibraryFileName();
  if (fileName.isEmpty())
    throw InputError(QStringLiteral("knihovna textů (Library.xml) nenalezena"));
  TParteLibrary library;
  if (!library.LoadFromFile(fileName))
    throw InputError(
        cli::CannotRead(fileName, QStringLiteral("není to knihovna textů, nebo je poškozená")));

  JsonValue::Object lists;
  if (!list.isEmpty()) {
    const TLibraryEntry* entry = library.GetItems(list);
    if (!entry) throw InputError("knihovna " + cli::Quoted(fileName) + " nemá seznam " + list);
    lists.emplace_back(entry->Name, EntryTexts(*entry, male));
  } else {
    for (int i = 0; i < library.Count(); ++i)
      lists.emplace_back(library.GetEntry(i)->Name, EntryTexts(*library.GetEntry(i), male));
  }
  return JsonValue(std::move(lists)).Dump();
}
