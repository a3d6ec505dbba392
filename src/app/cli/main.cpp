// kaleno-cli entry: picks the command, runs it, maps failures to exit codes.
#include "cli.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

const cli::Command kCommands[] = {
    {"info", "info FILE.kaleno", cli::RunInfo},
    {"convert", "convert IN.kaleno OUT.kaleno", cli::RunConvert},
    {"xml", "xml FILE", cli::RunXml},
    {"eval", "eval [--var NAME=VALUE]... TEXT", cli::RunEval},
    {"date", "date TEXT", cli::RunDate},
    {"library", "library [--gender m|f] [--list CODE]", cli::RunLibrary},
    {"render",
     "render IN.kaleno --out OUT.png|OUT.jpg [--width W] [--quality Q] [--set CODE=VALUE]... "
     "[--values FILE.json]",
     cli::RunRender},
    {"values", "values FILE.kaleno", cli::RunValues},
    {"serve", "serve [--config webserver.ini] [--root DIR] [--http PORTS] [--document FILE.kaleno]",
     cli::RunServe},
};

void PrintUsage() {
  std::fputs("usage:\n", stderr);
  for (const auto& c : kCommands) std::fprintf(stderr, "  kaleno-cli %s\n", c.usage);
}

} // namespace

int main(int argc, char* argv[]) {
  // The engine draws text and pictures without any display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName("Kaleno");
  QGuiApplication::setOrganizationName("Dorvala");

  QStringList args = QGuiApplication::arguments().mid(1);
  if (args.isEmpty() || args[0] == "--help" || args[0] == "-h") {
    PrintUsage();
    return args.isEmpty() ? 2 : 0;
  }
  const QString name = args.takeFirst();
  for (const auto& c : kCommands) {
    if (name != QLatin1String(c.name)) continue;
    try {
      const QByteArray out = c.run(args);
      std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const cli::UsageError& e) {
      std::fprintf(stderr, "kaleno-cli %s: %s\nusage: kaleno-cli %s\n", c.name, e.what(), c.usage);
      return 2;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "kaleno-cli %s: %s\n", c.name, e.what());
      return 1;
    }
  }
  std::fprintf(stderr, "kaleno-cli: unknown command '%s'\n", qPrintable(name));
  PrintUsage();
  return 2;
}
