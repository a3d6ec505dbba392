/*
 * Builds the version texts from the compiled-in major, minor and patch numbers and orders version
 * texts by number. ProgramVersion caches CompiledVersion behind the build kind, and
 * CompareVersionTexts parses each text into a list of numbers before comparing them.
 */
#include "base/app_version.h"

#include <QFileInfo>
#include <QList>

#include <algorithm>

#include <stdexcept>

QString CompiledVersion() {
  return QStringLiteral("%1.%2.%3.0")
      .arg(KALENO_VERSION_MAJOR)
      .arg(KALENO_VERSION_MINOR)
      .arg(KALENO_VERSION_PATCH);
}

QString ProgramVersion() {
#if defined(NDEBUG) && defined(__OPTIMIZE__)
  static const QString text = QStringLiteral("Release.") + CompiledVersion();
#else
  static const QString text = QStringLiteral("Debug.") + CompiledVersion();
#endif
  return text;
}

QString FileVersionText(const QString& aFileName) {
  const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  const QString asked = QFileInfo(aFileName).canonicalFilePath();
  // Canonical paths let a symbolic link to the running program match; a missing file gives an
  // empty path and throws.
  if (asked.isEmpty() || asked != self)
    throw std::runtime_error(
        QStringLiteral("No version information in file %1").arg(aFileName).toStdString());
  return CompiledVersion();
}

namespace {

QList<int> VersionNumbers(QStringView aText) {
  QList<int> numbers;
  for (QStringView part : aText.trimmed().split(u'.')) {
    bool ok = false;
    const int n = part.toInt(&ok);
    if (ok && n >= 0)
      numbers << n;
    else if (!numbers.isEmpty())
      break; // "1.2.beta": the numbers end at the first word
  }
  return numbers;
}

} // namespace

int CompareVersionTexts(QStringView aLeft, QStringView aRight) {
  const QList<int> a = VersionNumbers(aLeft), b = VersionNumbers(aRight);
  if (a.isEmpty() || b.isEmpty()) return int(!a.isEmpty()) - int(!b.isEmpty());
  for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
    const int x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}
