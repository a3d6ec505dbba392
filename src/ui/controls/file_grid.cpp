// The parts the file grids share (see file_grid.h).
#include "ui/controls/file_grid.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QTimer>

// For example, " C:\data " becomes "C:/data/" on Windows; "a/" stays as it is.
QString FolderWithSlash(const QString& aFolder) {
  QString f = QDir::fromNativeSeparators(aFolder.trimmed());
  if (!f.isEmpty() && !f.endsWith(u'/')) f += u'/';
  return f;
}

TFolderRow MakeFolderRow(QWidget* aParent, const QString& aHint) {
  TFolderRow row;
  // The layout has no parent and holds no widgets yet; the box and the button are parented only to
  // aParent.
  row.Row = new QHBoxLayout();
  row.Path = new QComboBox(aParent);
  row.Path->setObjectName(QStringLiteral("ePath"));
  row.Path->setEditable(true);
  row.Path->setToolTip(aHint);
  row.Pick = new QPushButton(QStringLiteral("..."), aParent);
  row.Pick->setToolTip(QStringLiteral("Zvolit jinou složku"));
  row.Pick->setFixedWidth(32);
  row.Pick->setAutoDefault(false); // Enter in the boxes belongs to the boxes
  return row;
}

bool TakeFileGridEvent(QObject* aOwner, QEvent* aEvent, QMenu* aMenu,
                       const std::function<void()>& aRelayout, const std::function<void()>& aOpen) {
  switch (aEvent->type()) {
  case QEvent::ContextMenu:
    aMenu->popup(static_cast<QContextMenuEvent*>(aEvent)->globalPos());
    return true;
  case QEvent::Resize:
    // The event is not taken, so the grid still handles the resize; the delayed call runs only
    // while aOwner lives.
    QTimer::singleShot(8, aOwner, aRelayout);
    return false;
  case QEvent::KeyPress: {
    const int key = static_cast<QKeyEvent*>(aEvent)->key();
    // Other keys are left to the grid.
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    aOpen();
    return true;
  }
  default:
    return false;
  }
}

std::function<void(const QString&)> QueuedOnOwner(QObject* aOwner,
                                                  std::function<void(const QString&)> aHandler) {
  // The returned function may be called from any thread. Each call queues a copy of the handler
  // and the file name to run on aOwner's thread.
  return [aOwner, handler = std::move(aHandler)](const QString& aFile) {
    QMetaObject::invokeMethod(
        aOwner, [handler, aFile] { handler(aFile); }, Qt::QueuedConnection);
  };
}

std::function<bool(const QString&)> MessageBoxYesNo(QWidget* aParent) {
  return [aParent](const QString& aText) {
    // Only Yes gives true; No, or closing the box, gives false.
    return QMessageBox::question(aParent, aParent->windowTitle(), aText) == QMessageBox::Yes;
  };
}
