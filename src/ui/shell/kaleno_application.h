// TKalenoApplication: the desktop program's application object. Exceptions
// that escape an event handler are caught in notify() and go to the silent
// handler: each is logged ("%d: %s" under "Application.Exception.Message",
// ".SenderClass", ".ControlName"/".ComponentName"), nothing is shown. After the
// tenth, the emergency hook runs (it saves the typed data and tells the user)
// and the program ends. Qt's own dialogs (files, printing, fonts, colours)
// speak Czech through Qt's translations when they are installed.
#pragma once

#include <QApplication>

#include <functional>
#include <memory>

class QTranslator;

class TKalenoApplication : public QApplication {
  Q_OBJECT
public:
  static constexpr int kMaxExceptions = 10;

  TKalenoApplication(int& argc, char** argv);
  ~TKalenoApplication() override;
  // Whether Qt's Czech texts were found and are in use.
  bool QtTranslated() const { return bool(fQtTranslator); }
  bool notify(QObject* aReceiver, QEvent* aEvent) override;

  // Logs one unexpected exception (the one being handled) for a receiver.
  void HandleException(QObject* aReceiver);
  int ExceptionCount() const { return fExceptions; }
  // Runs before the program ends after too many exceptions.
  std::function<void()> FOnEmergency;
  // How the program ends after too many exceptions (tests replace it).
  std::function<void(int)> FExit;

private:
  std::unique_ptr<QTranslator> fQtTranslator;
  std::unique_ptr<QTranslator> fGapsTranslator;
  int fExceptions = 0;
  bool fEnding = false;
};
