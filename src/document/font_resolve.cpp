/*
 * Resolves font names stored in documents to families worth requesting. A fixed alias table gives
 * the metric-compatible family, and ResolveFontFamily names it only when the font system would
 * neither use the stored name itself nor already pick that family, and only when the family is
 * installed. Results are kept per trimmed, lower-cased name in one process-wide hash behind one
 * mutex. ResolvedFont applies the same lookup to a whole QFont.
 */
#include "document/font_resolve.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>

#include <mutex>

namespace {

struct TFontAlias {
  const char* Name;
  const char* Family;
};

// The families drawn by metric-compatible free fonts.
const TFontAlias kAliases[] = {
    {"times new roman", "Liberation Serif"},
    {"times", "Liberation Serif"},
    {"arial", "Liberation Sans"},
    {"helvetica", "Liberation Sans"},
    {"arial narrow", "Liberation Sans Narrow"},
    {"courier new", "Liberation Mono"},
    {"courier", "Liberation Mono"},
};

std::mutex gCacheLock;

QHash<QString, QString>& Cache() {
  static QHash<QString, QString> cache;
  return cache;
}

} // namespace

QString MetricCompatibleFamily(const QString& aName) {
  // Matching ignores case and surrounding spaces, so " Arial " finds Liberation Sans; unlisted
  // names give an empty string.
  const QString key = aName.trimmed().toLower();
  for (const TFontAlias& alias : kAliases)
    if (key == QLatin1StringView(alias.Name)) return QString::fromLatin1(alias.Family);
  return {};
}

QString ResolveFontFamily(const QString& aName) {
  const QString name = aName.trimmed();
  const QString key = name.toLower();
  {
    std::lock_guard lock(gCacheLock);
    const auto it = Cache().constFind(key);
    if (it != Cache().constEnd()) return *it;
  }
  QString result = name;
  const QString compatible = MetricCompatibleFamily(name);
  if (!compatible.isEmpty()) {
    const QString used = QFontInfo(QFont(name)).family();
    if (used.compare(name, Qt::CaseInsensitive) != 0 &&
        used.compare(compatible, Qt::CaseInsensitive) != 0 && QFontDatabase::hasFamily(compatible))
      result = compatible;
  }
  // The lock is released while QFontInfo runs, so two threads may resolve one name at once, and
  // each then inserts its result.
  std::lock_guard lock(gCacheLock);
  Cache().insert(key, result);
  return result;
}

QFont ResolvedFont(const QFont& aFont) {
  QFont font(aFont);
  font.setFamily(ResolveFontFamily(aFont.family()));
  return font;
}
