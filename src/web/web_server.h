// The preview web server: HTTP and HTTPS listeners, forwarders, the handler
// table, the preview picture and the request log.
//
// A browser on the local network opens "/kaleno" (a page whose picture reloads
// itself) and "/preview" (the latest JPEG of the notice, written by
// SaveWebPreview). Other names after the first slash call handlers registered
// with RegisterWebProc; everything else is a file of the web folder, HTML files
// expanded by the template cache. Every listener runs on its own thread; the
// HTTP(S) connections share a few event-loop threads (see web_threads.h), so
// idle and slow clients hold no thread. The caller's thread only starts, stops
// and writes the preview.
//
// Promises:
//  - Start returns once every listener is listening or has failed; the ports
//    really bound are in HttpPorts() and friends (port 0 asks for a free one).
//  - Stop releases every listening port before it returns, then waits up to
//    about 1.6 s for open connections; the destructor waits for all of them.
//  - Files are served only from inside the web folder (see web_paths.h).
//  - /preview answers from an immutable copy of the JPEG bytes, swapped under
//    a short lock: a request gets a whole picture or none (400 "true").
//  - The request report runs queued on the thread of its context object.
//  - The TLS key password never reaches the log.
//  - One address holds at most MaxConnectionsPerAddress connections; the
//    bodies held in memory at once stay below kMaxBodiesHeld (a body waits
//    for room, unread, until others are done).
#pragma once

#include "web/simple_file.h"
#include "web/web_query.h"
#include "web/web_settings.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>

class QThread;
class TBitmap32;
enum class TListenerKind;

class TWebServer {
public:
  static constexpr int kRefreshSeconds = 5;
  static constexpr int kInitialCacheSeconds = 300;
  static constexpr qint64 kMaxBody = 33554432; // 32 MiB
  static constexpr qint64 kMaxBodiesHeld = 4 * kMaxBody;
  static constexpr qint64 kSmallBody = 64 * 1024; // not counted among the held bodies
  static constexpr int kMaxHeaderLines = 100;
  static constexpr qsizetype kMaxHeaderBytes = 65536;
  static constexpr qsizetype kMaxLogLines = 1000;

  TWebServer();
  ~TWebServer();
  TWebServer(const TWebServer&) = delete;
  TWebServer& operator=(const TWebServer&) = delete;

  // Starts the listeners of aSettings (stopping a running server first).
  // aSettings.Root must name the web folder.
  void Start(const TWebServerSettings& aSettings);
  void Stop();
  bool Running() const { return fRunning.load(); }

  // Adds a handler under the lower-case name, replacing one of that name.
  void RegisterWebProc(TWebProc aProc, const QString& aName, quintptr aReserved = 0,
                       quintptr aData = 0);

  // Writes the preview picture (JPEG, quality 90, below 500 KiB, at most
  // 1050 x 1485) into the preview folder and serves it from then on. False
  // when it could not be written; the previous preview then stays.
  bool SaveWebPreview(const TBitmap32& aBitmap);
  bool SaveWebPreviewJpeg(const QByteArray& aJpeg);
  // The folder of "Preview.jpg"; the web folder of the data folder by default.
  void SetPreviewFolder(const QString& aFolder);
  QString PreviewFolder() const;
  // The picture /preview serves; null before the first SaveWebPreview.
  std::shared_ptr<const QByteArray> PreviewPicture() const;
  // The preview for a window of aWidth x aHeight CSS pixels (either may be 0
  // for unknown): the smallest of kPreviewWidths that fills the sheet's box
  // in that window, or the whole picture when none is small enough. Each size
  // is made once per picture and kept until the next one.
  static constexpr int kPreviewWidths[] = {360, 540, 720};
  std::shared_ptr<const QByteArray> PreviewPictureFor(int aWidth, int aHeight);

  // The ports the listeners of each kind are bound to.
  QList<quint16> HttpPorts() const;
  QList<quint16> HttpsPorts() const;
  QList<quint16> ForwardPorts() const;
  // "http://<local address>:<first HTTP port>/kaleno"; empty when not listening.
  QString PreviewAddress() const;

  // aReport runs queued on aContext's thread at the start of every /kaleno and
  // /preview request, and once more at the end of the first one after a start.
  void SetRequestReport(QObject* aContext, std::function<void()> aReport);

  // The log: "hh:mm:ss.zzz <text>" lines, the latest kMaxLogLines. The sink (if
  // any) receives each text without the time, on the thread that logs.
  QStringList Log() const;
  void SetLogSink(std::function<void(const QString&)> aSink);
  void WebLog(const QString& aText);

  int OpenConnections() const { return fOpenConnections.load(); }
  TSimpleFileProcessor& Templates() { return fTemplates; }

  // --- for the listener and connection threads ---
  const std::atomic<bool>& RunningFlag() const { return fRunning; }
  int CacheTime() const { return fCacheTime.load(); }
  // Counts a new connection from aPeer; false (and nothing counted) when that
  // address already holds aPerAddress connections.
  bool AdmitConnection(const QByteArray& aPeer, int aPerAddress);
  // Every admitted connection ends exactly once.
  void ConnectionEnded(const QByteArray& aPeer);
  // Runs an admitted forwarded connection on a thread of its own.
  void StartConnection(std::function<void()> aWork, const QByteArray& aPeer);
  // Hands an admitted HTTP(S) socket to the event loops.
  void AdoptConnection(qintptr aSocket, std::shared_ptr<const TWebServerSettings> aSettings,
                       quint16 aPort, std::shared_ptr<const QSslConfiguration> aSsl,
                       const QByteArray& aPeer);
  // Room for a request body of aBytes among the bodies held at once.
  bool ReserveBody(qint64 aBytes);
  void ReleaseBody(qint64 aBytes);
  qint64 HeldBodies() const { return fHeldBodies.load(); }
  // The bytes of a small file of the web folder, kept while its size and
  // time stay; null for a file above kMaxCachedFile or one that cannot be read.
  std::shared_ptr<const QByteArray> CachedFile(const QString& aFileName);
  static constexpr qint64 kMaxCachedFile = 1024 * 1024;
  static constexpr qint64 kMaxCachedFiles = 32 * 1024 * 1024; // in all
  // True when aLowerName is a registered handler.
  bool HasWebProc(const QString& aLowerName);
  // Calls the handler aName (lower-case lookup, loading aModule when given and
  // the name is not yet known). Exceptions of the handler reach the caller.
  bool CallWebProc(const QString& aName, const QString& aModule, TQueryInfo& aQuery);
  // A handler for every request whose URI begins with aPrefix (compared with
  // case, e.g. "/cloud/"), asked before the handler table and the web folder;
  // it receives the request body and may answer 500 or 503 besides the usual
  // statuses. An empty aProc removes it.
  void SetPrefixProc(const QString& aPrefix, TWebProc aProc);
  bool HasPrefixProc(QStringView aUri);
  // Calls the prefix handler of aQuery.URL; false when none matches.
  bool CallPrefixProc(TQueryInfo& aQuery);

private:
  struct TProcEntry {
    TWebProc Proc;
    quintptr Reserved = 0;
    quintptr Data = 0;
  };
  struct TListener;

  QList<quint16> PortsOf(TListenerKind aKind) const;
  void Report();
  void ReportFirst();
  void ReapConnections();
  bool PublishPreview(const QString& aTempFile);
  void KalenoPage(TQueryInfo& aQuery);
  void PreviewPage(TQueryInfo& aQuery);

  std::atomic<bool> fRunning{false};
  std::atomic<int> fCacheTime{kInitialCacheSeconds};
  std::atomic<int> fOpenConnections{0};
  std::atomic<qint64> fHeldBodies{0};

  mutable std::mutex fStartLock; // Start and Stop
  std::list<std::unique_ptr<TListener>> fListeners;
  std::unique_ptr<class TWebLoops> fLoops;

  mutable std::mutex fConnectionLock;
  std::condition_variable fConnectionsChanged;
  std::list<std::unique_ptr<QThread>> fConnections; // forwarded ones
  std::map<QByteArray, int> fPerAddress;

  std::recursive_mutex fProcLock; // re-entrant: a loading module registers its handlers
  std::map<QString, TProcEntry> fProcs;
  QString fPrefix;
  TWebProc fPrefixProc;

  TSimpleFileProcessor fTemplates;

  mutable std::mutex fPreviewLock; // guards the two fields below only
  std::shared_ptr<const QByteArray> fPreview;
  QString fPreviewPath;
  std::mutex fSizedLock; // the fields below; held while a size is made
  std::shared_ptr<const QByteArray> fSizedSource;
  QSize fSourceSize;
  std::map<int, std::shared_ptr<const QByteArray>> fSized;
  mutable std::mutex fPreviewWriteLock; // one writer at a time
  QString fPreviewFolder;

  struct TCachedFile {
    qint64 Size = -1;
    qint64 Modified = 0;
    std::shared_ptr<const QByteArray> Bytes;
  };
  std::mutex fFileCacheLock;
  std::map<QString, TCachedFile> fFileCache;
  qint64 fFileCacheBytes = 0;

  mutable std::mutex fReportLock;
  QPointer<QObject> fReportContext;
  std::function<void()> fReport;
  std::atomic<bool> fFirstReportPending{false};
  std::atomic<bool> fHasReport{false}; // spares requests the lock when nobody listens

  mutable std::mutex fLogLock;
  std::deque<QString> fLog;
  std::function<void(const QString&)> fLogSink;
};

// The web folder: "Web" in the data folder, created when missing, with '/'.
QString WebFolder();
// The computer's name, and its first IPv4 address that is not a loopback
// address ("127.0.0.1" when there is none).
QString LocalHostName();
QString LocalIPAddress();

// The program's one server and the calls the main window makes.
TWebServer& WebServer();
// Starts WebServer() with the settings read from "webserver.ini" at program
// start; an empty "root" becomes aDefaultRoot.
void InitWebServers(const QString& aDefaultRoot);
void StopWebServers();
void RegisterWebProc(TWebProc aProc, const QString& aName, quintptr aReserved, quintptr aData);
bool SaveWebPreview(const TBitmap32& aBitmap);

// A module library names its handlers through this exported function.
extern "C" {
using TKalenoWebModuleInit = void (*)(TWebServer* aServer);
}
