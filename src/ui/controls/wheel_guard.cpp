#include "ui/controls/wheel_guard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QWidget>

namespace {

class TWheelGuard : public QObject {
public:
  explicit TWheelGuard(QWidget* aControl) : QObject(aControl) {
    setObjectName(QStringLiteral("wheelGuard"));
  }

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
    if (aEvent->type() != QEvent::Wheel) return false;
    if (HasFocusWithin(static_cast<QWidget*>(aWatched))) return false;
    // Ignored and not delivered: the application passes the turn on to the
    // parents, up to the scroll area.
    aEvent->ignore();
    return true;
  }
};

} // namespace

bool HasFocusWithin(const QWidget* aControl) {
  if (!aControl) return false;
  const QWidget* focus = QApplication::focusWidget();
  return focus && (focus == aControl || aControl->isAncestorOf(focus));
}

void GuardWheel(QWidget* aControl) {
  if (!aControl ||
      aControl->findChild<QObject*>(QStringLiteral("wheelGuard"), Qt::FindDirectChildrenOnly))
    return;
  if (aControl->focusPolicy() == Qt::WheelFocus) aControl->setFocusPolicy(Qt::StrongFocus);
  aControl->installEventFilter(new TWheelGuard(aControl));
}

void GuardWheelBelow(QWidget* aRoot) {
  if (!aRoot) return;
  auto guardIfTaking = [](QWidget* w) {
    // Scroll bars are left alone: they are what should take the turn.
    if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
        (qobject_cast<QAbstractSlider*>(w) && !qobject_cast<QScrollBar*>(w)))
      GuardWheel(w);
  };
  guardIfTaking(aRoot);
  for (QWidget* w : aRoot->findChildren<QWidget*>()) guardIfTaking(w);
}
