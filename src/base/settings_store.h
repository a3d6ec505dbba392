// TSettingsStore: the per-user settings key "Software\Dorvala\Kaleno", used like
// an INI file with sections and named values.
//
// On this platform the key is an INI file kept by QSettings (IniFormat,
// UserScope, organisation "Dorvala", application "Kaleno"); each section is one
// group. $KALENO_CONFIG_DIR, when set, is the folder the file lives in (tests
// use it); it is read again whenever a store is opened.
//
// Contract:
// - Reading never fails: a value that is missing, unreadable or of the wrong
//   type (a Boolean that is no Boolean, an integer that is no integer) gives the
//   caller's default. A settings file that cannot be parsed reads as empty.
// - Writing is buffered; Sync() writes the file and then restricts it to its
//   owner (0600), since it may hold secrets. It returns false when the file
//   could not be written.
// - The store never writes values into the debug log.
// - One store belongs to one thread; several stores may be open at once, and
//   each Sync() merges with what others have written meanwhile.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

class QSettings;

class TSettingsStore {
public:
  TSettingsStore();
  ~TSettingsStore(); // syncs
  TSettingsStore(const TSettingsStore&) = delete;
  TSettingsStore& operator=(const TSettingsStore&) = delete;

  // The file behind the store.
  QString FileName() const;
  // False when the file exists but could not be read or parsed.
  bool Readable() const;

  QStringList ReadSections() const;
  QStringList ReadSectionValues(const QString& aSection) const; // value names
  bool ValueExists(const QString& aSection, const QString& aName) const;

  QString ReadString(const QString& aSection, const QString& aName, const QString& aDefault) const;
  bool ReadBool(const QString& aSection, const QString& aName, bool aDefault) const;
  int ReadInteger(const QString& aSection, const QString& aName, int aDefault) const;

  void WriteString(const QString& aSection, const QString& aName, const QString& aValue);
  void WriteBool(const QString& aSection, const QString& aName, bool aValue);
  void WriteInteger(const QString& aSection, const QString& aName, int aValue);
  void DeleteValue(const QString& aSection, const QString& aName);
  void EraseSection(const QString& aSection);

  // Writes pending changes; true when the file is written and owner-only.
  bool Sync();

private:
  std::unique_ptr<QSettings> fSettings;
};
