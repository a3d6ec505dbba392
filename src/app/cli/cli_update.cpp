// kaleno-cli release-sign --key KEY.pem --version V --out PACKAGE [--list FILE] FILE...
//   Builds the release package of the files (each under its own name, then
//   the existing files the lines of --list name), writes its text to PACKAGE
//   and the Base64 Ed25519 signature to PACKAGE.sig. The private key is read
//   from the PEM file given; it is never copied anywhere.
// kaleno-cli release-publish --server URL --program NAME --package PACKAGE [--ca FILE]
//   Sends PACKAGE and PACKAGE.sig to the service at URL (ending in "/"); the
//   credential is taken from the environment variable KALENO_RELEASE_TOKEN.
// kaleno-cli update-check --server URL --dir FOLDER [--version V] [--ca FILE]
//                         [--public-key FILE]
//   One update check as the program makes it, installing into FOLDER as if
//   the program ran from there; prints the outcome.
#include "app/cli/arg_reader.h"
#include "app/cli/cli.h"
#include "app/cli/messages.h"

#include "base/app_version.h"
#include "net/web_update.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>

namespace {

QByteArray ReadAll(const QString& aFile) {
  QFile file(aFile);
  if (!file.open(QIODevice::ReadOnly)) throw cli::InputError(cli::CannotRead(aFile));
  return file.readAll();
}

void WriteAll(const QString& aFile, const QByteArray& aBytes) {
  QSaveFile file(aFile);
  if (!file.open(QIODevice::WriteOnly) || file.write(aBytes) != aBytes.size() || !file.commit())
    throw cli::InputError(cli::CannotWrite(aFile));
}

struct TArgs {
  QMap<QString, QString> Values;
  QStringList Rest;
};

TArgs ParseArgs(const QStringList& aArgs, const QStringList& aOptions) {
  TArgs args;
  cli::TArgReader reader(aArgs);
  while (reader.Next()) {
    const QString& arg = reader.Arg();
    if (aOptions.contains(arg))
      args.Values[arg] = reader.Value();
    else if (reader.IsOption())
      throw cli::UsageError("neznámá volba " + arg);
    else
      args.Rest << arg;
  }
  return args;
}

} // namespace

QByteArray cli::RunReleaseSign(const QStringList& aArgs) {
  const TArgs args = ParseArgs(aArgs, {"--key", "--version", "--out", "--list"});
  const QString key = args.Values.value("--key"), out = args.Values.value("--out");
  if (key.isEmpty() || out.isEmpty() || args.Values.value("--version").isEmpty())
    throw UsageError("release-sign potřebuje --key, --version a --out");
  TXmlTransfer package;
  QString error;
  if (!BuildReleasePackage(args.Rest, args.Values.value("--list"), args.Values.value("--version"),
                           package, &error))
    throw InputError(error);
  const QByteArray text = package.Compress();
  const QByteArray signature = SignRelease(text, key, &error);
  if (signature.isEmpty()) throw InputError(error);
  WriteAll(out, text);
  WriteAll(out + ".sig", signature + '\n');
  return QStringLiteral("Balíček %1: %2 souborů, verze %3\n")
      .arg(out)
      .arg(package.ListFiles().size())
      .arg(package.Version())
      .toUtf8();
}

QByteArray cli::RunReleasePublish(const QStringList& aArgs) {
  const TArgs args = ParseArgs(aArgs, {"--server", "--program", "--package", "--ca"});
  const QString server = args.Values.value("--server"), package = args.Values.value("--package");
  if (server.isEmpty() || package.isEmpty() || !args.Rest.isEmpty())
    throw UsageError("release-publish potřebuje --server a --package");
  TXmlTransfer transfer;
  const QByteArray text = ReadAll(package);
  if (!transfer.DeCompress(text))
    throw InputError(cli::CannotRead(package, QStringLiteral("není to balíček vydání")));
  THttpOptions http;
  http.CaFile = args.Values.value("--ca");
  QString message;
  const bool ok =
      PublishRelease(server.endsWith(u'/') ? server : server + u'/',
                     args.Values.value("--program", QStringLiteral("Kaleno")), transfer.Version(),
                     text, ReadAll(package + ".sig").trimmed(), http, &message);
  if (!ok) throw InputError(message);
  return (message + u'\n').toUtf8();
}

QByteArray cli::RunUpdateCheck(const QStringList& aArgs) {
  const TArgs args = ParseArgs(aArgs, {"--server", "--dir", "--version", "--ca", "--public-key"});
  const QString server = args.Values.value("--server"), dir = args.Values.value("--dir");
  if (server.isEmpty() || dir.isEmpty() || !args.Rest.isEmpty())
    throw UsageError("update-check potřebuje --server a --dir");
  if (!QFileInfo(dir).isDir()) throw InputError("složka " + cli::Quoted(dir) + " neexistuje");
  TUpdateOptions options;
  options.Base = server.endsWith(u'/') ? server : server + u'/';
  options.Version = args.Values.value("--version", ProgramVersion());
  options.InstallFolder = dir;
  options.Http.CaFile = args.Values.value("--ca");
  if (args.Values.contains("--public-key"))
    options.PublicKey = QString::fromLatin1(ReadAll(args.Values.value("--public-key")));
  const TUpdateOutcome outcome = DownloadNewVersion(options);
  static const char* const kKinds[] = {"žádná",     "nainstalována", "k dispozici",
                                       "odmítnuta", "selhala",       "služba nedostupná"};
  QString text = QStringLiteral("Aktualizace: %1").arg(QString::fromUtf8(kKinds[outcome.Kind]));
  if (!outcome.Version.isEmpty()) text += QStringLiteral(" (verze %1)").arg(outcome.Version);
  if (!outcome.Message.isEmpty()) text += QStringLiteral("\n") + outcome.Message;
  for (const QString& file : outcome.Files) text += QStringLiteral("\n  ") + file;
  if (outcome.Kind == TUpdateOutcome::Refused || outcome.Kind == TUpdateOutcome::Failed)
    throw InputError(text);
  return (text + u'\n').toUtf8();
}
