// kaleno: the desktop program. Sets the application name, installs the
// bundled content on first run, installs the program's dialogs and the silent
// handler of unexpected exceptions, and opens the main window with the
// notice editor. Stand-alone modes of other tools say when they are not
// available yet.
#include "base/content_install.h"
#include "base/data_folders.h"
#include "base/debug_log.h"
#include "base/job_queue.h"
#include "notice/cloud_link.h"
#include "notice/notice_settings.h"
#include "ui/editor/parte_form.h"
#include "ui/imagebrowser/img_browser.h"
#include "ui/imageeditor/img_editor.h"
#include "ui/shell/command_line.h"
#include "ui/shell/kaleno_application.h"
#include "ui/shell/main_form.h"
#include "ui/shell/parte_dlg.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTimer>

#include <cstdio>

#include "notice/document_commands.h"
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPointer>

#include "base/app_version.h"

namespace {

// "debug.log" in the working folder switches the log on; it starts afresh.
void PrepareDebugLog() {
  if (!QFileInfo::exists(QStringLiteral("debug.log"))) return;
  QFile log(QStringLiteral("debug.log"));
  if (log.open(QIODevice::WriteOnly | QIODevice::Truncate))
    log.write(ProgramVersion().toUtf8() + "\r\n");
}

bool IsPictureFile(const QString& aFile) {
  const QString ext = QFileInfo(aFile).suffix().toLower();
  return QFileInfo(aFile).isFile() &&
         (ext.contains(QStringLiteral("png")) || ext.contains(QStringLiteral("jpg")) ||
          ext.contains(QStringLiteral("jpeg")) || ext.contains(QStringLiteral("bmp")));
}

// A picture file somewhere below aFolder, chosen at random (at most the first
// 2000 found are considered); empty when there is none.
QString RandomPictureFile(const QString& aFolder) {
  QStringList found;
  QDirIterator it(aFolder,
                  {QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                   QStringLiteral("*.bmp")},
                  QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext() && found.size() < 2000) found.append(it.next());
  return found.isEmpty() ? QString()
                         : found.at(QRandomGenerator::global()->bounded(int(found.size())));
}

} // namespace

int main(int argc, char** argv) {
  QElapsedTimer started;
  started.start();
  SetFolderWord(QStringLiteral("Kaleno"));
  TKalenoApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kaleno"));
  {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
      icon.addFile(QStringLiteral(":/kaleno/icons/kaleno-%1.png").arg(size));
    QApplication::setWindowIcon(icon);
  }
  QApplication::setApplicationDisplayName(QStringLiteral("Kaleno"));
  QApplication::setDesktopFileName(QStringLiteral("kaleno"));
  PrepareDebugLog();
  const QStringList args = app.arguments().mid(1);
  InstallShellDialogs();

  const QString first = args.isEmpty() ? QString() : args.first().trimmed();
  if (first.compare(QStringLiteral("store"), Qt::CaseInsensitive) == 0) return 0;
  // The image browser alone, as the program's only window ("browse [folder]").
  const std::optional<QString> browseFolder = FindParam(args, QStringLiteral("browse"));
  if (browseFolder || QStringView(first)
                              .mid(first.startsWith(u'-') || first.startsWith(u'/') ? 1 : 0)
                              .compare(u"browse", Qt::CaseInsensitive) == 0) {
    TNoticeSettings settings;
    const QString root =
        CommandLineRootPath(args).isEmpty() ? EditorRootPath() : CommandLineRootPath(args);
    settings.SetDefaults(root);
    settings.DoLoadRegistry(RegistryOptionsName(root, QStringLiteral("kaleno")));
    SetImageBrowserSetup(settings, root);
    return TfImgBrowser::RunImageBrowser(
        browseFolder && QFileInfo(*browseFolder).isDir() ? *browseFolder : settings.ePathImages);
  }
  // The image editor alone, as the program's only window.
  if (first.contains(QStringLiteral("createnewimage"), Qt::CaseInsensitive)) {
    TfImgEditor::CreateNewImage(nullptr);
    return 0;
  }
  if (first.contains(QStringLiteral("debugrandomimage"), Qt::CaseInsensitive)) {
    const QString picture = RandomPictureFile(ProgramFolder());
    if (!picture.isEmpty()) TfImgEditor::EditImageFile(picture);
    return 0;
  }
  if (IsPictureFile(first) || IsPictureFile(args.join(u' '))) {
    TfImgEditor::EditImageFile(IsPictureFile(first) ? first : args.join(u' '));
    return 0;
  }

  const TContentInstallReport report = InstallBundledContent();
  for (const QString& error : report.Errors) DebugLog(u"ContentInstall", error);

  TfMainForm mainForm(args, CommandLineRootPath(args));
  app.FOnEmergency = [&mainForm] {
    if (TfParteForm* editor = mainForm.Editor()) {
      const QString copy = editor->SaveEmergencyCopy();
      WarningProc(
          copy.isEmpty()
              ? QStringLiteral(
                    "V programu nastala opakovaně neočekávaná chyba a program bude ukončen.")
              : QStringLiteral(
                    "V programu nastala opakovaně neočekávaná chyba a program bude ukončen.\n"
                    "Zadané údaje byly uloženy do automatické zálohy:\n%1")
                    .arg(copy));
    }
  };
  // KALENO_STARTUP_PROBE: report the time until the editor painted the first
  // notice and end (bench/startup_time.sh measures start-up with it).
  const bool probe = qEnvironmentVariableIsSet("KALENO_STARTUP_PROBE");
  mainForm.show();
  if (!probe) mainForm.StartUpdateCheck();
  if (probe && mainForm.Editor()) {
    QObject::connect(mainForm.Editor(), &TfParteForm::FirstNoticePainted, &app, [&] {
      std::fprintf(stderr, "first-notice-painted-ms %lld\n",
                   static_cast<long long>(started.elapsed()));
      mainForm.fSkipCloseQuestion = true;
      mainForm.Editor()->Commands().SetModified(false);
      QTimer::singleShot(0, &app, [] { QApplication::quit(); });
    });
  }
  const int result = app.exec();
  mainForm.hide();
  // A running synchronisation gets its requests cancelled and a moment to end.
  if (TCloudLink* link = TCloudLink::Existing()) {
    link->Terminate();
    link->WaitForPass(800 * 8);
  }
  FinalizeRuntime();
  return result;
}
