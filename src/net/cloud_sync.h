// Synchronisation of the working folders with an area of the storage service.
//
// One pass (RunPass) lists the area, downloads what other installations
// stored, then uploads the local files the area lacks. It blocks on the
// network and must run on a worker thread (TCloudSyncThread runs it so); it
// touches no widget and reports through its result.
//
// Promises:
//  - Nothing is uploaded unless the area's listing arrived whole and valid: a
//    failed, truncated or miscounted listing, "FAILED" or an HTML page ends the
//    pass with nothing sent.
//  - A local file is never replaced by an older one: only a download whose
//    FILEDATE is later than the local file's modification time replaces it,
//    and the replaced file is kept beside it with "~" after its extension.
//  - A "DEL" entry acts only on a file that the known-files list records as
//    synchronised under that entry and whose hash and size still match; the
//    file is moved aside with "~", never deleted.
//  - A downloaded file is written only when its decoded size and hash match
//    the entry; its name is reduced to the last component ("", "." and ".."
//    refused) and must resolve inside its target folder; a symbolic link or a
//    file the caller reports open is never written over.
//  - The code appears in logs only masked ("abcd..."); the known-files file
//    holds no code, only a hash of it in its name, and is written 0600.
#pragma once

#include "net/cloud_endpoints.h"
#include "net/http_client.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

struct TCloudFolders {
  QString Images, Vzory, Templates, Katalogy, Libraries; // absolute, without '/'
  // The working folders of a data folder: Images, Vzory, Template, Katalogy,
  // and the folder itself for libraries.
  static TCloudFolders InDataFolder(const QString& aDataFolder);
};

struct TCloudFile {
  QString FileName; // full local path
  QString Category; // "Images", "Varar", "Templates", "Katalogy"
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
  QString Summary; // Czech, for the user
};

// The hash that names a file in the area: over the zlib + Base64 text of its
// bytes, "%x%x" of 13 x the UTF-16 sum of "Kaleno" and 81 x the sum of the text.
QString CloudFileHash(const QByteArray& aBytes);
// The text stored in the area for a file: the VERSION, FILEHASH, FILENAME,
// FILESIZE and FILEDATE lines, then the compressed content.
QByteArray CloudFileText(const TCloudFile& aFile, const QByteArray& aBytes);
// The same with the content already packed (zlib + Base64 in lines).
QByteArray CloudFileText(const TCloudFile& aFile, qint64 aSize, const QByteArray& aPacked);
// The packed text of a file's bytes, and the hash of a file by its packed text.
QByteArray CloudPackedText(const QByteArray& aBytes);
QString CloudPackedHash(const QByteArray& aPacked);
// A valid code has 24 to 40 characters and none of - space \ / " ' : .
bool ValidCloudCode(const QString& aCode);

class TCloudSync {
public:
  struct TOptions {
    QString Base; // cloud address ending in "/"
    QString Code;
    TCloudFolders Folders;
    QString KnownFilesFolder; // where "cloud-<hash>.known" is kept
    THttpOptions Http;
    int RequestPauseMs = 500;                       // between requests, to spare the service
    std::function<bool(const QString&)> IsFileOpen; // never written over when true
    // Progress for the user ("Nahrávání souboru: ..."), called on the pass's thread.
    std::function<void(const QString&)> Progress;
  };

  explicit TCloudSync(TOptions aOptions);

  // One pass. Thread-safe against the Find* calls; never throws.
  TCloudSyncReport RunPass();
  // Marks a local file deleted in the area ("!") and moves it aside (or hands
  // it to aMoveAway, which returns whether the file is gone); false when the
  // service did not confirm or the file stayed.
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
  struct TPacked {
    qint64 Size;
    qint64 Modified;
    QByteArray Packed;
  };
  QList<TCloudFile> Scan();
  // The packed text of a local file, made when hashing it if it is unchanged since.
  QByteArray PackedText(const TCloudFile& aFile);
  bool Examine(TCloudFile& aFile);
  void Download(const TCloudEntry& aEntry, const QString& aName, TCloudSyncReport& aReport,
                int aIndex, int aCount);
  QString TargetFor(const QString& aName, QString* aCategory) const;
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
  QMap<QString, TPacked> fPacked;    // local file -> packed text, for one pass
  qint64 fPackedBytes = 0;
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
