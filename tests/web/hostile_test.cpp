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
    EXPECT_EQ(reply->StatusLine, "HTTP/1.1 404 Not Found");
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
       "HTTP/1.1 200 OK"},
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

namespace {

// Clients that hold connections without completing them: idle keep-alive
// ones, slow senders and pipeliners that never read. Together they are more
// than a thread per connection could carry, yet everybody else is served.
TEST_F(HostileRequestTest, SlowIdleAndNonReadingClientsDoNotTakeTheServerOffline) {
  WriteFile("big.bin", QByteArray(1024 * 1024, 'b'));
  StartServer();
  std::vector<std::unique_ptr<TRawClient>> idle, slow, deaf;
  for (int i = 0; i < 100; ++i) {
    idle.push_back(std::make_unique<TRawClient>(Port(), "127.0.0.1", "127.0.0.2"));
    ASSERT_TRUE(idle.back()->Send("GET /a.txt HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(idle.back()->Read());
    slow.push_back(std::make_unique<TRawClient>(Port(), "127.0.0.1", "127.0.0.3"));
    ASSERT_TRUE(slow.back()->Send("GET /a.txt HTTP/1.1\r\nX-Slow: "));
  }
  for (int i = 0; i < 40; ++i) {
    deaf.push_back(std::make_unique<TRawClient>(Port(), "127.0.0.1", "127.0.0.4"));
    deaf.back()->Socket().write(QByteArray("GET /big.bin HTTP/1.1\r\n\r\n").repeated(32));
    deaf.back()->Socket().flush();
  }
  for (int i = 0; i < 10; ++i) {
    for (auto& s : slow) s->Socket().write("x");
    for (auto& s : slow) s->Socket().flush();
    QElapsedTimer timer;
    timer.start();
    ExpectStillServing();
    EXPECT_LT(timer.elapsed(), 2000) << "a normal request waited behind the slow ones";
  }
  // Slow senders and clients that do not read are cut off by their deadlines,
  // idle ones by the keep-alive time (the deaf ones must not be read here).
  QElapsedTimer timer;
  timer.start();
  while (fServer->OpenConnections() > 0 && timer.elapsed() < 6000) QThread::msleep(50);
  EXPECT_EQ(fServer->OpenConnections(), 0);
  ExpectStillServing();
}

TEST_F(HostileRequestTest, OneAddressCannotTakeEveryConnection) {
  fSettings.MaxConnectionsPerAddress = 4;
  StartServer();
  std::vector<std::unique_ptr<TRawClient>> greedy;
  for (int i = 0; i < 4; ++i) {
    greedy.push_back(std::make_unique<TRawClient>(Port(), "127.0.0.1", "127.0.0.2"));
    ASSERT_TRUE(greedy.back()->Send("GET /a.txt HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(greedy.back()->Read());
  }
  TRawClient fifth(Port(), "127.0.0.1", "127.0.0.2");
  EXPECT_TRUE(fifth.WaitClosed(2000)) << "a fifth connection of one address was kept";
  ExpectStillServing(); // another address
  greedy.front()->Socket().abort();
  QThread::msleep(300);
  TRawClient again(Port(), "127.0.0.1", "127.0.0.2");
  ASSERT_TRUE(again.Send("GET /a.txt HTTP/1.1\r\n\r\n"));
  const auto reply = again.Read(3000);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->Body, "A");
}

// Answers where the protocol could be misread: a request that hides another
// in its body, HEAD, and bodies sent to routes that take none.
TEST_F(HostileRequestTest, SmugglingHeadAndUnwantedBodies) {
  StartServer();
  struct {
    const char* Name;
    QByteArray Request;
    QByteArray Status, Body, Connection;
    bool ClosedAfter;
  } const cases[] = {
      {"chunked body hiding a request",
       "POST /size HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
       "1a\r\nGET /a.txt HTTP/1.1\r\n\r\n\r\n0\r\n\r\n",
       "HTTP/1.1 400 Bad Request", "false", "close", true},
      {"chunked with a length too",
       "POST /size HTTP/1.1\r\nContent-Length: 4\r\ntransfer-encoding: chunked\r\n\r\n"
       "0\r\n\r\nGET /a.txt HTTP/1.1\r\n\r\n",
       "HTTP/1.1 400 Bad Request", "false", "close", true},
      {"HEAD of a file", "HEAD /a.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK", "", "keep-alive",
       false},
      {"HEAD of the preview page", "HEAD /kaleno HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK", "",
       "keep-alive", false},
      {"small body to a file", "POST /a.txt HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello",
       "HTTP/1.1 200 OK", "A", "keep-alive", false},
      {"large body to a file",
       "POST /a.txt HTTP/1.1\r\nContent-Length: 30000000\r\n\r\n" + QByteArray(1000, 'z'),
       "HTTP/1.1 200 OK", "A", "close", true},
      {"large body to the preview", "POST /preview HTTP/1.1\r\nContent-Length: 30000000\r\n\r\n",
       "HTTP/1.1 400 Bad Request", "true", "close", true},
      {"large body to a missing file",
       "POST /none.txt HTTP/1.1\r\nContent-Length: 30000000\r\n\r\n", "HTTP/1.1 404 Not Found",
       "ok", "close", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRawClient client(Port());
    client.Send(c.Request);
    const bool head = c.Request.startsWith("HEAD");
    const auto reply = client.Read(5000, head);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->StatusLine, c.Status);
    EXPECT_EQ(reply->Header("Connection"), c.Connection);
    if (head) EXPECT_NE(reply->Header("Content-length"), "0") << "HEAD tells the size of the body";
    EXPECT_EQ(reply->Body, c.Body);
    if (c.ClosedAfter) {
      EXPECT_FALSE(client.Read(1000)) << "a hidden request was answered";
      EXPECT_TRUE(client.WaitClosed(3000));
    } else {
      // Nothing stray is left on the line: the next request is read as one.
      ASSERT_TRUE(client.Send("GET /sub/b.txt HTTP/1.1\r\n\r\n"));
      const auto next = client.Read();
      ASSERT_TRUE(next);
      EXPECT_EQ(next->Body, "B");
    }
  }
}

// Large bodies are held a few at a time; the others wait unread, and small
// bodies pass at once.
TEST_F(HostileRequestTest, BodiesHeldAtOnceHaveACap) {
  fSettings.KeepAlive = 5;
  StartServer();
  const qint64 holders = TWebServer::kMaxBodiesHeld / TWebServer::kMaxBody;
  std::vector<std::unique_ptr<TRawClient>> big;
  for (qint64 i = 0; i < holders + 2; ++i) {
    big.push_back(std::make_unique<TRawClient>(Port()));
    ASSERT_TRUE(big.back()->Send("POST /size HTTP/1.1\r\nContent-Length: " +
                                 QByteArray::number(TWebServer::kMaxBody) + "\r\n\r\nxx"));
  }
  QElapsedTimer timer;
  timer.start();
  while (fServer->HeldBodies() < TWebServer::kMaxBodiesHeld && timer.elapsed() < 3000)
    QThread::msleep(20);
  QThread::msleep(200);
  EXPECT_EQ(fServer->HeldBodies(), TWebServer::kMaxBodiesHeld);

  TRawClient small(Port());
  ASSERT_TRUE(small.Send("POST /size HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc"));
  const auto reply = small.Read(2000);
  ASSERT_TRUE(reply) << "a small body waited behind the large ones";
  EXPECT_EQ(reply->Body, "3");

  big.clear();
  timer.restart();
  while (fServer->HeldBodies() != 0 && timer.elapsed() < 3000) QThread::msleep(20);
  EXPECT_EQ(fServer->HeldBodies(), 0);
}

// A burst of clients waits in the listen queue instead of being dropped.
TEST_F(HostileRequestTest, BurstOfConnectionsWaitsInTheListenQueue) {
  fSettings.MaxConnections = 1; // the listener takes no more while one is open
  fSettings.KeepAlive = 5;
  StartServer();
  TRawClient holder(Port());
  ASSERT_TRUE(holder.Send("GET /a.txt HTTP/1.1\r\n\r\n"));
  ASSERT_TRUE(holder.Read());
  std::vector<std::unique_ptr<QTcpSocket>> burst;
  for (int i = 0; i < 300; ++i) {
    burst.push_back(std::make_unique<QTcpSocket>());
    burst.back()->connectToHost(QStringLiteral("127.0.0.1"), Port());
  }
  QElapsedTimer timer;
  timer.start();
  int connected = 0;
  while (timer.elapsed() < 2000) {
    connected = 0;
    for (auto& s : burst) {
      if (s->state() != QAbstractSocket::ConnectedState) s->waitForConnected(1);
      connected += s->state() == QAbstractSocket::ConnectedState;
    }
    if (connected == int(burst.size())) break;
  }
  // A short queue (the usual 50) leaves most of them retrying their first packet.
  EXPECT_EQ(connected, int(burst.size()));
}

} // namespace
