// TParteLibrary: the text library of the notice editor, its help manual and the
// translation table of the user interface, with the file "Library.xml" (root
// "ParteLibrary") and the separate manual file (root "Kaleno").
//
// Contract:
// - Entries (TLibraryEntry) are unique by Name (trimmed, ignoring case) and kept
//   in creation order; a name containing "KATALOG." is never an entry. Manual
//   entries (TManualEntry) may share a ComponentName. The library owns both;
//   pointers it hands out stay valid until Clear, a load or the entry's removal.
// - Changed() is set by every change made through the library's operations and
//   cleared by a successful load or save; the OnChange callback runs when it
//   turns from false to true (never while a file is being read).
// - Loading is all or nothing: a file that cannot be parsed, has another root or
//   lacks a valid creation date returns false with an English LastError() and
//   leaves the library, its file name and its state untouched. LoadFromFile of a
//   missing file throws std::runtime_error("File ... not found!").
// - Saving goes through the XML tree's atomic save: a failed save throws
//   std::runtime_error("Cannot override file ...") and leaves the previous file
//   whole and Changed() set. The previous file is first copied to a backup
//   beside it ("Library.bak" for "Library.xml").
// - A file that exists but could not be read is never saved over: SaveToFile to
//   that name throws until a later load of it succeeds, so an empty library
//   seeded at start-up cannot replace the user's texts.
// - Translation names match exactly (letter case counts). Translate returns the
//   stored translation or the given default; RegisterAndTranslate also learns
//   the default text of a name the first time it is seen.
// - Used from one thread (the user-interface thread).
#pragma once

#include "library/library_entry.h"
#include "library/manual_entry.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TXmlData;

// One name=value line of a translation table.
struct TTranslationLine {
  QString Name;
  QString Value;
};

class TParteLibrary {
public:
  // Loads aLibraryXmlFileName when the file exists; a file that cannot be read
  // leaves the library empty, FileName() empty and the reason in LastError().
  explicit TParteLibrary(const QString& aLibraryXmlFileName = QString());
  ~TParteLibrary();
  TParteLibrary(const TParteLibrary&) = delete;
  TParteLibrary& operator=(const TParteLibrary&) = delete;

  // Empties entries and manual; translations fall back to the default texts.
  void Clear();

  // Text entries.
  int Count() const { return static_cast<int>(fLibraries.size()); }
  TLibraryEntry* GetEntry(int aIndex) const { return fLibraries.at(aIndex).get(); }
  TLibraryEntry* GetItems(QStringView aName) const;
  // The entry of that name, created (appended) when missing; null for a name
  // that contains "KATALOG.".
  TLibraryEntry* CreateNewItem(const QString& aName);

  // Manual entries.
  int ManualCount() const { return static_cast<int>(fManuals.size()); }
  TManualEntry* GetManual(int aIndex) const { return fManuals.at(aIndex).get(); }
  TManualEntry* GetManuals(QStringView aComponentName) const;
  TManualEntry* CreateNewManual(const QString& aComponentName, bool bAlwaysNew);
  // Removes and frees that entry; false when it is not in the list.
  bool RemoveManual(TManualEntry* aManualEntry);
  // Removes it from the list and hands it to the caller; null when not in the list.
  std::unique_ptr<TManualEntry> TakeManual(TManualEntry* aManualEntry);
  // Removes and frees every entry of that name; true when at least one went.
  bool RemoveManual(QStringView aComponentName);
  // Appends to List every entry not yet in it whose name and aComponentName end
  // alike; with bReverse also the pages of each entry's parent names. Returns
  // how many were appended.
  int ReadManuals(QStringView aComponentName, QList<TManualEntry*>& List, bool bReverse) const;
  // Appends 99 lines "001: caption" to "099: caption" ("-" for an unused order),
  // each keyed by its order; returns how many orders are in use.
  int ReadPoradiList(TKeyedLines& aLin) const;
  // The other entries that share aManual's group (chapter stem, panel, or name
  // without its number), which a change of order may carry along.
  QList<TManualEntry*> PoradiGroup(const TManualEntry* aManual) const;
  // Sets the order of aManual; when aConfirm (asked with a Czech question)
  // agrees, the whole group gets the same order.
  void ManualUpdatePoradi(TManualEntry* aManual, int aNewPoradi,
                          const std::function<bool(const QString&)>& aConfirm = {});
  // Orders the manual entries by ComponentName, case-insensitively, by locale.
  void SortManuals();
  // Resolves the caption "%caption%" of a manual entry from the user interface.
  void SetCaptionResolver(std::function<QString(const QString&)> aResolver) {
    fCaptionResolver = std::move(aResolver);
  }
  QString ResolveCaption(const QString& aComponentName) const;

  // Change state.
  void DoChanged();
  bool Changed() const { return fChanged; }
  void SetOnChange(std::function<void()> aOnChange) { fOnChange = std::move(aOnChange); }

  // The library file.
  bool LoadFromFile(const QString& aFileName);
  bool LoadFromStream(QIODevice& aStream);
  bool LoadFromString(const QByteArray& aString);
  void SaveToFile(const QString& aFileName);
  // The backup SaveToFile keeps of the file it replaces.
  static QString BackupFileName(const QString& aFileName);
  void SaveToStream(QIODevice& aStream);
  // The file's bytes; leaves Changed() alone.
  QByteArray SaveToString() const;

  // The manual file. Loading replaces only the manual entries. A manual file
  // that exists but could not be read is never saved over (SaveManualsToFile
  // throws) until a later load of it succeeds.
  bool LoadManualsFromFile(const QString& aFileName);
  void SaveManualsToFile(const QString& aFileName) const;

  // Translations.
  QString GetTranslation(const QString& aName) const;
  QString Translate(const QString& aName, const QString& aDefault) const;
  void SetTranslation(const QString& aName, const QString& Value);
  QString GetDefTranslation(const QString& aName) const;
  void SetDefTranslation(const QString& aName, const QString& Value);
  // The editor's translation step: learns aDefault as the default text of a
  // name that has none yet, then translates.
  QString RegisterAndTranslate(const QString& aName, const QString& aDefault);
  // Replaces every "%name%" (ignoring case) of a translation name in aText.
  QString TranslateNapoveda(const QString& aText) const;
  const QList<TTranslationLine>& Translations() const { return fTranslations; }
  const QList<TTranslationLine>& DefaultTranslations() const { return fDefaultTranslations; }

  const QString& FileName() const { return fFileName; }
  const QString& LastError() const { return fLastError; }
  // The absolute name of a library file whose last load failed; empty when none.
  const QString& UnreadableFileName() const { return fUnreadableFileName; }
  double CreationDate() const { return fCreationDate; }

private:
  class TLoadGuard;
  bool LoadFromBytes(const QByteArray& aBytes, const QString& aSource);
  void WriteTree(TXmlData& aXml, double aStoringDate) const;

  QString fFileName;
  std::vector<std::unique_ptr<TLibraryEntry>> fLibraries;
  std::vector<std::unique_ptr<TManualEntry>> fManuals;
  bool fChanged = false;
  bool fLoading = false;
  std::function<void()> fOnChange;
  std::function<QString(const QString&)> fCaptionResolver;
  double fCreationDate = 0;
  QList<TTranslationLine> fTranslations;
  QList<TTranslationLine> fDefaultTranslations;
  QHash<QString, qsizetype> fSlovnik;      // name -> position in fTranslations
  QHash<QString, qsizetype> fDefaultIndex; // name -> position in fDefaultTranslations
  QString fLastError;
  QString fUnreadableFileName;
  QString fUnreadableManualFileName;
};
