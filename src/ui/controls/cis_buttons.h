// The side buttons of a labelled field ("Cis buttons"): small buttons inside
// the right end of the box, each with a style that may give it a default
// function (a file or folder picker, the calendar, clearing ...).
//
// A TCisButton shows its Hint as its caption; setting a style resets the hint
// to "•". TCisButtons is the field's ordered collection; the buttons are
// children of the field's box and die with it. Pressing a button always goes
// through the owning field (TCustomNiceEditor::PressButton), which focuses the
// field, runs the default function and then announces OnButtonClick.
#pragma once

#include "ui/controls/nice_types.h"

#include <QKeySequence>
#include <QList>
#include <QToolButton>

class TCustomNiceEditor;

class TCisButton : public QToolButton {
  Q_OBJECT
public:
  TCisButton(TCustomNiceEditor* aOwner, QWidget* aParent);

  TCisButtonStyle ButtonStyle() const { return fButtonStyle; }
  void SetButtonStyle(TCisButtonStyle aStyle);
  QString Hint() const { return fHint; }
  void SetHint(const QString& aHint);
  bool ShowHint() const { return fShowHint; }
  void SetShowHint(bool b);
  bool DefaultFunction() const { return fDefaultFunction; }
  void SetDefaultFunction(bool b) { fDefaultFunction = b; }
  QKeySequence ButtonShortcut() const { return fButtonShortcut; }
  void SetButtonShortcut(const QKeySequence& aKeys) { fButtonShortcut = aKeys; }
  // Visible as the field wants it, independent of whether the box is shown yet.
  bool IsShownInField() const { return fShown; }
  void SetShownInField(bool b);

  // Caption width plus 8 pixels, at least aFieldHeight.
  int PreferredWidth(int aFieldHeight) const;
  TCustomNiceEditor* Owner() const { return fOwner; }

private:
  void UpdateLook();

  TCustomNiceEditor* fOwner;
  TCisButtonStyle fButtonStyle = bsNone;
  QString fHint = QStringLiteral("•");
  bool fShowHint = false;
  bool fDefaultFunction = true;
  bool fShown = true;
  QKeySequence fButtonShortcut;
};

class TCisButtons {
public:
  explicit TCisButtons(TCustomNiceEditor* aOwner) : fOwner(aOwner) {}
  TCisButtons(const TCisButtons&) = delete;
  TCisButtons& operator=(const TCisButtons&) = delete;

  // A new button at the end of the row.
  TCisButton* Add(TCisButtonStyle aStyle = bsNone, const QString& aHint = QString());
  void Clear();
  int Count() const { return int(fButtons.size()); }
  TCisButton* operator[](int i) const { return fButtons.at(i); }
  const QList<TCisButton*>& List() const { return fButtons; }
  // The first button of that style, or nullptr.
  TCisButton* ButtonByStyle(TCisButtonStyle aStyle) const;
  // The first visible and enabled button, or nullptr.
  TCisButton* FirstAvailable() const;
  // Presses FirstAvailable(); false when there is none.
  bool TriggerFirstAvailable();

private:
  TCustomNiceEditor* fOwner;
  QList<TCisButton*> fButtons; // owned by the box as Qt children
};
