// kaleno-cli library [--gender m|f] [--list CODE]: the texts the editor offers
// in its choice lists, as JSON: {"CODE": ["text", ...], ...} in the library's
// order, for a deceased man (m, the default) or woman (f). Texts carry their
// real line breaks.
//
// The library is the one the editor would load: "Library.xml" beside the
// program for a portable copy, else the one in the user's data folder, which
// the first-run installation fills from the bundled content; the bundled file
// itself when neither exists.
#include "cli.h"
#include "json_out.h"

#include "base/content_install.h"
#include "base/data_folders.h"
#include "library/parte_library.h"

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

} // namespace

QByteArray cli::RunLibrary(const QStringList& aArgs) {
  bool male = true;
  QString list;
  for (qsizetype i = 0; i < aArgs.size(); ++i) {
    const QString& arg = aArgs[i];
    if (arg != u"--gender" && arg != u"--list") throw UsageError("unknown argument " + arg);
    if (i + 1 >= aArgs.size()) throw UsageError(arg + " needs a value");
    const QString value = aArgs[++i];
    if (arg == u"--list") {
      if (value.trimmed().isEmpty()) throw UsageError("--list needs a CODE");
      list = value;
    } else if (value == u"m" || value == u"f") {
      male = value == u"m";
    } else {
      throw UsageError("--gender is m or f, not " + value);
    }
  }

  const QString fileName = LibraryFileName();
  if (fileName.isEmpty()) throw InputError("no text library found");
  TParteLibrary library;
  if (!library.LoadFromFile(fileName)) throw InputError(library.LastError());

  JsonValue::Object lists;
  if (!list.isEmpty()) {
    const TLibraryEntry* entry = library.GetItems(list);
    if (!entry) throw InputError("no list " + list + " in " + fileName);
    lists.emplace_back(entry->Name, EntryTexts(*entry, male));
  } else {
    for (int i = 0; i < library.Count(); ++i)
      lists.emplace_back(library.GetEntry(i)->Name, EntryTexts(*library.GetEntry(i), male));
  }
  return JsonValue(std::move(lists)).Dump();
}
