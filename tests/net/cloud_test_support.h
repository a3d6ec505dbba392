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

#include <memory>

struct TTestCertificates {
  QString Ca, Cert, Key;       // a server certificate for 127.0.0.1 and localhost
  QString WrongCert, WrongKey; // one for another host, by the same authority
};

inline bool RunOpenssl(const QStringList& aArgs, const QString& aFolder) {
  QProcess process;
  process.setWorkingDirectory(aFolder);
  process.start(QStringLiteral(KALENO_OPENSSL), aArgs);
  return process.waitForFinished(60000) && process.exitCode() == 0;
}

// Made once per test program.
inline const TTestCertificates& TestCertificates() {
  static QTemporaryDir dir;
  static TTestCertificates certs = [] {
    const QString f = dir.path() + u'/';
    const QStringList ec = {
        QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    bool ok = RunOpenssl(QStringList{"req", "-x509"} + ec +
                             QStringList{"-subj", "/CN=Kaleno test CA", "-days", "2", "-keyout",
                                         "ca.key", "-out", "ca.crt"},
                         f);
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
    issue(QStringLiteral("server"), QStringLiteral("IP:127.0.0.1,DNS:localhost"));
    issue(QStringLiteral("elsewhere"), QStringLiteral("DNS:elsewhere.example"));
    if (!ok) return TTestCertificates{};
    return TTestCertificates{f + "ca.crt", f + "server.crt", f + "server.key", f + "elsewhere.crt",
                             f + "elsewhere.key"};
  }();
  return certs;
}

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
    ASSERT_TRUE(QDir().mkpath(fRoot + "data/" + kCode + "/file"));
    Start(false);
  }
  void TearDown() override {
    if (fServer) fServer->Stop();
  }
  void Start(bool bWrongHost) {
    if (fServer) fServer->Stop();
    fServer = std::make_unique<TWebServer>();
    fStore = std::make_unique<TCloudStore>(fRoot);
    fStore->Install(*fServer);
    TWebServerSettings settings;
    settings.Root = fRoot;
    settings.Http = {};
    settings.HttpGiven = true;
    settings.Https = {0};
    settings.SslActive = true;
    settings.SslCert = bWrongHost ? TestCertificates().WrongCert : TestCertificates().Cert;
    settings.SslKey = bWrongHost ? TestCertificates().WrongKey : TestCertificates().Key;
    settings.BindAddress = QHostAddress::LocalHost;
    fServer->Start(settings);
    ASSERT_FALSE(fServer->HttpsPorts().isEmpty());
  }
  QString Base() const {
    return QStringLiteral("https://127.0.0.1:%1/cloud/").arg(fServer->HttpsPorts().front());
  }
  // Replaces the fault file: lines "URI FAULT [ARG]".
  void SetFaults(const QByteArray& aLines) {
    QFile file(fRoot + TCloudStore::kFaultFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aLines);
  }
  QString AreaFile(const QString& aName) const {
    return fRoot + "data/" + kCode + "/file/" + aName;
  }

  QTemporaryDir fDir;
  QString fRoot;
  std::unique_ptr<TWebServer> fServer;
  std::unique_ptr<TCloudStore> fStore;
};
