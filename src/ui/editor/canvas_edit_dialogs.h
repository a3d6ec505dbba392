// Dialogs the editor opens when the user edits the content of a canvas item
// directly (a double-click on the sheet):
// - a text editor for an item's text or a value (multi-line or one line);
// - a window that borrows one data panel of the editor, so the values behind
//   a placeholder are edited with their own fields, and gives it back.
//
// Both are modal. A cancelled dialog changes nothing: the text editor returns
// nothing, and the panel host tells the caller, which restores the values.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <optional>

class QBoxLayout;
class QDialogButtonBox;
class QLabel;

// The text editor captioned aCaption; with bMultiLine line breaks are kept,
// otherwise the text is one line. Nothing when cancelled.
std::optional<QString> EditTextDialog(QWidget* aParent, const QString& aCaption,
                                      const QString& aText, bool bMultiLine);

// Hosts a panel of another window for as long as it is open. The panel comes
// back to its parent, place in the layout, size and visibility when the
// dialog is destroyed, whatever the result.
class TPanelHostDialog : public QDialog {
public:
  // aLine1 and aLine2: the two lines above the panel.
  TPanelHostDialog(QWidget* aParent, QWidget* aPanel, const QString& aCaption,
                   const QString& aLine1, const QString& aLine2);
  ~TPanelHostDialog() override;

  QWidget* Panel() const { return fPanel; }
  // "OK" and "Storno"; a dialog built on this one may add its own buttons.
  QDialogButtonBox* Buttons() const { return fButtons; }

private:
  QDialogButtonBox* fButtons = nullptr;
  QPointer<QWidget> fPanel;
  QPointer<QWidget> fOldParent;
  QPointer<QBoxLayout> fOldLayout;
  int fOldIndex = -1;
  bool fOldVisible = false;
  QRect fOldGeometry;
};
