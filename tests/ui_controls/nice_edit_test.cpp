/*
 * Drives a shown TNiceEdit through typed keys, mouse clicks and direct setter calls. The tests
 * check when OnChange and the delayed OnChangeLater fire, and how choice, check and spin modes map
 * display text to stored text. They also cover side buttons, the date popup and the outside
 * caption. Each test gets a fresh window from the fixture, with the field focused and a plain line
 * edit beside it to take the focus away. Spies records both change signals so tests can count
 * them.
 */
#include "ui/controls/nice_edit.h"
#include "ui/controls/nice_popups.h"

#include "test_app.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A shown window with one field and a second focus target.
class NiceEditTest : public ::testing::Test {
protected:
  // The field is focused only once the window is active, so that the focus, key and exit
  // assertions in the tests act on a window that can take focus.
  void SetUp() override {
    EnsureTestApp();
    fWindow = std::make_unique<QWidget>();
    fEdit = new TNiceEdit(fWindow.get());
    fEdit->setGeometry(10, 10, 240, 24);
    fOther = new QLineEdit(fWindow.get());
    fOther->setGeometry(10, 50, 100, 24);
    fWindow->resize(300, 100);
    fWindow->show();
    fWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fWindow.get()));
    fEdit->setFocus();
  }

  // Owns the window. The field and the other edit are its children and are destroyed with it.
  std::unique_ptr<QWidget> fWindow;
  TNiceEdit* fEdit = nullptr;
  QLineEdit* fOther = nullptr;
};

// Created after each test's setup steps, so the counts cover only the steps under test.
struct Spies {
  explicit Spies(TCustomNiceEditor* e)
      : Change(e, &TCustomNiceEditor::OnChange), Later(e, &TCustomNiceEditor::OnChangeLater) {}
  QSignalSpy Change;
  QSignalSpy Later;
};

// Five keystrokes give five immediate OnChange signals but only one OnChangeLater. It comes after
// the quiet period and carries the field itself as its argument. The extra wait shows that no
// second delayed signal is queued.
TEST_F(NiceEditTest, TypingBurstGivesOneDelayedChange) {
  Spies spy(fEdit);
  TypeText(fEdit->LineBox(), QStringLiteral("Novák"));
  EXPECT_EQ(spy.Change.count(), 5);
  EXPECT_EQ(spy.Later.count(), 0); // not before the quiet period
  EXPECT_TRUE(fEdit->ChangeLaterPending());
  ASSERT_TRUE(spy.Later.wait(2000));
  EXPECT_EQ(spy.Later.count(), 1);
  EXPECT_EQ(spy.Later.at(0).at(0).value<TCustomNiceEditor*>(), fEdit);
  EXPECT_EQ(fEdit->Text(), QStringLiteral("Novák"));
  QTest::qWait(50); // nothing else is queued
  EXPECT_EQ(spy.Later.count(), 1);
}

// SetInnerText and SetAsInnerInteger change the text silently, and SetText announces only a real
// change. Nested BeginUpdate calls suppress announcements, and the final EndUpdate does not
// announce the changes made meanwhile, so the count stays at one.
TEST_F(NiceEditTest, WhenChangesAreAnnounced) {
  Spies spy(fEdit);
  fEdit->SetInnerText(QStringLiteral("a"));
  fEdit->SetAsInnerInteger(4);
  EXPECT_EQ(fEdit->Text(), QStringLiteral("4"));
  EXPECT_EQ(spy.Change.count(), 0);

  fEdit->SetText(QStringLiteral("b"));
  fEdit->SetText(QStringLiteral("b")); // the same text is no change
  EXPECT_EQ(spy.Change.count(), 1);

  fEdit->BeginUpdate();
  fEdit->BeginUpdate();
  fEdit->SetText(QStringLiteral("c"));
  fEdit->EndUpdate();
  fEdit->SetText(QStringLiteral("d"));
  fEdit->EndUpdate();
  EXPECT_EQ(spy.Change.count(), 1);

  // A read-only field announces nothing for SetText.
  fEdit->SetReadOnly(true);
  fEdit->SetText(QStringLiteral("e"));
  EXPECT_EQ(spy.Change.count(), 1);
  fEdit->SetReadOnly(false);

  // A range-checked number is announced only inside its range.
  fEdit->SetInnerText(QString());
  // With the range 1 to 5, "7" is not announced but "3" is, and "3" also starts the delayed
  // signal.
  fEdit->SetNumbersOnly(true);
  fEdit->SetRange(1, 5);
  fEdit->SetText(QStringLiteral("7"));
  EXPECT_EQ(spy.Change.count(), 1);
  fEdit->SetText(QStringLiteral("3"));
  EXPECT_EQ(spy.Change.count(), 2);
  ASSERT_TRUE(spy.Later.wait(2000));
  EXPECT_EQ(spy.Later.count(), 1);
}

// An exception thrown by a connected OnChange handler does not stop the field. The change is still
// counted and the delayed signal still arrives.
TEST_F(NiceEditTest, ThrowingHandlerDoesNotStopTheField) {
  Spies spy(fEdit);
  QObject::connect(fEdit, &TCustomNiceEditor::OnChange, [] { throw std::runtime_error("bad"); });
  fEdit->SetText(QStringLiteral("x"));
  EXPECT_EQ(spy.Change.count(), 1);
  EXPECT_TRUE(spy.Later.wait(2000));
}

// Items are the shown texts and ItemsStored holds the parallel values that Text returns. Picking
// row 1 shows "Vpravo" while Text is "1".
TEST_F(NiceEditTest, StoredValuesOfAChoiceList) {
  fEdit->SetInnerButtonStyle(ibsComboList);
  fEdit->SetItems({QStringLiteral("Vlevo"), QStringLiteral("Vpravo"), QStringLiteral("Na střed")});
  fEdit->SetItemsStored({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
  Spies spy(fEdit);
  QSignalSpy select(fEdit, &TCustomNiceEdit::OnSelect);

  fEdit->DropDown();
  ASSERT_TRUE(fEdit->DroppedDown());
  QListWidget* list = fEdit->ComboList()->List();
  // Clicking a row picks it, closes the list and fires OnSelect and one OnChange.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(1)).center());
  EXPECT_FALSE(fEdit->DroppedDown());
  EXPECT_EQ(fEdit->DisplayText(), QStringLiteral("Vpravo"));
  EXPECT_EQ(fEdit->Text(), QStringLiteral("1"));
  EXPECT_EQ(select.count(), 1);
  EXPECT_EQ(spy.Change.count(), 1);

  // SetText accepts a stored value such as "2", or a display text matched regardless of case, so
  // "vlevo" gives stored "0". "9" matches neither, so Text stays "0" and no change is counted.
  // That leaves three changes: the click, "2" and "vlevo".
  fEdit->SetText(QStringLiteral("2"));
  EXPECT_EQ(fEdit->DisplayText(), QStringLiteral("Na střed"));
  fEdit->SetText(QStringLiteral("vlevo")); // a display text is taken too
  EXPECT_EQ(fEdit->Text(), QStringLiteral("0"));
  fEdit->SetText(QStringLiteral("9"));
  EXPECT_EQ(fEdit->Text(), QStringLiteral("0"));
  EXPECT_EQ(spy.Change.count(), 3);

  // Keys move the choice while KeyControlling; typing searches.
  fEdit->SetKeyControlling(true);
  // End selects the last item, index 2. Up then moves to item 1, whose stored text is "1". Typing
  // "n" picks the item whose display text starts with it.
  QTest::keyClick(fEdit->LineBox(), Qt::Key_End);
  EXPECT_EQ(fEdit->ItemIndex(), 2);
  QTest::keyClick(fEdit->LineBox(), Qt::Key_Up);
  EXPECT_EQ(fEdit->Text(), QStringLiteral("1"));
  TypeText(fEdit->LineBox(), QStringLiteral("n"));
  EXPECT_EQ(fEdit->DisplayText(), QStringLiteral("Na střed"));
}

// OnDropDown fires before the list opens, so a handler can fill the items then. With no items the
// list does not open at all.
TEST_F(NiceEditTest, ListIsFilledJustBeforeItOpens) {
  QSignalSpy drop(fEdit, &TCustomNiceEdit::OnDropDown);
  fEdit->SetInnerButtonStyle(ibsComboList);
  fEdit->DropDown();
  EXPECT_EQ(drop.count(), 1);
  EXPECT_FALSE(fEdit->DroppedDown()); // nothing to show

  int fill = 20;
  QObject::connect(fEdit, &TCustomNiceEdit::OnDropDown, [&] {
    QStringList items;
    for (int i = 0; i < fill; ++i) items << QStringLiteral("Položka %1").arg(i);
    fEdit->SetItems(items);
  });
  // F3 opens the list through the same OnDropDown fill. 20 items show 20 rows, and the popup is at
  // least as wide as the line box.
  QTest::keyClick(fEdit->LineBox(), Qt::Key_F3);
  ASSERT_TRUE(fEdit->DroppedDown());
  EXPECT_EQ(fEdit->VisibleRowCount(), 20);
  EXPECT_EQ(fEdit->ComboList()->List()->count(), 20);
  EXPECT_GE(fEdit->ComboList()->width(), fEdit->LineBox()->width());
  QTest::keyClick(fEdit->ComboList()->List(), Qt::Key_Escape);
  EXPECT_FALSE(fEdit->DroppedDown());

  // Refilled with 32 items, the list shows only 16 rows.
  fill = 32;
  fEdit->DropDown();
  EXPECT_EQ(fEdit->VisibleRowCount(), 16);
}

// Giving items to a plain field turns it into a csDropDown combo list that completes typing. "vp"
// becomes "vpravo" with the completed tail "ravo" selected, the typed case kept and item 1 chosen.
// Each keystroke counts one change.
TEST_F(NiceEditTest, PlainFieldWithItemsCompletesTyping) {
  fEdit->SetItems({QStringLiteral("Vlevo"), QStringLiteral("Vpravo")});
  EXPECT_EQ(fEdit->InnerButtonStyle(), ibsComboList);
  EXPECT_EQ(fEdit->Style(), csDropDown);
  Spies spy(fEdit);
  TypeText(fEdit->LineBox(), QStringLiteral("vp"));
  EXPECT_EQ(fEdit->Text(), QStringLiteral("vpravo"));
  EXPECT_EQ(fEdit->LineBox()->selectedText(), QStringLiteral("ravo"));
  EXPECT_EQ(fEdit->ItemIndex(), 1);
  EXPECT_EQ(spy.Change.count(), 2);
  // The selected tail is overwritten, so no item matches and ItemIndex falls to -1.
  TypeText(fEdit->LineBox(), QStringLiteral("x")); // replaces the completion
  EXPECT_EQ(fEdit->Text(), QStringLiteral("vpx"));
  EXPECT_EQ(fEdit->ItemIndex(), -1);
}

// In check mode a click toggles a row and keeps the list open. Text is the first checked item in
// list order, while the display shows it plus the count of the others, as in "syn (+2)".
TEST_F(NiceEditTest, CheckListComposesItsText) {
  fEdit->SetInnerButtonStyle(ibsComboCheck);
  fEdit->SetItems({QStringLiteral("syn"), QStringLiteral("dcera"), QStringLiteral("vnuk")});
  Spies spy(fEdit);
  fEdit->DropDown();
  ASSERT_TRUE(fEdit->DroppedDown());
  QListWidget* list = fEdit->ComboList()->List();
  for (int row : {0, 2, 1})
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
  EXPECT_TRUE(fEdit->DroppedDown()); // a click toggles, the list stays
  EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
  EXPECT_EQ(fEdit->DisplayText(), QStringLiteral("syn (+2)"));
  EXPECT_EQ(fEdit->Text(), QStringLiteral("syn"));
  // The checked items are joined in list order, not in the click order 0, 2, 1. With no stored
  // values set, ItemsStored returns the item texts.
  EXPECT_EQ(fEdit->CheckedListDelimeted(QStringLiteral(" a ")),
            QStringLiteral("syn a dcera a vnuk"));
  EXPECT_EQ(fEdit->ItemsStored(),
            QStringList({QStringLiteral("syn"), QStringLiteral("dcera"), QStringLiteral("vnuk")}));
  EXPECT_EQ(spy.Change.count(), 3);
  fEdit->CloseUp();

  // Keys are item indexes. 7 is out of range and dropped, the rest come back sorted as "0,2", and
  // setting them announces no change.
  fEdit->SetCheckedKeys(QStringLiteral("2,0,7"));
  EXPECT_EQ(fEdit->CheckedKeys(), QStringLiteral("0,2"));
  EXPECT_EQ(fEdit->DisplayText(), QStringLiteral("syn, vnuk"));
  EXPECT_EQ(spy.Change.count(), 3);

  fEdit->SetChecked(0, false);
  EXPECT_EQ(fEdit->DisplayText(), QStringLiteral("vnuk"));
  // With all checked items displayed, SetText takes a comma list of display texts and checks those
  // items, here keys 1 and 2.
  fEdit->SetDisplayAllCheckedItems(true);
  fEdit->SetText(QStringLiteral("dcera, vnuk"));
  EXPECT_EQ(fEdit->CheckedKeys(), QStringLiteral("1,2"));
  EXPECT_EQ(fEdit->CountCheckedItem(), 2);
  EXPECT_EQ(fEdit->Text(), QStringLiteral("dcera"));
}

// InitCombo parses comma text. "key=text" pairs fill both the stored values and the items, and a
// quoted pair keeps its inner space. A second argument of true makes the keys the items. Entries
// without "=" give items only, trimmed of the space after the comma, with no stored values.
TEST_F(NiceEditTest, InitComboFromCommaText) {
  fEdit->InitCombo(QStringLiteral("a=Alfa,\"b=Beta B\""));
  EXPECT_EQ(fEdit->Items(), QStringList({QStringLiteral("Alfa"), QStringLiteral("Beta B")}));
  EXPECT_EQ(fEdit->ItemsStored(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
  fEdit->InitCombo(QStringLiteral("a=Alfa,b=Beta"), true);
  EXPECT_EQ(fEdit->Items(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
  fEdit->InitCombo(QStringLiteral("pan, paní"));
  EXPECT_EQ(fEdit->Items(), QStringList({QStringLiteral("pan"), QStringLiteral("paní")}));
  EXPECT_TRUE(fEdit->ItemsStored().isEmpty());
}

// Side buttons are added by style and found with ButtonByStyle. The search button is at least as
// wide as the line box height minus 4. Each press reports OnButtonClick with the pressed button as
// the second argument.
TEST_F(NiceEditTest, SideButtons) {
  QSignalSpy clicks(fEdit, &TCustomNiceEditor::OnButtonClick);
  TCisButton* search = fEdit->CisButtons().Add(bsSearch, QStringLiteral("hledat"));
  TCisButton* clear = fEdit->CisButtons().Add(bsClear, QStringLiteral("x"));
  EXPECT_EQ(fEdit->ButtonByStyle(bsClear), clear);
  EXPECT_EQ(search->text(), QStringLiteral("hledat"));
  search->SetButtonStyle(bsGo);
  EXPECT_EQ(search->Hint(), QStringLiteral("•"));
  search->SetButtonStyle(bsSearch);
  EXPECT_GE(search->width(), fEdit->LineBox()->height() - 4);

  fEdit->SetText(QStringLiteral("obsah"));
  // The clear button's default function empties the text.
  QTest::mouseClick(clear, Qt::LeftButton);
  EXPECT_EQ(fEdit->Text(), QString());
  ASSERT_EQ(clicks.count(), 1);
  EXPECT_EQ(clicks.at(0).at(1).value<TCisButton*>(), clear);

  // A read-only field runs no default function, but a button without one still reports.
  fEdit->SetText(QStringLiteral("obsah"));
  // A read-only press of the clear button leaves the text and reports nothing, since the count
  // stays at one until the default function is switched off. A disabled button reports nothing at
  // all.
  fEdit->SetReadOnly(true);
  fEdit->PressButton(clear);
  EXPECT_EQ(fEdit->Text(), QStringLiteral("obsah"));
  clear->SetDefaultFunction(false);
  fEdit->PressButton(clear);
  EXPECT_EQ(clicks.count(), 2);
  fEdit->SetReadOnly(false);
  clear->setEnabled(false);
  fEdit->PressButton(clear);
  EXPECT_EQ(clicks.count(), 2);

  // F3 presses the first available button, a shortcut its own one, a double click the search.
  QTest::keyClick(fEdit->LineBox(), Qt::Key_F3);
  EXPECT_EQ(clicks.last().at(1).value<TCisButton*>(), search);
  clear->setEnabled(true);
  clear->SetButtonShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
  QTest::keyClick(fEdit->LineBox(), Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(clicks.last().at(1).value<TCisButton*>(), clear);
  const int before = int(clicks.count());
  // QTRY_COMPARE keeps processing events until the count grows, so a press delivered after the
  // double click still counts.
  QTest::mouseDClick(fEdit->LineBox(), Qt::LeftButton);
  QTRY_COMPARE(clicks.count(), before + 1);
  EXPECT_EQ(clicks.last().at(1).value<TCisButton*>(), search);
}

// Adding a date button makes the field a date field. The popup opens on the date in the text.
// Return writes the picked date as dd.MM.yyyy with one change, and Escape closes the popup,
// leaving the text as it was.
TEST_F(NiceEditTest, DatePickerWritesTheCzechDate) {
  TCisButton* date = fEdit->CisButtons().Add(bsDate);
  EXPECT_EQ(fEdit->ValueKind(), TNiceValueKind::Date);
  fEdit->SetText(QStringLiteral("05.03.2024"));
  Spies spy(fEdit);
  fEdit->PressButton(date);
  TNiceCalendarPopup* popup = fEdit->CalendarPopup();
  ASSERT_TRUE(popup && popup->isVisible());
  EXPECT_EQ(popup->Calendar()->selectedDate(), QDate(2024, 3, 5));
  popup->Calendar()->setSelectedDate(QDate(2024, 2, 9));
  QTest::keyClick(popup->Calendar(), Qt::Key_Return);
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(fEdit->Text(), QStringLiteral("09.02.2024"));
  EXPECT_EQ(spy.Change.count(), 1);

  fEdit->PressButton(date);
  popup->Calendar()->setSelectedDate(QDate(2020, 1, 1));
  QTest::keyClick(popup->Calendar(), Qt::Key_Escape);
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(fEdit->Text(), QStringLiteral("09.02.2024"));

  // Keys of a date field, and the typed date normalised on leaving.
  fEdit->setFocus();
  // The expected result is consistent with Up moving 09.02.2024 one day on and PageDown one month
  // back, giving 10.01.2024. AsDate returns that date as the day number 45301.
  QTest::keyClick(fEdit->LineBox(), Qt::Key_Up);
  QTest::keyClick(fEdit->LineBox(), Qt::Key_PageDown);
  EXPECT_EQ(fEdit->Text(), QStringLiteral("10.01.2024"));
  EXPECT_EQ(fEdit->AsDate(), 45301.0);
  fEdit->SetText(QStringLiteral("1.1"));
  QSignalSpy exits(fEdit, &TCustomNiceEditor::OnExit);
  fOther->setFocus();
  // Normalising on leaving uses the real current year, not a fixed moment, and OnExit fires once.
  EXPECT_EQ(fEdit->Text(), QStringLiteral("01.01.%1").arg(QDate::currentDate().year()));
  EXPECT_EQ(exits.count(), 1);
}

// With NumbersOnly, the keys of the Czech number row type digits: "ě" gives 2, "š" gives 3 and "+"
// gives 1.
TEST_F(NiceEditTest, NumbersAndSpin) {
  fEdit->SetNumbersOnly(true);
  TypeText(fEdit->LineBox(), QStringLiteral("ěšx+"));
  EXPECT_EQ(fEdit->Text(), QStringLiteral("231")); // the Czech number row, "x" refused

  fEdit->SetNumbersOnly(false);
  fEdit->SetInnerButtonStyle(ibsSpinEdit);
  fEdit->SetRange(0, 1000);
  fEdit->SetAsInteger(5);
  // From 5, a plain step adds 1, making 6, and a Control step adds ten times the step, making 16.
  // Shift uses a tenth, 0.1, which rounds to no change.
  fEdit->SpinBy(1);
  fEdit->SpinBy(1, Qt::ControlModifier);
  EXPECT_EQ(fEdit->AsInteger(), 16);
  fEdit->SpinBy(-1, Qt::ShiftModifier); // a tenth of 1 rounds to no step
  EXPECT_EQ(fEdit->AsInteger(), 16);
  fEdit->SetAsFloat(5000);
  EXPECT_EQ(fEdit->AsInteger(), 1000); // clamped into the range
  // A space as thousands separator is accepted, so "2 000" reads as 2000. That is above the range,
  // so Return keeps the focus.
  fEdit->SetText(QStringLiteral("2 000"));
  EXPECT_EQ(fEdit->AsFloat(), 2000.0);
  QTest::keyClick(fEdit->LineBox(), Qt::Key_Return); // out of range keeps the focus
  EXPECT_TRUE(fEdit->LineBox()->hasFocus());

  // A range of 0 to 0 imposes no clamp. With automatic steps the step follows the size of the
  // value: 10000 for 1234567 and 10 for 150. One wheel notch of 120 then moves 150 to 160.
  fEdit->SetRange(0, 0);
  fEdit->SetAutoStepingValue(true);
  fEdit->SetAsFloat(1234567);
  EXPECT_EQ(fEdit->DisplayText(), QStringLiteral("1 234 567"));
  EXPECT_EQ(fEdit->Step(), 10000);
  fEdit->SetAsFloat(150);
  EXPECT_EQ(fEdit->Step(), 10);
  QWheelEvent up(QPointF(5, 5), fEdit->LineBox()->mapToGlobal(QPointF(5, 5)), QPoint(),
                 QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(fEdit->LineBox(), &up);
  EXPECT_EQ(fEdit->AsInteger(), 160);
}

// With the default options the caption shows inside the field and no label exists. Switching to a
// left label creates a visible label in the font colour. It appends ":" unless the caption already
// has one, and it hides for a blank caption. The inner caption then shows the option text, and
// clicking the label focuses the line box.
TEST_F(NiceEditTest, OutsideCaption) {
  fEdit->SetCaption(QStringLiteral("Jméno"));
  EXPECT_EQ(fEdit->CaptionLabel(), nullptr);
  EXPECT_EQ(fEdit->ShownInnerCaption(), QStringLiteral("Jméno"));
  TCaptionOptions o = fEdit->CaptionOptions();
  o.LabelPosition = olpLeft;
  o.InnerCaption = QStringLiteral(" px");
  o.FontColor = Qt::red;
  fEdit->SetCaptionOptions(o);
  ASSERT_NE(fEdit->CaptionLabel(), nullptr);
  EXPECT_TRUE(fEdit->CaptionLabel()->isVisible());
  EXPECT_EQ(fEdit->CaptionLabel()->text(), QStringLiteral("Jméno:"));
  EXPECT_EQ(fEdit->CaptionLabel()->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_EQ(fEdit->ShownInnerCaption(), QStringLiteral(" px"));
  fEdit->SetCaption(QStringLiteral("Čas: od"));
  EXPECT_EQ(fEdit->CaptionLabel()->text(), QStringLiteral("Čas: od"));
  fEdit->SetCaption(QStringLiteral("  "));
  EXPECT_FALSE(fEdit->CaptionLabel()->isVisible());

  fOther->setFocus();
  fEdit->SetCaption(QStringLiteral("Jméno"));
  QTest::mouseClick(fEdit->CaptionLabel(), Qt::LeftButton);
  EXPECT_TRUE(fEdit->LineBox()->hasFocus());
}

} // namespace
