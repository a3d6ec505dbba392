// TValueFieldWidget: one value field of the editor's data panels on screen,
// bound to its TValueField of the notice model (notice/notice_values.h).
//
// What the user does reaches the model after the field's delayed change
// (200 ms after the last keystroke, at once for a choice from a list or when
// the field is left); what the model changes (text, list, caption, visibility)
// is shown without raising a change of its own, so nothing loops.
// The caption turns red while the design needs the value and it is missing.
//
// The editing control is the program's labelled field: TNiceEdit for one line
// (a date or time field gets its calendar or clock button, a list its drop-down
// list of the field's choices), TNiceEditor for several lines. Editor() is the
// control's own box (a QLineEdit or QPlainTextEdit), which takes the focus.
#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;
class QToolButton;
class TCustomNiceEditor;
class TNiceEdit;
class TNiceEditor;
class TNoticeValues;
struct TSpellHooks;
struct TValueField;

class TValueFieldWidget : public QWidget {
  Q_OBJECT
public:
  static constexpr int kLateInterval = 200;

  TValueFieldWidget(TNoticeValues& aValues, int aFieldIndex, QWidget* aParent = nullptr);

  TValueField& Field() const;
  int FieldIndex() const { return fIndex; }
  // The control that takes the focus and the keys.
  QWidget* Editor() const;
  bool IsMultiLine() const { return fLines != nullptr; }
  // The labelled control itself (TNiceEdit or TNiceEditor).
  TCustomNiceEditor* Control() const;
  // A list field: how many choices it offers, and opening its list.
  int ListCount() const;
  void OpenList();
  // The text the control shows now (line breaks as CR LF).
  QString ShownText() const;

  // Shows the model's state for the changes (TFieldChange flags).
  void UpdateFromModel(unsigned aChanges);
  void SetMissing(bool bMissing);
  bool Missing() const { return fMissing; }
  // Hands a pending typed change to the model now.
  void CommitNow();
  // Red underlines under misspelled words while typing, proposals on the
  // context menu; only fields of words (not dates, times, numbers, pictures).
  void EnableSpellCheck(const TSpellHooks& aHooks);
  // Marks the misspelled words again (the dictionary has been read since).
  void RemarkSpelling();
  // A button beside a picture field ("hledat", "ze souboru"); null for other kinds.
  QToolButton* AddSideButton(const QString& aCaption, const QString& aHint);

Q_SIGNALS:
  void Entered(TValueFieldWidget* aField);
  void Left(TValueFieldWidget* aField);
  void UserChanged(TValueFieldWidget* aField);

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  void OnTyped();
  void OnChosen();
  void OnLater();
  void ShowCheckMenu();
  void UpdateCaption();

  TNoticeValues& fValues;
  int fIndex;
  QLabel* fLabel = nullptr;
  TNiceEdit* fLine = nullptr;  // one-line fields, check lists
  TNiceEdit* fCombo = nullptr; // lists and pictures
  TNiceEditor* fLines = nullptr;
  QToolButton* fCheckButton = nullptr;
  class QHBoxLayout* fSideRow = nullptr; // picture fields: the list and its side buttons
  QTimer fLater;
  int fUpdating = 0;
  bool fPending = false;
  bool fMissing = false;
};
