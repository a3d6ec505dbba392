// One QApplication for the widget tests (GoogleTest's main does not make one).
#pragma once

#include <QApplication>

inline void EnsureTestApp() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "kaleno_ui_controls_tests";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
}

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
