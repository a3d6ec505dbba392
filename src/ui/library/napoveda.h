// TfNapoveda ("Nápověda"): the help that follows the user's pointer. While the
// editor's toggle "Nápověda" is down, it shows the manual pages written for the
// control under the pointer (or in focus), the pages of its panel and a few
// generated notes, in a box drawn inside the main window beside the control.
//
// The box is a child of the main window (or, while a big modal window such as
// the file manager is open, of that window), not a window of its own: it never
// takes the focus, lets every mouse click pass through to what lies under it,
// and needs nothing of the window system (a floating top-most window that does
// not activate is refused on some desktops).
//
// What it promises:
// - A control that has no page gets one empty page in the library, named by its
//   dotted name (GetControlName), so the manual editor lists it for writing;
//   the box stays hidden while the only text is the "no description" text.
// - Texts reach the screen as plain text (a page cannot inject markup).
// - Nothing here throws out of an event or timer; errors go to the debug log.
// - While the help is on, the ordinary tooltips are off.
#pragma once

#include <QDateTime>
#include <QFrame>
#include <QPointer>

#include <functional>

class QLabel;
class QScrollArea;
class QTimer;
class QVBoxLayout;
class TManualEntry;
class TParteLibrary;

class TfNapoveda : public QFrame {
  Q_OBJECT
public:
  // aHost is the main window the box is drawn in; aTranslate the editor's T.
  TfNapoveda(QWidget* aHost, TParteLibrary& aLibrary,
             std::function<QString(const QString&, const QString&)> aTranslate);
  ~TfNapoveda() override;

  // The help switch (the editor's "Nápověda" button).
  void SetOn(bool bOn);
  bool IsOn() const { return fOn; }
  // Makes aControl (or its first named ancestor) the control whose help shows;
  // the content follows after the rebuild delay.
  void SetNapovedaControl(QWidget* aControl);
  // The control under the global point, as the pointer would choose it.
  void ShowHelpAt(const QPoint& aGlobalPos);
  // Rebuilds the content now (the delayed rebuild's work).
  void Rebuild();
  QWidget* NapovedaControl() const { return fNapovedaControl; }
  // The blocks shown: caption and text of each visible block, in order.
  QList<QPair<QString, QString>> Blocks() const;
  QString Footer() const;
  // How a block of that caption is coloured: "pozor", "faq", "list", "hint" or "".
  static QString BlockKind(const QString& aCaption, const QString& aDoporuceni);

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  QString T(const QString& aKey, const QString& aDefault) const;
  bool Qualifies(const QWidget* aWidget) const;
  void AddBlock(const QString& aCaption, const QString& aText, int aStep);
  void HideBlocks();
  void UpdatePosition();
  bool OnHost(const QWidget* aWidget) const;
  // The window the box is drawn in for aWidget: the main window, or an open
  // modal window big enough for it; null for a widget the help ignores.
  QWidget* AnchorOf(const QWidget* aWidget) const;
  // Hidden and back in the main window.
  void GoHome();
  static constexpr QSize kLeastAnchor{640, 400};

  QWidget* fHost;
  TParteLibrary& fLibrary;
  std::function<QString(const QString&, const QString&)> fTranslate;
  QScrollArea* scBox = nullptr;
  QWidget* fBoxContent = nullptr;
  QVBoxLayout* fBoxLayout = nullptr;
  QLabel* lbNapoveda = nullptr;
  QList<QLabel*> fBlockLabels;
  QTimer* tmrUpdate = nullptr;
  QTimer* tmrNapoveda = nullptr;
  QTimer* tmrLonger = nullptr;
  QPointer<QWidget> fNapovedaControl;
  QPointer<QWidget> fNewNapovedaControl;
  QPoint fNapovedaMousePosition;
  QDateTime fNapovedaStart;
  QString fEmptyHelp;
  int fLabelTop = 0;
  bool fOn = false;
  bool fActive = true;
};
