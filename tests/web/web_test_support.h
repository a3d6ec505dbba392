// Helpers of the web server tests: a server on 127.0.0.1 with a free port and
// a web folder of its own, and a raw blocking HTTP client.
#pragma once

#include "web/web_server.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMap>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// The Qt application object the network classes expect.
void EnsureApplication();

struct THttpReply {
  QByteArray StatusLine;
  QMap<QByteArray, QByteArray> Headers; // lower-case names
  QList<QByteArray> HeaderLines;
  QByteArray Body;
  QByteArray Header(const QByteArray& aName) const { return Headers.value(aName.toLower()); }
};

class TRawClient {
public:
  // aFrom: the local address to connect from (another loopback address plays
  // another computer); any when empty.
  explicit TRawClient(quint16 aPort, const QString& aHost = QStringLiteral("127.0.0.1"),
                      const QString& aFrom = {});
  explicit TRawClient(std::unique_ptr<QTcpSocket> aConnected) : fSocket(std::move(aConnected)) {}
  bool Connected() const { return fSocket->state() == QAbstractSocket::ConnectedState; }
  bool Send(const QByteArray& aBytes);
  // Reads one response; the body by its Content-length (none with bHead, the
  // answer to HEAD). Empty on close or time-out.
  std::optional<THttpReply> Read(int aTimeoutMs = 5000, bool bHead = false);
  // True when the server closes the connection within the time.
  bool WaitClosed(int aTimeoutMs = 5000);
  QTcpSocket& Socket() { return *fSocket; }

private:
  bool Fill(int aTimeoutMs);
  std::unique_ptr<QTcpSocket> fSocket;
  QByteArray fBuffer;
};

// One request on a new connection.
std::optional<THttpReply> Fetch(quint16 aPort, const QByteArray& aPath,
                                const QByteArray& aExtraHeaders = {});

class TWebServerFixture : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  // Starts fServer with fSettings (root = fRoot, port 0 on 127.0.0.1).
  void StartServer();
  quint16 Port() const;
  void WriteFile(const QString& aName, const QByteArray& aContent);

  QTemporaryDir fDir;
  QString fRoot;
  TWebServerSettings fSettings;
  std::unique_ptr<TWebServer> fServer;
};

// A small JPEG of one colour.
QByteArray SolidJpeg(quint32 aColor, int aWidth = 40, int aHeight = 60);
