/*
 * Builds the controls for one picture item and keeps them in step with it. The constructor creates
 * three sliders with clickable labels and a row of mirror, size and move buttons, then fills them
 * from the item that Item() finds. Every user action goes through an Apply method or the form's
 * ApplyItemChange and then refreshes the labels. UpdateFromItem works the other way, from the item
 * to the widgets. The counter fFilling marks those changes made by the code itself so that
 * SliderChanged ignores them, and eventFilter turns clicks on the labels into resets or a colour
 * dialog.
 */
#include "ui/editor/picture_controls.h"

#include "base/rounding.h"
#include "document/draw_object.h"
#include "document/kaleno_drawer.h"
#include "notice/notice_pictures.h"
#include "ui/editor/parte_form.h"

#include <QColorDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

namespace {

// Each tag is paired with the glyph at the same index and passed unchanged to MoveItemByTag; it
// also goes into the button's object name, e.g. "bMoveTreti8".
constexpr int kMoveTags[4] = {8, 2, 4, 6};
const char* const kMoveGlyphs[4] = {"▲", "▼", "◄", "►"};

// Takes red, green and blue from bits 16–23, 8–15 and 0–7 and drops the top byte, so 0xFF336699
// gives (0x33, 0x66, 0x99).
QColor ToQColor(TColor32 aColor) {
  return QColor((aColor >> 16) & 0xFF, (aColor >> 8) & 0xFF, aColor & 0xFF);
}

} // namespace

TPictureControls::TPictureControls(TfParteForm& aForm, int aNumber, const QString& aPrefix,
                                   QWidget* aParent)
    : QWidget(aParent), fForm(aForm), fNumber(aNumber), fPrefix(aPrefix) {
  // Every object name is built from the prefix, e.g. "picDruhy" and "nsDruhyAlpha", and the button
  // names also serve as translation keys for their hints.
  setObjectName(QStringLiteral("pic") + aPrefix);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 2, 0, 0);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(1);

  lbAlpha = AddLabel(QStringLiteral("lb%1Alpha").arg(aPrefix));
  nsAlpha = AddSlider(QStringLiteral("ns%1Alpha").arg(aPrefix), 0, 255, 5);
  lbAngle = AddLabel(QStringLiteral("lb%1Angle").arg(aPrefix));
  nsAngle = AddSlider(QStringLiteral("ns%1Angle").arg(aPrefix), -180, 180, 5);
  lbColor = AddLabel(QStringLiteral("lb%1Color").arg(aPrefix));
  nsColor = AddSlider(QStringLiteral("ns%1Color").arg(aPrefix), -1, 255, 1);
  lbAlpha->setToolTip(QStringLiteral("Klepnutím bude obrázek zcela neprůhledný"));
  lbAngle->setToolTip(QStringLiteral("Dvojklikem bude obrázek rovně"));
  lbColor->setToolTip(QStringLiteral("Dvojklikem vyberete barvu"));
  grid->addWidget(lbAlpha, 0, 0);
  grid->addWidget(nsAlpha, 1, 0);
  grid->addWidget(lbAngle, 0, 1);
  grid->addWidget(nsAngle, 1, 1);
  grid->addWidget(lbColor, 0, 2);
  grid->addWidget(nsColor, 1, 2);

  auto* row = new QHBoxLayout();
  row->setSpacing(2);
  bMirror = AddButton(QStringLiteral("b%1Mirror").arg(aPrefix), QStringLiteral("ȹ"),
                      QStringLiteral("Zrcadlení"));
  bMirror->setCheckable(true);
  connect(bMirror, &QToolButton::clicked, this, [this] { ToggleMirror(); });
  bSmaller = AddButton(QStringLiteral("b%1Smaller").arg(aPrefix), QStringLiteral("■"),
                       QStringLiteral("Zmenšit hlavní obrázek"));
  bBigger = AddButton(QStringLiteral("b%1Bigger").arg(aPrefix), QStringLiteral("■"),
                      QStringLiteral("Zvětšit hlavní obrázek"));
  // The same glyph twice; the bigger button shows it bigger.
  QFont small = bSmaller->font();
  small.setPointSizeF(small.pointSizeF() * 0.7);
  bSmaller->setFont(small);
  QFont big = bBigger->font();
  big.setPointSizeF(big.pointSizeF() * 1.4);
  bBigger->setFont(big);
  connect(bSmaller, &QToolButton::clicked, this, [this] { Resize(-1); });
  connect(bBigger, &QToolButton::clicked, this, [this] { Resize(1); });
  row->addWidget(bMirror);
  row->addWidget(bSmaller);
  row->addWidget(bBigger);
  row->addStretch(1);
  // The tag is copied into each lambda by value, so every move button keeps its own tag after the
  // loop moves on.
  for (int i = 0; i < 4; ++i) {
    bMove[i] =
        AddButton(QStringLiteral("bMove%1%2").arg(aPrefix).arg(kMoveTags[i]),
                  QString::fromUtf8(kMoveGlyphs[i]), QStringLiteral("Posouvání hlavního obrázku"));
    const int tag = kMoveTags[i];
    connect(bMove[i], &QToolButton::clicked, this, [this, tag] { Move(tag); });
    row->addWidget(bMove[i]);
  }
  grid->addLayout(row, 2, 0, 1, 3);
  // Fills the new widgets at once, so a panel created while its picture exists starts enabled and
  // shows that picture's values.
  UpdateFromItem();
}

QSlider* TPictureControls::AddSlider(const QString& aName, int aMin, int aMax, int aStep) {
  auto* s = new QSlider(Qt::Horizontal, this);
  s->setObjectName(aName);
  s->setRange(aMin, aMax);
  s->setSingleStep(aStep);
  s->setPageStep(aStep * 4);
  // Clicking gives the focus, the wheel alone does not (see SliderChanged).
  s->setFocusPolicy(Qt::StrongFocus);
  // Each slider passes itself to SliderChanged, which tells by pointer which property to change.
  connect(s, &QSlider::valueChanged, this, [this, s] { SliderChanged(s); });
  return s;
}

QLabel* TPictureControls::AddLabel(const QString& aName) {
  auto* l = new QLabel(this);
  l->setObjectName(aName);
  QFont f = l->font();
  f.setPointSize(10);
  l->setFont(f);
  // The panel watches its own labels; eventFilter turns a press on the alpha label, or a double
  // click on the other two, into an action.
  l->installEventFilter(this);
  return l;
}

QToolButton* TPictureControls::AddButton(const QString& aName, const QString& aGlyph,
                                         const QString& aHint) {
  auto* b = new QToolButton(this);
  b->setObjectName(aName);
  b->setText(aGlyph);
  b->setToolTip(fForm.T(aName + QStringLiteral(".Hint"), aHint));
  b->setAutoRaise(true);
  b->setMinimumSize(26, 24);
  // Held down, a button repeats: after 400 ms, then every 50 ms.
  if (!aName.endsWith(QStringLiteral("Mirror"))) {
    b->setAutoRepeat(true);
    b->setAutoRepeatDelay(400);
    b->setAutoRepeatInterval(50);
  }
  return b;
}

// The key is "lb" + prefix + suffix: prefix "Druhy" and suffix "Alpha.Caption" give
// "lbDruhyAlpha.Caption"; aDefault is passed along with it.
QString TPictureControls::T(const QString& aSuffix, const QString& aDefault) const {
  return fForm.T(QStringLiteral("lb") + fPrefix + aSuffix, aDefault);
}

TDrawObject* TPictureControls::Item() const {
  const TKalenoDrawer* painter = fForm.Painter();
  // Null both when the form has no painter yet and when FindImageObject finds no image for this
  // panel's number.
  return painter ? FindImageObject(*painter, fNumber) : nullptr;
}

void TPictureControls::UpdateFromItem() {
  TDrawObject* item = Item();
  // The signal blockers and fFilling together keep these setValue calls from reaching
  // SliderChanged, which would write the same values back to the item as a new change.
  ++fFilling;
  {
    const QSignalBlocker b1(nsAlpha), b2(nsAngle), b3(nsColor);
    for (QWidget* w :
         std::initializer_list<QWidget*>{nsAlpha, nsAngle, nsColor, bMirror, bSmaller, bBigger,
                                         bMove[0], bMove[1], bMove[2], bMove[3]})
      w->setEnabled(item != nullptr);
    // Without an item the sliders keep their last positions but are disabled, and only the mirror
    // button is reset.
    if (item) {
      bMirror->setChecked(IsPictureMirrored(*item));
      nsAlpha->setValue(PictureAlpha(*item));
      nsAngle->setValue(item->Angle);
      nsColor->setValue(TintSliderValue(item->Color));
    } else {
      bMirror->setChecked(false);
    }
  }
  --fFilling;
  // Runs after the blockers go out of scope; UpdateLabels reads the slider positions that were
  // just set.
  UpdateLabels();
}

void TPictureControls::UpdateLabels() {
  const QString alpha = T(QStringLiteral("Alpha.Caption"), QStringLiteral("Průhlednost:"));
  const QString angle = T(QStringLiteral("Angle.Caption"), QStringLiteral("Otočení obrázku:"));
  const QString color = T(QStringLiteral("Color.Caption"), QStringLiteral("Barva:"));
  // Without an item the labels show only their captions, and the colour label loses its tint
  // colour.
  if (!Item()) {
    lbAlpha->setText(alpha);
    lbAngle->setText(angle);
    lbColor->setText(color);
    lbColor->setStyleSheet(QString());
    return;
  }
  lbAngle->setText(QStringLiteral("%1   %2°").arg(angle).arg(nsAngle->value()));
  // The alpha slider runs from 0 to 255 and the label shows it as a percentage: 128 gives 128 /
  // 255 × 100 = 50.2, which Rnd rounds to 50.
  lbAlpha->setText(QStringLiteral("%1 %2 %").arg(alpha).arg(Rnd(nsAlpha->value() / 255.0 * 100.0)));
  const int tint = nsColor->value();
  // The two special tint values are shown as words; any other value is shown as its number.
  if (tint == TintNone)
    lbColor->setText(
        QStringLiteral("%1  %2").arg(color, T(QStringLiteral("Color.Nic"), QStringLiteral("nic"))));
  else if (tint == TintBlackWhite)
    lbColor->setText(QStringLiteral("%1  %2").arg(
        color, T(QStringLiteral("Color.CernoBile"), QStringLiteral("ČB"))));
  else
    lbColor->setText(QStringLiteral("%1  %2").arg(color).arg(tint));
  // The label takes the tint's colour, so the hue can be seen.
  lbColor->setStyleSheet(
      tint > 0 ? QStringLiteral("color: %1;").arg(ToQColor(TintColorForSlider(tint, 0)).name())
               : QString());
}

void TPictureControls::SliderChanged(QSlider* aSlider) {
  // These two guards keep both UpdateFromItem and the label handlers from writing their own slider
  // changes back to the item.
  if (fFilling || !aSlider->hasFocus()) return;
  // A slider that is neither the alpha nor the angle slider is the tint slider.
  if (aSlider == nsAlpha)
    ApplyAlpha(aSlider->value());
  else if (aSlider == nsAngle)
    ApplyAngle(aSlider->value());
  else
    ApplyTint(aSlider->value());
}

void TPictureControls::ApplyAlpha(int aValue) {
  fForm.ApplyItemChange(Item(), [aValue](TDrawObject& item) { SetPictureAlpha(item, aValue); });
  UpdateLabels();
}

void TPictureControls::ApplyAngle(int aValue) {
  fForm.ApplyItemChange(Item(), [aValue](TDrawObject& item) { item.Angle = aValue; });
  UpdateLabels();
}

void TPictureControls::ApplyTint(int aValue) {
  // The new colour comes from the slider value and the item's current colour, and both are given
  // to TintColorForSlider inside the change.
  fForm.ApplyItemChange(
      Item(), [aValue](TDrawObject& item) { item.Color = TintColorForSlider(aValue, item.Color); });
  UpdateLabels();
}

void TPictureControls::ChooseTintColor() {
  TDrawObject* item = Item();
  if (!item) return;
  // The dialog opens on the item's current colour; getColor returns an invalid colour when the
  // user cancels, and then nothing changes.
  const QColor chosen = QColorDialog::getColor(
      ToQColor(item->Color), this, T(QStringLiteral("Color.Caption"), QStringLiteral("Barva:")));
  if (!chosen.isValid()) return;
  const TColor32 rgb =
      (TColor32(chosen.red()) << 16) | (TColor32(chosen.green()) << 8) | TColor32(chosen.blue());
  // Only the low 24 bits are replaced and the top byte is kept: 0x80112233 with the chosen colour
  // 0x445566 becomes 0x80445566.
  fForm.ApplyItemChange(item, [rgb](TDrawObject& i) { i.Color = (i.Color & 0xFF000000u) | rgb; });
  // Moves the slider to the new tint under fFilling, so its valueChanged does not apply the tint a
  // second time through ApplyTint.
  ++fFilling;
  nsColor->setValue(TintSliderValue(item->Color));
  --fFilling;
  UpdateLabels();
}

void TPictureControls::ToggleMirror() {
  TDrawObject* item = Item();
  fForm.ApplyItemChange(item, [](TDrawObject& i) { TogglePictureMirror(i); });
  // The checked state is read back from the item rather than taken from the click; with no item
  // the button stays unchecked.
  bMirror->setChecked(item && IsPictureMirrored(*item));
}

void TPictureControls::Resize(int aDirection) {
  // Each press, and each auto-repeat tick, resizes by the number of paper units that 10 screen
  // pixels cover.
  const int step = fForm.PaperUnitsForPixels(10);
  fForm.ApplyItemChange(
      Item(), [aDirection, step](TDrawObject& i) { ResizePicture(i, aDirection, step); }, true);
  // The paper is laid out again after a resize; Move does not make this call.
  fForm.LayoutPaper(true);
}

void TPictureControls::Move(int aTag) {
  const int step = fForm.PaperUnitsForPixels(10);
  fForm.ApplyItemChange(
      Item(), [aTag, step](TDrawObject& i) { MoveItemByTag(i, aTag, step); }, true);
}

bool TPictureControls::eventFilter(QObject* aWatched, QEvent* aEvent) {
  // Without an item the labels act as plain labels, and every event goes on to the default
  // handling.
  if (!Item()) return QWidget::eventFilter(aWatched, aEvent);
  // One press on the alpha label makes the picture fully opaque. The slider is set to its maximum
  // of 255 under fFilling, the value is then applied directly, and returning true consumes the
  // press.
  if (aWatched == lbAlpha && aEvent->type() == QEvent::MouseButtonPress) {
    ++fFilling;
    nsAlpha->setValue(nsAlpha->maximum());
    --fFilling;
    ApplyAlpha(nsAlpha->maximum());
    return true;
  }
  // A double click on the angle label straightens the picture to 0° in the same way.
  if (aWatched == lbAngle && aEvent->type() == QEvent::MouseButtonDblClick) {
    ++fFilling;
    nsAngle->setValue(0);
    --fFilling;
    ApplyAngle(0);
    return true;
  }
  if (aWatched == lbColor && aEvent->type() == QEvent::MouseButtonDblClick) {
    ChooseTintColor();
    return true;
  }
  return QWidget::eventFilter(aWatched, aEvent);
}
