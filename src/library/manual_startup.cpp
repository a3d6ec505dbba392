/*
 * Puts the built-in manual resource on disk as a working copy and moves manual pages between that
 * copy and a TParteLibrary. The extraction is timed against the program file.
 * UpdateManualsFromLast loads the copy into the library, and SaveLastManual writes edited pages
 * back. SeedLibraryEntries separately adds missing text entries.
 */
#include "library/manual_startup.h"

#include "base/data_folders.h"
#include "base/debug_log.h"
#include "base/text_utils.h"
#include "library/parte_library.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

QString BuiltInManualResource() {
  return QStringLiteral(":/kaleno/manual.xml");
}

QString LastManualFileName(const QString& aRootPath) {
  return WithDelimiter(aRootPath) + QStringLiteral("last.manual.xml");
}

bool ExtractBuiltInManual(const QString& aTarget, const QDateTime& aProgramTime) {
  const QFileInfo target(aTarget);
  // A copy at least as new as the program is kept: with the program from 10:00, a copy saved at
  // 11:00 returns false without the resource being read.
  if (target.isFile() && target.lastModified() >= aProgramTime) return false;
  QFile resource(BuiltInManualResource());
  if (!resource.open(QIODevice::ReadOnly))
    throw std::runtime_error("The built-in manual is missing from the program");
  const QByteArray bytes = resource.readAll();
  // QSaveFile writes to a temporary file and replaces aTarget only on commit, so a failed write
  // leaves the previous copy in place.
  QSaveFile out(aTarget);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
    throw std::runtime_error(
        QStringLiteral("Cannot write %1: %2").arg(aTarget, out.errorString()).toStdString());
  return true;
}

void ExtractBuiltInManualInto(const QString& aRootPath) {
  try {
    const QString target = LastManualFileName(aRootPath);
    const QString program = QCoreApplication::applicationFilePath();
    const QDateTime programTime =
        program.isEmpty() ? QDateTime::currentDateTime() : QFileInfo(program).lastModified();
    if (ExtractBuiltInManual(target, programTime))
      DebugLogFmt(u"ParteLibrary", QStringLiteral("manual written to %1"), target);
  } catch (...) {
    DebugLogCurrentException(u"ExtractBuiltInManual.EXCEPTION");
  }
}

bool UpdateManualsFromLast(TParteLibrary& aLibrary, const QString& aLastManual) {
  const QFileInfo last(aLastManual);
  if (!last.isFile()) return false;
  const QFileInfo library(aLibrary.FileName());
  const bool newer = aLibrary.FileName().isEmpty() || !library.isFile() ||
                     last.lastModified() > library.lastModified();
  // An older copy still loads while the library has 0 to 9 pages; with 10 or more pages only a
  // newer copy does.
  if (!newer && aLibrary.ManualCount() >= 10) return false;
  if (!aLibrary.LoadManualsFromFile(aLastManual)) {
    DebugLog(u"ParteLibrary", aLibrary.LastError());
    return false;
  }
  DebugLogFmt(u"ParteLibrary", QStringLiteral("ParteLibrary manual updated from %1"), aLastManual);
  return true;
}

int SeedLibraryEntries(TParteLibrary& aLibrary, const std::vector<TEntrySeed>& aSeeds) {
  int created = 0;
  for (const TEntrySeed& seed : aSeeds) {
    if (IsBlank(seed.Code) || aLibrary.GetItems(seed.Code)) continue;
    TLibraryEntry* entry = aLibrary.CreateNewItem(seed.Code.trimmed());
    // CreateNewItem gives null for a code containing "KATALOG.", and such a seed is skipped and
    // not counted.
    if (!entry) continue;
    ++created;
    for (const QString& item : seed.Items) entry->Add(entry->AllText, item);
  }
  return created;
}

bool SaveLastManual(const TParteLibrary& aLibrary, const QString& aFileName) {
  try {
    aLibrary.SaveManualsToFile(aFileName);
    return true;
  } catch (...) {
    DebugLogCurrentException(u"tmrManualSave.EXCEPTION");
    return false;
  }
}
