/*
 * Keeps the recent-files list as numbered values in one settings section: ReadRecentFiles collects
 * the non-blank positions in order, AddRecentFile rewrites every position from a reordered copy,
 * and ReadOldFiles filters that same list by extension. The overloads without a store open the
 * program's own store and send any exception to the debug log.
 */
#include "notice/recent_files.h"

#include "base/debug_log.h"
#include "base/settings_store.h"

#include <QFileInfo>

namespace {

QString Section() {
  return QString::fromLatin1(kOldFilesSection);
}
QString PositionName(int aPosition) {
  // Position 7 gives "file007": three digits, zero-padded, so positions 0 to 99 are file000 to
  // file099.
  return QStringLiteral("file%1").arg(aPosition, 3, 10, QLatin1Char('0'));
}

} // namespace

QStringList ReadRecentFiles(const TSettingsStore& aIni) {
  QStringList result;
  for (int i = 0; i < kMaxRecentFiles; ++i) {
    const QString name = aIni.ReadString(Section(), PositionName(i), QString());
    // Blank positions are skipped, so a gap in the stored numbering closes up on the next write.
    if (!name.trimmed().isEmpty()) result.append(name);
  }
  return result;
}

void AddRecentFile(TSettingsStore& aIni, const QString& aFileName) {
  // Temporary files, the catalogue's page copies among them, are never offered again.
  if (aFileName.trimmed().isEmpty() || aFileName.contains(u".tmp", Qt::CaseInsensitive) ||
      aFileName.endsWith(u".tmkaleno", Qt::CaseInsensitive))
    return;
  try {
    QStringList files = ReadRecentFiles(aIni);
    // Removing before prepending keeps each name once; the comparison is exact, so names differing
    // only in case both stay.
    files.removeAll(aFileName);
    files.prepend(aFileName);
    while (files.size() > kMaxRecentFiles) files.removeLast();
    for (int i = 0; i < kMaxRecentFiles; ++i) {
      if (i < files.size())
        aIni.WriteString(Section(), PositionName(i), files.at(i));
      else if (aIni.ValueExists(Section(), PositionName(i)))
        aIni.DeleteValue(Section(), PositionName(i));
    }
    aIni.Sync();
  } catch (...) {
    DebugLogCurrentException(u"AddRecentFile.EXCEPTION");
  }
}

void AddRecentFile(const QString& aFileName) {
  try {
    TSettingsStore ini;
    AddRecentFile(ini, aFileName);
  } catch (...) {
    DebugLogCurrentException(u"AddRecentFile.EXCEPTION");
  }
}

void ReadOldFiles(const TSettingsStore& aIni, QStringList& Lin, const QString& aExt) {
  for (const QString& name : ReadRecentFiles(aIni))
    if (aExt.isEmpty() || QFileInfo(name).suffix().contains(aExt, Qt::CaseInsensitive))
      Lin.append(name);
}

void ReadOldFiles(QStringList& Lin, const QString& aExt) {
  try {
    const TSettingsStore ini;
    ReadOldFiles(ini, Lin, aExt);
  } catch (...) {
    DebugLogCurrentException(u"ReadOldFiles.EXCEPTION");
  }
}
