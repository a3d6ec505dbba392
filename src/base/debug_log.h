// The switchable debug log.
//
// Logging is on while a file named "debug.log" exists in the current working
// folder; the program never creates it. Each call appends one line
//   "yyyy-MM-dd hh:mm:ss.zzz <section> <message>" CR LF
// in the user's 8-bit encoding (UTF-8 on this platform). Line breaks inside
// section and message become blanks, so one call is always one line. Writers
// are serialised by the log lock; the file is opened for appending on every
// call, so other processes may read or write it meanwhile. Nothing here ever
// throws; with logging off a call costs one file-existence test.
//
// Sections name the place that logs; handlers of events, timers and
// background jobs log what they caught under "<Class>.<Method>.EXCEPTION".
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <utility>

void DebugLog(QStringView aSection, QStringView aMessage) noexcept;

// Formats aFormat with QString::arg ("%1", "%2", ...) and logs the result.
template <typename... Args>
void DebugLogFmt(QStringView aSection, const QString& aFormat, Args&&... aArgs) noexcept {
  try {
    QString text = aFormat;
    ((text = text.arg(std::forward<Args>(aArgs))), ...);
    DebugLog(aSection, text);
  } catch (...) {
    // A formatting error must not reach the caller.
  }
}

// Logs the exception currently being handled (call inside a catch block)
// under aSection: the message of a std::exception, else "unknown exception".
void DebugLogCurrentException(QStringView aSection) noexcept;

// The line DebugLog writes for aSection and aMessage at aTime, without CR LF.
QString DebugLogLine(const QDateTime& aTime, QStringView aSection, QStringView aMessage);
