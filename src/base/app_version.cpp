#include "base/app_version.h"

#include <QFileInfo>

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
  if (asked.isEmpty() || asked != self)
    throw std::runtime_error(
        QStringLiteral("No version information in file %1").arg(aFileName).toStdString());
  return CompiledVersion();
}
