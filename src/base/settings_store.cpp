/*
 * Wraps one QSettings object in INI format and user scope, storing every value as text and parsing
 * it back on read. Section and value names are trimmed and have slashes replaced before they form
 * the key, so each name stays one level deep. An environment variable can move the settings
 * directory before the QSettings object is made. Sync writes the file and limits its permissions
 * to the owner, and the destructor syncs as well.
 */
#include "base/settings_store.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

// A section or value name never reaches QSettings with a "/" (it would open a
// subgroup) or a "\" (QSettings reads it as a separator too).
QString KeyPath(const QString& aSection, const QString& aName) {
  QString section = aSection.trimmed();
  QString name = aName.trimmed();
  section.replace(u'/', u'_').replace(u'\\', u'_');
  name.replace(u'/', u'_').replace(u'\\', u'_');
  // Example: section " a/b " and name "x\\y" give the key "a_b/x_y".
  return section + u'/' + name;
}

void RestrictToOwner(const QString& aFileName) {
  if (QFileInfo::exists(aFileName))
    QFile::setPermissions(aFileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

TSettingsStore::TSettingsStore() {
  const QString dir = qEnvironmentVariable("KALENO_CONFIG_DIR");
  // setPath affects QSettings objects made afterwards, so it must run before the object below is
  // created; it applies to the whole process.
  if (!dir.isEmpty()) QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir);
  fSettings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                          QStringLiteral("Dorvala"), QStringLiteral("Kaleno"));
}

TSettingsStore::~TSettingsStore() {
  try {
    Sync();
  } catch (...) {
    // A destructor must not throw; the changes are lost as the store promised.
  }
}

QString TSettingsStore::FileName() const {
  return fSettings->fileName();
}

bool TSettingsStore::Readable() const {
  // Only a format error counts as unreadable; a file that could not be accessed still reports
  // true.
  return fSettings->status() != QSettings::FormatError;
}

QStringList TSettingsStore::ReadSections() const {
  return fSettings->childGroups();
}

QStringList TSettingsStore::ReadSectionValues(const QString& aSection) const {
  fSettings->beginGroup(aSection.trimmed());
  // Returns the names of the values in the section, not their contents.
  QStringList keys = fSettings->childKeys();
  fSettings->endGroup();
  return keys;
}

bool TSettingsStore::ValueExists(const QString& aSection, const QString& aName) const {
  return fSettings->contains(KeyPath(aSection, aName));
}

QString TSettingsStore::ReadString(const QString& aSection, const QString& aName,
                                   const QString& aDefault) const {
  const QVariant v = fSettings->value(KeyPath(aSection, aName));
  // A list (a value written with commas by another program) is no text.
  if (!v.isValid() || v.typeId() == QMetaType::QStringList) return aDefault;
  return v.toString();
}

bool TSettingsStore::ReadBool(const QString& aSection, const QString& aName, bool aDefault) const {
  // Example: " TRUE " gives true and "0" false; "yes", an empty text or a missing value give
  // aDefault.
  const QString text = ReadString(aSection, aName, QString()).trimmed().toLower();
  if (text == u"true" || text == u"1") return true;
  if (text == u"false" || text == u"0") return false;
  return aDefault;
}

int TSettingsStore::ReadInteger(const QString& aSection, const QString& aName, int aDefault) const {
  bool ok = false;
  // Text that is not a whole number, such as "12abc", or that is out of the int range fails toInt
  // and gives aDefault.
  const int value = ReadString(aSection, aName, QString()).trimmed().toInt(&ok);
  return ok ? value : aDefault;
}

void TSettingsStore::WriteString(const QString& aSection, const QString& aName,
                                 const QString& aValue) {
  fSettings->setValue(KeyPath(aSection, aName), aValue);
}

void TSettingsStore::WriteBool(const QString& aSection, const QString& aName, bool aValue) {
  fSettings->setValue(KeyPath(aSection, aName),
                      aValue ? QStringLiteral("true") : QStringLiteral("false"));
}

void TSettingsStore::WriteInteger(const QString& aSection, const QString& aName, int aValue) {
  fSettings->setValue(KeyPath(aSection, aName), QString::number(aValue));
}

void TSettingsStore::DeleteValue(const QString& aSection, const QString& aName) {
  fSettings->remove(KeyPath(aSection, aName));
}

void TSettingsStore::EraseSection(const QString& aSection) {
  // Removing the group removes every value in the section.
  fSettings->remove(aSection.trimmed());
}

bool TSettingsStore::Sync() {
  fSettings->sync();
  // Runs after sync because sync may create the file; the result reflects the status after
  // writing, so an access error gives false.
  RestrictToOwner(fSettings->fileName());
  return fSettings->status() == QSettings::NoError;
}
