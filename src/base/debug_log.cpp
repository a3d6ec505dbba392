/*
 * Writes the switchable debug log. DebugLog builds one line with DebugLogLine, where OneLine turns
 * line breaks into blanks, and appends it under a process-wide mutex. DebugLogCurrentException
 * rethrows the exception being handled to log its message.
 */
#include "base/debug_log.h"

#include <QDir>
#include <QFile>

#include <exception>
#include <mutex>

namespace {

std::mutex& LogLock() {
  static std::mutex lock;
  return lock;
}

QString OneLine(QStringView aText) {
  QString text = aText.toString();
  // CR LF is replaced first so it becomes one blank, not two: "a\r\nb" gives "a b".
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  text.replace(u'\r', u' ');
  text.replace(u'\n', u' ');
  return text;
}

} // namespace

QString DebugLogLine(const QDateTime& aTime, QStringView aSection, QStringView aMessage) {
  return aTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + u' ' + OneLine(aSection) +
         u' ' + OneLine(aMessage);
}

void DebugLog(QStringView aSection, QStringView aMessage) noexcept {
  try {
    const QString path = QDir::current().filePath(QStringLiteral("debug.log"));
    // The existence test comes before the lock, so with logging off no caller waits.
    if (!QFile::exists(path)) return;
    std::lock_guard guard(LogLock());
    const QByteArray line =
        (DebugLogLine(QDateTime::currentDateTime(), aSection, aMessage) + QStringLiteral("\r\n"))
            .toLocal8Bit();
    QFile file(path);
    // Append mode: every write lands at the current end, even when another
    // process writes to the same log.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) file.write(line);
  } catch (...) {
    // The log must never disturb its caller.
  }
}

void DebugLogCurrentException(QStringView aSection) noexcept {
  try {
    // Rethrows the exception being handled; with none active, the language calls std::terminate.
    throw;
  } catch (const std::exception& e) {
    DebugLog(aSection, QString::fromLocal8Bit(e.what()));
  } catch (...) {
    DebugLog(aSection, u"unknown exception");
  }
}
