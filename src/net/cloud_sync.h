// Synchronisation of the working folders with an area of the storage service.
//
// One pass (RunPass) lists the area, downloads what other installations
// stored, then uploads the local files the area lacks. It blocks on the
// network and must run on a worker thread (TCloudSyncThread runs it so); it
// touches no widget and reports through its result.
//
// Promises:
//  - A file is named in the area by its content: 128 bits of a SHA-256 over
//    its travelling name and bytes, and its size. Names of the earlier sum-based form are still
//    read and checked by their own rule. A pass ends with every local file listed in the area under
//    its true content.
//  - Nothing is uploaded unless the area's listing arrived whole and valid: a
//    failed, truncated or miscounted listing, "FAILED" or an HTML page ends the
//    pass with nothing sent; the summary names why (unreachable service,
//    refused certificate and its cause).
//  - Dates from the network are never later than the moment they arrived.
//  - Of the versions of one file in the area only the newest counts. A local
//    file that was synchronised unchanged is replaced by a newer version and
//    kept beside it with "~" after its extension (the last kKeptAside such
//    copies of a file are kept). A notice changed here and elsewhere keeps
//    both: the older of the two is kept as "NAME (OFFICE, dd.MM.yyyy HH:mm).EXT"
//    beside it and reported in Conflicts. Pictures keep the newer version.
//  - A deletion (DeleteFile) marks every version of that file in the area;
//    a "DEL" entry acts only on a file that the known-files list records as
//    synchronised under that entry and whose content still matches; the file
//    is moved aside with "~", never deleted, and is not sent again.
//  - Downloads land only in the synchronised folders (pictures, samples,
//    saved notices, templates, catalogues); any other name, such as a text
//    library or a settings file, is refused. A name is reduced to its last
//    component ("", "." and ".." refused) and must resolve inside its target
//    folder; a symbolic link or a file the caller reports open is never
//    written over; a download is written only when its size and hash match.
//  - Saved notices travel with their values (they are inside the document);
//    address lists beside them stay local.
//  - The code appears in logs only masked ("abcd..."); the known-files file
//    holds no code, only a hash of it in its name, and is written 0600.
#pragma once

#include "net/cloud_endpoints.h"
#include "net/http_client.h"

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

struct TCloudFolders {
  QString Images, Vzory, Templates, Katalogy; // absolute, without '/'
  QString Libraries;                          // no longer written: libraries stay local
  QString Parte;                              // saved notices
  // The working folders of a data folder: Images, Vzory, Template, Katalogy, Parte.
  static TCloudFolders InDataFolder(const QString& aDataFolder);
};

struct TCloudFile {
  QString FileName; // full local path
  QString Category; // "Images", "Varar", "Parte", "Templates", "Katalogy"
  QString Hash;
  qint64 Size = 0;
  QDateTime Modified;
  QString Status = QStringLiteral("?"); // "?", "LF", "OK", "UP", "DEL"
  // "HASH.SIZE.cloudFile", the file's name in the area.
  QString CloudName() const;
};

struct TCloudSyncReport {
  bool ListingOk = false;
  QStringList Sent, Received, Deleted, KeptLocal, Failed;
  QStringList Conflicts; // the copies kept beside a notice changed in two places
  QString Summary;       // Czech, for the user
};

// The hash that names a file in the area: the first 128 bits, as 32 lower-case
// hexadecimal digits, of the SHA-256 of the name it travels under (lower
// case, UTF-8, then a zero byte) and its bytes. Two files of the same content
// under different names are thus two entries, and each travels.
QString CloudFileHash(const QByteArray& aBytes, const QString& aSentName);
// The earlier name hash, still read: over the zlib + Base64 text of the bytes,
// "%x%x" of 13 x the UTF-16 sum of "Kaleno" and 81 x the sum of the text.
QString LegacyCloudFileHash(const QByteArray& aBytes);
bool IsLegacyCloudHash(const QString& aHash);
// The text stored in the area for a file: the VERSION, FILEHASH, FILENAME,
// FILESIZE and FILEDATE lines, then the compressed content.
QByteArray CloudFileText(const TCloudFile& aFile, const QByteArray& aBytes);
// The same with the content already packed (zlib + Base64 in lines); aOffice,
// when given, follows the date on the FILEDATE line (",,OFFICE", percent-encoded).
QByteArray CloudFileText(const TCloudFile& aFile, qint64 aSize, const QByteArray& aPacked,
                         const QString& aOffice = {});
// The name a file travels under: its own, but a sample notice as ".partfile"
// and a saved notice as ".parte", so that each arrives in its own folder.
QString CloudSentName(const TCloudFile& aFile);
// The packed text of a file's bytes (zlib + Base64 in lines).
QByteArray CloudPackedText(const QByteArray& aBytes);
// A valid code has 24 to 40 characters and none of - space \ / " ' : .
bool ValidCloudCode(const QString& aCode);

class TCloudSync {
public:
  struct TOptions {
    QString Base; // cloud address ending in "/"
    QString Code;
    TCloudFolders Folders;
    QString KnownFilesFolder; // where "cloud-<hash>.known" is kept
    QString Office; // who sends, in conflict copies elsewhere; the computer's name if empty
    THttpOptions Http;
    int RequestPauseMs = 500;                       // between requests, to spare the service
    std::function<bool(const QString&)> IsFileOpen; // never written over when true
    // Progress for the user ("Nahrávání souboru: ..."), called on the pass's thread.
    std::function<void(const QString&)> Progress;
  };

  explicit TCloudSync(TOptions aOptions);

  // One pass. Thread-safe against the Find* calls; never throws.
  TCloudSyncReport RunPass();
  // Marks a local file deleted in the area ("!"), with every other version of
  // it the area lists, and moves it aside (or hands it to aMoveAway, which
  // returns whether the file is gone); false when the service did not confirm
  // or the file stayed.
  bool DeleteFile(const QString& aFileName, QString* aError = nullptr,
                  const std::function<bool(const QString&)>& aMoveAway = {});
  // Overwriting a file by another: its old content is marked deleted in the
  // area ("!"), then aReplace writes the new content in its place, which the
  // next pass sends under its new hash. The local file is replaced even when
  // the service did not confirm (aMarked tells); false only when aReplace failed.
  bool ReplaceFile(const QString& aFileName, const std::function<bool(const QString&)>& aReplace,
                   bool* aMarked = nullptr, QString* aError = nullptr);

  // The local files of the last scan, with their status.
  QList<TCloudFile> Files() const;
  std::optional<TCloudFile> FindFile(const QString& aFileName) const;
  QString KnownFilesFile() const;

private:
  struct TKnown {
    QString LocalFile;
  };
  struct THashCache {
    qint64 Size;
    qint64 Modified;
    QString Hash;
  };
  struct TPassState {
    QDateTime Now;         // when the listing arrived: no date from the network is later
    QSet<QString> Handled; // local targets settled by a newer version in this pass
  };
  QList<TCloudFile> Scan();
  bool Examine(TCloudFile& aFile);
  // True when the local file's present content is a version the area knows
  // from this installation (sent or received), i.e. not changed here since.
  bool KnownAsSynchronised(const TCloudFile& aLocal);
  bool ContentMatches(const TCloudFile& aLocal, const QString& aHash);
  void Download(const TCloudEntry& aEntry, const QString& aName, TCloudSyncReport& aReport,
                int aIndex, int aCount, TPassState& aState);
  void AddLocal(const TCloudFile& aFile);
  QString TargetFor(const QString& aName, QString* aCategory) const;
  QString CategoryFor(const QString& aFileName) const;
  void LoadKnown();
  void SaveKnown();
  void Pause();
  void Log(const QString& aText) const;
  void Progress(const QString& aText) const;

  TOptions fOptions;
  THttpClient fClient;
  // Held by a pass or a deletion for its whole run; owns the fields up to fLock.
  std::mutex fPassLock;
  QMap<QString, TKnown> fKnown;      // cloud name -> local file
  QMap<QString, THashCache> fHashes; // local file -> hash of that size and time
  bool fKnownLoaded = false;
  // Guards fFiles only, and only for moments, so readers never wait on a pass.
  mutable std::mutex fLock;
  QList<TCloudFile> fFiles;
};

// Runs passes on a thread of their own, one at a time.
class TCloudSyncThread {
public:
  explicit TCloudSyncThread(TCloudSync& aSync) : fSync(aSync) {}
  ~TCloudSyncThread();
  // False when a pass is running or a release is being downloaded; aDone receives the report on the
  // worker thread.
  bool Start(std::function<void(const TCloudSyncReport&)> aDone);
  bool Running() const { return fRunning.load(); }
  void Wait();

private:
  TCloudSync& fSync;
  std::atomic<bool> fRunning{false};
  std::thread fThread;
};
