// One HTTP or HTTPS connection: reads requests, dispatches them, answers.
#include "web/socket_io.h"
#include "web/web_paths.h"
#include "web/web_threads.h"

#include "base/debug_log.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSslSocket>
#include <QTcpSocket>

namespace {

constexpr qint64 kInlineBody = 1024 * 1024;

QByteArray StatusText(int aStatus) {
  switch (aStatus) {
  case 200:
    return "200 OK";
  case 302:
    return "302 Found";
  case 404:
    return "404 Not Found";
  default:
    return "400 Bad Request";
  }
}

// The Date header changes once a second; every connection thread keeps its own
// copy, so the local-time conversion (which takes a process-wide lock) runs once
// a second per thread instead of once per request.
QByteArray CurrentDate() {
  thread_local qint64 second = -1;
  thread_local QByteArray text;
  const qint64 s = QDateTime::currentSecsSinceEpoch();
  if (s != second) {
    second = s;
    text = Rfc822Date(QDateTime::fromSecsSinceEpoch(s));
  }
  return text;
}

} // namespace

TTCPHttpThrd::TTCPHttpThrd(TWebServer& aServer, std::shared_ptr<const TWebServerSettings> aSettings,
                           qintptr aSocket, quint16 aPort,
                           std::shared_ptr<const QSslConfiguration> aSsl)
    : fServer(aServer), fSettings(std::move(aSettings)), fDescriptor(aSocket), FPort(aPort),
      fSsl(std::move(aSsl)) {}

void TTCPHttpThrd::Execute() {
  const std::atomic<bool>& running = fServer.RunningFlag();
  const int keepAlive = fSettings->KeepAlive;
  const int waitMs = std::max(keepAlive, 0) * 1000 + 500;

  std::unique_ptr<QTcpSocket> Sock;
  if (fSsl) {
    auto ssl = std::make_unique<QSslSocket>();
    if (!ssl->setSocketDescriptor(fDescriptor)) return;
    ssl->setSslConfiguration(*fSsl);
    ssl->startServerEncryption();
    if (!ssl->waitForEncrypted(waitMs)) return;
    Sock = std::move(ssl);
  } else {
    Sock = std::make_unique<QTcpSocket>();
    if (!Sock->setSocketDescriptor(fDescriptor)) return;
  }
  Sock->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  fCanonicalRoot = QFileInfo(fSettings->Root).canonicalFilePath();
  const QString ip = Sock->peerAddress().toString();
  TSocketReader reader(*Sock, running);

  int emptyLines = 0;
  while (running.load(std::memory_order_relaxed)) {
    QByteArray line;
    if (reader.ReadLine(line, QDeadlineTimer(waitMs)) != TReadResult::Ok) return;
    // Stray line ends between requests are skipped, but not without end.
    if (line.isEmpty()) {
      if (++emptyLines > 4) return;
      continue;
    }
    emptyLines = 0;
    const QList<QByteArray> words = line.simplified().split(' ');
    if (words.size() < 2 || words[0].isEmpty() || words[1].isEmpty()) return;
    const QByteArray& method = words[0];
    const QString uri = QString::fromUtf8(words[1]);
    const QByteArray protocol = words.size() > 2 ? words[2] : QByteArray();
    const bool hasProtocol = !protocol.isEmpty();
    if (hasProtocol && !protocol.startsWith("HTTP/") && !protocol.startsWith("HTTPS/")) return;

    QElapsedTimer timer;
    timer.start();
    QStringList Headers{QString::fromUtf8(line)};
    qint64 length = -1;
    if (hasProtocol) {
      // The whole header block has one deadline, so a slow sender cannot keep
      // the connection by trickling lines.
      const QDeadlineTimer deadline(waitMs);
      qsizetype headerBytes = 0;
      for (;;) {
        if (reader.ReadLine(line, deadline) != TReadResult::Ok) return;
        if (line.isEmpty()) break;
        headerBytes += line.size();
        if (Headers.size() > TWebServer::kMaxHeaderLines ||
            headerBytes > TWebServer::kMaxHeaderBytes)
          return;
        if (const std::optional<qint64> value = ContentLengthOf(line)) {
          // Two different lengths leave no way to tell where the body ends.
          if (length >= 0 && *value != length) return;
          length = *value;
        }
        Headers << QString::fromUtf8(line);
      }
    }
    QByteArray InputData;
    if (length > TWebServer::kMaxBody) return;
    if (length > 0 &&
        reader.ReadBytes(qsizetype(length), InputData, QDeadlineTimer(waitMs)) != TReadResult::Ok)
      return; // a body shorter than announced is never dispatched

    TResponse response = Dispatch(method, uri, Headers, InputData, ip);

    QByteArray head = "HTTP/1.0 " + StatusText(response.Status) + "\r\n";
    for (const QByteArray& h : response.Lines) head += h + "\r\n";
    if (hasProtocol) {
      const qint64 size =
          response.Stream ? response.Stream->size() - response.Stream->pos() : response.Body.size();
      head += "Content-length: " + QByteArray::number(size) + "\r\n";
      if (keepAlive < 1)
        head += "Connection: close\r\n";
      else
        head += "Connection: keep-alive\r\nKeep-Alive: timeout=" + QByteArray::number(keepAlive) +
                ", max=50\r\n";
      head += "Date: " + CurrentDate() + "\r\nServer: WebServer\r\n";
      if (fSsl) head += "Strict-Transport-Security: max-age=31536000; includeSubDomains\r\n";
      head += "\r\n";
    } else {
      head += "Content-length: 0\r\n\r\n";
    }

    // A response may take as long as the client needs to read it, within reason.
    const QDeadlineTimer sendDeadline(std::max(waitMs, 30000));
    // Small bodies go out with the header in one write.
    if (hasProtocol && response.Stream) {
      if (auto* buffer = qobject_cast<QBuffer*>(response.Stream.get())) {
        response.Body = buffer->data().mid(buffer->pos());
        response.Stream.reset();
      } else if (response.Stream->size() <= kInlineBody) {
        response.Body = response.Stream->readAll();
        response.Stream.reset();
      }
    }
    bool sent;
    if (!hasProtocol) {
      sent = SendAll(*Sock, head, sendDeadline, running);
    } else if (response.Stream) {
      sent = SendAll(*Sock, head, sendDeadline, running) &&
             SendStream(*Sock, *response.Stream, sendDeadline, running);
    } else {
      Sock->write(head);
      sent = SendAll(*Sock, response.Body, sendDeadline, running);
    }
    if (fSettings->LogRequests)
      fServer.WebLog(QString::asprintf("%d %s %s %s %.3fs %s", response.Status, method.constData(),
                                       qPrintable(ip), qPrintable(response.LogName),
                                       timer.elapsed() / 1000.0, qPrintable(uri)));
    if (!sent || response.Close || keepAlive < 1) break;
  }
  Sock->disconnectFromHost();
  if (Sock->state() != QAbstractSocket::UnconnectedState) Sock->waitForDisconnected(100);
}

TTCPHttpThrd::TResponse TTCPHttpThrd::Dispatch(const QByteArray& aMethod, const QString& aUri,
                                               const QStringList& aHeaders, const QByteArray& aBody,
                                               const QString& aIp) {
  TResponse response;
  TQueryInfo query;
  const QString name = WebProcName(aUri);
  query.ProcName = name;
  query.Ip = aIp;
  query.URL = aUri;
  query.WebLog = [this](const QString& aText) { fServer.WebLog(aText); };
  for (qsizetype i = 1; i < aHeaders.size(); ++i) {
    const QString& h = aHeaders[i];
    const qsizetype colon = h.indexOf(u':');
    if (colon >= 0) query.Headers << h.left(colon) + u'=' + h.mid(colon + 1);
  }
  query.FormParams = aBody;
  query.InputStreams.append({QStringLiteral("data"), aBody});
  if (aBody.contains("----")) query.InputStreams += SplitMultipart(aBody);

  bool isFile = false;
  if (!name.isEmpty()) {
    response.LogName = name;
    const auto module = fSettings->Modules.constFind(name.toLower());
    const bool hasModule = module != fSettings->Modules.constEnd();
    if (hasModule && module->Port != 0 && module->Port != FPort) {
      response.Status = 400;
      return response;
    }
    query.OutputText = "true";
    ParseWebParams(aUri, name.size(), aBody, query.Params);
    try {
      if (!fServer.CallWebProc(name, hasModule ? module->FileName : QString(), query))
        query.OutputText = "false";
    } catch (const std::exception& e) {
      query.OutputText = QByteArray(e.what());
      query.Status = 500;
      query.Output.reset();
    } catch (...) {
      query.OutputText = "unknown error";
      query.Status = 500;
      query.Output.reset();
    }
    if (name.compare(u"summary", Qt::CaseInsensitive) == 0) query.bnRefresh = true;
  } else {
    isFile = true;
    response.LogName = QStringLiteral("_file");
    query.Status = 200;
    FileRequest(aUri, query);
  }

  if (query.ContentType.isEmpty() && !query.OutputText.isEmpty())
    query.ContentType = query.OutputText.toLower().contains("<html") ? QStringLiteral("text/html")
                                                                     : QStringLiteral("text/plain");
  response.Lines << "Content-type: " + query.ContentType.toUtf8();
  if (isFile) {
    const int cacheTime = fServer.CacheTime();
    if (cacheTime > 0)
      response.Lines << "Cache-Control: max-age=" + QByteArray::number(cacheTime);
    else
      response.Lines << "Cache-Control: no-cache, no-store, must-revalidate"
                     << "Pragma: no-cache"
                     << "Expires: 0";
  }
  // The URL may come from the request; a line break in it would split the header.
  const QByteArray url = query.URL.toUtf8().replace('\r', "").replace('\n', "");
  if (query.bnRedirect || query.Status == 302 || query.Status == 303 || query.Status == 307)
    response.Lines << "Location: " + url;
  if (query.bnRefresh)
    response.Lines << "Refresh: " + QByteArray::number(TWebServer::kRefreshSeconds + 1) +
                          ";url=" + url;
  if (query.Output)
    response.Stream = std::move(query.Output);
  else
    response.Body = query.OutputText;
  response.Close = query.bnKeepClose;
  response.Status =
      query.Status == 200 || query.Status == 302 || query.Status == 404 ? query.Status : 400;
  Q_UNUSED(aMethod);
  return response;
}

void TTCPHttpThrd::FileRequest(const QString& aUri, TQueryInfo& aQuery) {
  const QString& root = fSettings->Root;
  QString file;
  if (!aUri.contains(u'.')) {
    // The default document: the first "index.*" of the web root.
    const QStringList found =
        QDir(root).entryList({QStringLiteral("index.*")}, QDir::Files, QDir::Name);
    if (found.isEmpty()) {
      aQuery.OutputText = "ok";
      return;
    }
    file = ResolveWebFile(root, found.front(), fCanonicalRoot);
  } else {
    QString path = aUri.mid(1);
    const qsizetype query = path.indexOf(u'?');
    if (query >= 0) path.truncate(query);
    path = QString::fromUtf8(QByteArray::fromPercentEncoding(path.toUtf8()));
    file = ResolveWebFile(root, path, fCanonicalRoot);
  }
  if (file.isEmpty()) {
    aQuery.Status = 404;
    aQuery.OutputText = "ok";
    return;
  }
  const QString extension = QFileInfo(file).suffix();
  if (TSimpleFileProcessor::Accept(extension)) {
    aQuery.OutputText = fServer.Templates().ReadFile(file).toUtf8();
    aQuery.ContentType = QStringLiteral("text/html; charset=utf-8");
    return;
  }
  aQuery.ContentType = fSettings->ContentTypeOf(extension);
  auto stream = std::make_unique<QFile>(file);
  if (!stream->open(QIODevice::ReadOnly)) {
    aQuery.Status = 404;
    aQuery.OutputText = "ok";
    return;
  }
  aQuery.Output = std::move(stream);
}
