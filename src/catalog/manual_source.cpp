/*
 * Lists the manual files to try and loads the first one that yields pages: the working copy beside
 * the library file when it exists, then the carried resource.
 */
#include "catalog/manual_source.h"

#include "library/manual_startup.h"
#include "library/parte_library.h"

#include <QFileInfo>

QStringList ManualFileCandidates(const TParteLibrary& aLibrary) {
  QStringList files;
  if (!aLibrary.FileName().isEmpty()) {
    const QString copy = LastManualFileName(QFileInfo(aLibrary.FileName()).absolutePath());
    if (QFileInfo(copy).isFile()) files << copy;
  }
  files << BuiltInManualResource();
  return files;
}

bool EnsureManualLoaded(TParteLibrary& aLibrary, QString* aReason) {
  if (aLibrary.ManualCount() >= kMinManualEntries) return true;
  QString why = QStringLiteral("the program carries no manual");
  for (const QString& file : ManualFileCandidates(aLibrary)) {
    if (aLibrary.LoadManualsFromFile(file) && aLibrary.ManualCount() > 0) return true;
    why = aLibrary.LastError();
  }
  // Pages held before (fewer than kMinManualEntries) or left by a failed load still count as a
  // manual.
  if (aLibrary.ManualCount() > 0) return true;
  if (aReason) *aReason = why;
  return false;
}
