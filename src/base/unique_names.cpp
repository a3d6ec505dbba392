/*
 * Makes unique texts: GUID strings from QUuid, paths of temporary files in the application-data
 * folder, and instance names, each recorded with its original in a map that OriginalInstanceName
 * reads back.
 */
#include "base/unique_names.h"

#include "base/data_folders.h"

#include <QDateTime>
#include <QHash>
#include <QUuid>

#include <atomic>
#include <mutex>
#include <stdexcept>

namespace {

// Both counters are incremented before use, so the first value each hands out is 1.
std::atomic<quint32> gTempNameCounter{0};
std::atomic<quint32> gInstanceNameCounter{0};

struct InstanceNames {
  std::mutex lock;
  QHash<QString, QString> original;
};

// A function-local static, so the map is built on first use under the language's thread-safe
// initialisation.
InstanceNames& Instances() {
  static InstanceNames names;
  return names;
}

} // namespace

QString UniqueName() {
  return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

QString NewGUIDString() {
  return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString UniqueTempFileName(QStringView aFileName) {
  const QString folder = AppDataFolder();
  if (folder.isEmpty() || !ForceFolders(folder))
    throw std::runtime_error(
        QStringLiteral("Failed to create directory \"%1\"").arg(folder).toStdString());
  // The number is taken before the name is looked at, so a call with a file name still uses one
  // up.
  const quint32 counter = ++gTempNameCounter;
  const QString name = FileNamePart(aFileName);
  // A non-blank name is used as it is, with no counter, so two calls with the same name give the
  // same path.
  if (!name.trimmed().isEmpty()) return folder + name;
  // The field width is a minimum: counter 7 gives "007.tmp", counter 1234 gives "1234.tmp".
  return folder + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) +
         QStringLiteral("%1.tmp").arg(counter, 3, 10, QLatin1Char('0'));
}

QString UniqueInstanceName(const QString& aName) {
  const quint32 counter = ++gInstanceNameCounter;
  QString key = QStringLiteral("UNQ%1").arg(counter, 3, 10, QLatin1Char('0'));
  // Only a non-blank aName reaches at(0). Counter 12 with "Form" gives "FUNQ012Form"; a blank name
  // gives just "UNQ012", recorded against that blank name.
  if (!aName.trimmed().isEmpty()) key = aName.at(0) + key + aName;
  InstanceNames& names = Instances();
  std::lock_guard guard(names.lock);
  names.original.insert(key, aName);
  return key;
}

QString OriginalInstanceName(const QString& aName) {
  InstanceNames& names = Instances();
  std::lock_guard guard(names.lock);
  // A name that UniqueInstanceName never made comes back unchanged.
  return names.original.value(aName, aName);
}
