// The wheel over the fields of a scrolled panel: a list, spin or date field and
// a guarded combo box or slider change their value only while they have the
// focus; otherwise the panel scrolls.
#include "ui/controls/nice_edit.h"
#include "ui/controls/wheel_guard.h"

#include "../support/wheel_turn.h"
#include "test_app.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <string>

TEST(WheelGuard, UnfocusedFieldsLetThePanelScroll) {
  EnsureTestApp();
  QWidget window;
  auto* col = new QVBoxLayout(&window);
  auto* elsewhere = new QLineEdit(&window);
  col->addWidget(elsewhere);
  auto* area = new QScrollArea(&window);
  area->setWidgetResizable(true);
  col->addWidget(area);
  auto* content = new QWidget();
  auto* rows = new QVBoxLayout(content);

  auto* list = new TNiceEdit(content);
  list->SetItems({QStringLiteral("otec"), QStringLiteral("syn"), QStringLiteral("vnuk")});
  list->SetItemIndex(1);
  auto* spin = new TNiceEdit(content);
  spin->SetInnerButtonStyle(ibsSpinEdit);
  spin->SetAsInteger(5);
  auto* date = new TNiceEdit(content);
  date->CisButtons().Add(bsDate);
  date->SetText(QStringLiteral("12.04.2024"));
  auto* combo = new QComboBox(content);
  combo->addItems({QStringLiteral("první báseň"), QStringLiteral("druhá báseň"),
                   QStringLiteral("třetí báseň")});
  combo->setCurrentIndex(1);
  auto* slider = new QSlider(Qt::Horizontal, content);
  slider->setRange(0, 100);
  slider->setValue(50);
  // The 300 pixels of spacing after each control make the content much taller than the 300-pixel
  // window, so the panel has a range to scroll and each control can be brought into view on its
  // own.
  for (QWidget* w : std::initializer_list<QWidget*>{list, spin, date, combo, slider}) {
    rows->addWidget(w);
    rows->addSpacing(300); // room to scroll
  }
  area->setWidget(content);
  // The guard is installed once on the content widget, after all five controls are already its
  // descendants.
  GuardWheelBelow(content);
  window.resize(400, 300);
  window.show();
  window.activateWindow();
  // The focus checks later on only hold in an active window, so the test waits for activation
  // before the cases run.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  struct TCase {
    const char* Name;
    QWidget* Control;
    // For the TNiceEdit fields the focus goes to the inner line box rather than the control
    // itself; the combo box and the slider take the focus themselves.
    QWidget* FocusTarget;
    // Reads each control's value as a string, so one comparison covers the texts and the slider's
    // number.
    std::function<std::string()> Value;
  } cases[] = {
      {"list", list, list->LineBox(), [&] { return list->Text().toStdString(); }},
      {"spin", spin, spin->LineBox(), [&] { return spin->Text().toStdString(); }},
      {"date", date, date->LineBox(), [&] { return date->Text().toStdString(); }},
      {"combo", combo, combo, [&] { return combo->currentText().toStdString(); }},
      {"slider", slider, slider, [&] { return std::to_string(slider->value()); }},
  };
  QScrollBar* bar = area->verticalScrollBar();
  for (const TCase& c : cases) {
    // Scrolls the control into the viewport, so the wheel event lands over it and not over empty
    // spacing.
    area->ensureWidgetVisible(c.Control);
    // The line edit outside the scroll area takes the focus, so the control under the pointer is
    // unfocused.
    elsewhere->setFocus();
    const std::string before = c.Value();
    // Taken after ensureWidgetVisible, so any change measured comes only from the wheel turn.
    const int scrolled = bar->value();
    // -120 is one standard wheel notch down in Qt's angle-delta units.
    TurnWheel(c.Control, -120);
    EXPECT_EQ(c.Value(), before) << c.Name;
    EXPECT_NE(bar->value(), scrolled) << c.Name << ": the panel did not scroll";
    EXPECT_FALSE(c.FocusTarget->hasFocus()) << c.Name << ": the wheel took the focus";

    // Once the user works in the field, the wheel is the field's.
    area->ensureWidgetVisible(c.Control);
    c.FocusTarget->setFocus();
    ASSERT_TRUE(c.FocusTarget->hasFocus()) << c.Name;
    // Read after focusing, because focusing may itself scroll the panel.
    const int kept = bar->value();
    TurnWheel(c.Control, -120);
    // Compared with the value taken while unfocused, which the first turn was required to leave
    // unchanged.
    EXPECT_NE(c.Value(), before) << c.Name << ": the focused field ignored the wheel";
    EXPECT_EQ(bar->value(), kept) << c.Name;
  }
}
