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

#include <cerrno>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// Streams with at most this many bytes left are read into the body and sent with the head; larger
// ones are sent block by block by Pump.
constexpr qint64 kInlineBody = 1024 * 1024;
// What the socket object may hold of a client's unread bytes and of an
// answer not yet taken by the system.
constexpr qint64 kReadBuffer = 64 * 1024;
// Pump keeps the socket object's queue below this and reads streams in blocks of this size.
constexpr qint64 kWriteAhead = 128 * 1024;
// How long a graceful close may take before Tick aborts the connection.
constexpr int kClosingMs = 2000;

// Any code not listed goes out as "400 Bad Request", matching Dispatch, which passes on only 200,
// 302, 404 and a prefix handler's 500 or 503.
QByteArray StatusText(int aStatus) {
  switch (aStatus) {
  case 200:
    return "200 OK";
  case 302:
    return "302 Found";
  case 404:
    return "404 Not Found";
  case 500:
    return "500 Internal Server Error";
  case 503:
    return "503 Service Unavailable";
  default:
    return "400 Bad Request";
  }
}

// The Date header changes once a second; every connection thread keeps its own
// copy, so the local-time conversion (which takes a process-wide lock) runs once
// a second per thread instead of once per request.
QByteArray CurrentDate() {
  // The first call in a thread finds second at -1 and so always formats the date.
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

// Only stores what it is given; Open adopts the socket and starts reading.
TTCPHttpThrd::TTCPHttpThrd(TWebServer& aServer, std::shared_ptr<const TWebServerSettings> aSettings,
                           quint16 aPort, std::shared_ptr<const QSslConfiguration> aSsl,
                           QByteArray aPeer)
    : fServer(aServer), fSettings(std::move(aSettings)), FPort(aPort), fSsl(std::move(aSsl)),
      fPeer(std::move(aPeer)) {}

// Signals are disconnected before abort so the socket's signals cannot reach the handlers while
// the object is destroyed; End zeroes fHeldBody, so a reservation is never released twice.
TTCPHttpThrd::~TTCPHttpThrd() {
  if (Sock) {
    Sock->disconnect();
    Sock->abort();
  }
  if (fHeldBody > 0) fServer.ReleaseBody(fHeldBody);
  fServer.ConnectionEnded(fPeer);
}

// Example: KeepAlive 5 gives fWaitMs 5500 ms; a negative KeepAlive counts as 0, giving 500 ms. The
// send stall limit never falls below kMinSendStallMs.
void TTCPHttpThrd::Open(qintptr aSocket, std::function<void()> aEnded) {
  fEnded = std::move(aEnded);
  fKeepAlive = fSettings->KeepAlive;
  fWaitMs = std::max(fKeepAlive, 0) * 1000 + 500;
  fSendStallMs = std::max(fWaitMs, kMinSendStallMs);
  if (fSsl) {
    auto ssl = std::make_unique<QSslSocket>();
    // No socket object owns the descriptor after a failed adoption, so it is closed directly, and
    // End tells the owner through fEnded.
    if (!ssl->setSocketDescriptor(aSocket)) {
      ::close(int(aSocket));
      End();
      return;
    }
    ssl->setSslConfiguration(*fSsl);
    // Requests are read only once the handshake is done: this moves Handshake to Idle with a fresh
    // deadline.
    QObject::connect(ssl.get(), &QSslSocket::encrypted, ssl.get(), [this] {
      fState = TState::Idle;
      fDeadline = QDeadlineTimer(fWaitMs);
      Process();
    });
    // Certificate problems end the handshake; the socket reports the error.
    QObject::connect(ssl.get(), &QSslSocket::peerVerifyError, ssl.get(), [] {});
    Sock = std::move(ssl);
  } else {
    Sock = std::make_unique<QTcpSocket>();
    if (!Sock->setSocketDescriptor(aSocket)) {
      ::close(int(aSocket));
      Sock.reset();
      End();
      return;
    }
  }
  // What a client sends ahead stays in the system's buffers, not in ours.
  Sock->setReadBufferSize(kReadBuffer);
  // Turns off small-write coalescing so short answers leave at once.
  Sock->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  // Computed once per connection and passed to ResolveWebFile for each file request.
  fCanonicalRoot = QFileInfo(fSettings->Root).canonicalFilePath();
  fIp = Sock->peerAddress().toString();
  // Sock is the context object of every handler, so they are dropped along with the socket.
  QObject::connect(Sock.get(), &QIODevice::readyRead, Sock.get(), [this] { Process(); });
  // Written bytes prove the client is reading, so each batch renews the stall deadline while an
  // answer is being sent.
  QObject::connect(Sock.get(), &QIODevice::bytesWritten, Sock.get(), [this] {
    if (fState != TState::Sending) return;
    fDeadline = QDeadlineTimer(fSendStallMs); // the client reads
    Pump();
  });
  QObject::connect(Sock.get(), &QAbstractSocket::disconnected, Sock.get(), [this] { End(); });
  QObject::connect(Sock.get(), &QAbstractSocket::errorOccurred, Sock.get(),
                   [this](QAbstractSocket::SocketError aError) {
                     // Timeouts are ignored here; Tick enforces the deadlines.
                     if (aError != QAbstractSocket::SocketTimeoutError) Abort();
                   });
  if (auto* ssl = qobject_cast<QSslSocket*>(Sock.get())) {
    fState = TState::Handshake;
    fDeadline = QDeadlineTimer(fWaitMs);
    ssl->startServerEncryption();
  } else {
    fState = TState::Idle;
    fDeadline = QDeadlineTimer(fWaitMs);
    Process();
  }
}

// Called from outside at intervals; order matters: an ended connection does nothing, a stopping
// server aborts, a waiting body starts as soon as room is reserved, and only then is the deadline
// checked.
void TTCPHttpThrd::Tick() {
  if (fState == TState::Ended) return;
  if (!fServer.Running()) {
    Abort();
    return;
  }
  if (fState == TState::WaitRoom && fServer.ReserveBody(fLength)) {
    StartBody();
    Process();
    return;
  }
  if (fDeadline.hasExpired()) Abort();
}

// Idempotent once Ended; the socket's signals are cut before abort so none of them re-enter the
// handlers.
void TTCPHttpThrd::Abort() {
  if (fState == TState::Ended) return;
  if (Sock) {
    Sock->disconnect();
    Sock->abort();
  }
  End();
}

// If the socket is already unconnected End runs at once; otherwise the disconnected signal calls
// End, or Tick aborts after kClosingMs.
void TTCPHttpThrd::Close() {
  fState = TState::Closing;
  fDeadline = QDeadlineTimer(kClosingMs);
  Sock->disconnectFromHost();
  if (Sock->state() == QAbstractSocket::UnconnectedState) End();
}

// Idempotent: the state turns Ended first, so the release and fEnded run once.
void TTCPHttpThrd::End() {
  if (fState == TState::Ended) return;
  fState = TState::Ended;
  fOutStream.reset();
  InputData.clear();
  if (fHeldBody > 0) {
    fServer.ReleaseBody(fHeldBody);
    fHeldBody = 0;
  }
  if (fEnded) fEnded();
}

// Drops the bytes already consumed before fPos, then appends all that is available; a short read
// shrinks fIn back. False means nothing came, which ends Process's loop until the next readyRead.
bool TTCPHttpThrd::ReadMore() {
  const qint64 available = Sock->bytesAvailable();
  if (available <= 0) return false;
  if (fPos > 0) {
    fIn.remove(0, fPos);
    fPos = 0;
  }
  const qsizetype old = fIn.size();
  fIn.resize(old + available);
  const qint64 got = Sock->read(fIn.data() + old, available);
  fIn.resize(old + std::max<qint64>(got, 0));
  return got > 0;
}

// The line excludes the '\n' and one '\r' before it. With no '\n' yet, the buffer is too long only
// beyond kMaxLine + 1 bytes, leaving room for a full line's trailing '\r'.
bool TTCPHttpThrd::NextLine(QByteArray& aLine, bool& bTooLong) {
  const qsizetype eol = fIn.indexOf('\n', fPos);
  if (eol < 0) {
    bTooLong = fIn.size() - fPos > TSocketReader::kMaxLine + 1;
    return false;
  }
  qsizetype end = eol;
  if (end > fPos && fIn[end - 1] == '\r') --end;
  if (end - fPos > TSocketReader::kMaxLine) {
    bTooLong = true;
    return false;
  }
  aLine = fIn.mid(fPos, end - fPos);
  fPos = eol + 1;
  return true;
}

// Drives the Idle, Head and Body states until bytes run out or the state leaves them (Sending,
// WaitRoom, Closing, Ended). fProcessing is needed because Answer calls Pump, which may call
// Process for a pipelined request while this loop runs.
void TTCPHttpThrd::Process() {
  if (fProcessing) return; // an answer finished inside the loop below
  fProcessing = true;
  while (fState == TState::Idle || fState == TState::Head || fState == TState::Body) {
    if (fState == TState::Body) {
      if (!ReadBody()) break;
      continue;
    }
    if (fState == TState::Idle && fPos < fIn.size()) {
      // The next request has begun: its head has a short deadline of its own.
      fState = TState::Head;
      // The head must arrive within min(fWaitMs, kHeadMs), even on a long keep-alive.
      fDeadline = QDeadlineTimer(std::min(fWaitMs, kHeadMs));
      fGotRequestLine = false;
    }
    QByteArray line;
    bool tooLong = false;
    if (!NextLine(line, tooLong)) {
      if (tooLong) {
        Abort();
        break;
      }
      // A missing line ends the loop only when the socket has nothing more; otherwise the new
      // bytes are scanned again.
      if (!ReadMore()) break;
      continue;
    }
    if (fState == TState::Idle) fState = TState::Head;
    if (!fGotRequestLine)
      BeginRequest(line);
    else
      HeadLine(line);
  }
  fProcessing = false;
}

void TTCPHttpThrd::BeginRequest(const QByteArray& aLine) {
  // Stray line ends between requests are skipped, but not without end.
  if (aLine.isEmpty()) {
    // Up to four empty lines in a row are skipped; the fifth aborts.
    if (++fEmptyLines > 4) Abort();
    return;
  }
  fEmptyLines = 0;
  // simplified collapses runs of blanks, so the words are method, URI and an optional protocol.
  const QList<QByteArray> words = aLine.simplified().split(' ');
  if (words.size() < 2 || words[0].isEmpty() || words[1].isEmpty()) {
    Abort();
    return;
  }
  const QByteArray protocol = words.size() > 2 ? words[2] : QByteArray();
  fHasProtocol = !protocol.isEmpty();
  // A request line without a protocol has no header lines, so its head ends at once below.
  if (fHasProtocol && !protocol.startsWith("HTTP/") && !protocol.startsWith("HTTPS/")) {
    Abort();
    return;
  }
  // Only "1.1" after the slash counts: "HTTP/1.0" and "HTTP/2" both give false.
  fHttp11 = fHasProtocol && protocol.mid(protocol.indexOf('/') + 1) == "1.1";
  fAsksClose = false;
  fAsksKeepAlive = false;
  fMethod = words[0];
  fUri = QString::fromUtf8(words[1]);
  fGotRequestLine = true;
  fRequestTimer.start();
  // Headers[0] is the request line; Dispatch starts from index 1.
  Headers = QStringList{QString::fromUtf8(aLine)};
  fHeaderBytes = 0;
  fLength = -1;
  fChunked = false;
  if (!fHasProtocol) EndOfHead();
}

void TTCPHttpThrd::HeadLine(const QByteArray& aLine) {
  if (aLine.isEmpty()) {
    EndOfHead();
    return;
  }
  // Only line contents count toward the byte limit, not their line ends.
  fHeaderBytes += aLine.size();
  if (Headers.size() > TWebServer::kMaxHeaderLines || fHeaderBytes > TWebServer::kMaxHeaderBytes) {
    Abort();
    return;
  }
  // A repeated Content-Length with the same value is accepted.
  if (const std::optional<qint64> value = ContentLengthOf(aLine)) {
    // Two different lengths leave no way to tell where the body ends.
    if (fLength >= 0 && *value != fLength) {
      Abort();
      return;
    }
    fLength = *value;
  }
  static constexpr char kConnection[] = "CONNECTION:";
  if (qstrnicmp(aLine.constData(), kConnection, sizeof(kConnection) - 1) == 0)
    for (const QByteArray& option : aLine.mid(sizeof(kConnection) - 1).split(',')) {
      const QByteArray word = option.trimmed().toLower();
      if (word == "close") fAsksClose = true;
      if (word == "keep-alive") fAsksKeepAlive = true;
    }
  static constexpr char kTransferEncoding[] = "TRANSFER-ENCODING:";
  // Any Transfer-Encoding header marks the request chunked, whatever its value.
  if (qstrnicmp(aLine.constData(), kTransferEncoding, sizeof(kTransferEncoding) - 1) == 0)
    fChunked = true;
  Headers << QString::fromUtf8(aLine);
}

// A body is kept only for a prefix handler or a named procedure known as a module or registered;
// "preview" and file requests never keep one.
bool TTCPHttpThrd::TakesBody() const {
  if (fServer.HasPrefixProc(fUri)) return true;
  const QString name = WebProcName(fUri).toLower();
  if (name.isEmpty() || name == u"preview") return false;
  return fSettings->Modules.contains(name) || fServer.HasWebProc(name);
}

void TTCPHttpThrd::EndOfHead() {
  // The next line read will be a new request line.
  fGotRequestLine = false;
  if (fChunked) {
    // The body's end cannot be told without decoding the chunks, and what
    // follows must never be read as a request: answer and close.
    TResponse response;
    response.Status = 400;
    response.Body = "false";
    response.Lines << "Content-type: text/plain";
    response.Close = true;
    response.LogName = QStringLiteral("_chunked");
    Answer(std::move(response));
    return;
  }
  // Checked before any byte of the body is read.
  if (fLength > TWebServer::kMaxBody) {
    Abort(); // no answer, as for any request the server will not take
    return;
  }
  if (fLength <= 0) {
    Answer(Dispatch(fMethod, fUri, Headers, {}, fIp));
    return;
  }
  if (!TakesBody()) {
    // A large unwanted body is not read, so the connection closes after the answer; a small one is
    // read and dropped so the connection can carry the next request.
    if (fLength > kMaxIgnoredBody) {
      // Not worth reading: answer without it and close.
      TResponse response = Dispatch(fMethod, fUri, Headers, {}, fIp);
      response.Close = true;
      Answer(std::move(response));
      return;
    }
    fDiscardBody = true;
    fReceived = 0;
    fState = TState::Body;
    fDeadline = QDeadlineTimer(fWaitMs);
    return;
  }
  fDiscardBody = false;
  // The reservation bounds the memory held by all bodies. In WaitRoom the loop in Process stops,
  // so nothing more is read until Tick gets room or kBodyRoomWaitMs expires.
  if (fServer.ReserveBody(fLength)) {
    StartBody();
  } else {
    // Nothing more is read from this client until there is room.
    fState = TState::WaitRoom;
    fDeadline = QDeadlineTimer(kBodyRoomWaitMs);
  }
}

// The deadline grows with the body: fWaitMs plus fLength * 1000 / kMinBodyRate milliseconds.
void TTCPHttpThrd::StartBody() {
  fHeldBody = fLength;
  InputData = QByteArray(qsizetype(fLength), Qt::Uninitialized);
  fReceived = 0;
  fState = TState::Body;
  fDeadline = QDeadlineTimer(fWaitMs + fLength * 1000 / kMinBodyRate);
}

// Bytes already in fIn are taken first, then the rest is read straight into InputData, or skipped
// for a dropped body. False leaves the state Body, so the next readyRead continues where this
// stopped.
bool TTCPHttpThrd::ReadBody() {
  const qint64 buffered = std::min<qint64>(fLength - fReceived, fIn.size() - fPos);
  if (buffered > 0) {
    if (!fDiscardBody) memcpy(InputData.data() + fReceived, fIn.constData() + fPos, buffered);
    fPos += buffered;
    fReceived += buffered;
  }
  while (fReceived < fLength) {
    const qint64 want = fLength - fReceived;
    qint64 got;
    if (fDiscardBody)
      got = Sock->skip(want);
    else
      got = Sock->read(InputData.data() + fReceived, want);
    if (got <= 0) return false;
    fReceived += got;
  }
  // The reservation is released only after Dispatch, once the handler is done with the body.
  QByteArray body = std::move(InputData);
  InputData = QByteArray();
  if (fDiscardBody) body.clear();
  fDiscardBody = false;
  TResponse response = Dispatch(fMethod, fUri, Headers, body, fIp);
  body = QByteArray();
  if (fHeldBody > 0) {
    fServer.ReleaseBody(fHeldBody);
    fHeldBody = 0;
  }
  Answer(std::move(response));
  return true;
}

void TTCPHttpThrd::Answer(TResponse aResponse) {
  // An HTTP/1.1 connection stays open unless the client says "close"; an
  // HTTP/1.0 one only when the client asks for "keep-alive" (RFC 9112, 9.3).
  const bool persistent = fHasProtocol && !fAsksClose && (fHttp11 || fAsksKeepAlive);
  // An answer asking to close, or keep-alive set below 1, closes even a persistent connection.
  const bool close = aResponse.Close || fKeepAlive < 1 || !persistent;
  QByteArray head = (fHttp11 ? "HTTP/1.1 " : "HTTP/1.0 ") + StatusText(aResponse.Status) + "\r\n";
  for (const QByteArray& h : aResponse.Lines) head += h + "\r\n";
  // Small bodies go out with the header in one piece.
  if (aResponse.Stream) {
    // A QBuffer, as FileRequest makes for a cached file, is always taken whole from its position,
    // sharing its bytes; any other stream only when at most kInlineBody bytes remain.
    if (auto* buffer = qobject_cast<QBuffer*>(aResponse.Stream.get())) {
      aResponse.Body = buffer->data().mid(buffer->pos());
      aResponse.Stream.reset();
    } else if (aResponse.Stream->size() - aResponse.Stream->pos() <= kInlineBody) {
      aResponse.Body = aResponse.Stream->readAll();
      aResponse.Stream.reset();
    }
  }
  if (fHasProtocol) {
    // The length is taken before HEAD drops the body, so a HEAD answer announces the length a GET
    // would get.
    const qint64 size = aResponse.Stream ? aResponse.Stream->size() - aResponse.Stream->pos()
                                         : aResponse.Body.size();
    head += "Content-length: " + QByteArray::number(size) + "\r\n";
    if (close)
      head += "Connection: close\r\n";
    else
      head += "Connection: keep-alive\r\nKeep-Alive: timeout=" + QByteArray::number(fKeepAlive) +
              ", max=50\r\n";
    head += "Date: " + CurrentDate() + "\r\nServer: WebServer\r\n";
    if (fSsl) head += "Strict-Transport-Security: max-age=31536000; includeSubDomains\r\n";
    head += "\r\n";
  } else {
    head += "Content-length: 0\r\n\r\n";
  }
  // HEAD and requests without a protocol get the header only.
  if (!fHasProtocol || fMethod == "HEAD") {
    aResponse.Body.clear();
    aResponse.Stream.reset();
  }
  // Logged as status, method, address, handler name, seconds since the request line and URI.
  if (fSettings->LogRequests)
    fServer.WebLog(QString::asprintf("%d %s %s %s %.3fs %s", aResponse.Status, fMethod.constData(),
                                     qPrintable(fIp), qPrintable(aResponse.LogName),
                                     fRequestTimer.elapsed() / 1000.0, qPrintable(fUri)));
  fOut = head;
  fOutBody = aResponse.Body; // shared, not copied
  fOutPos = 0;
  fOutStream = std::move(aResponse.Stream);
  fCloseAfter = close;
  fState = TState::Sending;
  fDeadline = QDeadlineTimer(fSendStallMs);
  Pump();
}

// The part of the answer not yet handed on: the head, then the body.
qsizetype TTCPHttpThrd::OutLeft() const {
  // Example: a 100-byte head, a 1000-byte body and fOutPos 150 leave 950 bytes.
  return fOut.size() + fOutBody.size() - fOutPos;
}

void TTCPHttpThrd::Pump() {
  bool progress = false;
  // A plain connection with nothing queued hands head and body to the system
  // in one call, without copying them into the socket object first.
  if (!fSsl && OutLeft() > 0 && Sock->bytesToWrite() == 0) {
    iovec parts[2];
    int count = 0;
    if (fOutPos < fOut.size())
      parts[count++] = {const_cast<char*>(fOut.constData()) + fOutPos,
                        size_t(fOut.size() - fOutPos)};
    // How far fOutPos reaches into the body: with a 100-byte head and fOutPos 150 this is 50.
    const qsizetype bodyPos = std::max<qsizetype>(0, fOutPos - fOut.size());
    if (bodyPos < fOutBody.size())
      parts[count++] = {const_cast<char*>(fOutBody.constData()) + bodyPos,
                        size_t(fOutBody.size() - bodyPos)};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = size_t(count);
    const ssize_t sent =
        ::sendmsg(int(Sock->socketDescriptor()), &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      fOutPos += sent;
      progress = true;
    } else if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      Abort();
      return;
    }
  }
  // Fills the socket object up to kWriteAhead: first what is left of head and body, then blocks of
  // the stream.
  while (Sock->bytesToWrite() < kWriteAhead) {
    if (OutLeft() > 0) {
      const bool inHead = fOutPos < fOut.size();
      const QByteArray& part = inHead ? fOut : fOutBody;
      const qsizetype at = inHead ? fOutPos : fOutPos - fOut.size();
      const qint64 n = std::min<qint64>(part.size() - at, kWriteAhead);
      const qint64 written = Sock->write(part.constData() + at, n);
      if (written <= 0) break;
      fOutPos += written;
      progress = true;
      continue;
    }
    // A stream is read only after head and body are handed on; an empty read before its end or a
    // short write aborts.
    if (fOutStream && !fOutStream->atEnd()) {
      const QByteArray block = fOutStream->read(kWriteAhead);
      if (block.isEmpty() || Sock->write(block) != block.size()) {
        Abort();
        return;
      }
      progress = true;
      continue;
    }
    break;
  }
  if (progress) {
    fDeadline = QDeadlineTimer(fSendStallMs);
    if (Sock->bytesToWrite() > 0) Sock->flush();
    if (fState != TState::Sending) return; // the flush found the peer gone
  }
  // The answer is done only when everything is handed on and the socket object has sent all it
  // holds; until then bytesWritten calls Pump again.
  const bool queued = OutLeft() == 0 && (!fOutStream || fOutStream->atEnd());
  if (!queued || Sock->bytesToWrite() > 0) return;
  fOut.clear();
  fOutBody.clear();
  fOutPos = 0;
  fOutStream.reset();
  if (fCloseAfter) {
    Close();
    return;
  }
  fState = TState::Idle;
  fDeadline = QDeadlineTimer(fWaitMs);
  // A request that came in meanwhile (pipelined) is read now.
  if (fPos < fIn.size() || Sock->bytesAvailable() > 0) Process();
}

// Builds the query for one request, runs the prefix handler, the named procedure or a file lookup,
// and turns the result into headers, a body or a stream and a status.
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
    // Each header becomes "Name= value", the value keeping its leading blank.
    if (colon >= 0) query.Headers << h.left(colon) + u'=' + h.mid(colon + 1);
  }
  query.FormParams = aBody;
  // InputStreams[0] always holds the whole body as "data"; parts are added only when the body
  // contains "----", and FormField searches from index 1.
  query.InputStreams.append({QStringLiteral("data"), aBody});
  if (aBody.contains("----")) query.InputStreams += SplitMultipart(aBody);

  bool isFile = false;
  bool prefixed = false;
  // A prefix handler returning false falls through to a named procedure or file; an exception
  // answers 500 with its message.
  if (fServer.HasPrefixProc(aUri)) {
    response.LogName = QStringLiteral("_prefix");
    query.Status = 200;
    try {
      prefixed = fServer.CallPrefixProc(query);
    } catch (const std::exception& e) {
      query.OutputText = QByteArray(e.what());
      query.Status = 500;
      query.Output.reset();
      prefixed = true;
    }
  }
  if (prefixed) {
    response.LogName = QStringLiteral("_prefix"); // answered by the prefix handler
  } else if (!name.isEmpty()) {
    response.LogName = name;
    const auto module = fSettings->Modules.constFind(name.toLower());
    const bool hasModule = module != fSettings->Modules.constEnd();
    // A module bound to another port answers 400 with no body and no headers.
    if (hasModule && module->Port != 0 && module->Port != FPort) {
      response.Status = 400;
      return response;
    }
    // The default body is "true", replaced by "false" when the procedure reports failure.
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

  // Without a type, an answer containing "<html" in any case is sent as HTML, any other as plain
  // text.
  if (query.ContentType.isEmpty() && !query.OutputText.isEmpty())
    query.ContentType = query.OutputText.toLower().contains("<html") ? QStringLiteral("text/html")
                                                                     : QStringLiteral("text/plain");
  response.Lines << "Content-type: " + query.ContentType.toUtf8();
  // Only file answers carry cache headers, with no-cache headers when the cache time is 0 or less.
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
  // 303 and 307 still get a Location header but go out as 400.
  response.Status =
      query.Status == 200 || query.Status == 302 || query.Status == 404 ? query.Status : 400;
  if (prefixed && (query.Status == 500 || query.Status == 503)) response.Status = query.Status;
  Q_UNUSED(aMethod);
  return response;
}

void TTCPHttpThrd::FileRequest(const QString& aUri, TQueryInfo& aQuery) {
  const QString& root = fSettings->Root;
  QString file;
  // A URI without any '.' asks for the default document: for "/" the alphabetically first
  // "index.*" file; without one the answer is "ok".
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
    // Drops the leading '/' and the query, then percent-decodes; an empty result from
    // ResolveWebFile answers 404.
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
  // Template files are rendered through Templates and sent as UTF-8 HTML.
  if (TSimpleFileProcessor::Accept(extension)) {
    aQuery.OutputText = fServer.Templates().ReadFile(file).toUtf8();
    aQuery.ContentType = QStringLiteral("text/html; charset=utf-8");
    return;
  }
  aQuery.ContentType = fSettings->ContentTypeOf(extension);
  // Cached bytes go out through a QBuffer, which Answer turns into an inline body.
  if (const std::shared_ptr<const QByteArray> bytes = fServer.CachedFile(file)) {
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(*bytes); // shares the bytes
    buffer->open(QIODevice::ReadOnly);
    aQuery.Output = std::move(buffer);
    return;
  }
  // Any other file is streamed; Answer inlines it when at most kInlineBody bytes remain.
  auto stream = std::make_unique<QFile>(file);
  if (!stream->open(QIODevice::ReadOnly)) {
    aQuery.Status = 404;
    aQuery.OutputText = "ok";
    return;
  }
  aQuery.Output = std::move(stream);
}
