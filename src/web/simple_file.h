// The template cache of the web folder.
//
// HTML files of the web folder may pull in other files of the folder with
// include lines: a line that begins with "<?" in its first column names a file
// relative to the web root after its first three characters, up to "?>" or the
// end of the line; the whole line is replaced by that file's expanded text
// (empty for a file that does not exist or lies outside the web folder).
// Expansions are kept until the file or a file it includes changes (size or
// modification time) or InvalidateFiles marks everything stale.
//
// Entries are keyed by the exact canonical file name (file names are
// case-sensitive here). Includes that form a cycle, nest deeper than
// kMaxIncludeDepth or make the page larger than kMaxExpandedSize are replaced
// by an error text in the page instead of being expanded.
//
// Thread safety: every public call of TSimpleFileProcessor takes its
// re-entrant lock for the whole run, so expansions never run in parallel.
#pragma once

#include <QDateTime>
#include <QIODevice>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <set>

class TSimpleFileProcessor;

class TSimpleFile {
public:
  TSimpleFile(TSimpleFileProcessor* aProcessor, const QString& aFileName);

  // The expanded text, expanding first when the entry is not current.
  QString Content();
  // Appends the expanded text to aStream as UTF-8; true when all of it was written.
  bool GetContent(QIODevice* aStream);
  void Invalidate() { FValid = false; }
  // Invalidates the entry when it is valid and includes aFileName.
  void InvalidateByLink(const QString& aFileName);
  bool IsCurrent();

  const QString& FileName() const { return FFileName; }

private:
  friend class TSimpleFileProcessor;
  bool IsCurrent(std::set<const TSimpleFile*>& aVisited);
  void Expand();

  QString FStream;
  bool FHasText = false;
  qint64 FFileSize = 0;
  QDateTime FFileAge;
  TSimpleFileProcessor* FProcessor;
  std::set<QString> FLinks; // joined names of the included files
  QString FFileName;
  bool FValid = false;
};

class TSimpleFileProcessor {
public:
  static constexpr int kMaxIncludeDepth = 16;
  static constexpr qsizetype kMaxExpandedSize = 8 * 1024 * 1024; // characters
  static constexpr qint64 kMaxFileSize = 8 * 1024 * 1024;        // bytes of one file

  explicit TSimpleFileProcessor(const QString& aRoot = {});
  ~TSimpleFileProcessor();

  // The web root include lines are relative to; changing it forgets every entry.
  void SetRoot(const QString& aRoot);
  QString Root();

  // The expanded text of a file (full name); empty when it does not exist.
  QString ReadFile(const QString& aFileName);
  // A new stream holding the expanded text as UTF-8, or null when the file does
  // not exist.
  std::unique_ptr<QIODevice> OpenFile(const QString& aFileName);
  // True when files with this extension (without the dot) are expanded.
  static bool Accept(QStringView aExtension);
  void InvalidateFiles();

private:
  friend class TSimpleFile;
  TSimpleFile* FindFile(const QString& aFileName);
  // The expansion of an include line's name, guarded against cycles and depth.
  QString Include(const QString& aName, TSimpleFile& aIncluder);

  std::recursive_mutex FLock;
  std::map<QString, std::unique_ptr<TSimpleFile>> FFiles;
  QString FRoot;
  std::set<QString> FExpanding; // canonical names being expanded right now
};

// Decodes the bytes of a text file: a byte-order mark selects UTF-8 or UTF-16,
// otherwise valid UTF-8 is read as such and anything else as Windows-1250.
QString DecodeWebText(const QByteArray& aBytes);
