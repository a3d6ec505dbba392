// TCustomNiceEditor: what the one-line field (TCustomNiceEdit, TNiceEdit) and
// the multi-line box (TNiceEditor) have in common - the caption, the side
// buttons, the value code, the update lock and the change notification.
//
// The widget is a small composite: an optional caption label beside or above
// the editing box (CaptionOptions.LabelPosition), or the caption drawn faded
// inside the box (olpInner). The box itself is created by the subclass.
//
// Events are Qt signals named as the program knows them:
//  - OnChange(Sender) at once on every change of the text, typed or assigned
//    through Text, ItemIndex or an As... setter;
//  - OnChangeLater(Sender) LateInterval ms after the last change: one
//    single-shot timer is restarted on each change, so a burst of typing gives
//    one OnChangeLater. The timer runs only while something is connected to
//    OnChangeLater and is dropped with the control.
//  - OnButtonClick(Sender, Button) after a side button was pressed (and its
//    default function ran), OnExit(Sender) when the focus leaves the box,
//    OnDblClick(Sender) on a double click (when connected it replaces the
//    double-click press of the search button).
// Nothing is announced while the text is set through SetInnerText/AsInner...,
// while the field is ReadOnly, or while it is locked (BeginUpdate/EndUpdate,
// or being destroyed). A handler that throws never escapes the control.
//
// OnGetCaption and OnKeyDown need an answer back and are therefore plain
// std::function members: OnGetCaption may alter the caption drawn inside the
// box, OnKeyDown may set the key to 0 to swallow it.
#pragma once

#include "ui/controls/cis_buttons.h"
#include "ui/controls/nice_types.h"

#include <QTimer>
#include <QWidget>
#include <functional>

class QBoxLayout;
class QLabel;

class TCustomNiceEditor : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString HelpKeyword READ HelpKeyword WRITE SetHelpKeyword)
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(QString Text READ Text WRITE SetText)
  Q_PROPERTY(int LateInterval READ LateInterval WRITE SetLateInterval)
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
  explicit TCustomNiceEditor(QWidget* aParent = nullptr);
  ~TCustomNiceEditor() override;

  // The value as the program reads it, and writing it with change events.
  virtual QString Text() const = 0;
  virtual void SetText(const QString& aText) = 0;
  // The same, written without any change event.
  QString InnerText() const { return Text(); }
  void SetInnerText(const QString& aText);

  QString Caption() const { return fCaption; }
  void SetCaption(const QString& aCaption);
  const TCaptionOptions& CaptionOptions() const { return fCaptionOptions; }
  void SetCaptionOptions(const TCaptionOptions& aOptions);
  // The caption as drawn inside the box (after OnGetCaption); empty when the
  // caption is shown by an outside label and there is no InnerCaption.
  QString ShownInnerCaption() const;
  // The outside caption label (nullptr with olpInner); for tests and forms.
  QLabel* CaptionLabel() const;

  // The field's value code, e.g. "UDAJE.JMENO".
  QString HelpKeyword() const { return fHelpKeyword; }
  void SetHelpKeyword(const QString& aCode) { fHelpKeyword = aCode; }

  int LateInterval() const { return fLateInterval; }
  void SetLateInterval(int aMs) { fLateInterval = aMs == 0 ? 1 : aMs; }
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool b);
  bool EnterIsTab() const { return fEnterIsTab; }
  void SetEnterIsTab(bool b) { fEnterIsTab = b; }
  bool DblClickSearch() const { return fDblClickSearch; }
  void SetDblClickSearch(bool b) { fDblClickSearch = b; }

  TCisButtons& CisButtons() { return fCisButtons; }
  const TCisButtons& CisButtons() const { return fCisButtons; }
  TCisButton* ButtonByStyle(TCisButtonStyle aStyle) const {
    return fCisButtons.ButtonByStyle(aStyle);
  }
  // Date, date-time, time or colour after the first button of such a style.
  TNiceValueKind ValueKind() const;

  // The lock nests; the last EndUpdate lays the control out again.
  void BeginUpdate() { ++fUpdateCount; }
  void EndUpdate();
  bool IsLocked() const { return fUpdateCount > 0 || fDestroying; }
  // Whether an OnChangeLater is pending.
  bool ChangeLaterPending() const { return fLateTimer.isActive(); }

  // Presses a side button as a click would: focuses the field, runs the
  // button's default function when the field is editable (or the button has
  // none) and then emits OnButtonClick.
  void PressButton(TCisButton* aButton);

  // The editing widget (QLineEdit or QPlainTextEdit).
  QWidget* Box() const { return fBox; }

  std::function<void(TCustomNiceEditor* Sender, QString& Caption)> OnGetCaption;
  std::function<void(TCustomNiceEditor* Sender, int& Key, Qt::KeyboardModifiers Shift)> OnKeyDown;

  // Called by the buttons when they are added, restyled, shown or hidden.
  void CisButtonsChanged();

Q_SIGNALS:
  void OnChange(TCustomNiceEditor* Sender);
  void OnChangeLater(TCustomNiceEditor* Sender);
  void OnButtonClick(TCustomNiceEditor* Sender, TCisButton* Button);
  void OnExit(TCustomNiceEditor* Sender);
  void OnDblClick(TCustomNiceEditor* Sender);

protected:
  // Puts the subclass's box into the control; called once by its constructor.
  void SetBox(QWidget* aBox);
  // The change notification; every change of the text ends here.
  void NotifyChange();
  // Hooks of the notification: a change that is not announced (an out-of-range
  // number), bringing a list selection in line with the text, and work after
  // the announcement (the spin step following the value).
  virtual bool ChangeSuppressed() const { return false; }
  virtual void SyncSelectionWithText() {}
  virtual void AfterChange() {}
  // Writes the text into the box as it is, with or without events.
  virtual void SetBoxText(const QString& aText) = 0;
  virtual QString BoxText() const = 0;
  virtual void ApplyReadOnly() = 0;
  // Lays the side buttons (and a subclass's inner buttons) into the box.
  virtual void LayoutButtons() = 0;
  // The default function of a button style; may throw, the caller swallows.
  virtual void RunDefaultFunction(TCisButton* aButton);
  // Lays the visible side buttons right-aligned inside the box, ending
  // aRightReserve pixels before its right edge, aTop from its top with the
  // height aHeight; returns the width they take.
  int PlaceCisButtons(int aRightReserve, int aTop, int aHeight);
  bool IsDoubleClickConnected() const;
  // Double click in the box: OnDblClick when connected, else the search press.
  // True when handled.
  bool HandleDoubleClick();
  // A key pressed in the box goes first to OnKeyDown, then to the side button
  // whose shortcut it is. True when one of them took it.
  bool HandleKeyFirst(int aKey, Qt::KeyboardModifiers aMods);
  // Text of the box changed: announce unless set inside.
  void BoxTextChanged();
  // Handlers may throw; a control swallows what they raise.
  template <typename F> void Guarded(F&& f) noexcept {
    try {
      f();
    } catch (...) {
    }
  }

  // > 0 while the text is set without events.
  int fInnerCount = 0;
  // > 0 while a key is being processed; its change is announced afterwards.
  int fDeferCount = 0;
  bool fReadOnly = false;
  bool fEnterIsTab = true;

private:
  void UpdateCaptionLabel();
  void ApplyLayout();

  QWidget* fBox = nullptr;
  QBoxLayout* fLayout = nullptr;
  QLabel* fLabel = nullptr;
  QString fCaption;
  TCaptionOptions fCaptionOptions;
  QString fHelpKeyword;
  int fLateInterval = 300;
  bool fDblClickSearch = true;
  int fUpdateCount = 0;
  bool fDestroying = false;
  QTimer fLateTimer;
  TCisButtons fCisButtons{this};
};

// RAII form of the inner guard: text set inside its scope raises no events.
class TNiceInnerScope {
public:
  explicit TNiceInnerScope(int& aCount) : fCount(aCount) { ++fCount; }
  ~TNiceInnerScope() { --fCount; }
  TNiceInnerScope(const TNiceInnerScope&) = delete;
  TNiceInnerScope& operator=(const TNiceInnerScope&) = delete;

private:
  int& fCount;
};
