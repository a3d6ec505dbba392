/*
 * Decides what opening a target means and then carries it out. ShellOpenCommand trims the target
 * and sorts it: allowed addresses become a URL, refused addresses and missing files get a reason,
 * and existing files become either a document URL or a program start. ShellOpen executes that
 * decision, and ShellOpenURL opens an allowed address on the GUI thread.
 */
#include "graphics/shell_open.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <stdexcept>

#include "base/data_folders.h"
#include "base/debug_log.h"

namespace {

// A program needs the executable bit and, in its first four bytes, either an ELF header or a "#!"
// line. Other executable files are opened as documents.
bool LooksLikeProgram(const QFileInfo& aInfo) {
  if (!aInfo.isFile() || !aInfo.isExecutable()) return false;
  QFile file(aInfo.absoluteFilePath());
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = file.read(4);
  return head == QByteArrayLiteral("\x7f"
                                   "ELF") ||
         head.startsWith("#!");
}

bool LooksLikeAddress(const QString& aText) {
  return aText.contains(QStringLiteral("://")) ||
         aText.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive);
}

// Only Reason is set; Kind keeps its default.
TShellCommand Refuse(const QString& aReason) {
  TShellCommand command;
  command.Reason = aReason;
  return command;
}

void OpenOnGuiThread(const QUrl& aURL) {
  auto open = [aURL]() {
    if (!QDesktopServices::openUrl(aURL))
      DebugLog(u"ShellOpenURL", QStringLiteral("Cannot open ") + aURL.toDisplayString());
  };
  QCoreApplication* app = QCoreApplication::instance();
  // QDesktopServices runs on the application thread. From any other thread the call is queued, and
  // this returns before it runs.
  if (app && QThread::currentThread() != app->thread())
    QMetaObject::invokeMethod(app, open, Qt::QueuedConnection);
  else
    open();
}

} // namespace

bool IsShellURLAllowed(const QUrl& aURL) {
  if (!aURL.isValid()) return false;
  const QString scheme = aURL.scheme().toLower();
  // An http or https address must name a host and a mailto address a recipient; every other scheme
  // is refused.
  if (scheme == u"http" || scheme == u"https") return !aURL.host().isEmpty();
  if (scheme == u"mailto") return !aURL.path().trimmed().isEmpty();
  return false;
}

TShellCommand ShellOpenCommand(const QString& aFile, const QStringList& aParams,
                               const QString& aFolder) {
  const QString target = aFile.trimmed();
  if (target.isEmpty()) return Refuse(QStringLiteral("Nothing to open"));
  if (LooksLikeAddress(target)) {
    // StrictMode makes a malformed address invalid, so IsShellURLAllowed refuses it.
    const QUrl url(target, QUrl::StrictMode);
    if (!IsShellURLAllowed(url)) return Refuse(QStringLiteral("Address not allowed: ") + target);
    TShellCommand command;
    command.Kind = TShellCommand::OpenUrl;
    command.Url = url;
    return command;
  }
  const QFileInfo info(target);
  if (!info.exists()) return Refuse(QStringLiteral("File not found: ") + target);
  TShellCommand command;
  if (!LooksLikeProgram(info)) {
    command.Kind = TShellCommand::OpenUrl;
    command.Url = QUrl::fromLocalFile(info.absoluteFilePath());
    return command;
  }
  command.Kind = TShellCommand::StartProgram;
  command.Program = info.absoluteFilePath();
  command.Arguments = aParams;
  // The working folder is the given one, else the program's own folder, else ProgramFolder.
  if (!aFolder.trimmed().isEmpty())
    command.WorkingFolder = aFolder.trimmed();
  else if (!info.absolutePath().isEmpty())
    command.WorkingFolder = info.absolutePath();
  else
    command.WorkingFolder = ProgramFolder();
  return command;
}

bool ShellOpen(const QString& aFile, const QStringList& aParams, const QString& aFolder, bool bShow,
               bool bWait) {
  const TShellCommand command = ShellOpenCommand(aFile, aParams, aFolder);
  switch (command.Kind) {
  case TShellCommand::Refused:
    DebugLog(u"ShellOpen", command.Reason);
    return false;
  case TShellCommand::OpenUrl:
    return QDesktopServices::openUrl(command.Url);
  case TShellCommand::StartProgram:
    break;
  }
  if (!bWait)
    return QProcess::startDetached(command.Program, command.Arguments, command.WorkingFolder);
  QProcess process;
  process.setProgram(command.Program);
  process.setArguments(command.Arguments);
  process.setWorkingDirectory(command.WorkingFolder);
  process.start();
  if (!process.waitForStarted()) return false;
  // This waits with no time limit. The result true only means the program started, whatever its
  // exit code.
  process.waitForFinished(-1);
  return true;
}

bool ShellOpenURL(const QString& aURL) {
  // An empty argument throws, while one made only of blanks just returns false.
  if (aURL.isEmpty()) throw std::invalid_argument("Missing URL address!");
  const QString text = aURL.trimmed();
  if (text.isEmpty()) return false;
  const QUrl url(text, QUrl::StrictMode);
  if (!IsShellURLAllowed(url)) {
    DebugLog(u"ShellOpenURL", QStringLiteral("Address not allowed: ") + text);
    return false;
  }
  // True means the address was accepted and handed on; a failure to open it only reaches the debug
  // log.
  OpenOnGuiThread(url);
  return true;
}
