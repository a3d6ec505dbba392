// The threads of the web server: listeners, HTTP(S) connections, forwarders.
//
// Each class is run on its own QThread by TWebServer and ends by itself when
// its peer goes, its waits run out or the server's running flag is cleared.
// TTCPWebServer serves all three listener kinds (HTTP, HTTPS, forwarder).
#pragma once

#include "web/web_server.h"

#include <QByteArray>
#include <QSslConfiguration>
#include <QString>

#include <functional>
#include <memory>

class QAbstractSocket;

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
  void StartConnection(qintptr aSocket, quint16 aPort);

  TWebServer& fServer;
  std::shared_ptr<const TWebServerSettings> fSettings;
  TListenerKind fKind;
  quint16 FPort;
  std::shared_ptr<const QSslConfiguration> fSsl;
  TWebForwarder fFwd;
};

class TTCPHttpThrd {
public:
  TTCPHttpThrd(TWebServer& aServer, std::shared_ptr<const TWebServerSettings> aSettings,
               qintptr aSocket, quint16 aPort, std::shared_ptr<const QSslConfiguration> aSsl);
  void Execute();

  struct TResponse {
    int Status = 200;
    QList<QByteArray> Lines; // response header lines of the dispatch
    QByteArray Body;
    std::unique_ptr<QIODevice> Stream; // the body when set
    bool Close = false;
    QString LogName;
  };
  // The answer to one request; public for the tests of the dispatch.
  TResponse Dispatch(const QByteArray& aMethod, const QString& aUri, const QStringList& aHeaders,
                     const QByteArray& aBody, const QString& aIp);

private:
  void FileRequest(const QString& aUri, TQueryInfo& aQuery);

  TWebServer& fServer;
  std::shared_ptr<const TWebServerSettings> fSettings;
  qintptr fDescriptor;
  quint16 FPort;
  std::shared_ptr<const QSslConfiguration> fSsl; // set for an HTTPS connection
  QString fCanonicalRoot;                        // of the web folder, found once per connection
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
