// kaleno-cli batch DESIGN.kaleno --values LIST.csv|LIST.json --out DIR
//                  [--format pdf|jpg|png] [--jobs N] [--name-column CODE]
//                  [--allow-missing]
//
// One notice per row of the list, each the design filled with the row's values
// as `render` fills it, written to DIR under the row's name (batch_list.h). A
// bad row does not stop the run: every row that failed is listed at the end
// and the command exits 1; the other notices are written all the same. A row
// whose notice shows a picture that cannot be found fails, unless
// --allow-missing (as for render). On a terminal a progress bar runs on stderr.
//
// --jobs N renders in N processes of this program, each taking every N-th row:
// separate processes share nothing, so a notice comes out exactly as a run
// of its own would make it. Workers report each row on a line of their stdout
// ("ok<TAB>ROW" or "fail<TAB>ROW<TAB>why").
#include "arg_reader.h"
#include "cli.h"
#include "messages.h"
#include "picture_finder.h"

#include "document/kaleno_drawer.h"
#include "notice/batch_list.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

using cli::InputError;
using cli::UsageError;

constexpr int kDefaultJpegQuality = 90;
constexpr int kMaxJobs = 64;

struct TBatchOptions {
  QString Design, List, OutputFolder, NameColumn;
  QString Format = QStringLiteral("pdf");
  int Jobs = 1;
  bool AllowMissing = false;
  int Worker = -1, Workers = 0; // a worker's share: rows with (number - 1) % Workers == Worker
};

TBatchOptions ParseOptions(const QStringList& aArgs) {
  TBatchOptions options;
  QStringList inputs;
  cli::TArgReader args(aArgs);
  while (args.Next()) {
    const QString& arg = args.Arg();
    auto next = [&args] { return args.Value(); };
    if (arg == u"--values")
      options.List = next();
    else if (arg == u"--out")
      options.OutputFolder = next();
    else if (arg == u"--format")
      options.Format = next().toLower();
    else if (arg == u"--jobs")
      options.Jobs = cli::ParseWholeNumber(next(), 1, kMaxJobs, "--jobs");
    else if (arg == u"--name-column")
      options.NameColumn = next().trimmed();
    else if (arg == u"--allow-missing" && !args.HasInlineValue())
      options.AllowMissing = true;
    else if (arg == u"--worker") {
      const QStringList share = next().split(u'/');
      if (share.size() != 2) throw UsageError("--worker potřebuje K/N");
      options.Workers = cli::ParseWholeNumber(share[1], 1, kMaxJobs, "--worker");
      options.Worker = cli::ParseWholeNumber(share[0], 0, options.Workers - 1, "--worker");
    } else if (arg.startsWith(u"--"))
      throw UsageError("neznámá volba " + arg);
    else
      inputs << arg;
  }
  if (inputs.size() != 1) throw UsageError("očekává právě jeden vzor");
  options.Design = inputs.front();
  if (options.List.isEmpty()) throw UsageError("chybí volba --values");
  if (options.OutputFolder.isEmpty()) throw UsageError("chybí volba --out");
  if (options.Format == u"jpeg") options.Format = QStringLiteral("jpg");
  if (options.Format != u"pdf" && options.Format != u"jpg" && options.Format != u"png")
    throw UsageError("--format musí být pdf, jpg nebo png, zadáno: " + options.Format);
  return options;
}

QString OutputFile(const TBatchOptions& aOptions, const TBatchRow& aRow) {
  return QDir(aOptions.OutputFolder).filePath(aRow.OutputName + u'.' + aOptions.Format);
}

// Makes one row's notice; the reason when it cannot be made.
QString MakeNotice(const TBatchOptions& aOptions, const TBatchRow& aRow) {
  if (!aRow.Error.isEmpty()) return aRow.Error;
  try {
    std::vector<std::pair<QString, QString>> values;
    for (auto it = aRow.Values.cbegin(); it != aRow.Values.cend(); ++it)
      values.emplace_back(it.key(), it.value());
    TKalenoDrawer drawer;
    cli::PrepareNotice(drawer, aOptions.Design, values);
    cli::CheckPictures(drawer, aOptions.Design, aOptions.AllowMissing);
    const QString output = OutputFile(aOptions, aRow);
    cli::WriteNotice(drawer, output, cli::OutputKindOf(output), std::nullopt, kDefaultJpegQuality,
                     QFileInfo(output).completeBaseName());
    return {};
  } catch (const std::exception& e) {
    const QString why = QString::fromUtf8(e.what());
    return why.isEmpty() ? QStringLiteral("parte se nepodařilo vytvořit") : why;
  }
}

QString RowLabel(const TBatchRow& aRow) {
  return aRow.Line > 0 ? QStringLiteral("záznam %1 (řádek %2)").arg(aRow.Number).arg(aRow.Line)
                       : QStringLiteral("záznam %1").arg(aRow.Number);
}

class TProgress {
public:
  explicit TProgress(int aTotal) : fTotal(aTotal), fShown(::isatty(STDERR_FILENO) == 1) {}
  ~TProgress() {
    if (fShown && fDone > 0) std::fputs("\n", stderr);
  }
  void Step() {
    ++fDone;
    if (!fShown || fTotal == 0) return;
    constexpr int kWidth = 40;
    const int filled = fDone * kWidth / fTotal;
    std::fprintf(stderr, "\r[%s%s] %d/%d", QByteArray(filled, '#').constData(),
                 QByteArray(kWidth - filled, '.').constData(), fDone, fTotal);
    std::fflush(stderr);
  }

private:
  int fTotal, fDone = 0;
  bool fShown;
};

// Rows by number -> why they failed; runs every row in this process.
std::map<int, QString> RunHere(const TBatchOptions& aOptions, const TBatchList& aList) {
  std::map<int, QString> failed;
  TProgress progress(int(aList.Rows.size()));
  for (const TBatchRow& row : aList.Rows) {
    const QString why = MakeNotice(aOptions, row);
    if (!why.isEmpty()) failed[row.Number] = why;
    progress.Step();
  }
  return failed;
}

// A worker's share, reported line by line as each row is done.
void RunWorker(const TBatchOptions& aOptions, const TBatchList& aList) {
  for (const TBatchRow& row : aList.Rows) {
    if ((row.Number - 1) % aOptions.Workers != aOptions.Worker) continue;
    QString why = MakeNotice(aOptions, row);
    why.replace(u'\n', u' ').replace(u'\t', u' ');
    const QByteArray line =
        why.isEmpty() ? "ok\t" + QByteArray::number(row.Number) + "\n"
                      : "fail\t" + QByteArray::number(row.Number) + "\t" + why.toUtf8() + "\n";
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
  }
}

std::map<int, QString> RunInWorkers(const TBatchOptions& aOptions, const QStringList& aArgs,
                                    const TBatchList& aList) {
  const int workers = std::min<int>(aOptions.Jobs, int(aList.Rows.size()));
  std::map<int, QString> failed;
  std::map<int, bool> reported;
  TProgress progress(int(aList.Rows.size()));
  QEventLoop loop;
  int running = workers;
  std::vector<std::unique_ptr<QProcess>> processes;
  for (int k = 0; k < workers; ++k) {
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcess* p = process.get();
    QObject::connect(p, &QProcess::readyReadStandardOutput, &loop, [&, p] {
      while (p->canReadLine()) {
        const QList<QByteArray> parts = p->readLine().trimmed().split('\t');
        const int number = parts.size() >= 2 ? parts[1].toInt() : 0;
        if (number <= 0 || reported[number]) continue;
        reported[number] = true;
        if (parts[0] == "fail")
          failed[number] = QString::fromUtf8(parts.size() > 2 ? parts[2] : "");
        progress.Step();
      }
    });
    QObject::connect(p, &QProcess::finished, &loop, [&] {
      if (--running == 0) loop.quit();
    });
    QObject::connect(p, &QProcess::errorOccurred, &loop, [&, p](QProcess::ProcessError e) {
      if (e == QProcess::FailedToStart && --running == 0) loop.quit();
    });
    processes.push_back(std::move(process));
  }
  for (int k = 0; k < workers; ++k)
    processes[size_t(k)]->start(QCoreApplication::applicationFilePath(),
                                QStringList{QStringLiteral("batch")}
                                    << aArgs << QStringLiteral("--worker")
                                    << QStringLiteral("%1/%2").arg(k).arg(workers));
  if (workers > 0) loop.exec();
  // A row no worker reported was lost with its worker.
  for (const TBatchRow& row : aList.Rows)
    if (!reported[row.Number]) {
      const QProcess& p = *processes[size_t((row.Number - 1) % workers)];
      failed[row.Number] =
          p.error() == QProcess::FailedToStart
              ? QStringLiteral("pomocný proces se nepodařilo spustit")
              : QStringLiteral("pomocný proces skončil dřív (návratový kód %1)").arg(p.exitCode());
    }
  return failed;
}

} // namespace

QByteArray cli::RunBatch(const QStringList& aArgs) {
  const TBatchOptions options = ParseOptions(aArgs);
  TBatchList list;
  try {
    list = ReadBatchList(options.List, options.NameColumn);
  } catch (const std::runtime_error& e) {
    throw InputError(cli::CannotRead(options.List, QString::fromUtf8(e.what())));
  }

  if (options.Worker >= 0) {
    RunWorker(options, list);
    return {};
  }

  // The design must open before anything is made of it: a broken design is one
  // error, not one per row.
  {
    TKalenoDrawer probe;
    cli::LoadNotice(probe, options.Design);
  }
  if (!QDir().mkpath(options.OutputFolder))
    throw InputError(
        QStringLiteral("nelze vytvořit složku %1").arg(cli::Quoted(options.OutputFolder)));

  const std::map<int, QString> failed =
      options.Jobs > 1 ? RunInWorkers(options, aArgs, list) : RunHere(options, list);

  const int made = int(list.Rows.size() - failed.size());
  QString report = QStringLiteral("Vytvořeno parte: %1 z %2, ve složce %3\n")
                       .arg(made)
                       .arg(list.Rows.size())
                       .arg(cli::Quoted(options.OutputFolder));
  if (!list.UnknownCodes.isEmpty())
    report += QStringLiteral("Sloupce, které nemá žádné pole údajů (plní jen vlastní proměnné "
                             "vzoru): %1\n")
                  .arg(list.UnknownCodes.join(QStringLiteral(", ")));
  if (failed.empty()) return report.toUtf8();

  // The summary goes with the errors: stdout stays empty when the command fails.
  QString errors =
      report + QStringLiteral("Nepodařilo se: %1 z %2:").arg(failed.size()).arg(list.Rows.size());
  for (const auto& [number, why] : failed) {
    const TBatchRow& row = list.Rows[size_t(number - 1)];
    errors += QStringLiteral("\n  %1 %2: %3").arg(RowLabel(row), row.OutputName, why);
  }
  throw InputError(errors);
}
