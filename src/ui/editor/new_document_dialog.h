// TfNew: the window that starts a new notice. It borrows the editor's panel
// "Osobní údaje zemřelého" (title, name, dates, age) so that the first data
// are typed into the notice's own fields, and gives it back when it closes.
//
// What it promises:
// - Two lines on top tell the user what to enter and why (the title decides
//   the texts offered for a man or a woman); "OK" closes with Accepted,
//   "Ze vzoru" with FromSample (the caller then lets the user take over a
//   design); Esc cancels; Enter means OK unless a text field has the focus,
//   where it moves to the next field.
// - The window has no frame; dragging its background moves it.
// - It offers no "Storno" (Esc cancels), and the panel's strip of move
//   buttons is hidden while the panel is here, shown again when it goes back.
// - The panel comes back to its place whatever the result (TPanelHostDialog).
#pragma once

#include "ui/editor/canvas_edit_dialogs.h"

#include <QList>
#include <QPoint>
#include <QPointer>

class QPushButton;

class TfNew : public TPanelHostDialog {
public:
  enum TResult { Cancelled = QDialog::Rejected, Ok = QDialog::Accepted, FromSample = 2 };

  TfNew(QWidget* aParent, QWidget* aPanel);
  ~TfNew() override;

  QPushButton* OkButton() const;
  QPushButton* SampleButton() const { return fSampleButton; }

protected:
  void keyPressEvent(QKeyEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseMoveEvent(QMouseEvent* aEvent) override;

private:
  QPushButton* fSampleButton = nullptr;
  QList<QPointer<QWidget>> fHiddenStrips;
  QPoint fDragOffset;
  bool fDragging = false;
};
