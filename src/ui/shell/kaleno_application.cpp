#include "ui/shell/kaleno_application.h"

#include "base/debug_log.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

#include <cstdlib>
#include <exception>

TKalenoApplication::TKalenoApplication(int& argc, char** argv) : QApplication(argc, argv) {
  FExit = [](int aCode) { std::_Exit(aCode); };
  auto translator = std::make_unique<QTranslator>();
  if (translator->load(QLocale(QLocale::Czech, QLocale::CzechRepublic), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
      installTranslator(translator.get()))
    fQtTranslator = std::move(translator);
}

TKalenoApplication::~TKalenoApplication() {
  if (fQtTranslator) removeTranslator(fQtTranslator.get());
}

bool TKalenoApplication::notify(QObject* aReceiver, QEvent* aEvent) {
  try {
    return QApplication::notify(aReceiver, aEvent);
  } catch (...) {
    HandleException(aReceiver);
    return false;
  }
}

void TKalenoApplication::HandleException(QObject* aReceiver) {
  if (closingDown() || fEnding) return;
  const int n = ++fExceptions;
  QString message = QStringLiteral("UNKNOWN EXCEPTION");
  try {
    throw;
  } catch (const std::exception& e) {
    if (*e.what()) message = QString::fromUtf8(e.what());
  } catch (...) {
  }
  if (message == QStringLiteral("UNKNOWN EXCEPTION")) {
    DebugLog(u"Application.Exception.Message", QStringLiteral("%1: UNKNOWN EXCEPTION").arg(n));
  } else {
    DebugLog(u"Application.Exception.Message", QStringLiteral("%1: %2").arg(n).arg(message));
  }
  if (aReceiver) {
    DebugLog(u"Application.Exception.SenderClass",
             QStringLiteral("%1: %2").arg(n).arg(
                 QString::fromLatin1(aReceiver->metaObject()->className())));
    if (!aReceiver->objectName().isEmpty())
      DebugLog(aReceiver->isWidgetType() ? u"Application.Exception.ControlName"
                                         : u"Application.Exception.ComponentName",
               QStringLiteral("%1: %2").arg(n).arg(aReceiver->objectName()));
  }
  if (n >= kMaxExceptions) {
    fEnding = true;
    if (FOnEmergency) {
      try {
        FOnEmergency();
      } catch (...) {
        DebugLogCurrentException(u"Application.Emergency.EXCEPTION");
      }
    }
    if (FExit) FExit(3);
  }
}
