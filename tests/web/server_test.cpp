// The server over real sockets: status lines and headers, keep-alive, files,
// handlers and the preview picture.
#include "web_test_support.h"

#include "graphics/bitmap32.h"
#include "graphics/jpeg_io.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

namespace {

class WebServerTest : public TWebServerFixture {};

// Fetch sends an HTTP/1.1 request. The first header line is compared exactly, so Content-type must
// be written before all the others. The other headers are looked up by name, so their order does
// not matter.
TEST_F(WebServerTest, PreviewPageHasTheHeadersOfAKeepAliveResponse) {
  StartServer();
  const auto reply = Fetch(Port(), "/Kaleno");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->StatusLine, "HTTP/1.1 200 OK");
  EXPECT_EQ(reply->HeaderLines.front(), "Content-type: text/html");
  EXPECT_EQ(reply->Header("Connection"), "keep-alive");
  EXPECT_EQ(reply->Header("Keep-Alive"), "timeout=5, max=50");
  EXPECT_EQ(reply->Header("Server"), "WebServer");
  // The Date pattern wants a day without a leading zero, English day and month names, a four-digit
  // year and a numeric offset of sign plus four digits. Rfc822Date in the settings test produces
  // the same shape.
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("^(Mon|Tue|Wed|Thu|Fri|Sat|Sun), [1-9][0-9]? [A-Z][a-z]{2} "
                                        "\\d{4} \\d\\d:\\d\\d:\\d\\d [+-]\\d{4}$"))
          .match(QString::fromLatin1(reply->Header("Date")))
          .hasMatch())
      << reply->Header("Date").toStdString();
  // Headers is searched here with a lower-case name, so this checks for the header whatever its
  // spelling. A plain HTTP reply must not carry it.
  EXPECT_FALSE(reply->Headers.contains("strict-transport-security"));
  EXPECT_TRUE(reply->Body.startsWith("<html>\r\n<head>\r\n<title>Kaleno</title>\r\n"));
  // Fits a phone: a viewport line, no invalid "100%%" attribute.
  EXPECT_TRUE(reply->Body.contains("<meta name=\"viewport\""));
  EXPECT_FALSE(reply->Body.contains("%%"));
  EXPECT_TRUE(reply->Body.endsWith("</body>\r\n</html>\r\n"));
}

// The second Send puts two requests in one write. They must be answered as two responses in the
// order asked. The query "?x=1" is cut off before the file lookup, so the third reply is still
// a.txt.
TEST_F(WebServerTest, KeepAliveServesSeveralRequestsAndPipelinedOnesInOrder) {
  WriteFile("a.txt", "AAA");
  WriteFile("b.txt", "BB");
  StartServer();
  TRawClient client(Port());
  // A bare request line with no Host header is still answered as HTTP/1.1.
  ASSERT_TRUE(client.Send("GET /a.txt HTTP/1.1\r\n\r\n"));
  auto first = client.Read();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Body, "AAA");
  ASSERT_TRUE(client.Send("GET /b.txt HTTP/1.1\r\n\r\nGET /a.txt?x=1 HTTP/1.1\r\n\r\n"));
  // Each Read returns one response, so the first reply's body must end exactly where the second
  // response begins on the shared socket.
  auto second = client.Read(), third = client.Read();
  ASSERT_TRUE(second && third);
  EXPECT_EQ(second->Body, "BB");
  EXPECT_EQ(third->Body, "AAA");
}

// KeepAlive of 0 turns off persistent connections even for an HTTP/1.1 client that never asked to
// close.
TEST_F(WebServerTest, KeepAliveZeroClosesAfterEachResponse) {
  fSettings.KeepAlive = 0;
  StartServer();
  TRawClient client(Port());
  ASSERT_TRUE(client.Send("GET /kaleno HTTP/1.1\r\n\r\n"));
  const auto reply = client.Read();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->Header("Connection"), "close");
  EXPECT_FALSE(reply->Headers.contains("keep-alive"));
  // The server must close the socket itself within the 2000 ms wait.
  EXPECT_TRUE(client.WaitClosed(2000));
}

// Whether the connection stays open follows the client's version and its
// "Connection" header; the answer speaks the client's version.
TEST_F(WebServerTest, ConnectionStaysOpenOnlyAsTheClientAsks) {
  StartServer();
  struct {
    const char* Name;
    QByteArray Request;
    QByteArray Status, Connection;
    bool ClosedAfter;
  } const cases[] = {
      {"1.1 by default", "GET /kaleno HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK", "keep-alive",
       false},
      {"1.1 asking to close", "GET /kaleno HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
       "HTTP/1.1 200 OK", "close", true},
      {"1.1, close among other options",
       "GET /kaleno HTTP/1.1\r\nconnection: TE, Close\r\nTE: trailers\r\n\r\n", "HTTP/1.1 200 OK",
       "close", true},
      {"1.0 by default", "GET /kaleno HTTP/1.0\r\n\r\n", "HTTP/1.0 200 OK", "close", true},
      {"1.0 asking for keep-alive", "GET /kaleno HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n",
       "HTTP/1.0 200 OK", "keep-alive", false},
  };
  // The lower-case "connection" case with "TE, Close" shows that the close option is found among
  // other comma-separated options, whatever its case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRawClient client(Port());
    ASSERT_TRUE(client.Send(c.Request));
    const auto reply = client.Read();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->StatusLine, c.Status);
    EXPECT_EQ(reply->Header("Connection"), c.Connection);
    if (c.ClosedAfter) {
      // At once, not after the keep-alive time of 5 s.
      EXPECT_TRUE(client.WaitClosed(2000));
    } else {
      // For a connection that stays open, the same request is sent again on the same socket to
      // prove it is still usable.
      ASSERT_TRUE(client.Send(c.Request));
      EXPECT_TRUE(client.Read());
    }
  }
}

// A request line with no version gets a 1.0 status line and an empty body.
TEST_F(WebServerTest, RequestWithoutProtocolGetsHeadersOnly) {
  StartServer();
  TRawClient client(Port());
  ASSERT_TRUE(client.Send("GET /kaleno\r\n"));
  const auto reply = client.Read();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->StatusLine, "HTTP/1.0 200 OK");
  // HeaderLines keeps the order the headers were sent in. Comparing the whole list proves that
  // exactly these two headers go out and nothing else, not even Date or Connection.
  EXPECT_EQ(reply->HeaderLines,
            (QList<QByteArray>{"Content-type: text/html", "Content-length: 0"}));
  EXPECT_TRUE(reply->Body.isEmpty());
}

TEST_F(WebServerTest, FileRequests) {
  WriteFile("a b.txt", "blank");
  WriteFile("sub/pic.jpg", "JPEGDATA");
  WriteFile("Upper.TXT", "upper");
  WriteFile("data.bin", "bin");
  fSettings.ContentTypes.insert(QStringLiteral("jpg"), QStringLiteral("image/jpeg"));
  StartServer();
  struct {
    QByteArray Uri;
    QByteArray Status;
    QByteArray Type;
    QByteArray Body;
  } const cases[] = {
      {"/", "200 OK", "text/plain", "ok"}, // no index.* yet
      {"/a%20b.txt", "200 OK", "text/plain; charset=utf-8", "blank"},
      {"/data.bin", "200 OK", "*/*", "bin"}, // a type nobody named
      {"/sub/pic.jpg", "200 OK", "image/jpeg", "JPEGDATA"},
      {"/sub\\pic.jpg", "200 OK", "image/jpeg", "JPEGDATA"},
      {"/Upper.TXT", "200 OK", "text/plain; charset=utf-8", "upper"},
      {"/upper.txt", "404 Not Found", "text/plain", "ok"}, // names are case-sensitive
      {"/missing.txt", "404 Not Found", "text/plain", "ok"},
      {"/nothing", "400 Bad Request", "text/plain", "false"}, // an unknown handler
  };
  // In these cases %20 is decoded to a space and a backslash works as a path separator. File names
  // are matched case-sensitively. A handler name that nobody registered gets 400, not 404.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Uri.toStdString());
    const auto reply = Fetch(Port(), c.Uri);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->StatusLine, "HTTP/1.1 " + c.Status);
    EXPECT_EQ(reply->Header("Content-type"), c.Type);
    EXPECT_EQ(reply->Body, c.Body);
  }
  // Once index.html exists, "/" falls back to it. So do the URIs that WebProcName maps to no
  // handler, which are a trailing slash and a nested path. The LF line end comes back as CRLF, so
  // HTML is rewritten line by line, not sent as raw bytes.
  WriteFile("index.html", "<html>home</html>\n");
  for (const QByteArray uri : {"/", "/kaleno/", "/dir/x"}) {
    const auto reply = Fetch(Port(), uri);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Body, "<html>home</html>\r\n") << uri.toStdString();
    EXPECT_EQ(reply->Header("Content-type"), "text/html; charset=utf-8");
  }
}

// The page asks with the window's size: a phone gets a small picture, a
// large screen the whole one, each size made once per picture.
TEST_F(WebServerTest, PreviewSizeFollowsTheWindow) {
  StartServer();
  // The rows drawn every 40 pixels give the encoder detail, so a scaled-down picture really is
  // smaller in bytes, which the final size check relies on.
  TBitmap32 sheet(1050, 1485);
  sheet.Clear(0xFFFFFFFF);
  for (int y = 0; y < 1485; y += 40) // some detail, as a notice has
    for (int x = 0; x < 1050; ++x) sheet.SetPixel(x, y, 0xFF000000 | (x * 0x10101));
  ASSERT_TRUE(fServer->SaveWebPreview(sheet));
  struct {
    const char* Query;
    int Width;
  } const cases[] = {
      {"", 1050},                     // no size: the whole picture
      {"?t&wid=374&hei=828", 540},    // a phone, portrait: limited by the width
      {"?t&wid=828&hei=374", 360},    // the phone turned: limited by the height
      {"?t&wid=1264&hei=784", 720},   // a laptop
      {"?t&wid=2544&hei=1424", 1050}, // a large screen
      {"?t&wid=abc&hei=", 1050},      // nonsense counts as no size
  };
  // The expected widths are not the window sizes: a window 374 wide gets 540, and a 1264×784 one
  // gets 720. The full 1050 comes back both when no size is given and when the size is unreadable.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Query);
    const auto reply = Fetch(Port(), QByteArray("/preview") + c.Query);
    ASSERT_TRUE(reply);
    EXPECT_EQ(DecodeJPEG(reply->Body).Width, c.Width);
  }
  // Two phone windows of slightly different size must get byte-identical bodies. The leading
  // "u"/"v" token differs, so the whole query is not what selects the cached picture.
  const auto phone = Fetch(Port(), "/preview?u&wid=374&hei=828");
  const auto again = Fetch(Port(), "/preview?v&wid=380&hei=800");
  ASSERT_TRUE(phone && again);
  EXPECT_EQ(phone->Body, again->Body);
  // PreviewPicture() holds the full-size JPEG. The phone version must be under half its byte size.
  EXPECT_LT(phone->Body.size(), fServer->PreviewPicture()->size() / 2);
}

// Before any picture is saved, /preview answers 400 with body "true", and plain files carry
// max-age=300.
TEST_F(WebServerTest, PreviewBeforeAndAfterThePictureAndTheCacheHeadersOfFiles) {
  WriteFile("a.txt", "A");
  StartServer();
  auto before = Fetch(Port(), "/preview");
  ASSERT_TRUE(before);
  EXPECT_EQ(before->StatusLine, "HTTP/1.1 400 Bad Request");
  EXPECT_EQ(before->Body, "true");
  auto file = Fetch(Port(), "/a.txt");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Header("Cache-Control"), "max-age=300");

  TBitmap32 bitmap(30, 20);
  bitmap.Clear(0xFF2040C0);
  ASSERT_TRUE(fServer->SaveWebPreview(bitmap));
  EXPECT_TRUE(QFile::exists(fRoot + "Preview.jpg"));
  // No temporary ".tmpjpg" file may remain once the save has succeeded.
  EXPECT_FALSE(QFile::exists(fRoot + "Preview.tmpjpg"));

  auto after = Fetch(Port(), "/preview?2024-01-01T10:00:00.000Z&wid=10&hei=20");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->StatusLine, "HTTP/1.1 200 OK");
  EXPECT_EQ(after->Header("Content-type"), "image/jpeg");
  // The Refresh header repeats the exact request URL, query included, with a 6-second delay, so an
  // open page keeps asking for a new picture.
  EXPECT_EQ(after->Header("Refresh"), "6;url=/preview?2024-01-01T10:00:00.000Z&wid=10&hei=20");
  // The picture itself carries no Cache-Control header.
  EXPECT_FALSE(after->Headers.contains("cache-control"));
  const TRawPicture decoded = DecodeJPEG(after->Body);
  // The window asks for 10 pixels wide, yet the picture keeps its 30, so a picture this small is
  // sent unscaled.
  EXPECT_EQ(decoded.Width, 30);

  file = Fetch(Port(), "/a.txt");
  ASSERT_TRUE(file);
  // After a picture has been saved, plain files switch from max-age to these no-cache headers.
  EXPECT_EQ(file->Header("Cache-Control"), "no-cache, no-store, must-revalidate");
  EXPECT_EQ(file->Header("Pragma"), "no-cache");
  EXPECT_EQ(file->Header("Expires"), "0");

  // A second picture replaces the first; the first becomes the ".old" file.
  const QByteArray second = SolidJpeg(0xFFFF0000);
  ASSERT_TRUE(fServer->SaveWebPreviewJpeg(second));
  EXPECT_TRUE(QFile::exists(fRoot + "Preview.old"));
  after = Fetch(Port(), "/preview");
  ASSERT_TRUE(after);
  // The full-size request returns exactly the bytes given to SaveWebPreviewJpeg, so those bytes
  // are served as given.
  EXPECT_EQ(after->Body, second);
  // Bytes that are no JPEG never replace the picture.
  EXPECT_FALSE(fServer->SaveWebPreviewJpeg("not a picture"));
  EXPECT_EQ(*fServer->PreviewPicture(), second);
}

TEST_F(WebServerTest, HandlersGetParametersHeadersAndTheirAnswersShapeTheResponse) {
  // The handler is registered as "Echo" but requested as "/echo", so handler names match
  // regardless of case, unlike file names. The last argument, 42, comes back to the handler as
  // aData.
  fServer->RegisterWebProc(
      [](TQueryInfo& q, quintptr aData) {
        q.OutputText = (q.Param(u"a") + u'|' + q.Param(u"b") + u'|' + q.Param(u"c") + u'|' +
                        q.Header(u"X-Test") + u'|' + QString::number(aData))
                           .toUtf8();
        q.Status = q.Param(u"status").isEmpty() ? 200 : q.Param(u"status").toInt();
        if (q.Param(u"go") == u"1") q.URL = QStringLiteral("/elsewhere");
        q.bnKeepClose = q.Param(u"close") == u"1";
      },
      QStringLiteral("Echo"), 0, 42);
  fServer->RegisterWebProc([](TQueryInfo&, quintptr) { throw std::runtime_error("broken"); },
                           QStringLiteral("fails"));
  StartServer();

  // Fetch's third argument adds header lines. "c=x&c" ends with a bare "c", and its empty value
  // wins, which leaves the third field empty. The UTF-8 escapes decode to a single character.
  auto reply = Fetch(Port(), "/echo?a=1&b=%C5%BE&c=x&c", "X-Test: yes\r\n");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->StatusLine, "HTTP/1.1 200 OK");
  EXPECT_EQ(QString::fromUtf8(reply->Body), QStringLiteral("1|ž||yes|42"));

  TRawClient client(Port());
  // Content-Length 17 is the length of "b=two+words&a=new": 11, plus 1 for "&", plus 5. The form
  // body is read after the query, so its "a=new" replaces "a=1", and "+" becomes a space.
  ASSERT_TRUE(
      client.Send("POST /echo?a=1 HTTP/1.1\r\nContent-Length: 17\r\n\r\nb=two+words&a=new"));
  reply = client.Read();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->Body, "new|two words|||42");

  // With status 302 the handler's URL is sent as the Location header.
  reply = Fetch(Port(), "/echo?status=302&go=1");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->StatusLine, "HTTP/1.1 302 Found");
  EXPECT_EQ(reply->Header("Location"), "/elsewhere");

  // A handler status of 201 is not passed through; the reply becomes 400.
  reply = Fetch(Port(), "/echo?status=201");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->StatusLine, "HTTP/1.1 400 Bad Request");

  // An exception thrown by a handler becomes a 400 whose body is the exception's message.
  reply = Fetch(Port(), "/fails");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->StatusLine, "HTTP/1.1 400 Bad Request");
  EXPECT_EQ(reply->Body, "broken");

  // bnKeepClose set by the handler makes the server close an HTTP/1.1 connection after this reply.
  TRawClient closing(Port());
  ASSERT_TRUE(closing.Send("GET /echo?close=1 HTTP/1.1\r\n\r\n"));
  ASSERT_TRUE(closing.Read());
  EXPECT_TRUE(closing.WaitClosed(2000));
}

TEST_F(WebServerTest, ModuleBoundToAnotherPortIsRefused) {
  // The handler exists, but the module of the same name is bound to port 1. A request on the
  // server's own port is therefore refused with a bare 400: no body and no Content-type header.
  fServer->RegisterWebProc([](TQueryInfo& q, quintptr) { q.Status = 200; },
                           QStringLiteral("stats"));
  fSettings.Modules.insert(QStringLiteral("stats"), TWebModule{QStringLiteral("libstats.so"), 1});
  StartServer();
  const auto reply = Fetch(Port(), "/stats");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->StatusLine, "HTTP/1.1 400 Bad Request");
  EXPECT_TRUE(reply->Body.isEmpty());
  EXPECT_FALSE(reply->Headers.contains("content-type"));
}

TEST_F(WebServerTest, RequestReportRunsQueuedOnTheContextThread) {
  QObject context;
  int reports = 0;
  bool onContextThread = true;
  // The lambda counts calls. onContextThread turns false for good if any call runs outside the
  // context object's thread.
  fServer->SetRequestReport(&context, [&] {
    ++reports;
    onContextThread = onContextThread && QThread::currentThread() == context.thread();
  });
  StartServer();
  ASSERT_TRUE(Fetch(Port(), "/kaleno"));
  ASSERT_TRUE(Fetch(Port(), "/a.txt")); // files are not reported
  EXPECT_EQ(reports, 0);                // nothing runs before the event loop
  QCoreApplication::processEvents();
  EXPECT_EQ(reports, 2); // the start of the request, and the end of the first one
  ASSERT_TRUE(Fetch(Port(), "/preview"));
  QCoreApplication::processEvents();
  EXPECT_EQ(reports, 3);
  EXPECT_TRUE(onContextThread);
}

// Stop must finish within 1500 ms even while an idle keep-alive socket is open. It must also empty
// HttpPorts.
TEST_F(WebServerTest, StopReleasesThePortAtOnce) {
  StartServer();
  const quint16 port = Port();
  TRawClient idle(port); // an open keep-alive connection must not hold the stop
  ASSERT_TRUE(idle.Connected());
  QElapsedTimer timer;
  timer.start();
  fServer->Stop();
  EXPECT_LT(timer.elapsed(), 1500);
  EXPECT_TRUE(fServer->HttpPorts().isEmpty());
  // Pinning Http to the old port makes the restart prove that the port was really freed.
  fSettings.Http = {port};
  fServer->Start(fSettings);
  ASSERT_EQ(fServer->HttpPorts(), QList<quint16>{port});
  EXPECT_TRUE(Fetch(port, "/kaleno"));
  EXPECT_TRUE(fServer->Log().join(u'\n').contains(QStringLiteral("HTTP WebServer ended.")));
}

} // namespace
