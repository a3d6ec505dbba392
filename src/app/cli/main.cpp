// kaleno-cli entry: picks the command, runs it, maps failures to exit codes.
#include "cli.h"

#include "document/print_shop_pdf.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

// Without a session's runtime folder (a login over ssh, a container, a build
// machine) Qt complains about it on stderr, which must carry nothing but this
// program's own messages. Gives Qt a private folder, as a session would: owned
// by the user and closed to everybody else, made anew when the usual one is
// not like that.
void EnsureRuntimeFolder() {
  // A runtime folder already named by the environment is used as it is; only an unset or empty
  // variable leads to making one.
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
  // lstat does not follow a symbolic link, so a link at the path fails the folder test. The folder
  // must also belong to the current user and have permission bits exactly 0700.
  const auto isPrivate = [](const QByteArray& aPath) {
    struct stat st {};
    return ::lstat(aPath.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 0777) == 0700;
  };
  const QByteArray temp = QFile::encodeName(QDir::tempPath());
  // For user id 1000 the path is kaleno-runtime-1000 in the temporary folder. The mkdir result is
  // not checked: whether it made the folder or found one, isPrivate decides.
  QByteArray path = temp + "/kaleno-runtime-" + QByteArray::number(::getuid());
  ::mkdir(path.constData(), 0700);
  if (!isPrivate(path)) {
    // mkdtemp replaces the six X in place with a unique name and makes the folder with mode 0700,
    // which is why it needs the writable buffer from data().
    QByteArray pattern = temp + "/kaleno-runtime-XXXXXX";
    if (!::mkdtemp(pattern.data())) return; // Qt then says why on its own
    path = pattern;
  }
  qputenv("XDG_RUNTIME_DIR", path);
}

// Each entry pairs the command word with its usage line and the function that runs it. main
// matches the word exactly, and this order is the order of the usage listing.
const cli::Command kCommands[] = {
    {"info", "info FILE.kaleno", cli::RunInfo},
    {"convert", "convert IN.kaleno OUT.kaleno", cli::RunConvert},
    {"xml", "xml FILE", cli::RunXml},
    {"eval", "eval [--var NAME=VALUE]... TEXT", cli::RunEval},
    {"date", "date TEXT", cli::RunDate},
    {"decline", "decline NAME [--female|--male] [--case 2|3|7]", cli::RunDecline},
    {"library",
     "library [--gender m|f] [--list CODE] | library export manual|translation|entry CODE "
     "[--texts all|men|women] --out FILE.html | library import-translation FILE.html",
     cli::RunLibrary},
    {"render",
     "render IN.kaleno --out OUT.png|OUT.jpg|OUT.pdf [--width W] [--quality Q] [--set "
     "CODE=VALUE]... "
     "[--values FILE.json] [--paper a4|a4-landscape|a5|dl] [--bleed MM] [--crop-marks] "
     "[--require-approval] [--allow-missing]",
     cli::RunRender},
    {"values", "values FILE.kaleno", cli::RunValues},
    {"proof", "proof IN.kaleno --out OUT.pdf [--allow-missing]", cli::RunProof},
    {"approve", "approve IN.kaleno --by NAME [--out OUT.kaleno]", cli::RunApprove},
    {"privacy-check", "privacy-check IN.kaleno", cli::RunPrivacyCheck},
    {"batch",
     "batch DESIGN.kaleno --values LIST.csv|LIST.json --out DIR [--format pdf|jpg|png] "
     "[--jobs N] [--name-column CODE] [--allow-missing]",
     cli::RunBatch},
    {"companion",
     "companion IN.kaleno --kind dekovani|vyroci|noviny|vyveska --out "
     "OUT.kaleno|OUT.pdf|OUT.png|OUT.jpg [--column-mm N] [--allow-missing]",
     cli::RunCompanion},
    {"envelopes",
     "envelopes IN.kaleno --addresses FILE.csv --format dl|c5|c6 --out OUT.pdf [--sender TEXT]",
     cli::RunEnvelopes},
    {"labels",
     "labels IN.kaleno --addresses FILE.csv --layout 3x8|3x7|2x8 [--start N] --out OUT.pdf",
     cli::RunLabels},
    {"catalog",
     "catalog info FILE.katalog | add CAT.katalog DOC.kaleno... | extract CAT.katalog N OUT.kaleno"
     " | print CAT.katalog --out FILE.pdf [--mode a4|a5|a3|booklet|stapled] [--pages 1-3,5]"
     " [--mirror none|frame|all] | generate CAT.katalog --poems|--manual [--library FILE.xml]"
     " [--template DOC.kaleno] [--columns N]",
     cli::RunCatalog},
    {"image",
     "image IN --out OUT.png|OUT.jpg [--fill-color V] [--frame V] [--vignette V] "
     "[--pixel-vignette V] [--sphere-vignette V] [--blur V] [--smooth V] [--colourfulness V] "
     "[--palette V] [--saturation V] [--original V] [--brightness V] [--contrast V] "
     "[--auto-level V] [--soft-blur V] [--select X,Y,W,H] [--color RRGGBB] [--quality Q]",
     cli::RunImage},
    {"serve", "serve [--config webserver.ini] [--root DIR] [--http PORTS] [--document FILE.kaleno]",
     cli::RunServe},
    {"cloud-serve",
     "cloud-serve --root DIR --listen ADDR:PORT --cert FILE --key FILE [--test-faults]",
     cli::RunCloudServe},
    {"cloud-sync",
     "cloud-sync --server URL (--code CODE | --code-file FILE) --data DIR [--ca FILE] "
     "[--delete FILE] [--pause MS] [--office NAME]",
     cli::RunCloudSync},
    {"release-sign", "release-sign --key KEY.pem --version V --out PACKAGE [--list FILE] FILE...",
     cli::RunReleaseSign},
    {"release-publish",
     "release-publish --server URL --package PACKAGE [--program NAME] [--ca FILE] "
     "(credential: KALENO_RELEASE_TOKEN)",
     cli::RunReleasePublish},
    {"update-check",
     "update-check --server URL --dir FOLDER [--version V] [--ca FILE] [--public-key FILE]",
     cli::RunUpdateCheck},
};

// On stdout when asked for (--help succeeds), on stderr after a wrong call.
void PrintUsage(std::FILE* aOut = stderr) {
  std::fputs("použití:\n", aOut);
  for (const auto& c : kCommands) std::fprintf(aOut, "  kaleno-cli %s\n", c.usage);
}

} // namespace

int main(int argc, char* argv[]) {
  // The engine draws text and pictures without any display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The platform choice and the runtime folder go into the environment before QGuiApplication is
  // built, because Qt reads them while it starts up.
  EnsureRuntimeFolder();
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName("Kaleno");
  QGuiApplication::setOrganizationName("Dorvala");

  QStringList args = QGuiApplication::arguments().mid(1);
  // Only the first word is checked. No argument at all is a wrong call (usage on stderr, exit 2),
  // while --help or -h prints the usage on stdout and succeeds.
  if (args.isEmpty() || args[0] == "--help" || args[0] == "-h") {
    PrintUsage(args.isEmpty() ? stderr : stdout);
    return args.isEmpty() ? 2 : 0;
  }
  // What is left in args goes to the command as its own arguments.
  const QString name = args.takeFirst();
  for (const auto& c : kCommands) {
    if (name != QLatin1String(c.name)) continue;
    try {
      // A command hands back its whole output, so nothing reaches stdout unless it succeeds. A
      // failed flush, as with a full disk, turns success into exit 1.
      const QByteArray out = c.run(args);
      std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const cli::Findings& f) {
      std::fwrite(f.Out.constData(), 1, size_t(f.Out.size()), stdout);
      return std::fflush(stdout) == 0 ? cli::kFindingsExitCode : 1;
    } catch (const cli::UsageError& e) {
      std::fprintf(stderr, "kaleno-cli %s: %s\npoužití: kaleno-cli %s\n", c.name, e.what(),
                   c.usage);
      return 2;
    } catch (const TPrintShopToolMissing& e) {
      std::fprintf(stderr,
                   "kaleno-cli %s: PDF pro tiskárnu nelze vytvořit: %s; nainstalujte balíček "
                   "„ghostscript“\n",
                   c.name, e.what());
      return 1;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "kaleno-cli %s: %s\n", c.name, e.what());
      return 1;
    }
  }
  // An unknown command word is a wrong call: a message, the full usage on stderr, and exit 2.
  std::fprintf(stderr, "kaleno-cli: neznámý příkaz „%s“\n", name.toUtf8().constData());
  PrintUsage();
  return 2;
}
