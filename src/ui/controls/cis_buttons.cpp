/*
 * Keeps a field's row of side buttons. Each TCisButton shows its hint as its caption, and as its
 * tooltip when asked to. It reports every change of style, hint or visibility to the owning field
 * through CisButtonsChanged, so the field can lay the row out again. TCisButtons creates the
 * buttons on the owner's current Box(), sends every click to the owner's PressButton, and answers
 * lookups in insertion order.
 */
#include "ui/controls/cis_buttons.h"

#include "ui/controls/custom_nice_editor.h"

#include <QFontMetrics>

TCisButton::TCisButton(TCustomNiceEditor* aOwner, QWidget* aParent)
    : QToolButton(aParent), fOwner(aOwner) {
  // NoFocus keeps the keyboard focus in the editing box when a side button is clicked.
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::ArrowCursor);
  setAutoRaise(true);
  UpdateLook();
}

void TCisButton::SetButtonStyle(TCisButtonStyle aStyle) {
  fButtonStyle = aStyle;
  fHint = QStringLiteral("•");
  UpdateLook();
  // The caption width may have changed, so the field lays its buttons out again.
  fOwner->CisButtonsChanged();
}

void TCisButton::SetHint(const QString& aHint) {
  fHint = aHint;
  UpdateLook();
  fOwner->CisButtonsChanged();
}

void TCisButton::SetShowHint(bool b) {
  fShowHint = b;
  UpdateLook();
}

void TCisButton::SetShownInField(bool b) {
  fShown = b;
  setVisible(b);
  fOwner->CisButtonsChanged();
}

int TCisButton::PreferredWidth(int aFieldHeight) const {
  // An icon (a colour field's swatch) stands before the caption.
  const int iconWidth = icon().isNull() ? 0 : iconSize().width() + 4;
  // For example, a caption 30 pixels wide with no icon, in a 22-pixel field, gives 38; a narrow
  // caption stays square at 22.
  return std::max(QFontMetrics(font()).horizontalAdvance(fHint) + 8 + iconWidth, aFieldHeight);
}

void TCisButton::UpdateLook() {
  setText(fHint);
  setToolTip(fShowHint ? fHint : QString());
}

TCisButton* TCisButtons::Add(TCisButtonStyle aStyle, const QString& aHint) {
  auto* button = new TCisButton(fOwner, fOwner->Box());
  fButtons << button;
  QObject::connect(button, &QToolButton::clicked, fOwner,
                   [owner = fOwner, button] { owner->PressButton(button); });
  // The style is set before the hint because SetButtonStyle resets the hint to "•", which would
  // overwrite a hint given here.
  if (aStyle != bsNone) button->SetButtonStyle(aStyle);
  // The test is for null, not empty, so an explicit empty string clears the caption while the
  // default argument keeps "•".
  if (!aHint.isNull()) button->SetHint(aHint);
  button->setVisible(true);
  // This runs even when neither setter ran, so a plain bsNone button is laid out too.
  fOwner->CisButtonsChanged();
  return button;
}

void TCisButtons::Clear() {
  // Deleting the buttons also removes them from their parent box.
  qDeleteAll(fButtons);
  fButtons.clear();
  fOwner->CisButtonsChanged();
}

TCisButton* TCisButtons::ButtonByStyle(TCisButtonStyle aStyle) const {
  for (TCisButton* b : fButtons)
    if (b->ButtonStyle() == aStyle) return b;
  return nullptr;
}

TCisButton* TCisButtons::FirstAvailable() const {
  for (TCisButton* b : fButtons)
    if (b->IsShownInField() && b->isEnabled()) return b;
  return nullptr;
}

bool TCisButtons::TriggerFirstAvailable() {
  TCisButton* b = FirstAvailable();
  if (!b) return false;
  fOwner->PressButton(b);
  return true;
}
