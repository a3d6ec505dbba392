// The HTTP client against the storage service: verification of the peer,
// statuses, bounds, stalls and cancellation.
#include "net/cloud_endpoints.h"
#include "net/http_client.h"

#include "cloud_test_support.h"

#include <QElapsedTimer>
#include <QTcpServer>

#include <atomic>

namespace {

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
  for (const char* url : {"", "ftp://example.org/x", "file:///etc/passwd", "https:///nohost"}) {
    const THttpResult r = client.Get(QString::fromUtf8(url));
    EXPECT_EQ(r.Status, THttpResult::kNoRequest) << url;
    EXPECT_FALSE(r.Error.isEmpty());
  }
}

TEST(HttpClientAddress, NoListenerIsNoConnection) {
  EnsureCoreApplication();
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
  system.CaFile.clear();
  THttpResult unknown = THttpClient(system).Get(url);
  EXPECT_EQ(unknown.Status, THttpResult::kNoConnection);
  EXPECT_TRUE(unknown.TlsRefused);
  // A certificate of the right authority for another host.
  Start(true);
  const THttpResult wrongHost = THttpClient(TestOptions()).Get(CloudListingUrl(Base(), kCode));
  EXPECT_EQ(wrongHost.Status, THttpResult::kNoConnection);
  EXPECT_TRUE(wrongHost.TlsRefused);
  EXPECT_TRUE(wrongHost.Body.isEmpty());
}

TEST_F(HttpClient, StatusesBoundsAndStalls) {
  QFile stored(AreaFile("x.9.cloudFile"));
  ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
  stored.write(QByteArray(4000, 'x'));
  stored.close();
  const QString fileUrl = CloudFileUrl(Base(), kCode, "x.9.cloudFile");
  SetFaults("/cloud/data/" + QByteArray(kCode) +
            "/file/busy status 503\n"
            "/cloud/data/" +
            QByteArray(kCode) + "/file/slow stall 3000\n");

  EXPECT_EQ(THttpClient(TestOptions()).Get(fileUrl).Body.size(), 4000);
  EXPECT_EQ(THttpClient(TestOptions()).Get(CloudFileUrl(Base(), kCode, "none")).Status, 404);
  EXPECT_EQ(THttpClient(TestOptions()).Get(CloudFileUrl(Base(), kCode, "busy")).Status, 503);

  THttpOptions small = TestOptions();
  small.MaxBody = 1000;
  const THttpResult tooLarge = THttpClient(small).Get(fileUrl);
  EXPECT_EQ(tooLarge.Status, THttpResult::kTransportError);
  EXPECT_TRUE(tooLarge.Body.isEmpty());

  // A stall longer than the idle time ends the request; one retry is made.
  THttpOptions quick = TestOptions();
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
  cancellable.IdleTimeoutS = 30;
  cancellable.Cancelled = [&] { return cancel.load(); };
  timer.restart();
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cancel = true;
  });
  const THttpResult cancelled = THttpClient(cancellable).Get(CloudFileUrl(Base(), kCode, "slow"));
  stopper.join();
  EXPECT_EQ(cancelled.Status, THttpResult::kCancelled);
  EXPECT_LT(timer.elapsed(), 2500);
}

} // namespace
