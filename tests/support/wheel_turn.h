// TurnWheel: one notch of the mouse wheel over the middle of a widget, as the
// window system delivers it. The event is spontaneous, so the application
// passes it on to the parents (up to a scroll area) when the widget under the
// pointer ignores it, as it does for a real wheel; an event sent with
// QApplication::sendEvent would stop at the first widget.
#pragma once

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

// aDelta: 120 turns away from the user (up), -120 toward the user (down).
inline void TurnWheel(QWidget* aControl, int aDelta) {
  const QPoint middle(aControl->width() / 2, aControl->height() / 2);
  QWidget* target = aControl->childAt(middle);
  if (!target) target = aControl;
  const QPointF local = target->mapFrom(aControl, QPointF(middle));
  QWheelEvent e(local, target->mapToGlobal(local), QPoint(), QPoint(0, aDelta), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
  QSpontaneKeyEvent::setSpontaneous(&e);
  qApp->notify(target, &e);
}
