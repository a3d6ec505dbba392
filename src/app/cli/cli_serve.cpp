// kaleno-cli serve [--config webserver.ini] [--root DIR] [--http PORTS]
//                  [--document FILE.kaleno]
//
// Runs the preview web server in the foreground until SIGINT or SIGTERM. The
// settings come from --config (default: "webserver.ini" beside the program,
// when it exists); --root and --http override the web folder and the HTTP
// ports ("0" picks a free port). The address on the local network is printed
// ("Náhled v místní síti: http://..."), on a terminal with its QR code.
// With --document the notice is rendered as the
// preview picture, and rendered again whenever the file changes. The listener
// lines of the server log ("HTTP listening on 8900.") go to stdout as they
// happen; the rest of the log is not printed.
#include "cli.h"
#include "messages.h"

#include "base/data_folders.h"
#include "base/rounding.h"
#include "document/kaleno_drawer.h"
#include "graphics/bitmap32.h"
#include "graphics/qr_code.h"
#include "web/web_server.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

using cli::InputError;
using cli::UsageError;

volatile std::sig_atomic_t gStopRequested = 0;

extern "C" void RequestStop(int) {
  gStopRequested = 1;
}

constexpr int kPreviewWidth = 1050;

// The notice at the preview's width, drawn as render draws it (saved values,
// every source of pictures) at that scale.
TBitmap32 RenderPreview(const QString& aFileName) {
  TKalenoDrawer drawer;
  cli::PrepareNotice(drawer, aFileName);
  const int width = std::min(kPreviewWidth, drawer.InnerWidth());
  drawer.InitOutputPrinting();
  TBitmap32 preview;
  const bool rendered = drawer.RenderSheetTo(preview, width, clWhite32, true);
  drawer.FinishOutputPrinting();
  if (!rendered) throw cli::InputError("parte " + cli::Quoted(aFileName) + " nelze vykreslit");
  return preview;
}

void Print(const QString& aText) {
  const QByteArray line = aText.toUtf8() + '\n';
  std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
  std::fflush(stdout);
}

struct TFileStamp {
  qint64 Size = -1;
  QDateTime Modified;
  bool operator==(const TFileStamp&) const = default;
};

TFileStamp StampOf(const QString& aFileName) {
  const QFileInfo info(aFileName);
  return info.exists() ? TFileStamp{info.size(), info.lastModified()} : TFileStamp{};
}

} // namespace

QByteArray cli::RunServe(const QStringList& aArgs) {
  QString config, root, http, document;
  for (qsizetype i = 0; i < aArgs.size(); ++i) {
    const QString& arg = aArgs[i];
    auto next = [&]() -> QString {
      if (i + 1 >= aArgs.size()) throw UsageError("volba " + arg + " potřebuje hodnotu");
      return aArgs[++i];
    };
    if (arg == u"--config")
      config = next();
    else if (arg == u"--root")
      root = next();
    else if (arg == u"--http")
      http = next();
    else if (arg == u"--document")
      document = next();
    else
      throw UsageError("neznámá volba " + arg);
  }

  TWebServerSettings settings;
  try {
    if (!config.isEmpty()) {
      if (!QFileInfo(config).isFile()) throw InputError(cli::CannotRead(config));
      settings = ReadWebServerIni(config, ProgramFolder());
    } else {
      settings = WebServerIni();
    }
    if (!http.isEmpty()) settings.Http = ParsePortList(http);
  } catch (const cli::InputError&) {
    throw;
  } catch (const std::exception& e) {
    throw InputError(
        QStringLiteral("chybné nastavení serveru: %1").arg(QString::fromUtf8(e.what())));
  }
  if (!root.isEmpty()) settings.Root = QFileInfo(root).absoluteFilePath() + u'/';
  if (settings.Root.isEmpty()) settings.Root = WebFolder();
  if (!QFileInfo(settings.Root).isDir())
    throw InputError("složka " + cli::Quoted(settings.Root) + " neexistuje");

  TWebServer server;
  // The preview lives beside the pages that show it.
  server.SetPreviewFolder(settings.Root);
  TFileStamp stamp;
  if (!document.isEmpty()) {
    if (!QFileInfo(document).isFile()) throw InputError(cli::CannotRead(document));
    stamp = StampOf(document);
    if (!server.SaveWebPreview(RenderPreview(document)))
      throw InputError("nelze zapsat náhled do složky " + cli::Quoted(settings.Root));
  }

  server.SetLogSink([](const QString& aText) {
    if (const QString line = cli::ServerLogLine(aText); !line.isEmpty()) Print(line);
  });
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  server.Start(settings);
  if (server.HttpPorts().isEmpty() && server.HttpsPorts().isEmpty() &&
      server.ForwardPorts().isEmpty())
    throw InputError("server nenaslouchá na žádném portu (porty obsazené nebo nepřípustné)");
  // Where a phone on the local network finds the preview, and on a terminal
  // the same address to scan.
  if (const QString address = server.PreviewAddress(); !address.isEmpty()) {
    Print(QStringLiteral("Náhled v místní síti: ") + address);
    if (::isatty(STDOUT_FILENO)) Print(QrCodeText(MakeQrCode(address)));
  }

  while (!gStopRequested) {
    QGuiApplication::processEvents();
    QThread::msleep(100);
    if (document.isEmpty()) continue;
    const TFileStamp now = StampOf(document);
    if (now == stamp || now.Size < 0) continue;
    stamp = now;
    try {
      if (!server.SaveWebPreview(RenderPreview(document)))
        std::fprintf(stderr, "kaleno-cli serve: cannot write the preview picture\n");
    } catch (const std::exception& e) {
      // A half-written document is read again on its next change.
      std::fprintf(stderr, "kaleno-cli serve: %s\n", e.what());
    }
  }
  server.Stop();
  return {};
}
