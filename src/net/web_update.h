// The update check: finds a newer release on the web service, downloads its
// package over HTTPS, verifies the package's detached Ed25519 signature and
// puts the files in place of the installed ones.
//
// Promises:
//  - Nothing is installed unless the package's signature verifies against the
//    release public key (a setting; a key built into the program when it is
//    not set) and the package names a version newer than the running one.
//  - Installation is all or nothing: every file is first written whole beside
//    its target ("NAME.<unique>.~webtmp", same folder, so a rename replaces
//    it); then the targets are moved aside and the new files renamed in. When
//    any step fails every file handled so far is put back, so the folder never
//    holds a mix of two versions.
//  - A package file names its target by its last path component only; "",
//    "." and ".." are refused.
//  - An installation whose folder or files the user does not own (a packaged
//    installation) is never touched: the user is only told that a new version
//    exists.
//  - The update-downloading flag is set while a release is being fetched and
//    cleared again whenever the attempt does not end installed.
//  - Nothing throws; DownloadNewVersion blocks on the network and runs on a
//    worker thread (TWebUpdateThread).
#pragma once

#include "net/http_client.h"
#include "xml/xml_data.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Set while a release is downloaded; the cloud synchronisation does not start then.
std::atomic<bool>& UpdateDownloadingFlag();

// The release key the program trusts when the setting holds none (PEM).
QString DefaultReleasePublicKey();

// Ed25519 over aData. aPublicKey is PEM ("-----BEGIN PUBLIC KEY-----") or the
// Base64 of the 32 raw key bytes; aSignature the Base64 of the 64 signature bytes.
bool VerifyReleaseSignature(const QByteArray& aData, const QByteArray& aSignature,
                            const QString& aPublicKey);
// The Base64 signature of aData with the PEM private key in aKeyFile; empty
// with aError set when the key cannot be used.
QByteArray SignRelease(const QByteArray& aData, const QString& aKeyFile, QString* aError = nullptr);

// An installation's own signing key (Ed25519, PEM, owner-only), made when
// aKeyFile does not exist yet; false (aError set) when it cannot be.
bool EnsureSigningKey(const QString& aKeyFile, QString* aError = nullptr);
// The Base64 of the 32 raw public-key bytes of the private key in aKeyFile;
// empty when it cannot be read.
QByteArray SigningPublicKey(const QString& aKeyFile);

// The transfer package: an XML document with the root "Files" (attribute
// "version": the release it carries) and one "File" per file, its bytes as
// compressed text, attributes "fileName", "srcFileName" and "size".
class TXmlTransfer {
public:
  TXmlTransfer();
  // Appends a file when it exists and is not empty.
  bool AddFile(const QString& aName, const QString& aSourceFile);
  bool AddFile(const QString& aSourceFile);
  void SetVersion(const QString& aVersion) { fVersion = aVersion; }
  QString Version() const { return fVersion; }

  // The whole package as compressed text (what travels).
  QByteArray Compress() const;
  // False for text that is not a package.
  bool DeCompress(const QByteArray& aText);
  bool DeCompressFromFile(const QString& aFileName);

  // The names of the files with a value, first of equal names only, in order.
  QStringList ListFiles() const;
  // The source file name (without folder) recorded for aName; empty when none.
  QString SourceName(const QString& aName) const;
  // Writes the file aName into aDestination; false (and no file left) when
  // the package lacks it or its bytes differ from the recorded size.
  bool GetFile(const QString& aName, const QString& aDestination) const;

private:
  const TElement* Find(const QString& aName) const;
  TXmlData fXml;
  QString fVersion;
};

// Builds the release package of aFiles (each under its own name) plus the
// existing files named by the lines of aListFile (may be empty).
bool BuildReleasePackage(const QStringList& aFiles, const QString& aListFile,
                         const QString& aVersion, TXmlTransfer& aPackage, QString* aError);

struct TUpdateOptions {
  QString Base; // the service, ending in "/"
  QString Program = QStringLiteral("Kaleno");
  QString Version;       // the running version; ProgramVersion() when empty
  QString PublicKey;     // empty: DefaultReleasePublicKey()
  QString InstallFolder; // the program's folder when empty
  THttpOptions Http;
  // Tests replace these.
  std::function<bool(const QString& aFrom, const QString& aTo)> Rename;
  std::function<bool(const QString& aPath)> UserOwns;
};

struct TUpdateOutcome {
  enum TKind {
    NoUpdate,    // the service answered: nothing newer
    Installed,   // the new files are in place; restart the program
    Available,   // a packaged installation: the user is told only
    Refused,     // a damaged, unsigned or tampered release, nothing changed
    Failed,      // installing failed and everything was put back
    Unreachable, // no service named, or it did not answer (Message says which)
  };
  TKind Kind = NoUpdate;
  QString Version; // of the release, when known
  QString Message; // Czech, for the user and the log
  QStringList Files;
};

// One attempt: ask, download, verify, install.
TUpdateOutcome DownloadNewVersion(const TUpdateOptions& aOptions);

// Installs the files of a verified package into aOptions.InstallFolder
// (all or nothing, see above).
TUpdateOutcome InstallPackage(const TXmlTransfer& aPackage, const TUpdateOptions& aOptions);

// Sends a signed release to the service; the credential is read from the
// environment variable KALENO_RELEASE_TOKEN and never kept elsewhere.
bool PublishRelease(const QString& aBase, const QString& aProgram, const QString& aVersion,
                    const QByteArray& aPackage, const QByteArray& aSignature,
                    const THttpOptions& aHttp, QString* aMessage);

// The installed program of a running one: an installation moves the running
// file aside as "NAME.<32 hex digits>.~webtmp", and the system then reports
// that as the running program, so a restart must start NAME instead, the new
// version, which removes the leftovers when it starts. Other paths unchanged.
QString InstalledProgramPath(const QString& aRunningPath);
// Deletes leftovers "*.~webtmp" below aFolder (errors ignored).
void DeleteUpdateLeftovers(const QString& aFolder);

// The check in the background: after half a second, then about every 77
// minutes, until a release is installed or the thread is stopped. aDone
// receives every outcome on the worker thread.
class TWebUpdateThread {
public:
  TWebUpdateThread(TUpdateOptions aOptions, std::function<void(const TUpdateOutcome&)> aDone);
  ~TWebUpdateThread();
  // Asks at once instead of waiting for the next round.
  void CheckNow();
  void Stop();

private:
  void Run();
  TUpdateOptions fOptions;
  std::function<void(const TUpdateOutcome&)> fDone;
  std::mutex fLock;
  std::condition_variable fWake;
  bool fStop = false, fNow = false;
  std::atomic<bool> fStopping{false};
  std::thread fThread;
};
