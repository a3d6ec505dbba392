// GuardWheel: a choice list, spin box or slider that lies in a scrolled panel
// takes the mouse wheel only while it has the keyboard focus. A wheel turned
// over it while it has no focus goes on to the panel, which scrolls, and the
// control's value stays as it was. The wheel no longer gives such a control
// the focus either: a click or the keyboard does.
#pragma once

class QWidget;

// Guards one control; the guard is owned by the control.
void GuardWheel(QWidget* aControl);

// Guards every combo box, spin box and slider below aRoot (aRoot included).
void GuardWheelBelow(QWidget* aRoot);

// True when aControl or one of its children has the keyboard focus.
bool HasFocusWithin(const QWidget* aControl);
