/*
 * Draws a heading label, an optional word-wrapped second text and an optional image, and sizes
 * itself to fit them. Each setter stores its value and calls Relayout, which fixes the height when
 * AutoSize is on. AutoHeight, sizeHint and paintEvent share TextArea and the same font rules, so
 * the measured and drawn layouts agree. Mouse callbacks give it button behaviour, and Down is
 * shared radio-style among sibling labels with the same GroupIndex.
 */
#include "ui/controls/nice_label.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

TNiceLabel::TNiceLabel(QWidget* aParent) : QWidget(aParent) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // The layout asks heightForWidth, so a narrower label can grow taller when the second text
  // wraps.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void TNiceLabel::SetCaption(const QString& aCaption) {
  // Setting the same text again changes nothing and causes no relayout.
  if (aCaption == fCaption) return;
  fCaption = aCaption;
  Relayout();
}

void TNiceLabel::SetSubCaption(const QString& aText) {
  if (aText == fSubCaption) return;
  fSubCaption = aText;
  Relayout();
}

void TNiceLabel::SetAlignment(Qt::Alignment aAlignment) {
  fAlignment = aAlignment;
  update();
}

void TNiceLabel::SetAutoSize(bool b) {
  fAutoSize = b;
  Relayout();
}

void TNiceLabel::SetCellPadding(int aPadding) {
  fCellPadding = std::max(0, aPadding);
  Relayout();
}

void TNiceLabel::SetDrawLine(bool b) {
  fDrawLine = b;
  Relayout();
}

void TNiceLabel::SetImage(const QPixmap& aImage, int aImageSize, Qt::Alignment aAlignImage) {
  fImage = aImage;
  fImageSize = aImageSize;
  fAlignImage = aAlignImage;
  Relayout();
}

void TNiceLabel::SetSecondFont(const QFont& aFont) {
  fSecondFont = aFont;
  Relayout();
}

void TNiceLabel::SetTransparent(int aAlpha) {
  fTransparent = std::clamp(aAlpha, 0, 255);
  update();
}

void TNiceLabel::SetDown(bool b) {
  if (b == fDown) return;
  fDown = b;
  // Pressing this label releases any other pressed label of its group.
  if (fDown) ReleaseOthers();
  update();
}

void TNiceLabel::SetGroupIndex(int aGroupIndex) {
  if (aGroupIndex == fGroupIndex) return;
  fGroupIndex = aGroupIndex;
  // Joining a group while pressed releases the group's pressed member.
  if (fDown) ReleaseOthers();
}

void TNiceLabel::ReleaseOthers() {
  if (!parentWidget()) return;
  for (TNiceLabel* other : parentWidget()->findChildren<TNiceLabel*>(Qt::FindDirectChildrenOnly))
    if (other != this && other->fGroupIndex == fGroupIndex && other->fDown) {
      // The field is set directly rather than through SetDown, so releasing does not start another
      // round of ReleaseOthers.
      other->fDown = false;
      other->update();
    }
}

QFont TNiceLabel::HeadingFont() const {
  QFont f = font();
  f.setPointSizeF(f.pointSizeF() + 2);
  return f;
}

QFont TNiceLabel::SubFont() const {
  if (fSecondFont) return *fSecondFont;
  QFont f = font();
  // The second font is one point smaller, never below 5 points.
  f.setPointSizeF(std::max(5.0, f.pointSizeF() - 1));
  return f;
}

QRect TNiceLabel::TextArea(int aWidth) const {
  int left = fCellPadding, right = aWidth - fCellPadding;
  if (!fImage.isNull()) {
    if (fAlignImage & Qt::AlignRight)
      right -= fImageSize;
    else
      left += fImageSize;
  }
  // The image's width is taken from the side it sits on. The width stays at least 1, so word-wrap
  // measuring never gets a zero width.
  return QRect(left, 0, std::max(1, right - left), 0);
}

int TNiceLabel::AutoHeight(int aWidth) const {
  int h =
      QFontMetrics(HeadingFont()).boundingRect(QStringLiteral("XjŠqy")).height() + 2 * fCellPadding;
  if (!fSubCaption.isEmpty() || !fImage.isNull()) {
    const QString text = fSubCaption.trimmed().isEmpty() ? QStringLiteral("QjŠ") : fSubCaption;
    const QRect wrapped = QFontMetrics(SubFont()).boundingRect(
        QRect(0, 0, TextArea(aWidth).width(), 100000), Qt::TextWordWrap, text);
    // With a 20-pixel heading, padding 8 and two wrapped lines of 14 pixels, the height is
    // 20+16+28+16+3 = 83.
    h += wrapped.height() + 2 * fCellPadding + 3 - (fDrawLine ? 0 : 3);
  }
  return h;
}

void TNiceLabel::Relayout() {
  if (fAutoSize) setFixedHeight(AutoHeight(width()));
  updateGeometry();
  update();
}

void TNiceLabel::resizeEvent(QResizeEvent*) {
  // A width change can rewrap the second text, so the height is fixed again only when it actually
  // differs.
  if (fAutoSize && height() != AutoHeight(width())) setFixedHeight(AutoHeight(width()));
}

void TNiceLabel::changeEvent(QEvent* e) {
  if (e->type() == QEvent::FontChange) Relayout();
  QWidget::changeEvent(e);
}

QSize TNiceLabel::sizeHint() const {
  // The width fits the caption, the padding and any image, and is at least 120 pixels.
  const int w = std::max(120, QFontMetrics(HeadingFont()).horizontalAdvance(fCaption) +
                                  2 * fCellPadding + (fImage.isNull() ? 0 : fImageSize));
  return QSize(w, AutoHeight(w));
}

void TNiceLabel::enterEvent(QEnterEvent*) {
  // A custom enter handler replaces the hover look entirely.
  if (OnMouseEnter) {
    OnMouseEnter();
    return;
  }
  // Without OnClick there is no hover look.
  if (!OnClick) return;
  fHot = true;
  setCursor(Qt::PointingHandCursor);
  update();
}

void TNiceLabel::leaveEvent(QEvent*) {
  // OnMouseLeave runs on every leave, while the look is only reset when it was on.
  if (OnMouseLeave) OnMouseLeave();
  if (!fHot) return;
  fHot = false;
  unsetCursor();
  update();
}

void TNiceLabel::mouseReleaseEvent(QMouseEvent* e) {
  // A click counts only when the left button is released inside the label while it is enabled.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick &&
      isEnabled())
    OnClick();
}

void TNiceLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QColor back = palette().color(fDown ? QPalette::Midlight : QPalette::Window);
  // Transparent sets the background's alpha: 255 opaque, 0 fully see-through.
  back.setAlpha(fTransparent);
  p.fillRect(rect(), back);
  const QColor text = !isEnabled() ? palette().color(QPalette::Disabled, QPalette::WindowText)
                      : fHot       ? QColor(Qt::blue)
                                   : palette().color(QPalette::WindowText);
  const QRect area = TextArea(width());
  if (!fImage.isNull()) {
    const QRect imageRect =
        (fAlignImage & Qt::AlignRight)
            ? QRect(width() - fCellPadding - fImageSize, fCellPadding, fImageSize,
                    height() - 2 * fCellPadding)
            : QRect(fCellPadding, fCellPadding, fImageSize - 4, height() - 2 * fCellPadding);
    const QPixmap scaled =
        fImage.scaled(imageRect.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    p.drawPixmap(imageRect.topLeft(), scaled);
  }
  const QFont heading = HeadingFont();
  const int headH = QFontMetrics(heading).boundingRect(QStringLiteral("XjŠqy")).height();
  p.setPen(text);
  p.setFont(heading);
  const Qt::Alignment horizontal = fAlignment & Qt::AlignHorizontal_Mask;
  p.drawText(QRect(area.left(), fCellPadding, area.width(), headH), horizontal | Qt::AlignVCenter,
             QFontMetrics(heading).elidedText(fCaption, Qt::ElideRight, area.width()));
  if (fSubCaption.isEmpty() && fImage.isNull()) return;
  // The second part starts below the heading and its padding, with 3 more pixels when the line is
  // drawn.
  int y = headH + 2 * fCellPadding;
  if (fDrawLine) {
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(area.left(), y, area.right(), y);
    y += 3;
  }
  p.setPen(text);
  p.setFont(SubFont());
  p.drawText(QRect(area.left(), y + fCellPadding / 2, area.width(), height() - y),
             horizontal | Qt::TextWordWrap, fSubCaption);
}
