// Undo on the real editor as a user meets it: a typed value is one undo step
// (a burst of typing is one), taken back by the canvas bar's button, the
// menu's "Krok zpět"/"Krok vpřed" and Ctrl+Z in the field itself; every undo
// control shows the same state on every page, and none vanishes after a file
// is opened again.
#include "ui_test_support.h"

#include "document/kaleno_drawer.h"
#include "notice/document_commands.h"
#include "notice/notice_values.h"
#include "ui/editor/parte_form.h"
#include "ui/editor/value_field_widget.h"
#include "ui/shell/main_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString TextVariable(TfParteForm& aForm, const QString& aCode) {
  for (const QString& line : aForm.Painter()->FTextVariables)
    if (line.startsWith(aCode + u'=')) return line.mid(aCode.size() + 1);
  return QString();
}

QString Name(TfParteForm& aForm) {
  return aForm.Values().FindEditByCode(u"UDAJE.JMENO")->Text;
}

// The undo controls agree: the canvas bar's buttons, the menu items and
// their keys. Returns "undo/redo" as "10", "01"...; "x" when they disagree.
std::string UndoControls(TfParteForm& aForm) {
  std::string state;
  for (const auto& [button, action] : {std::pair{u"bUndo", u"miUndo"}, {u"bRedo", u"miRedo"}}) {
    const QAbstractButton* b = aForm.CommandButton(button);
    QAction* a = aForm.CanvasAction(action);
    if (!b || !a || !b->isVisible()) return "x";
    const bool keyEnabled = a->isEnabled();
    aForm.popEditorPopup(); // what the menu shows when opened
    if (b->isEnabled() != a->isEnabled() || keyEnabled != a->isEnabled()) return "x";
    state += b->isEnabled() ? '1' : '0';
  }
  return state;
}

} // namespace

TEST(UndoTypedValues, EveryControlTakesBackATypedValueAsOneStep) {
  TEditorSandbox box;
  TfMainForm main(QStringList{box.Sample()}, box.Root());
  main.fSkipCloseQuestion = true;
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  TfParteForm& form = *main.Editor();
  form.processTimers();
  ASSERT_EQ(form.ActivePage(), pgDesign) << "typed values are undone on the data pages too";
  EXPECT_EQ(UndoControls(form), "00") << "a file just opened has nothing to undo";

  // A design change first: undoing the typing must not take it back.
  TDrawObject* item = form.Painter()->DrawList().Items(0);
  const double movedX = item->X + 40;
  item->X = movedX;
  form.Painter()->FOnEditing(form.Painter()); // as a move on the canvas reports it
  QTest::qWait(100);
  form.processTimers();
  ASSERT_EQ(UndoControls(form), "10");
  const int statesBefore = form.Commands().UndoStates().Count();
  const QString sampleName = Name(form);

  // One burst of typing is one step; a second burst another.
  TypeInto(form, "eJmeno", QStringLiteral("Marie Nováková"));
  QTest::qWait(600);
  form.processTimers();
  TypeInto(form, "eJmeno", QStringLiteral("Marie Svobodová"));
  QTest::qWait(600);
  form.processTimers();
  EXPECT_EQ(form.Commands().UndoStates().Count(), statesBefore + 2);
  EXPECT_EQ(TextVariable(form, QStringLiteral("UDAJE.JMENO")), QStringLiteral("Marie Svobodová"));

  // Ctrl+Z in the field itself: the editor's undo, not the field's own.
  QWidget* editor = form.FieldWidget(u"eJmeno")->Editor();
  editor->setFocus();
  QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
  form.processTimers();
  EXPECT_EQ(Name(form), QStringLiteral("Marie Nováková"));
  EXPECT_EQ(qobject_cast<QLineEdit*>(editor)->text(), QStringLiteral("Marie Nováková"));
  EXPECT_EQ(TextVariable(form, QStringLiteral("UDAJE.JMENO")), QStringLiteral("Marie Nováková"));
  EXPECT_EQ(UndoControls(form), "11");

  // The canvas bar's button: back before the typing, the design change stays.
  form.CommandButton(u"bUndo")->click();
  form.processTimers();
  EXPECT_EQ(Name(form), sampleName);
  EXPECT_EQ(form.Painter()->DrawList().Items(0)->X, movedX);

  // "Krok vpřed" from the menu brings the typing back.
  QAction* redo = form.CanvasAction(u"miRedo");
  form.popEditorPopup();
  ASSERT_TRUE(redo->isEnabled());
  redo->trigger();
  form.processTimers();
  EXPECT_EQ(Name(form), QStringLiteral("Marie Nováková"));
  EXPECT_TRUE(form.SaveEnabled());

  // Opened again: nothing to undo, and the buttons are still there.
  box.YesNoCancelAnswer = mrNo; // the changes are not kept
  ASSERT_TRUE(form.LoadFromFile(box.Sample(), false));
  form.processTimers();
  EXPECT_EQ(UndoControls(form), "00");
  TypeInto(form, "eJmeno", QStringLiteral("Jan Novák"));
  QTest::qWait(600);
  form.processTimers();
  EXPECT_EQ(UndoControls(form), "10");
}
