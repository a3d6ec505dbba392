#include "catalog/manual_source.h"

#include "base/content_install.h"
#include "base/data_folders.h"
#include "library/parte_library.h"

#include <QFileInfo>
#include <QStringList>

QStringList ManualFileCandidates() {
  QStringList files{ProgramOrDataFile(u"last.manual.xml"), DataFile(u"manual/manual.xml")};
  if (const QString bundle = BundledContentFolder(); !bundle.isEmpty())
    files << bundle + QStringLiteral("manual/manual.xml");
  QStringList existing;
  for (const QString& file : files)
    if (QFileInfo(file).isFile() && !existing.contains(file)) existing << file;
  return existing;
}

bool EnsureManualLoaded(TParteLibrary& aLibrary, QString* aReason) {
  if (aLibrary.ManualCount() >= kMinManualEntries) return true;
  QString why = QStringLiteral("no manual file found");
  for (const QString& file : ManualFileCandidates()) {
    if (aLibrary.LoadManualsFromFile(file) && aLibrary.ManualCount() > 0) return true;
    why = aLibrary.LastError();
  }
  if (aLibrary.ManualCount() > 0) return true;
  if (aReason) *aReason = why;
  return false;
}
