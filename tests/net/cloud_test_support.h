// The storage service on 127.0.0.1 over HTTPS with a certificate authority
// made for the test run by the openssl command.
#pragma once

#include "web/cloud_store.h"
#include "web/web_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>

#include <memory>

// Paths of PEM files inside one temporary folder; when any step of making them fails, every field
// stays empty, which is what SetUp detects through Ca.
struct TTestCertificates {
  QString Ca, Cert, Key;           // a server certificate for 127.0.0.1 and localhost
  QString WrongCert, WrongKey;     // one for another host, by the same authority
  QString ExpiredCert, ExpiredKey; // one for 127.0.0.1 that expired yesterday
};

// A certificate for 127.0.0.1 by the authority aCa/aCaKey, valid from two
// days ago to one day ago (the openssl command cannot date one back).
inline bool MakeExpiredCertificate(const QString& aCa, const QString& aCaKey, const QString& aCert,
                                   const QString& aKey) {
  // readPem opens the file, lets aReader parse it and closes it again; when the file cannot be
  // opened it returns a value-initialized result of the reader's type, a null pointer, so the
  // check on ok below treats it as a failure.
  auto readPem = [](const QString& aFile, auto aReader) {
    FILE* f = std::fopen(aFile.toLocal8Bit().constData(), "r");
    if (!f) return decltype(aReader(f)){};
    auto value = aReader(f);
    std::fclose(f);
    return value;
  };
  X509* ca = readPem(aCa, [](FILE* f) { return PEM_read_X509(f, nullptr, nullptr, nullptr); });
  EVP_PKEY* caKey =
      readPem(aCaKey, [](FILE* f) { return PEM_read_PrivateKey(f, nullptr, nullptr, nullptr); });
  // The new key uses the same curve, prime256v1, as the certificates the openssl command makes.
  EVP_PKEY* key = EVP_EC_gen("prime256v1");
  X509* cert = X509_new();
  // A null from any read or allocation skips building and writing, but the frees at the end still
  // run on whatever was obtained; the OpenSSL free functions accept null.
  bool ok = ca && caKey && key && cert;
  if (ok) {
    // The version field counts from zero, so 2 is an X.509 v3 certificate, which the
    // subject-alternative-name extension needs.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 4242);
    // notBefore is now minus 2 × 86400 s (two days) and notAfter now minus 86400 s (one day), so
    // the dates are in order and already past.
    X509_gmtime_adj(X509_getm_notBefore(cert), -2 * 86400);
    X509_gmtime_adj(X509_getm_notAfter(cert), -86400);
    X509_set_pubkey(cert, key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Taking the issuer name from the authority's subject, together with the signature by caKey
    // below, lets a verifier chain this certificate to the test authority, so the expiry is what
    // it rejects rather than an unknown issuer.
    X509_set_issuer_name(cert, X509_get_subject_name(ca));
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, ca, cert, nullptr, nullptr, 0);
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1");
    // ok holds only if the extension was built and added and the signature was made; X509_sign
    // returns the signature size, which is positive on success.
    ok = san && X509_add_ext(cert, san, -1) && X509_sign(cert, caKey, EVP_sha256()) > 0;
    // X509_add_ext stores its own copy, so the local extension is freed here whether adding
    // succeeded or not.
    X509_EXTENSION_free(san);
  }
  if (ok) {
    FILE* c = std::fopen(aCert.toLocal8Bit().constData(), "w");
    FILE* k = std::fopen(aKey.toLocal8Bit().constData(), "w");
    // The key is written without a cipher or passphrase, so the server can load it unattended.
    ok = c && k && PEM_write_X509(c, cert) &&
         PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
    // Each file that did open is closed, even when the other one failed.
    if (c) std::fclose(c);
    if (k) std::fclose(k);
  }
  X509_free(cert);
  EVP_PKEY_free(key);
  EVP_PKEY_free(caKey);
  X509_free(ca);
  return ok;
}

// The working folder lets the relative file names in aArgs land in aFolder. The run counts as a
// success only if the program ends within 60 s with exit code 0; if it never started,
// waitForFinished returns false.
inline bool RunOpenssl(const QStringList& aArgs, const QString& aFolder) {
  QProcess process;
  process.setWorkingDirectory(aFolder);
  process.start(QStringLiteral(KALENO_OPENSSL), aArgs);
  return process.waitForFinished(60000) && process.exitCode() == 0;
}

// Made once per test program.
inline const TTestCertificates& TestCertificates() {
  // Static, so the folder and the files in it live until the test program ends and the returned
  // paths stay valid for every test.
  static QTemporaryDir dir;
  // The initializer runs once, on the first call; a failure is kept too, so later tests see empty
  // paths without running openssl again.
  static TTestCertificates certs = [] {
    const QString f = dir.path() + u'/';
    // Options for each req: a new prime256v1 EC key written without a passphrase.
    const QStringList ec = {
        QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // A self-signed authority valid for two days, written as ca.crt and ca.key.
    bool ok = RunOpenssl(QStringList{"req", "-x509"} + ec +
                             QStringList{"-subj", "/CN=Kaleno test CA", "-days", "2", "-keyout",
                                         "ca.key", "-out", "ca.crt"},
                         f);
    // issue writes an extension file with the alternative names, makes a key and request, then
    // signs the request with the authority; once ok is false every later step is skipped, so the
    // first failure stops the chain. -CAcreateserial makes the serial file on first use.
    auto issue = [&](const QString& aName, const QString& aSan) {
      QFile ext(f + aName + ".ext");
      ok = ok && ext.open(QIODevice::WriteOnly) &&
           ext.write(("subjectAltName=" + aSan + "\n").toUtf8()) > 0;
      ext.close();
      ok = ok &&
           RunOpenssl(QStringList{"req"} + ec +
                          QStringList{"-subj", "/CN=" + aName, "-keyout", aName + ".key", "-out",
                                      aName + ".csr"},
                      f) &&
           RunOpenssl({"x509", "-req", "-in", aName + ".csr", "-CA", "ca.crt", "-CAkey", "ca.key",
                       "-CAcreateserial", "-days", "2", "-extfile", aName + ".ext", "-out",
                       aName + ".crt"},
                      f);
    };
    // The certificate for the normal case names both the loopback address and localhost.
    issue(QStringLiteral("server"), QStringLiteral("IP:127.0.0.1,DNS:localhost"));
    // This one names only another host, for the wrong-name case.
    issue(QStringLiteral("elsewhere"), QStringLiteral("DNS:elsewhere.example"));
    ok = ok &&
         MakeExpiredCertificate(f + "ca.crt", f + "ca.key", f + "expired.crt", f + "expired.key");
    if (!ok) return TTestCertificates{};
    return TTestCertificates{f + "ca.crt",        f + "server.crt",    f + "server.key",
                             f + "elsewhere.crt", f + "elsewhere.key", f + "expired.crt",
                             f + "expired.key"};
  }();
  return certs;
}

// Qt sockets need an application object; one is made only when none exists and is never deleted.
// argc and argv are static because QCoreApplication keeps references to them for its whole life.
inline void EnsureCoreApplication() {
  static int argc = 1;
  static char name[] = "kaleno_net_tests";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// A running service with the area kCode; Base() is its cloud address.
class TCloudServiceFixture : public ::testing::Test {
protected:
  static constexpr const char* kCode = "abcdefghijklmnopqrstuvwxyz01";

  void SetUp() override {
    EnsureCoreApplication();
    ASSERT_FALSE(TestCertificates().Ca.isEmpty()) << "the openssl command failed";
    fRoot = fDir.path() + u'/';
    // The area folder must exist before the store is started on this root.
    ASSERT_TRUE(QDir().mkpath(fRoot + "data/" + kCode + "/file"));
    // Every test starts with the server holding the certificate for 127.0.0.1.
    Start(TCert::Right);
  }
  void TearDown() override {
    if (fServer) fServer->Stop();
  }
  enum class TCert { Right, WrongHost, Expired };
  // Start replaces any running server with a new server and store on the same root, so a test can
  // switch certificates midway; the store is installed on the server before it starts.
  void Start(TCert aCert) {
    if (fServer) fServer->Stop();
    fServer = std::make_unique<TWebServer>();
    fStore = std::make_unique<TCloudStore>(fRoot);
    // Lets the store act on the lines SetFaults writes into its fault file.
    fStore->EnableFaults(true);
    fStore->Install(*fServer);
    TWebServerSettings settings;
    settings.Root = fRoot;
    // No plain HTTP ports; HttpGiven keeps the empty list as given.
    settings.Http = {};
    settings.HttpGiven = true;
    // One HTTPS listener on port 0; the port actually used is read back through HttpsPorts().
    settings.Https = {0};
    settings.SslActive = true;
    const TTestCertificates& c = TestCertificates();
    settings.SslCert = aCert == TCert::WrongHost ? c.WrongCert
                       : aCert == TCert::Expired ? c.ExpiredCert
                                                 : c.Cert;
    settings.SslKey = aCert == TCert::WrongHost ? c.WrongKey
                      : aCert == TCert::Expired ? c.ExpiredKey
                                                : c.Key;
    // Listens on the loopback address only.
    settings.BindAddress = QHostAddress::LocalHost;
    fServer->Start(settings);
    // An empty port list means the start failed; the server log is printed with the failure.
    ASSERT_FALSE(fServer->HttpsPorts().isEmpty()) << fServer->Log().join(u'\n').toStdString();
  }
  QString Base() const {
    // Uses the first HTTPS port, so it is valid only after a successful Start.
    return QStringLiteral("https://127.0.0.1:%1/cloud/").arg(fServer->HttpsPorts().front());
  }
  // Replaces the fault file: lines "URI FAULT [ARG]".
  void SetFaults(const QByteArray& aLines) {
    // Opening for writing truncates, so each call replaces all earlier fault lines.
    QFile file(fRoot + TCloudStore::kFaultFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aLines);
  }
  // Path of a file in the area's file folder, the folder made in SetUp.
  QString AreaFile(const QString& aName) const {
    return fRoot + "data/" + kCode + "/file/" + aName;
  }

  QTemporaryDir fDir;
  // The temporary folder with a trailing slash, so names can be appended directly.
  QString fRoot;
  std::unique_ptr<TWebServer> fServer;
  std::unique_ptr<TCloudStore> fStore;
};
