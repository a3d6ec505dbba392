// HTTPS with a certificate made here, and the forwarder relaying to a second
// local server.
#include "web_test_support.h"

#include <QFile>
#include <QSslSocket>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace {

// The same text encrypts the key file here and is handed to the server as SslKeyPass; the first
// test also checks that it never reaches the log.
constexpr char kKeyPass[] = "Tajne-Heslo-42";

// BIO_get_mem_data gives a pointer and a length, not a null-terminated string, so the length
// bounds the copy.
QByteArray BioText(BIO* aBio) {
  char* data = nullptr;
  const long size = BIO_get_mem_data(aBio, &data);
  return QByteArray(data, size);
}

// A self-signed certificate for "localhost" and its key, encrypted with kKeyPass.
std::pair<QByteArray, QByteArray> MakeCertificate() {
  EVP_PKEY* key = EVP_RSA_gen(2048);
  X509* cert = X509_new();
  // The value 2 means X.509 v3, since the version field counts from zero.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Valid from a minute ago to an hour ahead, so a certificate made just now already passes the
  // start-time check.
  X509_gmtime_adj(X509_getm_notBefore(cert), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  // The issuer is the subject itself and the signature below uses the certificate's own key,
  // making it self-signed.
  X509_set_issuer_name(cert, name);
  X509_sign(cert, key, EVP_sha256());
  BIO* certBio = BIO_new(BIO_s_mem());
  BIO* keyBio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(certBio, cert);
  // The cipher makes the PEM header say ENCRYPTED; the length leaves out the terminating zero of
  // kKeyPass.
  PEM_write_bio_PrivateKey(keyBio, key, EVP_aes_256_cbc(),
                           reinterpret_cast<const unsigned char*>(kKeyPass),
                           int(sizeof kKeyPass - 1), nullptr, nullptr);
  std::pair<QByteArray, QByteArray> result{BioText(certBio), BioText(keyBio)};
  BIO_free(certBio);
  BIO_free(keyBio);
  X509_free(cert);
  EVP_PKEY_free(key);
  return result;
}

class TlsForwardTest : public TWebServerFixture {};

TEST_F(TlsForwardTest, HttpsServesWithAnEncryptedKeyAndNeverLogsItsPassword) {
  const auto [cert, key] = MakeCertificate();
  ASSERT_FALSE(cert.isEmpty());
  ASSERT_TRUE(key.contains("ENCRYPTED"));
  // fRoot is fDir/Web/, so these files land in fDir itself, outside the served folder, where
  // SslCert and SslKey point.
  WriteFile("../cert.pem", cert);
  WriteFile("../key.pem", key);
  fSettings.SslActive = true;
  // Port 0 lets the system choose a free port, read back from HttpsPorts.
  fSettings.Https = {0};
  fSettings.SslCert = fDir.path() + "/cert.pem";
  fSettings.SslKey = fDir.path() + "/key.pem";
  fSettings.SslKeyPass = kKeyPass;
  StartServer();
  ASSERT_EQ(fServer->HttpsPorts().size(), 1);
  const quint16 port = fServer->HttpsPorts().front();

  auto socket = std::make_unique<QSslSocket>();
  // A self-signed certificate would fail verification, so none is done; the next check compares
  // the certificate itself.
  socket->setPeerVerifyMode(QSslSocket::VerifyNone);
  socket->connectToHostEncrypted("127.0.0.1", port);
  ASSERT_TRUE(socket->waitForEncrypted(5000)) << socket->errorString().toStdString();
  EXPECT_EQ(socket->peerCertificate().toPem(), cert);
  TRawClient client(std::move(socket));
  ASSERT_TRUE(client.Send("GET /kaleno HTTP/1.1\r\n\r\n"));
  const auto reply = client.Read();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->StatusLine, "HTTP/1.1 200 OK");
  EXPECT_EQ(reply->Header("Strict-Transport-Security"), "max-age=31536000; includeSubDomains");
  ASSERT_TRUE(client.Send("GET /kaleno HTTP/1.1\r\n\r\n")); // keep-alive over TLS
  EXPECT_TRUE(client.Read());

  // Plain text on the TLS port ends the connection without an answer.
  TRawClient plain(port);
  ASSERT_TRUE(plain.Send("GET /kaleno HTTP/1.1\r\n\r\n"));
  // Read gives up after 2 s or on close, since no header block ever arrives.
  EXPECT_FALSE(plain.Read(2000));

  // A wrong password keeps the HTTPS listener off; HTTP still starts.
  fSettings.SslKeyPass = "wrong";
  // Start is called again on the same server object with only the password changed.
  fServer->Start(fSettings);
  EXPECT_TRUE(fServer->HttpsPorts().isEmpty());
  EXPECT_EQ(fServer->HttpPorts().size(), 1);
  const QString log = fServer->Log().join(u'\n');
  EXPECT_TRUE(log.contains("HTTPS listening on")) << log.toStdString();
  EXPECT_TRUE(log.contains("HTTPS: cannot use the certificate")) << log.toStdString();
  // Neither the right nor the wrong password may appear anywhere in the log.
  EXPECT_FALSE(log.contains(kKeyPass));
  EXPECT_FALSE(log.contains("wrong"));
}

TEST_F(TlsForwardTest, ForwarderRelaysOneExchangeToAnotherServer) {
  fServer->RegisterWebProc(
      [](TQueryInfo& q, quintptr) {
        // For a POST the handler is expected to see the raw body in FormParams, so body and X-Who:
        // test give got body from test.
        q.OutputText = "got " + q.FormParams + " from " + q.Header(u"X-Who").toUtf8();
        q.Status = 200;
      },
      QStringLiteral("echo"));
  StartServer();

  TWebServer relay;
  TWebServerSettings relaySettings;
  // The relay opens no HTTP listener; only its forwarder gets a port.
  relaySettings.Http.clear();
  relaySettings.Root = fRoot;
  relaySettings.BindAddress = QHostAddress::LocalHost;
  // Listen on a free port and relay to the first server's HTTP port on 127.0.0.1.
  relaySettings.Forwarders = {{0, "127.0.0.1", Port()}};
  relaySettings.LogRequests = true;
  relay.Start(relaySettings);
  ASSERT_EQ(relay.ForwardPorts().size(), 1);
  const quint16 forward = relay.ForwardPorts().front();

  TRawClient client(forward);
  ASSERT_TRUE(client.Send("POST /echo HTTP/1.1\r\nX-Who: test\r\ncontent-length: 4\r\n\r\nbody"));
  const auto reply = client.Read();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->StatusLine, "HTTP/1.1 200 OK");
  EXPECT_EQ(reply->Body, "got body from test");
  EXPECT_TRUE(client.WaitClosed(3000)); // one exchange per connection
  // The relay's thread writes its log line as it finishes the exchange, which
  // may be a moment after the client saw the connection close.
  const auto logged = [&] { return relay.Log().join(u'\n').contains("F(127.0.0.1->127.0.0.1:"); };
  // Polls every 10 ms for up to 3 s.
  for (int waited = 0; !logged() && waited < 3000; waited += 10)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(logged());

  // A body above 4 MiB is not relayed.
  TRawClient big(forward);
  // 4194305 is 4 × 1048576 + 1, one byte over 4 MiB; no body follows, so the header alone has to
  // be refused.
  big.Send("POST /echo HTTP/1.1\r\nContent-Length: 4194305\r\n\r\n");
  EXPECT_FALSE(big.Read(2000));
  EXPECT_TRUE(big.WaitClosed(3000));
}

} // namespace
