// Saved notices as the file manager sees them: the deceased's name a notice
// document keeps among its stored values, a cache of those names, and the
// files the program keeps beside a notice.
//
// What it promises:
// - ReadDeceasedName reads only what it needs: the text before the embedded
//   pictures (which a document writes after its values) is parsed, the whole
//   file only when that part cannot be read on its own. It never throws; a
//   file that is not a notice, or a name that cannot be decoded, gives "".
// - TDeceasedNames reads a document again only when its size or time of
//   change differ from what it noted; its file keeps the names between runs
//   and is written atomically. A cache file that cannot be read is ignored.
// - NoticeCompanionFiles names the files that belong to one notice
//   ("<name>.adresy.csv", "<name>.values.json", "<name>.kaleno~" ...): files
//   of the notice's folder whose name is the notice's name without its
//   extension, a dot and more. Other documents and pictures are never
//   companions, nor the companions of another notice whose name continues
//   this one's ("a.v2.adresy.csv" belongs to "a.v2.kaleno").
#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

// The deceased's name stored in the notice document aFileName, simplified; ""
// when there is none or it cannot be read.
QString ReadDeceasedName(const QString& aFileName);
// The same for a document held in memory (a catalogue's page).
QString DeceasedNameInDocument(const QByteArray& aBytes);

class TDeceasedNames {
public:
  // aCacheFile: where the names are kept between runs; empty keeps them in
  // memory only.
  explicit TDeceasedNames(QString aCacheFile = {});
  ~TDeceasedNames();
  TDeceasedNames(const TDeceasedNames&) = delete;
  TDeceasedNames& operator=(const TDeceasedNames&) = delete;

  // The name of a notice document; "" for other files and notices without one.
  QString NameOf(const QString& aFileName);
  // Writes the cache file when names were read since; false when that failed.
  bool Save();
  // How many documents were read (not answered from the cache).
  int Reads() const { return fReads; }

private:
  struct TEntry {
    qint64 Size = 0;
    qint64 Modified = 0;
    QString Name;
  };
  void Load();
  QString fCacheFile;
  QHash<QString, TEntry> fEntries;
  bool fChanged = false;
  int fReads = 0;
};

// The files kept beside the notice document aDocument (full paths, sorted).
QStringList NoticeCompanionFiles(const QString& aDocument);
