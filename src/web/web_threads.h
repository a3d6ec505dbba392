// The workers of the web server: listeners, HTTP(S) connections, forwarders.
//
// Listeners and forwarded connections run on threads of their own with
// blocking socket waits. HTTP and HTTPS connections do not: each one is a
// non-blocking state machine (TTCPHttpThrd) on one of a few event-loop
// threads (TWebLoops), so an idle keep-alive connection, a slow sender or a
// client that does not read costs a socket and a little memory, never a
// thread. Every state of a connection has a deadline, checked by its loop
// about every 100 ms.
#pragma once

#include "web/web_server.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSslConfiguration>
#include <QString>

#include <functional>
#include <memory>

class QTcpSocket;
class QIODevice;

enum class TListenerKind { Http, Https, Forward };

class TTCPWebServer {
public:
  TTCPWebServer(TWebServer& aServer, std::shared_ptr<const TWebServerSettings> aSettings,
                TListenerKind aKind, quint16 aPort,
                std::shared_ptr<const QSslConfiguration> aSsl = {}, TWebForwarder aFwd = {});
  // Listens and accepts until the server stops; aListening gets the bound port,
  // or 0 when listening failed, before anything is accepted.
  void Execute(const std::function<void(quint16)>& aListening);

private:
  void StartConnection(qintptr aSocket, quint16 aPort, const QByteArray& aPeer);

  TWebServer& fServer;
  std::shared_ptr<const TWebServerSettings> fSettings;
  TListenerKind fKind;
  quint16 FPort;
  std::shared_ptr<const QSslConfiguration> fSsl;
  TWebForwarder fFwd;
};

// One HTTP or HTTPS connection, driven by the signals of its socket on the
// event-loop thread that owns it. Requests on one connection are answered one
// after another; a pipelined request is read only when the answer before it
// has gone out, so a client that sends and never reads fills its own socket
// buffers, not the server's memory.
class TTCPHttpThrd {
public:
  // The longest wait for the whole head of a request once it has begun.
  static constexpr int kHeadMs = 5000;
  // A body must arrive at least this fast (bytes per second), after the
  // ordinary wait.
  static constexpr qint64 kMinBodyRate = 512 * 1024;
  // A body of a request that takes none is read and dropped up to this size;
  // above it the request is answered and the connection closed.
  static constexpr qint64 kMaxIgnoredBody = 64 * 1024;
  // How long a body may wait for room among the bodies held at once.
  static constexpr int kBodyRoomWaitMs = 30000;
  // An answer that makes no progress for the ordinary wait, but at least
  // this long, is given up.
  static constexpr int kMinSendStallMs = 2000;

  TTCPHttpThrd(TWebServer& aServer, std::shared_ptr<const TWebServerSettings> aSettings,
               quint16 aPort, std::shared_ptr<const QSslConfiguration> aSsl, QByteArray aPeer);
  ~TTCPHttpThrd();
  TTCPHttpThrd(const TTCPHttpThrd&) = delete;
  TTCPHttpThrd& operator=(const TTCPHttpThrd&) = delete;

  // Takes over the accepted socket; aEnded runs (on the loop thread) once the
  // connection is over, after which the owner deletes this object.
  void Open(qintptr aSocket, std::function<void()> aEnded);
  // Ends the connection when the deadline of its state has passed, and
  // retries a body that waits for room.
  void Tick();
  // Drops the connection at once (server stop).
  void Abort();

  struct TResponse {
    int Status = 200;
    QList<QByteArray> Lines; // response header lines of the dispatch
    QByteArray Body;
    std::unique_ptr<QIODevice> Stream; // the body when set
    bool Close = false;
    QString LogName;
  };
  // The answer to one request.
  TResponse Dispatch(const QByteArray& aMethod, const QString& aUri, const QStringList& aHeaders,
                     const QByteArray& aBody, const QString& aIp);

private:
  enum class TState { Handshake, Idle, Head, WaitRoom, Body, Sending, Closing, Ended };

  void Process();
  bool ReadMore();
  bool NextLine(QByteArray& aLine, bool& bTooLong);
  void BeginRequest(const QByteArray& aLine);
  void HeadLine(const QByteArray& aLine);
  void EndOfHead();
  bool TakesBody() const;
  void StartBody();
  bool ReadBody();
  void Answer(TResponse aResponse);
  void Pump();
  qsizetype OutLeft() const;
  void Close();
  void End();
  void FileRequest(const QString& aUri, TQueryInfo& aQuery);

  TWebServer& fServer;
  std::shared_ptr<const TWebServerSettings> fSettings;
  quint16 FPort;
  std::shared_ptr<const QSslConfiguration> fSsl; // set for an HTTPS connection
  QByteArray fPeer;                              // the key of the per-address count
  QString fCanonicalRoot;                        // of the web folder, found once per connection
  std::unique_ptr<QTcpSocket> Sock;
  std::function<void()> fEnded;
  QString fIp;
  int fKeepAlive = 0;
  int fWaitMs = 0;
  int fSendStallMs = 0;

  TState fState = TState::Handshake;
  QDeadlineTimer fDeadline;
  QByteArray fIn; // received and not yet consumed
  qsizetype fPos = 0;
  int fEmptyLines = 0;
  bool fProcessing = false;
  bool fGotRequestLine = false;

  // the request being read
  QByteArray fMethod;
  QString fUri;
  bool fHasProtocol = false;
  bool fHttp11 = false;        // the client speaks HTTP/1.1: answered so, persistent by default
  bool fAsksClose = false;     // "Connection: close"
  bool fAsksKeepAlive = false; // "Connection: keep-alive", which an HTTP/1.0 client needs
  QStringList Headers;
  qsizetype fHeaderBytes = 0;
  qint64 fLength = -1;
  bool fChunked = false;
  bool fDiscardBody = false; // read and dropped
  QByteArray InputData;
  qint64 fReceived = 0;
  qint64 fHeldBody = 0; // reserved with the server
  QElapsedTimer fRequestTimer;

  // the answer being sent
  QByteArray fOut;     // the head
  QByteArray fOutBody; // the body, unless it is streamed
  qsizetype fOutPos = 0;
  std::unique_ptr<QIODevice> fOutStream;
  bool fCloseAfter = false;
};

class TTCPForwardThrd {
public:
  static constexpr qint64 kMaxBody = 4194304; // 4 MiB

  TTCPForwardThrd(TWebServer& aServer, qintptr aSocket, TWebForwarder aFwd, bool bLogRequests);
  void Execute();

private:
  TWebServer& fServer;
  qintptr fDescriptor;
  TWebForwarder fFwd;
  bool fLogRequests;
};
