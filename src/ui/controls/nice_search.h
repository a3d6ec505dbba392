// The search and replace dialogs of the multi-line editor ("Vyhledat...",
// "Nahradit...") with the remembered list of searched texts, and the word
// completion list (TNiceAutoFillWindow).
//
// The searched texts are kept in the user's settings under the organisation
// "Nice", application "NiceEditSearch", group "List", values "item%d" and
// "count" (at most 30 texts, the newest last).
#pragma once

#include <QDialog>
#include <QFrame>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class TNiceEditor;

class TNiceSearchDialog : public QDialog {
  Q_OBJECT
public:
  enum TAction { Cancel, Search, Replace, ReplaceAll };
  TNiceSearchDialog(QWidget* aParent, bool bReplace, const QString& aProposal);

  TAction Action() const { return fAction; }
  QString SearchFor() const;
  QString ReplaceWith() const;
  bool FromStart() const;
  bool Backwards() const;
  void SetBackwards(bool b);

  static QStringList ReadHistory();
  static void AddToHistory(const QString& aText);

private:
  void Finish(TAction aAction);

  TAction fAction = Cancel;
  QComboBox* fSearch;
  QLineEdit* fReplace = nullptr;
  QCheckBox* fFromStart;
  QCheckBox* fBackwards;
};

class TNiceAutoFillWindow : public QFrame {
  Q_OBJECT
public:
  explicit TNiceAutoFillWindow(TNiceEditor* aOwner);
  void Open(const QStringList& aCandidates, const QPoint& aGlobalPos);
  QListWidget* List() const { return fList; }

protected:
  bool eventFilter(QObject* aObject, QEvent* aEvent) override;

private:
  void Take(const QString& aSuffix);

  TNiceEditor* fOwner;
  QListWidget* fList;
};
