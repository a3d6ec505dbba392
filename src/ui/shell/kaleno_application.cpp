#include "ui/shell/kaleno_application.h"

#include "base/debug_log.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <utility>

namespace {

// Qt's file dialog writes dates in the system's format, which it reads from
// the environment when the application starts. The time category is set to
// Czech before that (a locale in LC_ALL would override it, so it moves to
// LANG, the fallback of the other categories); numbers are left alone, so
// nothing that reads or writes files changes its decimal point.
int& WithCzechDates(int& argc) {
  const QByteArray all = qgetenv("LC_ALL");
  if (!all.isEmpty() && !all.startsWith("cs")) {
    qputenv("LANG", all);
    qunsetenv("LC_ALL");
  }
  if (!qgetenv("LC_TIME").startsWith("cs")) qputenv("LC_TIME", "cs_CZ.UTF-8");
  return argc;
}

// Texts the Czech translation of Qt lacks: the file dialog's column of kinds
// said "Folder" and "File" in English, the print dialog "Pages", "Double Sided
// Printing", "Long side binding" and its properties "Advanced". Asked before
// Qt's own translation.
class TQtGapsTranslator : public QTranslator {
public:
  QString translate(const char* aContext, const char* aSource, const char* aDisambiguation,
                    int aCount) const override {
    if (!aContext || !aSource) return {};
    struct TText {
      const char* Context;
      const char* Source;
      const char* Czech;
    };
    static const TText kTexts[] = {
        {"QAbstractFileIconProvider", "Folder", "Složka"},
        {"QAbstractFileIconProvider", "File", "Soubor"},
        {"QAbstractFileIconProvider", "Drive", "Jednotka"},
        {"QAbstractFileIconProvider", "%1 File", "Soubor %1"},
        {"QAbstractFileIconProvider", "Computer", "Počítač"},
        {"QAbstractFileIconProvider", "Unknown", "Neznámý"},
        {"QFileSystemModel", "Folder", "Složka"},
        {"QFileSystemModel", "File", "Soubor"},
        {"QFileSystemModel", "Drive", "Jednotka"},
        {"QFileSystemModel", "%1 File", "Soubor %1"},
        {"QFileSystemModel", "Computer", "Počítač"},
        {"QFileSystemModel", "Unknown", "Neznámý"},
        {"QFileIconProvider", "Folder", "Složka"},
        {"QFileIconProvider", "File", "Soubor"},
        {"QFileIconProvider", "Drive", "Jednotka"},
        {"QFileIconProvider", "%1 File", "Soubor %1"},
        {"QFileIconProvider", "Computer", "Počítač"},
        {"QFileIconProvider", "Unknown", "Neznámý"},
        {"QPrintSettingsOutput", "Pages", "Stránky"},
        {"QPrintSettingsOutput", "Double Sided Printing", "Oboustranný tisk"},
        {"QPrintSettingsOutput", "Off", "Vypnuto"},
        {"QPrintSettingsOutput", "Long side binding", "Vazba na delší straně"},
        {"QPrintSettingsOutput", "Short side binding", "Vazba na kratší straně"},
        {"QPrintPropertiesWidget", "Page", "Stránka"},
        {"QPrintPropertiesWidget", "Advanced", "Pokročilé"},
        {"QPrintPropertiesDialog", "Job Options", "Volby úlohy"},
        {"QPrintPropertiesWidget", "There are conflicts in some options. Please fix them.",
         "Některé volby si odporují. Opravte je prosím."},
    };
    for (const TText& text : kTexts)
      if (std::strcmp(aContext, text.Context) == 0 && std::strcmp(aSource, text.Source) == 0)
        return QString::fromUtf8(text.Czech);
    return {};
  }
  bool isEmpty() const override { return false; }
};

} // namespace

TKalenoApplication::TKalenoApplication(int& argc, char** argv)
    : QApplication(WithCzechDates(argc), argv) {
  FExit = [](int aCode) { std::_Exit(aCode); };
  // The user reads Czech whatever the system's locale: dates and numbers in
  // Qt's own dialogs (the file dialog's month names) follow the default.
  QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
  auto translator = std::make_unique<QTranslator>();
  if (translator->load(QLocale(QLocale::Czech, QLocale::CzechRepublic), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
      installTranslator(translator.get()))
    fQtTranslator = std::move(translator);
  auto gaps = std::make_unique<TQtGapsTranslator>();
  if (installTranslator(gaps.get())) fGapsTranslator = std::move(gaps);
}

TKalenoApplication::~TKalenoApplication() {
  if (fGapsTranslator) removeTranslator(fGapsTranslator.get());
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
