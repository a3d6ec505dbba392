// What the program's grids of files (the design browser, the image browser)
// share: the folder row above the grid, the grid's own keys and menu, the
// hand-over of a background result to the window's thread, and the plain
// question hook over a message box.
#pragma once

#include <QString>

#include <functional>

class QComboBox;
class QEvent;
class QHBoxLayout;
class QMenu;
class QObject;
class QPushButton;
class QWidget;

// aFolder in the program's separators ("/") with one at its end; empty stays empty.
QString FolderWithSlash(const QString& aFolder);

// The row above a grid: an editable folder box (object name "ePath", hint
// aHint) and the "..." button that asks for another folder.
struct TFolderRow {
  QHBoxLayout* Row = nullptr;
  QComboBox* Path = nullptr;
  QPushButton* Pick = nullptr;
};
TFolderRow MakeFolderRow(QWidget* aParent, const QString& aHint);

// An event of the grid aGrid as both browsers take it: the context menu pops
// aMenu up, a resize lays the columns out again a moment later (aRelayout, on
// aOwner), Enter opens the selected cell (aOpen). True when the event was taken.
bool TakeFileGridEvent(QObject* aOwner, QEvent* aEvent, QMenu* aMenu,
                       const std::function<void()>& aRelayout, const std::function<void()>& aOpen);

// aHandler, run queued on aOwner's thread, for a file a background worker
// announces. The owner stops its workers before it goes, so no announcement
// outlives it; one still queued then is dropped with the owner's events.
std::function<void(const QString&)> QueuedOnOwner(QObject* aOwner,
                                                  std::function<void(const QString&)> aHandler);

// A Yes/No question in a message box over aParent, titled with its window title.
std::function<bool(const QString&)> MessageBoxYesNo(QWidget* aParent);
