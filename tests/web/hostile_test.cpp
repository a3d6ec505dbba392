// Requests a hostile or broken client sends: each gets the right answer or a
// closed connection, and the server keeps serving everybody else.
#include "web_test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace {

class HostileRequestTest : public TWebServerFixture {
protected:
  void SetUp() override {
    TWebServerFixture::SetUp();
    fSettings.KeepAlive = 1; // waits of 1.5 s keep the slow cases short
    WriteFile("a.txt", "A");
    WriteFile("sub/b.txt", "B");
    QFile secret(fDir.path() + "/secret.txt");
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("SECRET");
    secret.close();
    ASSERT_TRUE(QFile::link(fDir.path() + "/secret.txt", fRoot + "link.txt"));
    ASSERT_TRUE(QFile::link(fDir.path(), fRoot + "linkdir"));
    fServer->RegisterWebProc(
        [](TQueryInfo& q, quintptr) {
          q.OutputText = QByteArray::number(q.FormParams.size());
          q.Status = 200;
        },
        QStringLiteral("size"));
  }

  void ExpectStillServing() {
    const auto reply = Fetch(Port(), "/a.txt");
    ASSERT_TRUE(reply) << "the server stopped serving";
    EXPECT_EQ(reply->Body, "A");
  }
};

TEST_F(HostileRequestTest, TraversalInEveryFormIsNotFound) {
  StartServer();
  const QByteArray absolute = QFile::encodeName(fDir.path()) + "/secret.txt";
  const QByteArray uris[] = {
      "/../secret.txt",     "/sub/../../secret.txt",
      "/%2e%2e/secret.txt", "/%2E%2E%2Fsecret.txt",
      "/..%5csecret.txt",   "/sub\\..\\..\\secret.txt",
      "/....//secret.txt",  "/%252e%252e/secret.txt",
      "/" + absolute,       "/" + absolute.toPercentEncoding(),
      "/link.txt",          "/linkdir/secret.txt",
      "/a.txt%00.jpg",      "/sub/.",
  };
  for (const QByteArray& uri : uris) {
    SCOPED_TRACE(uri.toStdString());
    const auto reply = Fetch(Port(), uri);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->StatusLine, "HTTP/1.0 404 Not Found");
    EXPECT_FALSE(reply->Body.contains("SECRET"));
  }
  // Dot segments that stay inside are fine.
  const auto inside = Fetch(Port(), "/sub/./b.txt");
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->Body, "B");
}

TEST_F(HostileRequestTest, MalformedAndOversizedRequestsCloseTheConnection) {
  StartServer();
  const QByteArray manyHeaders = QByteArray("X-A: b\r\n").repeated(150);
  struct {
    const char* Name;
    QByteArray Request;
    QByteArray FirstStatus; // empty: no answer at all
  } const cases[] = {
      {"request line too long", "GET /" + QByteArray(40000, 'a') + " HTTP/1.1\r\n\r\n", {}},
      {"header line too long",
       "GET /a.txt HTTP/1.1\r\nX: " + QByteArray(40000, 'b') + "\r\n\r\n",
       {}},
      {"too many header lines", "GET /a.txt HTTP/1.1\r\n" + manyHeaders + "\r\n", {}},
      {"body above 32 MiB", "POST /size HTTP/1.1\r\nContent-Length: 33554433\r\n\r\nxx", {}},
      {"conflicting lengths",
       "POST /size HTTP/1.1\r\nContent-Length: 2\r\nContent-length: 3\r\n\r\nabc",
       {}},
      {"unknown protocol", "GET /a.txt FTP/1.0\r\n\r\n", {}},
      {"method only", "GET\r\n", {}},
      {"binary noise", QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n", 13), {}},
      {"body shorter than announced", "POST /size HTTP/1.1\r\nContent-Length: 100\r\n\r\nabc", {}},
      // The surplus is read as the next request line, which is no request.
      {"body longer than announced", "POST /size HTTP/1.1\r\nContent-Length: 3\r\n\r\nabcdefgh\r\n",
       "HTTP/1.0 200 OK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRawClient client(Port());
    client.Send(c.Request);
    if (!c.FirstStatus.isEmpty()) {
      const auto reply = client.Read();
      ASSERT_TRUE(reply);
      EXPECT_EQ(reply->StatusLine, c.FirstStatus);
      EXPECT_EQ(reply->Body, "3");
    }
    EXPECT_FALSE(client.Read(3000)) << "an answer where none was due";
    EXPECT_TRUE(client.WaitClosed(3000));
    ExpectStillServing();
  }
}

TEST_F(HostileRequestTest, BodyOfExactly32MiBIsServed) {
  StartServer();
  TRawClient client(Port());
  const QByteArray body(TWebServer::kMaxBody, 'x');
  ASSERT_TRUE(client.Send("POST /size HTTP/1.1\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body));
  const auto reply = client.Read(10000);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->Body, QByteArray::number(TWebServer::kMaxBody));
}

TEST_F(HostileRequestTest, SlowSenderIsCutOffWhileOthersAreServed) {
  StartServer();
  TRawClient slow(Port());
  ASSERT_TRUE(slow.Send("GET /a.txt HTTP/1.1\r\n"));
  QElapsedTimer timer;
  timer.start();
  bool closed = false;
  // One header byte every 200 ms would never finish the header block.
  while (timer.elapsed() < 5000 && !closed) {
    slow.Send("X");
    ExpectStillServing();
    closed = slow.WaitClosed(200);
  }
  EXPECT_TRUE(closed);
  EXPECT_LT(timer.elapsed(), 3500); // the header deadline of 1.5 s, not the single line
}

TEST_F(HostileRequestTest, ConnectionsAboveTheCapWaitUntilOneEnds) {
  fSettings.MaxConnections = 3;
  fSettings.KeepAlive = 5;
  StartServer();
  std::vector<std::unique_ptr<TRawClient>> idle;
  for (int i = 0; i < 3; ++i) {
    idle.push_back(std::make_unique<TRawClient>(Port()));
    ASSERT_TRUE(idle.back()->Send("GET /a.txt HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(idle.back()->Read()); // served and kept open
  }
  TRawClient waiting(Port());
  ASSERT_TRUE(waiting.Send("GET /a.txt HTTP/1.1\r\n\r\n"));
  EXPECT_FALSE(waiting.Read(600)) << "served above the cap";
  EXPECT_LE(fServer->OpenConnections(), 3);
  idle.front()->Socket().abort();
  const auto reply = waiting.Read(3000);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->Body, "A");
}

} // namespace
