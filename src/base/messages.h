// The replaceable warning and confirmation functions.
//
// Code below the user interface asks the user through these functions;
// the desktop program installs its own dialogs at start-up (they carry the call
// over to the user-interface thread, so any thread may call). Without an
// installed handler there is no window to show: the warning goes to the debug
// log and to standard error, a confirmation is answered No and a three-way
// question "Storno" (nothing is ever discarded for want of a window).
//
// The formatted forms take a QString::arg format ("%1", "%2", ...) and the
// arguments as texts. Their handler gets the format and the arguments (so it
// can translate the format first); without one the text is formatted and
// passed to the plain form.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

struct TMessageHandlers {
  std::function<void(const QString& aText)> Warning;
  std::function<void(const QString& aFormat, const QStringList& aArgs)> WarningFmt;
  std::function<bool(const QString& aText)> Confirmation;
  std::function<bool(const QString& aFormat, const QStringList& aArgs)> ConfirmationFmt;
  // "Ano" / "Ne" / "Storno": kAnswerYes, kAnswerNo, kAnswerCancel.
  std::function<int(const QString& aText)> YesNoCancel;
};

// The answers of the three-way question (the values of the program's dialogs).
inline constexpr int kAnswerCancel = 2;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;

// Installs the handlers (empty members mean "none"); returns the previous set.
TMessageHandlers SetMessageHandlers(TMessageHandlers aHandlers);

void ShowWarning(const QString& aText);
void ShowWarningFmt(const QString& aFormat, const QStringList& aArgs);
bool AskConfirmation(const QString& aText);
bool AskConfirmationFmt(const QString& aFormat, const QStringList& aArgs);
// "Ano", "Ne" or "Storno"; closing the question is "Storno".
int AskYesNoCancel(const QString& aText);

// aFormat with "%1", "%2", ... replaced by aArgs in one pass (texts of the
// arguments are not scanned again).
QString FormatMessage(const QString& aFormat, const QStringList& aArgs);
