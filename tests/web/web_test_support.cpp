/*
 * Backs the web tests with a process-wide Qt application made once, a blocking socket client that
 * parses HTTP replies out of its own buffer, and a gtest fixture. SetUp gives each test a fresh
 * temporary web root and an unstarted server; a test adjusts fSettings, calls StartServer, then
 * reaches the server through Port, Fetch or TRawClient. TearDown destroys the server while the
 * temporary folder still exists.
 */
#include "web_test_support.h"

#include "graphics/jpeg_io.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

void EnsureApplication() {
  // QCoreApplication allows one instance per process, so later calls return early.
  if (QCoreApplication::instance()) return;
  // Static because Qt keeps references to argc and argv for the application's whole life.
  static int argc = 1;
  static char name[] = "kaleno_web_tests";
  static char* argv[] = {name, nullptr};
  new QCoreApplication(argc, argv); // lives for the whole test run
}

TRawClient::TRawClient(quint16 aPort, const QString& aHost, const QString& aFrom)
    : fSocket(std::make_unique<QTcpSocket>()) {
  if (!aFrom.isEmpty()) fSocket->bind(QHostAddress(aFrom));
  fSocket->connectToHost(aHost, aPort);
  // The outcome is not returned here; callers that care check Connected().
  fSocket->waitForConnected(3000);
}

bool TRawClient::Send(const QByteArray& aBytes) {
  // write accepting fewer bytes than asked counts as failure; after that each wait for the buffer
  // to drain may take up to 3 s.
  if (fSocket->write(aBytes) != aBytes.size()) return false;
  while (fSocket->bytesToWrite() > 0)
    if (!fSocket->waitForBytesWritten(3000)) return false;
  return true;
}

bool TRawClient::Fill(int aTimeoutMs) {
  // Bytes already received are taken without waiting.
  if (fSocket->bytesAvailable() == 0 && !fSocket->waitForReadyRead(aTimeoutMs)) return false;
  fBuffer += fSocket->readAll();
  return true;
}

std::optional<THttpReply> TRawClient::Read(int aTimeoutMs, bool bHead) {
  qsizetype end;
  // Example: HTTP/1.1 200 OK CRLF Content-Length: 3 CRLF CRLF abc puts end at the first CRLF CRLF;
  // the header text is split on LF, each line trimmed of its CR, end + 4 bytes are dropped, and
  // the body loop takes abc. Any further bytes stay in fBuffer for the next Read on a kept-alive
  // connection.
  while ((end = fBuffer.indexOf("\r\n\r\n")) < 0)
    if (!Fill(aTimeoutMs)) return std::nullopt;
  THttpReply reply;
  const QList<QByteArray> lines = fBuffer.left(end).split('\n');
  fBuffer.remove(0, end + 4);
  reply.StatusLine = lines.front().trimmed();
  qsizetype length = 0;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    reply.HeaderLines << line;
    const qsizetype colon = line.indexOf(':');
    const QByteArray name = line.left(colon).toLower();
    // A repeated header name keeps its last value in Headers, while HeaderLines keeps every line.
    reply.Headers.insert(name, line.mid(colon + 1).trimmed());
    if (name == "content-length" && !bHead) length = line.mid(colon + 1).trimmed().toLongLong();
  }
  while (fBuffer.size() < length)
    if (!Fill(aTimeoutMs)) return std::nullopt;
  reply.Body = fBuffer.left(length);
  fBuffer.remove(0, length);
  return reply;
}

bool TRawClient::WaitClosed(int aTimeoutMs) {
  QDeadlineTimer deadline(aTimeoutMs);
  while (!deadline.hasExpired()) {
    if (fSocket->state() == QAbstractSocket::UnconnectedState) return true;
    // Waits at least 1 ms and discards whatever arrives, so data sent before the close cannot
    // stall the loop.
    fSocket->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    fSocket->readAll();
  }
  return fSocket->state() == QAbstractSocket::UnconnectedState;
}

std::optional<THttpReply> Fetch(quint16 aPort, const QByteArray& aPath,
                                const QByteArray& aExtraHeaders) {
  TRawClient client(aPort);
  // aExtraHeaders goes just before the blank line, so each of its lines must end in CRLF, as in
  // Cookie: a=b CRLF.
  if (!client.Send("GET " + aPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + aExtraHeaders + "\r\n"))
    return std::nullopt;
  return client.Read();
}

void TWebServerFixture::SetUp() {
  EnsureApplication();
  ASSERT_TRUE(fDir.isValid());
  // The trailing slash lets WriteFile and the tests append names directly.
  fRoot = fDir.path() + QStringLiteral("/Web/");
  ASSERT_TRUE(QDir().mkpath(fRoot));
  fSettings.Http = {0};
  fSettings.Root = fRoot;
  fSettings.BindAddress = QHostAddress::LocalHost;
  fServer = std::make_unique<TWebServer>();
  fServer->SetPreviewFolder(fRoot);
}

void TWebServerFixture::TearDown() {
  fServer.reset();
}

void TWebServerFixture::StartServer() {
  fServer->Start(fSettings);
  ASSERT_FALSE(fServer->HttpPorts().isEmpty()) << fServer->Log().join(u'\n').toStdString();
}

quint16 TWebServerFixture::Port() const {
  return fServer->HttpPorts().value(0);
}

void TWebServerFixture::WriteFile(const QString& aName, const QByteArray& aContent) {
  const QString path = fRoot + aName;
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(aContent);
}

QByteArray SolidJpeg(quint32 aColor, int aWidth, int aHeight) {
  // Converting to size_t before the multiply keeps width times height from overflowing int.
  std::vector<uint32_t> pixels(size_t(aWidth) * aHeight, aColor);
  return EncodeJPEG(pixels.data(), aWidth, aHeight, aWidth, 90);
}
