// kaleno-cli cloud-serve --root DIR --listen ADDR:PORT --cert FILE --key FILE
//                       [--test-faults]
//
// Runs the web service (see web/web_services.h) over HTTPS in the foreground
// until SIGINT or SIGTERM: the cloud "https://ADDR:PORT/cloud/", the gallery
// ".../gallery/" and the releases ".../update/". A cloud area is the folder
// DIR/data/CODE/file, made by whoever runs the service for each code it
// accepts; the gallery's areas are made at start. Release uploads are accepted
// only with the credential in the environment variable KALENO_RELEASE_TOKEN.
// The gallery accepts only signed writes; the administrators' public keys
// (Base64 of the raw Ed25519 bytes) come from KALENO_GALLERY_ADMIN_KEYS,
// separated by commas or spaces.
// --test-faults lets the service read the fault file "faults.txt" of DIR (for
// tests of clients); without it that file is never read.
#include "app/cli/arg_reader.h"
#include "app/cli/cli.h"
#include "app/cli/messages.h"

#include "web/web_server.h"
#include "web/web_services.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t gStop = 0;

extern "C" void StopCloudServe(int) {
  gStop = 1;
}

} // namespace

QByteArray cli::RunCloudServe(const QStringList& aArgs) {
  QString root, listen, cert, key;
  bool testFaults = false;
  cli::TArgReader args(aArgs);
  while (args.Next()) {
    const QString& arg = args.Arg();
    if (arg == u"--root")
      root = args.Value();
    else if (arg == u"--listen")
      listen = args.Value();
    else if (arg == u"--cert")
      cert = args.Value();
    else if (arg == u"--key")
      key = args.Value();
    else if (arg == u"--test-faults")
      testFaults = true;
    else
      throw UsageError("neznámá volba " + arg);
  }
  if (root.isEmpty() || listen.isEmpty() || cert.isEmpty() || key.isEmpty())
    throw UsageError("cloud-serve potřebuje --root, --listen, --cert a --key");
  const qsizetype colon = listen.lastIndexOf(u':');
  bool portOk = false;
  const uint port = colon > 0 ? listen.mid(colon + 1).toUInt(&portOk) : 0;
  QHostAddress address(colon > 0 ? listen.left(colon) : QString());
  if (!portOk || port > 65535 || address.isNull())
    throw UsageError("--listen potřebuje ADRESA:PORT, např. 127.0.0.1:8443");
  if (!QFileInfo(root).isDir()) throw InputError("složka " + cli::Quoted(root) + " neexistuje");
  for (const QString& file : {cert, key})
    if (!QFileInfo(file).isFile()) throw InputError(cli::CannotRead(file));

  TWebServerSettings settings;
  settings.Root = QFileInfo(root).canonicalFilePath() + u'/';
  settings.Http = {};
  settings.HttpGiven = true;
  settings.Https = {quint16(port)};
  settings.SslActive = true;
  settings.SslCert = QFileInfo(cert).absoluteFilePath();
  settings.SslKey = QFileInfo(key).absoluteFilePath();
  settings.BindAddress = address;

  TWebServer server;
  // The release credential comes from the environment only.
  QList<QByteArray> adminKeys;
  for (const QString& key :
       qEnvironmentVariable("KALENO_GALLERY_ADMIN_KEYS")
           .split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts))
    adminKeys << key.toLatin1();
  TWebServices services(settings.Root, qEnvironmentVariable("KALENO_RELEASE_TOKEN"), adminKeys);
  services.EnableTestFaults(testFaults);
  services.Install(server);
  server.SetLogSink([](const QString& aText) {
    const QString line = cli::ServerLogLine(aText);
    // The end of the listeners is not news to the one who stopped the service.
    if (line.isEmpty() || line.endsWith(QStringLiteral(" ukončen."))) return;
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
  });
  struct sigaction action {};
  action.sa_handler = StopCloudServe;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  server.Start(settings);
  if (server.HttpsPorts().isEmpty())
    throw InputError("nelze naslouchat na " + listen +
                     " (port obsazený, nebo chybný certifikát či klíč)");
  const QByteArray host =
      (address.protocol() == QAbstractSocket::IPv6Protocol ? "[" + address.toString() + "]"
                                                           : address.toString())
          .toUtf8();
  const unsigned usedPort = server.HttpsPorts().front();
  std::fprintf(stdout, "Úložiště: https://%s:%u/cloud/\n", host.constData(), usedPort);
  std::fprintf(stdout, "Galerie: https://%s:%u/gallery/\n", host.constData(), usedPort);
  std::fprintf(stdout, "Aktualizace: https://%s:%u/\n", host.constData(), usedPort);
  std::fflush(stdout);
  while (!gStop) {
    QCoreApplication::processEvents();
    QThread::msleep(100);
  }
  server.Stop();
  return {};
}
