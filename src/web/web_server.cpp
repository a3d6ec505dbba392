/*
 * Runs the web server. Start launches a TTCPWebServer listener thread for each configured HTTPS,
 * HTTP and forwarding port, plus a TWebLoops pool that carries HTTP(S) connections. Stop
 * interrupts the listeners, destroys the pool and waits briefly for open connections to reach
 * zero. Connections are counted per peer address under fConnectionLock by AdmitConnection and
 * ConnectionEnded, and fConnectionsChanged wakes the waiters; forwarding connections get their own
 * threads through StartConnection. Handlers live in a lower-case name map plus one prefix handler,
 * and each is copied out of fProcLock before being called. Preview pictures are published through
 * a temporary file, served from memory, and cached per requested width.
 */
#include "web/web_server.h"

#include "base/data_folders.h"
#include "base/debug_log.h"
#include "graphics/bitmap32.h"
#include "graphics/jpeg_io.h"
#include "graphics/raw_picture.h"
#include "web/web_loops.h"
#include "web/web_threads.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QImage>
#include <QLibrary>
#include <QNetworkInterface>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QThread>
#include <QTime>

#include <cmath>
#include <future>
#include <sys/resource.h>
#include <sys/stat.h>

// One listening thread. Port is the port the thread reported as bound, and Kind selects which
// PortsOf list returns it.
struct TWebServer::TListener {
  TListenerKind Kind;
  quint16 Port = 0; // as bound
  std::unique_ptr<QThread> Thread;
};

namespace {

constexpr int kJpegQuality = 90;
constexpr int kJpegMaxKB = 500;
constexpr int kPreviewMaxWidth = 1050;
constexpr int kPreviewMaxHeight = 1485;
constexpr int kSizedJpegQuality = 85;

// The TLS set-up of the HTTPS listeners; null (and a log line) when the
// certificate or key cannot be used.
std::shared_ptr<const QSslConfiguration> SslConfiguration(const TWebServerSettings& aSettings,
                                                          TWebServer& aServer) {
  QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
  const QList<QSslCertificate> chain = QSslCertificate::fromPath(aSettings.SslCert);
  QFile keyFile(aSettings.SslKey);
  QSslKey key;
  if (keyFile.open(QIODevice::ReadOnly)) {
    const QByteArray pem = keyFile.readAll();
    // The key's algorithm is not configured, so each one is tried in turn until the PEM decodes.
    for (QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
      key = QSslKey(pem, algorithm, QSsl::Pem, QSsl::PrivateKey, aSettings.SslKeyPass.toUtf8());
      if (!key.isNull()) break;
    }
  }
  if (chain.isEmpty() || key.isNull()) {
    // The names only; the key password stays out of the log.
    aServer.WebLog(QStringLiteral("HTTPS: cannot use the certificate %1 with the key %2.")
                       .arg(aSettings.SslCert, aSettings.SslKey));
    return nullptr;
  }
  conf.setLocalCertificateChain(chain);
  conf.setPrivateKey(key);
  if (!aSettings.SslRootCert.isEmpty())
    conf.setCaCertificates(QSslCertificate::fromPath(aSettings.SslRootCert));
  conf.setPeerVerifyMode(aSettings.SslVerifyClientCert ? QSslSocket::VerifyPeer
                                                       : QSslSocket::VerifyNone);
  return std::make_shared<const QSslConfiguration>(conf);
}

} // namespace

TWebServer::TWebServer() : fPreviewFolder() {
  // The two built-in pages are registered at construction, so they exist before any Start.
  RegisterWebProc([this](TQueryInfo& q, quintptr) { KalenoPage(q); }, QStringLiteral("kaleno"));
  RegisterWebProc([this](TQueryInfo& q, quintptr) { PreviewPage(q); }, QStringLiteral("preview"));
}

TWebServer::~TWebServer() {
  Stop();
  std::unique_lock lock(fConnectionLock);
  // Unlike Stop's bounded wait, this waits without limit until every counted connection has ended,
  // then joins the forwarding threads.
  fConnectionsChanged.wait(lock, [this] { return fOpenConnections.load() == 0; });
  for (auto& thread : fConnections) thread->wait();
  fConnections.clear();
}

void TWebServer::Start(const TWebServerSettings& aSettings) {
  Stop();
  std::lock_guard lock(fStartLock);
  DebugLog(u"InitWebServers", u"initializing...");
  auto settings = std::make_shared<const TWebServerSettings>(aSettings);
  fRunning = true;
  // Lets ReportFirst fire once after each Start.
  fFirstReportPending = true;
  fTemplates.SetRoot(settings->Root);
  // Every open connection is a descriptor; the usual soft limit of 1024 would
  // end service long before the connection cap does.
  rlimit files{};
  // Raises the soft descriptor limit to the hard limit only when it is lower; a failed setrlimit
  // is ignored.
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  // Between 2 and 4 loops whatever the core count: 8 cores give 4 and 1 core gives 2.
  fLoops = std::make_unique<TWebLoops>(*this, std::clamp(QThread::idealThreadCount(), 2, 4));

  auto launch = [&](TListenerKind aKind, quint16 aPort,
                    std::shared_ptr<const QSslConfiguration> aSsl, TWebForwarder aFwd) {
    auto listener = std::make_unique<TListener>();
    listener->Kind = aKind;
    // The listener thread reports its bound port through this promise; the shared_ptr keeps the
    // promise alive inside the thread's lambda.
    auto bound = std::make_shared<std::promise<quint16>>();
    std::future<quint16> port = bound->get_future();
    auto work = std::make_shared<TTCPWebServer>(*this, settings, aKind, aPort, std::move(aSsl),
                                                std::move(aFwd));
    listener->Thread.reset(QThread::create([work, bound] {
      try {
        work->Execute([&bound](quint16 aBound) { bound->set_value(aBound); });
      } catch (...) {
        DebugLogCurrentException(u"TTCPWebServer.Execute.EXCEPTION");
      }
    }));
    listener->Thread->start();
    // Blocks until the listener reports. A port of 0 counts as not bound: the thread is joined and
    // not listed.
    listener->Port = port.get();
    if (listener->Port == 0) {
      listener->Thread->wait();
      return;
    }
    fListeners.push_back(std::move(listener));
  };

  // HTTPS listeners start only when the TLS set-up succeeds, and they all share that one
  // configuration.
  if (settings->SslActive && !settings->Https.isEmpty()) {
    if (auto ssl = SslConfiguration(*settings, *this))
      for (quint16 port : settings->Https) launch(TListenerKind::Https, port, ssl, {});
  }
  for (quint16 port : settings->Http) launch(TListenerKind::Http, port, nullptr, {});
  for (const TWebForwarder& fwd : settings->Forwarders)
    launch(TListenerKind::Forward, fwd.Port, nullptr, fwd);
}

void TWebServer::Stop() {
  std::lock_guard lock(fStartLock);
  fRunning = false;
  // Listeners see the flag within 100 ms and close their ports before ending.
  for (auto& listener : fListeners) {
    listener->Thread->requestInterruption();
    listener->Thread->wait();
  }
  fListeners.clear();
  // Runs after every listener has been joined, so no Adopt can reach the destroyed pool.
  // Destroying the pool closes pending sockets and reports each one ended.
  fLoops.reset(); // drops every HTTP(S) connection
  std::unique_lock connections(fConnectionLock);
  // The wait is bounded because forwarding connections on their own threads may still be ending.
  fConnectionsChanged.wait_for(connections, std::chrono::milliseconds(1600),
                               [this] { return fOpenConnections.load() == 0; });
}

QList<quint16> TWebServer::PortsOf(TListenerKind aKind) const {
  std::lock_guard lock(fStartLock);
  QList<quint16> ports;
  for (const auto& l : fListeners)
    if (l->Kind == aKind) ports << l->Port;
  return ports;
}

QList<quint16> TWebServer::HttpPorts() const {
  return PortsOf(TListenerKind::Http);
}

QList<quint16> TWebServer::HttpsPorts() const {
  return PortsOf(TListenerKind::Https);
}

QList<quint16> TWebServer::ForwardPorts() const {
  return PortsOf(TListenerKind::Forward);
}

QString TWebServer::PreviewAddress() const {
  const QList<quint16> ports = HttpPorts();
  if (ports.isEmpty()) return {};
  return QStringLiteral("http://%1:%2/kaleno").arg(LocalIPAddress()).arg(ports.front());
}

void TWebServer::ReapConnections() {
  // Joins and removes finished forwarding threads. The callers hold fConnectionLock, so
  // fConnections does not change meanwhile.
  for (auto it = fConnections.begin(); it != fConnections.end();) {
    if ((*it)->isFinished()) {
      (*it)->wait();
      it = fConnections.erase(it);
    } else {
      ++it;
    }
  }
}

bool TWebServer::AdmitConnection(const QByteArray& aPeer, int aPerAddress) {
  std::lock_guard lock(fConnectionLock);
  int& count = fPerAddress[aPeer];
  // With aPerAddress 4, a fifth simultaneous connection from one peer is refused and changes no
  // count.
  if (count >= aPerAddress) return false;
  ++count;
  ++fOpenConnections;
  return true;
}

void TWebServer::ConnectionEnded(const QByteArray& aPeer) {
  {
    std::lock_guard lock(fConnectionLock);
    auto it = fPerAddress.find(aPeer);
    // An entry is erased when its count reaches zero, so the map holds only peers with open
    // connections.
    if (it != fPerAddress.end() && --it->second <= 0) fPerAddress.erase(it);
    --fOpenConnections;
  }
  fConnectionsChanged.notify_all();
}

void TWebServer::StartConnection(std::function<void()> aWork, const QByteArray& aPeer) {
  std::unique_ptr<QThread> thread(QThread::create([this, work = std::move(aWork), aPeer] {
    try {
      work();
    } catch (...) {
      DebugLogCurrentException(u"TTCPForwardThrd.Execute.EXCEPTION");
    }
    // Runs after an exception too, so the admitted count still drops when the work throws.
    ConnectionEnded(aPeer);
  }));
  std::lock_guard lock(fConnectionLock);
  // Each new thread first reaps finished ones, so fConnections does not grow with every connection
  // served.
  ReapConnections();
  thread->start();
  fConnections.push_back(std::move(thread));
}

void TWebServer::AdoptConnection(qintptr aSocket,
                                 std::shared_ptr<const TWebServerSettings> aSettings, quint16 aPort,
                                 std::shared_ptr<const QSslConfiguration> aSsl,
                                 const QByteArray& aPeer) {
  // Listeners run only between the creation and the end of the loops.
  fLoops->Adopt(aSocket, std::move(aSettings), aPort, std::move(aSsl), aPeer);
}

bool TWebServer::ReserveBody(qint64 aBytes) {
  // Small bodies are bounded by the connections themselves.
  if (aBytes <= kSmallBody) return true;
  // Adds aBytes atomically. When compare_exchange_weak loses a race it reloads held, and the limit
  // is checked again.
  qint64 held = fHeldBodies.load();
  do {
    // One body is always let through, whatever its size.
    if (held > 0 && held + aBytes > kMaxBodiesHeld) return false;
  } while (!fHeldBodies.compare_exchange_weak(held, held + aBytes));
  return true;
}

void TWebServer::ReleaseBody(qint64 aBytes) {
  // Uses the same threshold as ReserveBody, so small bodies, which were never added, are never
  // subtracted.
  if (aBytes > kSmallBody) fHeldBodies -= aBytes;
}

std::shared_ptr<const QByteArray> TWebServer::CachedFile(const QString& aFileName) {
  // A plain stat: no conversion to local time on every request.
  struct stat status {};
  if (::stat(QFile::encodeName(aFileName).constData(), &status) != 0) return nullptr;
  const qint64 size = status.st_size;
  if (size > kMaxCachedFile) return nullptr;
  // The modification time is kept in nanoseconds, so a rewrite within the same second still makes
  // the entry stale.
  const qint64 modified = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  {
    std::lock_guard lock(fFileCacheLock);
    auto it = fFileCache.find(aFileName);
    // A cached entry is reused only while both size and modification time match the stat.
    if (it != fFileCache.end() && it->second.Size == size && it->second.Modified == modified)
      return it->second.Bytes;
  }
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  // Reading one byte more than the cap reveals a file that grew since the stat; the size check
  // then keeps it out of the cache.
  auto bytes = std::make_shared<const QByteArray>(file.read(kMaxCachedFile + 1));
  if (bytes->size() != size) return bytes; // changing meanwhile: served, not kept
  std::lock_guard lock(fFileCacheLock);
  auto& entry = fFileCache[aFileName];
  // A new entry's Size counts as at most 0 through max, while a replaced entry adds only the
  // difference from its old size.
  fFileCacheBytes += size - std::max<qint64>(entry.Size, 0);
  entry = TCachedFile{size, modified, bytes};
  // Past the total cap, the whole cache is dropped rather than evicting entries one by one.
  if (fFileCacheBytes > kMaxCachedFiles) {
    fFileCache.clear();
    fFileCacheBytes = 0;
  }
  return bytes;
}

bool TWebServer::HasWebProc(const QString& aLowerName) {
  std::lock_guard lock(fProcLock);
  return fProcs.count(aLowerName) > 0;
}

// --- handlers -----------------------------------------------------------------------

void TWebServer::SetPrefixProc(const QString& aPrefix, TWebProc aProc) {
  std::lock_guard lock(fProcLock);
  fPrefix = aProc ? aPrefix : QString();
  fPrefixProc = std::move(aProc);
}

bool TWebServer::HasPrefixProc(QStringView aUri) {
  std::lock_guard lock(fProcLock);
  return fPrefixProc && !fPrefix.isEmpty() && aUri.startsWith(fPrefix);
}

bool TWebServer::CallPrefixProc(TQueryInfo& aQuery) {
  TWebProc proc;
  {
    std::lock_guard lock(fProcLock);
    if (!fPrefixProc || fPrefix.isEmpty() || !aQuery.URL.startsWith(fPrefix)) return false;
    // The handler is copied under the lock and called outside it, so a long handler does not hold
    // fProcLock.
    proc = fPrefixProc;
  }
  proc(aQuery, 0);
  return true;
}

void TWebServer::RegisterWebProc(TWebProc aProc, const QString& aName, quintptr aReserved,
                                 quintptr aData) {
  std::lock_guard lock(fProcLock);
  fProcs[aName.toLower()] = TProcEntry{std::move(aProc), aReserved, aData};
}

bool TWebServer::CallWebProc(const QString& aName, const QString& aModule, TQueryInfo& aQuery) {
  TProcEntry entry;
  {
    std::lock_guard lock(fProcLock);
    const QString key = aName.toLower();
    auto found = fProcs.find(key);
    // For an unknown name with a module file, this loads the library and calls its exported
    // KalenoWebModuleInit with this server, then looks the name up again.
    if (found == fProcs.end() && !aModule.isEmpty()) {
      const QString file = ProgramFolder() + aModule;
      if (QFileInfo(file).isFile()) {
        QLibrary library(file);
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (auto init =
                reinterpret_cast<TKalenoWebModuleInit>(library.resolve("KalenoWebModuleInit")))
          init(this);
        else
          WebLog(
              QStringLiteral("Module %1 cannot be loaded: %2").arg(aModule, library.errorString()));
        found = fProcs.find(key);
      }
    }
    if (found == fProcs.end()) return false;
    entry = found->second;
  }
  entry.Proc(aQuery, entry.Data);
  return true;
}

void TWebServer::SetRequestReport(QObject* aContext, std::function<void()> aReport) {
  std::lock_guard lock(fReportLock);
  fReportContext = aContext;
  fReport = std::move(aReport);
  // A separate atomic flag lets Report skip the mutex when nothing is registered.
  fHasReport = aContext && fReport;
}

void TWebServer::Report() {
  if (!fHasReport.load(std::memory_order_relaxed)) return;
  std::lock_guard lock(fReportLock);
  if (fReportContext && fReport)
    QMetaObject::invokeMethod(fReportContext.data(), fReport, Qt::QueuedConnection);
}

void TWebServer::ReportFirst() {
  // The relaxed load avoids the exchange once the first report is done, and the exchange lets only
  // one caller win.
  if (fFirstReportPending.load(std::memory_order_relaxed) && fFirstReportPending.exchange(false))
    Report();
}

void TWebServer::KalenoPage(TQueryInfo& aQuery) {
  Report();
  // The whole sheet fits the window on every screen: limited by the height
  // on a landscape screen, by the width on a portrait phone. The loader asks
  // for a picture of the window's size (wid, hei) and swaps it in.
  static const QByteArray kPage =
      "<html>\r\n"
      "<head>\r\n"
      "<title>Kaleno</title>\r\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n"
      "<style>\r\n"
      "  body { margin: 8px; padding: 0; } \r\n"
      "  #kaleno { display: block; margin: 0 auto; width: auto; height: auto; "
      "max-width: 100%; max-height: calc(100vh - 16px); }\r\n"
      "</style>\r\n"
      "</head>\r\n"
      "<body bgcolor=#434>\r\n"
      "<center>\r\n"
      "<a href=\"kaleno\">\r\n"
      "<img src=\"preview\" border=\"0\" id=\"kaleno\" alt=\"\">\r\n"
      "<img src=\"preview\" id=\"loader\" style=\"display: none\" "
      "onload=\"document.getElementById('kaleno').src = this.src; loadedOnce = true; reload(); "
      "this.src = '';\">\r\n"
      "</a>\r\n"
      "</center>\r\n"
      "<script>\r\n"
      "var loadedOnce = false; \r\n"
      "function reload(tim) { \r\n"
      " setTimeout(function() {  document.getElementById('loader').src = '/preview?' + new "
      "Date().toJSON() +  '&wid=' + (window.innerWidth - 16) + '&hei=' + "
      "(window.innerHeight - 16);  if (tim) setTimeout(function() { reload((loadedOnce ? 20000 : "
      "0) + (tim < 10000 ? tim + 1000 : 10000)); }, tim); }, 500);\r\n"
      "} reload(1000); \r\n"
      "</script>\r\n"
      "</body>\r\n"
      "</html>\r\n";
  aQuery.OutputText = kPage;
  aQuery.Status = 200;
  ReportFirst();
}

std::shared_ptr<const QByteArray> TWebServer::PreviewPictureFor(int aWidth, int aHeight) {
  std::shared_ptr<const QByteArray> full = PreviewPicture();
  // With no picture, or with neither size given, the full picture is served.
  if (!full || full->isEmpty() || (aWidth <= 0 && aHeight <= 0)) return full;
  std::lock_guard lock(fSizedLock);
  // A new full picture empties the size cache and is decoded once for its dimensions. A decode
  // failure leaves fSourceSize empty, so the full picture is served.
  if (fSizedSource != full) {
    fSized.clear();
    fSizedSource = full;
    fSourceSize = {};
    try {
      const TRawPicture raw = DecodeJPEG(*full);
      fSourceSize = QSize(raw.Width, raw.Height);
    } catch (...) {
    }
  }
  if (fSourceSize.isEmpty()) return full;
  // The width of the sheet fitted into the window.
  double needed = fSourceSize.width();
  if (aWidth > 0) needed = std::min(needed, double(aWidth));
  // For example, a 1000x1414 sheet in an 800x600 window needs min(1000, 800, 600*1000/1414), which
  // is about 424.
  if (aHeight > 0)
    needed = std::min(needed, double(aHeight) * fSourceSize.width() / fSourceSize.height());
  int width = 0;
  // The first entry of kPreviewWidths that is not below the needed width is chosen.
  for (int w : kPreviewWidths)
    if (w >= needed) {
      width = w;
      break;
    }
  // If no entry fits, or the chosen one is not smaller than the source, the full picture is
  // served.
  if (width == 0 || width >= fSourceSize.width()) return full;
  if (auto found = fSized.find(width); found != fSized.end()) return found->second;
  std::shared_ptr<const QByteArray> sized = full;
  try {
    TRawPicture raw = DecodeJPEG(*full);
    const QImage source(reinterpret_cast<const uchar*>(raw.Pixels.data()), raw.Width, raw.Height,
                        raw.Width * 4, QImage::Format_RGB32);
    // The height keeps the aspect ratio and is never below 1. For example, 1000x1414 scaled to
    // width 480 gives 679.
    const int height = std::max(1, int(std::lround(double(raw.Height) * width / raw.Width)));
    const QImage scaled =
        source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32);
    sized = std::make_shared<const QByteArray>(
        EncodeJPEG(reinterpret_cast<const uint32_t*>(scaled.constBits()), scaled.width(),
                   scaled.height(), scaled.bytesPerLine() / 4, kSizedJpegQuality));
  } catch (...) {
    DebugLogCurrentException(u"TWebServer.PreviewPictureFor.EXCEPTION");
  }
  // When scaling fails, the full picture is stored under this width, so the failed width is not
  // retried.
  fSized[width] = sized;
  return sized;
}

void TWebServer::PreviewPage(TQueryInfo& aQuery) {
  Report();
  if (const std::shared_ptr<const QByteArray> picture =
          PreviewPictureFor(aQuery.Param(u"wid").toInt(), aQuery.Param(u"hei").toInt());
      picture && !picture->isEmpty()) {
    auto stream = std::make_unique<QBuffer>();
    stream->setData(*picture); // shares the bytes, copies nothing
    stream->open(QIODevice::ReadOnly);
    aQuery.Output = std::move(stream);
    aQuery.ContentType = QStringLiteral("image/jpeg");
    aQuery.Status = 200;
    aQuery.bnRefresh = true;
  }
  ReportFirst();
}

// --- preview picture ----------------------------------------------------------------

void TWebServer::SetPreviewFolder(const QString& aFolder) {
  std::lock_guard lock(fPreviewWriteLock);
  // Ensures a trailing '/' so that file names can be appended directly; an empty folder stays
  // empty.
  fPreviewFolder = aFolder.isEmpty() || aFolder.endsWith(u'/') ? aFolder : aFolder + u'/';
}

QString TWebServer::PreviewFolder() const {
  std::lock_guard lock(fPreviewWriteLock);
  // An empty folder means the default web folder.
  return fPreviewFolder.isEmpty() ? WebFolder() : fPreviewFolder;
}

std::shared_ptr<const QByteArray> TWebServer::PreviewPicture() const {
  std::lock_guard lock(fPreviewLock);
  return fPreview;
}

// Moves the written temporary picture into place and serves it. Called with
// the write lock held.
bool TWebServer::PublishPreview(const QString& aTempFile) {
  QFile temp(aTempFile);
  if (!temp.open(QIODevice::ReadOnly)) return false;
  auto bytes = std::make_shared<const QByteArray>(temp.readAll());
  temp.close();
  // Only JPEG data replaces the served picture.
  if (bytes->isEmpty() || !IsJPEGData(*bytes)) return false;
  const QString folder = QFileInfo(aTempFile).absolutePath() + u'/';
  const QString target = folder + QStringLiteral("Preview.jpg");
  const QString old = folder + QStringLiteral("Preview.old");
  // The current picture is set aside as Preview.old, so it can be put back if moving the new one
  // fails.
  QFile::remove(old);
  if (QFile::exists(target) && !QFile::rename(target, old)) return false;
  if (!QFile::rename(aTempFile, target)) {
    QFile::rename(old, target);
    return false;
  }
  {
    std::lock_guard lock(fPreviewLock);
    fPreviewPath = target;
    // Swapped under fPreviewLock, so readers get either the old bytes or the new bytes whole.
    fPreview = std::move(bytes);
  }
  fCacheTime = 0;
  fTemplates.InvalidateFiles();
  return true;
}

bool TWebServer::SaveWebPreview(const TBitmap32& aBitmap) {
  std::lock_guard lock(fPreviewWriteLock);
  const QString folder = fPreviewFolder.isEmpty() ? WebFolder() : fPreviewFolder;
  if (!ForceFolders(folder)) return false;
  const QString temp = folder + QStringLiteral("Preview.tmpjpg");
  QFile::remove(temp);
  try {
    // A false return from SaveJPEG is tolerated as long as a temporary file exists; PublishPreview
    // then checks its content.
    if (!SaveJPEG(aBitmap, temp, kJpegQuality, kJpegMaxKB, kPreviewMaxHeight, kPreviewMaxWidth) &&
        !QFile::exists(temp))
      return false;
  } catch (...) {
    DebugLogCurrentException(u"TWebServer.SaveWebPreview.EXCEPTION");
    return false;
  }
  return PublishPreview(temp);
}

bool TWebServer::SaveWebPreviewJpeg(const QByteArray& aJpeg) {
  if (!IsJPEGData(aJpeg)) return false;
  std::lock_guard lock(fPreviewWriteLock);
  const QString folder = fPreviewFolder.isEmpty() ? WebFolder() : fPreviewFolder;
  if (!ForceFolders(folder)) return false;
  const QString temp = folder + QStringLiteral("Preview.tmpjpg");
  QFile::remove(temp);
  QSaveFile file(temp);
  // QSaveFile writes aside and commit moves the data into place, so a partly written file never
  // appears under the temporary name.
  if (!file.open(QIODevice::WriteOnly) || file.write(aJpeg) != aJpeg.size() || !file.commit())
    return false;
  return PublishPreview(temp);
}

// --- log ----------------------------------------------------------------------------

void TWebServer::WebLog(const QString& aText) {
  // The local time of day is worked out once a second; requests only add milliseconds.
  thread_local qint64 second = -1;
  thread_local QString prefix;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  // Each thread rebuilds its time prefix only when the second changes.
  if (now / 1000 != second) {
    second = now / 1000;
    prefix = QDateTime::fromSecsSinceEpoch(second).toString(QStringLiteral("hh:mm:ss."));
  }
  // For example, at 14:03:01.007 this gives "14:03:01.007 " followed by the text.
  const QString line = prefix + QString::number(now % 1000).rightJustified(3, u'0') + u' ' + aText;
  std::lock_guard lock(fLogLock);
  fLog.push_back(line);
  while (qsizetype(fLog.size()) > kMaxLogLines) fLog.pop_front();
  // The sink receives the text without the time prefix, and it is called while fLogLock is still
  // held.
  if (fLogSink) fLogSink(aText);
}

QStringList TWebServer::Log() const {
  std::lock_guard lock(fLogLock);
  return QStringList(fLog.begin(), fLog.end());
}

void TWebServer::SetLogSink(std::function<void(const QString&)> aSink) {
  std::lock_guard lock(fLogLock);
  fLogSink = std::move(aSink);
}

// --- process-wide -------------------------------------------------------------------

QString WebFolder() {
  const QString folder = DataFolder() + QStringLiteral("Web/");
  ForceFolders(folder);
  return folder;
}

QString LocalHostName() {
  return QHostInfo::localHostName();
}

QString LocalIPAddress() {
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
    const auto flags = iface.flags();
    if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
        (flags & QNetworkInterface::IsLoopBack))
      continue;
    for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
      const QHostAddress address = entry.ip();
      if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
        return address.toString();
    }
  }
  return QStringLiteral("127.0.0.1");
}

TWebServer& WebServer() {
  // A function-local static, so the server is built on first use with thread-safe initialization.
  static TWebServer server;
  return server;
}

void InitWebServers(const QString& aDefaultRoot) {
  TWebServerSettings settings = WebServerIni();
  // The root from the settings wins; aDefaultRoot is used only when that root is empty.
  if (settings.Root.isEmpty()) settings.Root = aDefaultRoot;
  WebServer().Start(settings);
}

void StopWebServers() {
  WebServer().Stop();
}

void RegisterWebProc(TWebProc aProc, const QString& aName, quintptr aReserved, quintptr aData) {
  WebServer().RegisterWebProc(std::move(aProc), aName, aReserved, aData);
}

bool SaveWebPreview(const TBitmap32& aBitmap) {
  return WebServer().SaveWebPreview(aBitmap);
}
