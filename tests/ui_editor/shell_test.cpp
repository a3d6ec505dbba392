// The shell: command line, dialogs' rules, window height and the silent
// handler of unexpected exceptions.
#include "ui_test_support.h"

#include "notice/notice_values.h"
#include "ui/shell/command_line.h"
#include "ui/shell/kaleno_application.h"
#include "ui/shell/main_form.h"
#include "ui/shell/parte_dlg.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <stdexcept>

// FindParam is expected to match names without regard to case, after a leading "-", "/" or "\",
// and to return the argument that follows. "-file" is last and has nothing after it, so it finds
// nothing, as does an empty list.
TEST(CommandLine, FindParam) {
  const QStringList args{"-OPEN", "a.kaleno", "/directory", "C:/x", "\\root", "r", "-file"};
  EXPECT_EQ(FindParam(args, "open"), "a.kaleno");
  EXPECT_EQ(FindParam(args, "DIRECTORY"), "C:/x");
  EXPECT_EQ(FindParam(args, "root"), "r");
  EXPECT_FALSE(FindParam(args, "file")); // the last parameter is never a name
  EXPECT_FALSE(FindParam({}, "file"));
}

// The short name "JMENO" is expected to fill only UDAJE.JMENO and leave the same field under
// POZUST01 and OBJ empty. The returned list names each full code that was set.
TEST(CommandLine, ShortNameGoesOnlyToTheFirstCode) {
  TNoticeValues values;
  const QStringList set =
      ApplyCommandLineValues({"-JMENO", "Marie Nováková", "-UMRTI", "1.2.2024"}, values);
  EXPECT_EQ(values.FindEditByCode(u"UDAJE.JMENO")->Text, "Marie Nováková");
  EXPECT_TRUE(values.FindEditByCode(u"POZUST01.JMENO")->Text.isEmpty());
  EXPECT_TRUE(values.FindEditByCode(u"OBJ.JMENO")->Text.isEmpty());
  EXPECT_EQ(values.FindEditByCode(u"UDAJE.UMRTI")->Text, "1.2.2024");
  EXPECT_TRUE(set.contains("UDAJE.JMENO"));
  // A full code wins over the short name.
  TNoticeValues other;
  // The trailing "-x" has no value after it and must change nothing.
  ApplyCommandLineValues({"-POZUST01.JMENO", "Karel", "-x"}, other);
  EXPECT_EQ(other.FindEditByCode(u"POZUST01.JMENO")->Text, "Karel");
  EXPECT_TRUE(other.FindEditByCode(u"UDAJE.JMENO")->Text.isEmpty());
}

TEST(Shell, WindowHeightAndDialogRules) {
  // The expected values: a first argument of 1080 gives no height, so the window opens maximised,
  // while 1200 gives 1100.
  EXPECT_FALSE(TfMainForm::InitialHeight(1080, 900)); // maximised
  EXPECT_EQ(TfMainForm::InitialHeight(1200, 900), 1100);
  // A warning that ends in "!" takes its own text, without the mark, as the title. Other warnings
  // get the generic "Oznámení".
  EXPECT_EQ(TfParteDlg::TitleFor(TfParteDlg::dkWarning, "Pozor!"), "Pozor");
  EXPECT_EQ(TfParteDlg::TitleFor(TfParteDlg::dkWarning, "Hotovo."), "Oznámení");
  EXPECT_EQ(TfParteDlg::TitleFor(TfParteDlg::dkYesNoCancel, "?"), "Dotaz programu");
  // With a second argument of 1000, the expected heights stay between 200 and 800.
  EXPECT_EQ(TfParteDlg::FittedHeight(20, 1000), 200);
  EXPECT_EQ(TfParteDlg::FittedHeight(300, 1000), 392);
  EXPECT_EQ(TfParteDlg::FittedHeight(5000, 1000), 800);
}

TEST(Shell, DialogAnswersMapExplicitly) {
  // Creates the shared application before any widget is built.
  TestApp();
  TfParteDlg dlg(TfParteDlg::dkYesNoCancel, "Uložit?");
  EXPECT_TRUE(dlg.CancelButton()->isVisibleTo(&dlg));
  dlg.NoButton()->click();
  // "No" is expected to give 7, and rejecting the window gives 2 instead of an empty answer.
  EXPECT_EQ(dlg.Result(), 7);
  TfParteDlg closed(TfParteDlg::dkYesNoCancel, "Uložit?");
  closed.reject(); // the window closed without an answer
  EXPECT_EQ(closed.Result(), 2);
  TfParteDlg warning(TfParteDlg::dkWarning, "Pozor!");
  EXPECT_FALSE(warning.NoButton()->isVisibleTo(&warning));
  EXPECT_EQ(warning.YesButton()->text(), "OK");
}

namespace {
// Throws from event() on a User event, so the exception passes through the application's notify().
class TThrower : public QObject {
public:
  bool event(QEvent* aEvent) override {
    if (aEvent->type() == QEvent::User) throw std::runtime_error("boom");
    return QObject::event(aEvent);
  }
};
} // namespace

TEST(Shell, TenthUnexpectedExceptionSavesAndEnds) {
  TKalenoApplication& app = TestApp();
  int emergencies = 0, exits = 0;
  // Stubbed so that neither the emergency path nor the exit request touches the test process. The
  // calls are only counted.
  app.FOnEmergency = [&] { ++emergencies; };
  app.FExit = [&](int) { ++exits; };
  TThrower thrower;
  // Each notify() must swallow the exception. The exit request comes only on the kMaxExceptions-th
  // one, and the emergency handler runs once.
  for (int i = 0; i < TKalenoApplication::kMaxExceptions; ++i) {
    QEvent e(QEvent::User);
    EXPECT_NO_THROW(app.notify(&thrower, &e));
    EXPECT_EQ(exits, i + 1 == TKalenoApplication::kMaxExceptions ? 1 : 0);
  }
  EXPECT_EQ(emergencies, 1);
  // The application outlives this test. The handler captures a local counter that would otherwise
  // dangle in later tests.
  app.FOnEmergency = nullptr;
}

// Qt's own dialogs and buttons speak Czech, not English.
TEST(Shell, QtsOwnTextsAreCzech) {
  // Checked first, so the texts below are compared only when Qt's translations were loaded.
  ASSERT_TRUE(TestApp().QtTranslated());
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Zrušit"));
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"),
            QStringLiteral("Název &souboru:"));
}
