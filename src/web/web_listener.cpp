// Listener threads and forwarded connections.
#include "web/socket_io.h"
#include "web/web_threads.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <arpa/inet.h>
#include <deque>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Keeps accepted sockets instead of wrapping them in QTcpSocket objects of the
// listener's thread; each connection thread makes its own socket object.
class TAcceptServer : public QTcpServer {
public:
  // Descriptors accepted but not yet handed to a connection, oldest first.
  std::deque<qintptr> fAccepted;

protected:
  void incomingConnection(qintptr aSocket) override { fAccepted.push_back(aSocket); }
};

// Used both as the pending-connection limit and as the size of the system's listen queue.
constexpr int kBacklog = 1024;

// The address a connection comes from, as the key of the per-address count.
QByteArray PeerOf(qintptr aSocket) {
  // Yields the raw address bytes: 4 for IPv4 and 16 for IPv6. It is empty when getpeername fails
  // or the address family is any other.
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (::getpeername(int(aSocket), reinterpret_cast<sockaddr*>(&address), &size) != 0) return {};
  if (address.ss_family == AF_INET)
    return QByteArray(
        reinterpret_cast<const char*>(&reinterpret_cast<const sockaddr_in&>(address).sin_addr), 4);
  if (address.ss_family == AF_INET6)
    return QByteArray(
        reinterpret_cast<const char*>(&reinterpret_cast<const sockaddr_in6&>(address).sin6_addr),
        16);
  return {};
}

// Used only in log lines; any value other than Http and Https is named "Forward".
const char* KindName(TListenerKind aKind) {
  switch (aKind) {
  case TListenerKind::Http:
    return "HTTP";
  case TListenerKind::Https:
    return "HTTPS";
  default:
    return "Forward";
  }
}

} // namespace

TTCPWebServer::TTCPWebServer(TWebServer& aServer,
                             std::shared_ptr<const TWebServerSettings> aSettings,
                             TListenerKind aKind, quint16 aPort,
                             std::shared_ptr<const QSslConfiguration> aSsl, TWebForwarder aFwd)
    : fServer(aServer), fSettings(std::move(aSettings)), fKind(aKind), FPort(aPort),
      fSsl(std::move(aSsl)), fFwd(std::move(aFwd)) {}

// aListening is called exactly once. It gets 0 when listening fails, otherwise the bound port,
// which differs from FPort when FPort is 0 and the system picks one.
void TTCPWebServer::Execute(const std::function<void(quint16)>& aListening) {
  const std::atomic<bool>& running = fServer.RunningFlag();
  TAcceptServer Sock;
  Sock.setMaxPendingConnections(kBacklog);
  // A burst of clients waits in the system's queue instead of being refused.
  Sock.setListenBacklogSize(kBacklog);
  if (!Sock.listen(fSettings->BindAddress, FPort)) {
    fServer.WebLog(QStringLiteral("%1 cannot listen on %2: %3")
                       .arg(QLatin1StringView(KindName(fKind)))
                       .arg(FPort)
                       .arg(Sock.errorString()));
    aListening(0);
    return;
  }
  const quint16 port = Sock.serverPort();
  fServer.WebLog(
      QStringLiteral("%1 listening on %2.").arg(QLatin1StringView(KindName(fKind))).arg(port));
  aListening(port);

  // A setting below 1 still allows one connection.
  const int cap = std::max(1, fSettings->MaxConnections);
  while (running.load() && !QThread::currentThread()->isInterruptionRequested()) {
    // At the cap, accepted sockets wait here and new ones in the system's
    // backlog until a connection ends.
    while (!Sock.fAccepted.empty() && fServer.OpenConnections() < cap) {
      const qintptr socket = Sock.fAccepted.front();
      Sock.fAccepted.pop_front();
      const QByteArray peer = PeerOf(socket);
      // One address cannot take every connection for itself.
      if (!fServer.AdmitConnection(peer, std::max(1, fSettings->MaxConnectionsPerAddress))) {
        ::close(int(socket));
        continue;
      }
      StartConnection(socket, port, peer);
    }
    // While sockets are waiting, the loop sleeps instead of calling waitForNewConnection, which
    // would only accept more sockets into the queue.
    if (!Sock.fAccepted.empty() || fServer.OpenConnections() >= cap) {
      QThread::msleep(20);
      continue;
    }
    // The 100 ms wait bounds how long a cleared running flag goes unnoticed.
    Sock.waitForNewConnection(100);
  }
  Sock.close();
  // Descriptors that never reached a connection are closed here; no socket object was made for
  // them.
  for (qintptr s : Sock.fAccepted) ::close(int(s));
  switch (fKind) {
  case TListenerKind::Http:
    fServer.WebLog(QStringLiteral("HTTP WebServer ended."));
    break;
  case TListenerKind::Https:
    fServer.WebLog(QStringLiteral("WebServer HTTPS ended."));
    break;
  case TListenerKind::Forward:
    fServer.WebLog(QStringLiteral("Forward WebServer ended."));
    break;
  }
}

void TTCPWebServer::StartConnection(qintptr aSocket, quint16 aPort, const QByteArray& aPeer) {
  // A forwarded connection runs a TTCPForwardThrd through the server's StartConnection. The lambda
  // takes its own copies of the forwarder and the log setting, and a pointer to the server.
  if (fKind == TListenerKind::Forward)
    fServer.StartConnection(
        [server = &fServer, aSocket, fwd = fFwd, log = fSettings->LogRequests] {
          TTCPForwardThrd(*server, aSocket, fwd, log).Execute();
        },
        aPeer);
  else
    fServer.AdoptConnection(aSocket, fSettings, aPort, fSsl, aPeer);
}

// --- TTCPForwardThrd --------------------------------------------------------------

TTCPForwardThrd::TTCPForwardThrd(TWebServer& aServer, qintptr aSocket, TWebForwarder aFwd,
                                 bool bLogRequests)
    : fServer(aServer), fDescriptor(aSocket), fFwd(std::move(aFwd)), fLogRequests(bLogRequests) {}

namespace {

// Each header line may take one second; sends and the body get five seconds each.
constexpr int kForwardWaitMs = 1000;

// Relays one header block and the body its length announces from aFrom to aTo.
bool RelayMessage(TSocketReader& aFrom, QAbstractSocket& aTo, const std::atomic<bool>& aRunning) {
  QByteArray block;
  // Stays -1 when no Content-Length line arrives; when there are several, the last one wins.
  qint64 length = -1;
  int lines = 0;
  for (;;) {
    QByteArray line;
    const TReadResult r = aFrom.ReadLine(line, QDeadlineTimer(kForwardWaitMs));
    if (r == TReadResult::TooLong || r == TReadResult::Stopped) return false;
    // A timeout or close after some lines ends the header block just as an empty line would, and
    // the block is still sent.
    if (r != TReadResult::Ok || line.isEmpty()) break;
    if (++lines > TWebServer::kMaxHeaderLines) return false;
    if (const std::optional<qint64> value = ContentLengthOf(line)) length = *value;
    block += line + "\r\n";
  }
  // When nothing was read, or the first line was empty, nothing is relayed.
  if (lines == 0) return false;
  block += "\r\n";
  if (!SendAll(aTo, block, QDeadlineTimer(kForwardWaitMs * 5), aRunning)) return false;
  // A length of 0, or -1 for an unreadable value, means there is no body.
  if (length < 1) return true;
  if (length > TTCPForwardThrd::kMaxBody) return false;
  QByteArray body;
  if (aFrom.ReadBytes(qsizetype(length), body, QDeadlineTimer(kForwardWaitMs * 5)) !=
      TReadResult::Ok)
    return false;
  return SendAll(aTo, body, QDeadlineTimer(kForwardWaitMs * 5), aRunning);
}

} // namespace

void TTCPForwardThrd::Execute() {
  const std::atomic<bool>& running = fServer.RunningFlag();
  QTcpSocket Sock;
  // The descriptor becomes a socket owned by this thread.
  if (!Sock.setSocketDescriptor(fDescriptor)) return;
  QElapsedTimer timer;
  timer.start();
  const QString ip = Sock.peerAddress().toString();
  QTcpSocket dest;
  dest.connectToHost(fFwd.DestAdr, fFwd.DestPort);
  // One request is relayed to the destination and, only if that worked, one answer is relayed
  // back; then both sides are closed.
  if (dest.waitForConnected(5000)) {
    TSocketReader fromClient(Sock, running), fromDest(dest, running);
    if (RelayMessage(fromClient, dest, running)) RelayMessage(fromDest, Sock, running);
  }
  dest.close();
  Sock.disconnectFromHost();
  // The short wait gives pending data and the close time to go out.
  if (Sock.state() != QAbstractSocket::UnconnectedState) Sock.waitForDisconnected(100);
  // Logs the client address, the destination and the elapsed time in seconds.
  if (fLogRequests)
    fServer.WebLog(
        QString::asprintf("F(%s->%s) %.3fs", qPrintable(ip),
                          qPrintable(fFwd.DestAdr + u':' + QString::number(fFwd.DestPort)),
                          timer.elapsed() / 1000.0));
}
