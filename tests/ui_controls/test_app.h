// One QApplication for the widget tests (GoogleTest's main does not make one).
// It lives from the first test to the end of the test run and is deleted
// before the program's exit handlers run, as Qt requires.
#pragma once

#include <QApplication>

void EnsureTestApp();

#include <QKeyEvent>
#include <QTest>

// Types aText key by key; QTest::keyClicks takes only ASCII.
inline void TypeText(QWidget* aWidget, const QString& aText) {
  for (QChar c : aText) {
    if (c.unicode() < 128) {
      QTest::keyClick(aWidget, c.toLatin1());
      continue;
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(aWidget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(aWidget, &release);
  }
}
