// TfParteDlg: the program's question and message window, and the functions
// through which the whole program asks the user: YesNoDlgProc, WarningProc and
// MessageDlgProc.
//
// Results map explicitly: "Ano" is mrYes (6), "Ne" mrNo (7), "Storno" and
// closing the window mrCancel (2). Keys: Enter and A answer "Ano", N "Ne",
// Esc "Storno"; a double click on the text answers "Ano". A call from another
// thread waits for the user-interface thread.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TfParteDlg : public QDialog {
  Q_OBJECT
public:
  enum TKind { dkYesNo, dkWarning, dkYesNoCancel };
  TfParteDlg(TKind aKind, const QString& aMessage, QWidget* aParent = nullptr);

  // The title line of a kind and message ("Dotaz programu", "Pozor", "Oznámení").
  static QString TitleFor(TKind aKind, const QString& aMessage);
  // The height that fits the text: text height + 92, within 200..screen - 200.
  static int FittedHeight(int aTextHeight, int aScreenHeight);
  int Result() const { return fResult; }
  QPushButton* YesButton() const { return bYes; }
  QPushButton* NoButton() const { return bNo; }
  QPushButton* CancelButton() const { return bCancel; }

protected:
  void keyPressEvent(QKeyEvent* aEvent) override;
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseMoveEvent(QMouseEvent* aEvent) override;

private:
  void Answer(int aResult);
  QLabel* fLabel;
  QPushButton* bYes;
  QPushButton* bNo;
  QPushButton* bCancel;
  int fResult = 2;
  QPoint fDragFrom;
};

bool YesNoDlgProc(const QString& aMessage);
void WarningProc(const QString& aMessage);
int MessageDlgProc(const QString& aMessage);
// Installs the dialogs as the program's message functions and the editor's
// questions and file dialogs.
void InstallShellDialogs();
