// The HTTP client against the storage service: verification of the peer,
// statuses, bounds, stalls and cancellation.
#include "net/cloud_endpoints.h"
#include "net/http_client.h"

#include "cloud_test_support.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <thread>

#include <atomic>

namespace {

// Trusts the test authority; 5 s to connect and 2 s without data end a request.
THttpOptions TestOptions() {
  THttpOptions options;
  options.CaFile = TestCertificates().Ca;
  options.ConnectTimeoutS = 5;
  options.IdleTimeoutS = 2;
  return options;
}

class HttpClient : public TCloudServiceFixture {};

TEST(HttpClientAddress, RefusesAddressesItCannotRequest) {
  THttpClient client;
  // An empty address, schemes other than HTTP(S) and an HTTPS address without a host are each
  // refused before any request, with an error text.
  for (const char* url : {"", "ftp://example.org/x", "file:///etc/passwd", "https:///nohost"}) {
    const THttpResult r = client.Get(QString::fromUtf8(url));
    EXPECT_EQ(r.Status, THttpResult::kNoRequest) << url;
    EXPECT_FALSE(r.Error.isEmpty());
  }
}

TEST(HttpClientAddress, PlainHttpOnlyToThisComputer) {
  const struct {
    const char* Url;
    bool Allowed;
  } cases[] = {{"https://sluzba.example/cloud/", true},
               {"http://127.0.0.1:8080/cloud/", true},
               {"http://localhost/cloud/", true},
               {"http://[::1]:80/cloud/", true},
               {"http://192.0.2.1:9/cloud/", false},
               {"http://sluzba.example/cloud/", false},
               {"HTTP://10.0.0.1/cloud/?dir=data/abc", false}};
  THttpOptions options;
  // A one-second connect time and no retries keep the run short should a request not be refused.
  options.ConnectTimeoutS = 1;
  options.Retries = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(AllowedServiceAddress(QString::fromLatin1(c.Url)), c.Allowed) << c.Url;
    if (c.Allowed) continue;
    // Refused before anything is sent, the code in the address included.
    const THttpResult r = THttpClient(options).Get(QString::fromLatin1(c.Url));
    EXPECT_EQ(r.Status, THttpResult::kNoRequest) << c.Url;
    // Posting is refused for the same addresses as getting.
    const THttpResult p = THttpClient(options).PostForm(QString::fromLatin1(c.Url), {});
    EXPECT_EQ(p.Status, THttpResult::kNoRequest) << c.Url;
  }
}

TEST(HttpClientAddress, NoListenerIsNoConnection) {
  EnsureCoreApplication();
  // Reserves a free loopback port and closes it at once, so a connection to it finds no listener
  // and is refused.
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
  const quint16 port = probe.serverPort();
  probe.close();
  THttpOptions options = TestOptions();
  options.Retries = 0;
  const THttpResult r =
      THttpClient(options).Get(QStringLiteral("https://127.0.0.1:%1/cloud/").arg(port));
  EXPECT_EQ(r.Status, THttpResult::kNoConnection);
}

TEST_F(HttpClient, VerifiesThePeer) {
  const QString url = CloudListingUrl(Base(), kCode);
  EXPECT_EQ(THttpClient(TestOptions()).Get(url).Status, 200);
  // Without the test authority the peer is unknown.
  THttpOptions system = TestOptions();
  // With no file given the client relies on the authorities of the system, which lack the test
  // authority.
  system.CaFile.clear();
  THttpResult unknown = THttpClient(system).Get(url);
  EXPECT_EQ(unknown.Status, THttpResult::kNoConnection);
  EXPECT_TRUE(unknown.TlsRefused);
  EXPECT_EQ(unknown.Tls, TTlsFault::UnknownAuthority);
  // Certificates of the right authority for another host, and out of date.
  for (TCert cert : {TCert::WrongHost, TCert::Expired}) {
    // Start restarts the service with the chosen certificate; TearDown stops the last one.
    Start(cert);
    const THttpResult refused = THttpClient(TestOptions()).Get(CloudListingUrl(Base(), kCode));
    EXPECT_EQ(refused.Status, THttpResult::kNoConnection) << int(cert);
    EXPECT_TRUE(refused.TlsRefused) << int(cert);
    EXPECT_EQ(refused.Tls, cert == TCert::Expired ? TTlsFault::Expired : TTlsFault::WrongName);
    EXPECT_TRUE(refused.Body.isEmpty());
    if (cert == TCert::Expired)
      EXPECT_TRUE(refused.Error.contains(u"expired")) << refused.Error.toStdString();
  }
}

// A raw server on a thread of its own that answers one connection with aReply
// and closes it.
class TOneReply {
public:
  // The server listens and records its port here, then moveToThread(nullptr) drops its thread
  // affinity so the worker thread can use its blocking calls.
  explicit TOneReply(QByteArray aReply) {
    EnsureCoreApplication();
    EXPECT_TRUE(fServer.listen(QHostAddress::LocalHost));
    fPort = fServer.serverPort();
    fServer.moveToThread(nullptr);
    // The worker waits up to 10 s for one connection, waits for the request to arrive, writes the
    // reply and disconnects; the destructor joins it, so leaving a test block waits for that
    // exchange.
    fThread = std::thread([this, reply = std::move(aReply)] {
      if (!fServer.waitForNewConnection(10000)) return;
      std::unique_ptr<QTcpSocket> socket(fServer.nextPendingConnection());
      socket->waitForReadyRead(5000);
      socket->write(reply);
      socket->waitForBytesWritten(5000);
      socket->disconnectFromHost();
    });
  }
  ~TOneReply() { fThread.join(); }
  QString Url() const { return QStringLiteral("http://127.0.0.1:%1/x.png").arg(fPort); }

private:
  QTcpServer fServer;
  quint16 fPort = 0;
  std::thread fThread;
};

TEST(HttpClientAddress, ACutAnswerNeverReplacesAFile) {
  QTemporaryDir dir;
  const QString target = dir.path() + "/x.png";
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("original");
  file.close();
  THttpOptions options;
  options.Retries = 0;
  {
    // The header promises 1000 bytes but 11 follow before the close, so the answer is cut and the
    // existing file must remain.
    TOneReply server("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly a part");
    const THttpResult cut = THttpClient(options).GetToFile(server.Url(), target);
    EXPECT_EQ(cut.Status, THttpResult::kTransportError);
  }
  {
    TOneReply server("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nwhole");
    EXPECT_EQ(THttpClient(options).GetToFile(server.Url(), target).Status, 200);
  }
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Only the complete answer replaced the file, and no other file was left in the folder.
  EXPECT_EQ(file.readAll(), "whole");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"x.png"});
}

TEST_F(HttpClient, StatusesBoundsAndStalls) {
  QFile stored(AreaFile("x.9.cloudFile"));
  ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
  // 4000 bytes, above the body limit set below.
  stored.write(QByteArray(4000, 'x'));
  stored.close();
  const QString fileUrl = CloudFileUrl(Base(), kCode, "x.9.cloudFile");
  // Two fault lines: the path ending "busy" answers with status 503 and the one ending "slow"
  // stalls with argument 3000.
  SetFaults("/cloud/data/" + QByteArray(kCode) +
            "/file/busy status 503\n"
            "/cloud/data/" +
            QByteArray(kCode) + "/file/slow stall 3000\n");

  EXPECT_EQ(THttpClient(TestOptions()).Get(fileUrl).Body.size(), 4000);
  EXPECT_EQ(THttpClient(TestOptions()).Get(CloudFileUrl(Base(), kCode, "none")).Status, 404);
  EXPECT_EQ(THttpClient(TestOptions()).Get(CloudFileUrl(Base(), kCode, "busy")).Status, 503);

  THttpOptions small = TestOptions();
  // A body limit of 1000 below the file's 4000 bytes ends the request with no body returned.
  small.MaxBody = 1000;
  const THttpResult tooLarge = THttpClient(small).Get(fileUrl);
  EXPECT_EQ(tooLarge.Status, THttpResult::kTransportError);
  EXPECT_TRUE(tooLarge.Body.isEmpty());

  // A stall longer than the idle time ends the request; one retry is made.
  THttpOptions quick = TestOptions();
  // With a one-second idle limit and one retry, two attempts take about 2 s in all, below the 2900
  // ms bound, while the stall is still going on.
  quick.IdleTimeoutS = 1;
  quick.Retries = 1;
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(THttpClient(quick).Get(CloudFileUrl(Base(), kCode, "slow")).Status,
            THttpResult::kTransportError);
  EXPECT_LT(timer.elapsed(), 2900);

  // Cancelling ends a stalled request at once.
  std::atomic<bool> cancel{false};
  THttpOptions cancellable = TestOptions();
  // An idle limit of 30 s, so only the cancellation can end the request within the 2500 ms bound.
  cancellable.IdleTimeoutS = 30;
  cancellable.Cancelled = [&] { return cancel.load(); };
  timer.restart();
  // Sets the flag after 300 ms while the request is stalled; the client polls it through
  // Cancelled.
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cancel = true;
  });
  const THttpResult cancelled = THttpClient(cancellable).Get(CloudFileUrl(Base(), kCode, "slow"));
  // Joined before the checks so the thread never outlives the captured flag.
  stopper.join();
  EXPECT_EQ(cancelled.Status, THttpResult::kCancelled);
  EXPECT_LT(timer.elapsed(), 2500);
}

} // namespace
