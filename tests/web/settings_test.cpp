// Reading "webserver.ini" and the request helpers: handler names, parameters,
// multipart bodies.
#include "web/web_query.h"
#include "web/web_settings.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Section and key names match regardless of case. Empty items in a port list are skipped. Fwd
// entries are split on ";" and trimmed, and an entry without a comma is dropped. Root gains a
// trailing slash, and a relative SSL_Cert is resolved against the second argument. SSL_KeyPass
// keeps everything after the first "=".
TEST(WebSettingsTest, ReadsEverySectionWithoutRegardToCase) {
  const TWebServerSettings s = ParseWebServerIni(R"(
; comment
[server]
HTTP = 8080, 8081,,
https=8443
Fwd=9000,10.0.0.5:80; 9001 , host.local:8080 ;nocomma
root=/srv/web
Keep-Alive=0
SSL_Active=1
SSL_Cert=cert.pem
SSL_Key=key.pem
SSL_KeyPass=p=ss
max-connections=10
Max-Connections-Per-Address=3
log=1
[Modules]
Stats=libstats.so,8080
[Content-Type]
JPG=image/pjpeg
webp=image/webp
)",
                                                 "/opt/kaleno/");
  EXPECT_EQ(s.Http, (QList<quint16>{8080, 8081}));
  EXPECT_EQ(s.Https, QList<quint16>{8443});
  EXPECT_EQ(s.Forwarders,
            (QList<TWebForwarder>{{9000, "10.0.0.5", 80}, {9001, "host.local", 8080}}));
  EXPECT_EQ(s.Root, "/srv/web/");
  EXPECT_EQ(s.KeepAlive, 0);
  EXPECT_TRUE(s.SslActive);
  EXPECT_EQ(s.SslCert, "/opt/kaleno/cert.pem");
  EXPECT_EQ(s.SslKeyPass, "p=ss");
  EXPECT_TRUE(s.SslRootCert.isEmpty());
  EXPECT_EQ(s.MaxConnections, 10);
  EXPECT_EQ(s.MaxConnectionsPerAddress, 3);
  EXPECT_TRUE(s.LogRequests);
  // The module was written as "Stats" but is found under "stats", so module names are stored in
  // lower case.
  EXPECT_EQ(s.Modules.value("stats").FileName, "libstats.so");
  EXPECT_EQ(s.Modules.value("stats").Port, 8080);
  EXPECT_EQ(s.ContentTypeOf(u"Jpg"), "image/pjpeg");
  EXPECT_EQ(s.ContentTypeOf(u"webp"), "image/webp");
  EXPECT_EQ(s.ContentTypeOf(u"xyz"), "*/*");

  // Empty text yields all the defaults.
  const TWebServerSettings defaults = ParseWebServerIni("", "/");
  EXPECT_EQ(defaults.Http, QList<quint16>{8900});
  EXPECT_EQ(defaults.KeepAlive, 5);
  EXPECT_EQ(defaults.MaxConnections, 2000);
  EXPECT_EQ(defaults.MaxConnectionsPerAddress, 256);
  // Without an ini a stylesheet still goes out as one.
  for (const char* ext : {"css", "js", "svg", "png", "jpg", "html", "txt", "ico", "json"})
    EXPECT_NE(defaults.ContentTypeOf(QString::fromLatin1(ext)), "*/*") << ext;
  EXPECT_TRUE(defaults.ContentTypeOf(u"css").startsWith(u"text/css"));
}

TEST(WebSettingsTest, BadValuesAndModulePathsAreRefused) {
  // Each text must throw: a port that is not a number, a port above 65535, a forwarder with port 0
  // or with no host, a keep-alive that is not a number, or a module file name that carries a path.
  for (const char* text :
       {"[Server]\nhttp=80,x", "[Server]\nhttp=70000", "[Server]\nfwd=90,host:0",
        "[Server]\nfwd=90,:80", "[Server]\nkeep-alive=soon", "[Modules]\nx=../lib/evil.so",
        "[Modules]\nx=/tmp/evil.so", "[Modules]\nx=sub\\evil.dll"}) {
    EXPECT_THROW(ParseWebServerIni(text, "/"), std::runtime_error) << text;
  }
}

TEST(WebQueryTest, HandlerNames) {
  const struct {
    const char* Uri;
    const char* Name;
  } cases[] = {
      {"/kaleno", "kaleno"}, {"/preview?x", "preview"}, {"\\Kaleno", "Kaleno"}, {"/", ""},
      {"/a.html", ""},       {"/kaleno/", ""},          {"/dir/x", ""},         {"kaleno", ""},
      {"/a,b", ""}};
  // A name comes back only for one path segment after a leading slash or backslash, with the query
  // cut off and the case kept. A dot, a comma, a trailing slash, a second segment or no leading
  // slash all give "".
  for (const auto& c : cases) EXPECT_EQ(WebProcName(QString(c.Uri)), c.Name) << c.Uri;
}

TEST(WebQueryTest, ParametersFromQueryAndForm) {
  QStringList params;
  // The query is read first and the form text after it, so the form's "a=2" replaces "a=1". A bare
  // "c" replaces "c=3" with an empty value, but "d=" leaves no entry at all. %3D decodes to "=",
  // and names are matched regardless of case.
  ParseWebParams(u"/h?a=1&b=x%3Dy&c=3&c&d=", 1, "e=%C5%BE+z&skip&a=2", params);
  TQueryInfo q;
  q.Params = params;
  EXPECT_EQ(q.Param(u"a"), "2");
  EXPECT_EQ(q.Param(u"b"), "x=y");
  EXPECT_EQ(q.Param(u"c"), "");
  EXPECT_FALSE(params.join(u'&').contains(u"d="));
  EXPECT_EQ(q.Param(u"E"), QString::fromUtf8("ž z"));
}

TEST(WebQueryTest, MultipartBodies) {
  const QByteArray body = "------abc\r\nContent-Disposition: form-data; name=\"f\"\r\n"
                          "Content-Type: text/plain\r\n\r\nhello\r\n"
                          "------ABC\r\nContent-Disposition: form-data; name=\"g\"\r\n\r\nworld\r\n"
                          "------abc--\r\n";
  // The two delimiters differ only in case, yet both split the body. Each pair holds the part's
  // header text and its content without the trailing CRLF.
  const auto parts = SplitMultipart(body);
  ASSERT_EQ(parts.size(), 2);
  EXPECT_EQ(parts[0].first, "Content-Disposition: form-data; name=\"f\"");
  EXPECT_EQ(parts[0].second, "hello");
  EXPECT_EQ(parts[1].second, "world");
  // A delimiter line that is only "--" with nothing after it yields no parts.
  EXPECT_TRUE(SplitMultipart("\r\n----\r\n----\r\n").isEmpty()); // empty delimiter
  const QByteArray many = QByteArray("--x\r\nH\r\n\r\nv\r\n").repeated(1000);
  // The second argument caps the number of parts: 1000 in the input, 256 returned.
  EXPECT_EQ(SplitMultipart(many, 256).size(), 256);
}

TEST(WebQueryTest, Rfc822DateHasEnglishNamesAndTheOffset) {
  const QDateTime t(QDate(2024, 3, 5), QTime(14, 3, 1), QTimeZone(3600));
  EXPECT_EQ(Rfc822Date(t), "Tue, 5 Mar 2024 14:03:01 +0100");
  // A half-hour negative offset is written as sign, hours and minutes: -0530.
  const QDateTime w(QDate(2023, 12, 31), QTime(0, 0, 9), QTimeZone(-5 * 3600 - 1800));
  EXPECT_EQ(Rfc822Date(w), "Sun, 31 Dec 2023 00:00:09 -0530");
}

} // namespace
