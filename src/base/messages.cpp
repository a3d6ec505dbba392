/*
 * Keeps one process-wide set of message handlers behind a mutex and sends each warning or question
 * to its handler, falling back to the debug log, standard error or a fixed answer when that
 * handler is empty. Each public call copies the set first, so no handler runs with the lock held.
 * The formatted forms prefer their own handler and otherwise expand the format with FormatMessage
 * and go through the plain form, so an installed plain handler still receives the finished text.
 */
#include "base/messages.h"

#include "base/debug_log.h"

#include <cstdio>
#include <mutex>

namespace {

struct HandlerState {
  std::mutex lock;
  TMessageHandlers handlers;
};

HandlerState& Handlers() {
  static HandlerState state;
  return state;
}

// A copy taken under the lock, so a handler may install others while it runs.
TMessageHandlers CurrentHandlers() {
  std::lock_guard guard(Handlers().lock);
  return Handlers().handlers;
}

} // namespace

TMessageHandlers SetMessageHandlers(TMessageHandlers aHandlers) {
  std::lock_guard guard(Handlers().lock);
  // After the swap the new set is installed and aHandlers holds the old one, which is what the
  // caller gets back.
  std::swap(Handlers().handlers, aHandlers);
  return aHandlers;
}

QString FormatMessage(const QString& aFormat, const QStringList& aArgs) {
  QString result;
  result.reserve(aFormat.size());
  for (qsizetype i = 0; i < aFormat.size(); ++i) {
    const QChar c = aFormat.at(i);
    if (c == u'%' && i + 1 < aFormat.size() && aFormat.at(i + 1).isDigit()) {
      qsizetype j = i + 1;
      int number = 0;
      // Digits are read until a non-digit appears or the number reaches 100, so at most three
      // digits count: "%1234" reads 123. A number of 0 or beyond the argument count keeps the "%"
      // and its digits as literal text.
      while (j < aFormat.size() && aFormat.at(j).isDigit() && number < 100)
        number = number * 10 + aFormat.at(j++).digitValue();
      if (number >= 1 && number <= aArgs.size()) {
        result += aArgs.at(number - 1);
        // Moves i onto the last digit so the loop's ++i continues after it; with arguments "a",
        // "b" the format "%2%1x" becomes "bax".
        i = j - 1;
        continue;
      }
    }
    result += c;
  }
  return result;
}

void ShowWarning(const QString& aText) {
  const TMessageHandlers handlers = CurrentHandlers();
  if (handlers.Warning) {
    handlers.Warning(aText);
    return;
  }
  DebugLog(u"ShowWarning", aText);
  std::fprintf(stderr, "%s\n", aText.toLocal8Bit().constData());
}

void ShowWarningFmt(const QString& aFormat, const QStringList& aArgs) {
  const TMessageHandlers handlers = CurrentHandlers();
  if (handlers.WarningFmt)
    handlers.WarningFmt(aFormat, aArgs);
  else
    ShowWarning(FormatMessage(aFormat, aArgs));
}

bool AskConfirmation(const QString& aText) {
  const TMessageHandlers handlers = CurrentHandlers();
  if (handlers.Confirmation) return handlers.Confirmation(aText);
  DebugLog(u"AskConfirmation", aText + QStringLiteral(" -> no"));
  return false;
}

bool AskConfirmationFmt(const QString& aFormat, const QStringList& aArgs) {
  const TMessageHandlers handlers = CurrentHandlers();
  if (handlers.ConfirmationFmt) return handlers.ConfirmationFmt(aFormat, aArgs);
  return AskConfirmation(FormatMessage(aFormat, aArgs));
}

int AskYesNoCancel(const QString& aText) {
  const TMessageHandlers handlers = CurrentHandlers();
  if (handlers.YesNoCancel) {
    const int answer = handlers.YesNoCancel(aText);
    // Any answer other than the yes or no value, such as 0 from a closed dialog, is reported as
    // cancel.
    return answer == kAnswerYes || answer == kAnswerNo ? answer : kAnswerCancel;
  }
  DebugLog(u"AskYesNoCancel", aText + QStringLiteral(" -> cancel"));
  return kAnswerCancel;
}
