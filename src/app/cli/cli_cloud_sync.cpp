// kaleno-cli cloud-sync --server URL (--code CODE | --code-file FILE) --data DIR
//                       [--ca FILE] [--delete FILE] [--pause MS] [--office NAME]
//
// One synchronisation pass of the working folders of DIR (Images, Vzory,
// Parte, Template, Katalogy) with the area CODE of the storage service at URL
// (the cloud address, e.g. "https://host:8443/cloud/"; plain http only to a
// loopback address). Prints one line per file sent ("Odesláno"), received
// ("Přijato"), moved aside after a deletion elsewhere ("Smazáno"), kept
// because the local copy is newer ("Ponecháno"), kept as a second copy of a
// notice changed here and elsewhere ("Ponechány obě verze") and failed
// ("Chyba"), then the summary. --delete first marks FILE, with every version
// of it in the area, deleted and moves it aside. --office names this office in
// the copies other offices keep (the computer's name by default). The
// known-files list is kept in DIR (0600).
// --code-file keeps the code out of the process list. --pause sets the wait
// between requests (500 ms by default, to spare a shared service).
#include "app/cli/arg_reader.h"
#include "app/cli/cli.h"
#include "app/cli/messages.h"

#include "net/cloud_sync.h"

#include <QFile>
#include <QFileInfo>

QByteArray cli::RunCloudSync(const QStringList& aArgs) {
  QString server, code, codeFile, data, ca, remove, office;
  int pause = 500;
  cli::TArgReader args(aArgs);
  while (args.Next()) {
    const QString& arg = args.Arg();
    if (arg == u"--server")
      server = args.Value();
    else if (arg == u"--code")
      code = args.Value();
    else if (arg == u"--code-file")
      codeFile = args.Value();
    else if (arg == u"--data")
      data = args.Value();
    else if (arg == u"--ca")
      ca = args.Value();
    else if (arg == u"--delete")
      remove = args.Value();
    else if (arg == u"--office")
      office = args.Value();
    else if (arg == u"--pause")
      pause = cli::ParseWholeNumber(args.Value(), 0, 60000, arg);
    else
      throw UsageError("neznámá volba " + arg);
  }
  if (!codeFile.isEmpty()) {
    QFile file(codeFile);
    if (!file.open(QIODevice::ReadOnly)) throw InputError(cli::CannotRead(codeFile));
    code = QString::fromUtf8(file.read(1024)).trimmed();
  }
  if (server.isEmpty() || code.isEmpty() || data.isEmpty())
    throw UsageError("cloud-sync potřebuje --server, --code (nebo --code-file) a --data");
  if (!AllowedServiceAddress(server))
    throw InputError("adresa služby musí začínat https:// (prosté http:// jen k tomuto "
                     "počítači), zadáno: " +
                     server);
  if (!ValidCloudCode(code))
    throw InputError("kód musí mít 24 až 40 znaků bez - mezery \\ / \" ' : .");
  if (!QFileInfo(data).isDir()) throw InputError("složka " + cli::Quoted(data) + " neexistuje");
  if (!ca.isEmpty() && !QFileInfo(ca).isFile()) throw InputError(cli::CannotRead(ca));

  TCloudSync::TOptions options;
  options.Base = server;
  options.Code = code;
  options.Folders = TCloudFolders::InDataFolder(data);
  options.KnownFilesFolder = QFileInfo(data).absoluteFilePath();
  options.Http.CaFile = ca;
  options.RequestPauseMs = pause;
  options.Office = office;
  TCloudSync sync(options);

  QByteArray out;
  auto line = [&out](const QString& aLabel, const QString& aText) {
    out += (aLabel + QStringLiteral(": ") + aText).toUtf8() + '\n';
  };
  if (!remove.isEmpty()) {
    QString error;
    if (!sync.DeleteFile(remove, &error))
      throw InputError("v úložišti nelze smazat " + cli::Quoted(remove) + ": " + error);
    line(QStringLiteral("Smazáno v úložišti"), remove);
  }
  const TCloudSyncReport report = sync.RunPass();
  if (!report.ListingOk)
    throw InputError("služba " + server + " nevrátila platný seznam souborů (" + report.Summary +
                     "); nic nebylo odesláno");
  for (const QString& f : report.Sent) line(QStringLiteral("Odesláno"), f);
  for (const QString& f : report.Received) line(QStringLiteral("Přijato"), f);
  for (const QString& f : report.Deleted) line(QStringLiteral("Smazáno"), f);
  for (const QString& f : report.KeptLocal) line(QStringLiteral("Ponecháno"), f);
  for (const QString& f : report.Conflicts) line(QStringLiteral("Ponechány obě verze"), f);
  for (const QString& f : report.Failed) line(QStringLiteral("Chyba"), f);
  line(QStringLiteral("Synchronizace dokončena"), report.Summary);
  return out;
}
