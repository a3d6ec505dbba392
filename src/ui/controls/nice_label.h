// TNiceLabel: a heading with an optional second, smaller text below it
// (panel headings, information labels that act as buttons).
//
// What it promises:
// - The heading is drawn 2 points larger than the font, the second text
//   1 point smaller (or in SecondFont), word-wrapped, below a dividing line.
// - With AutoSize the height follows the texts: the heading's line height
//   ("XjŠqy") plus twice CellPadding, and, with a second text or an image, the
//   wrapped second text (a blank one measured as "QjŠ") plus twice CellPadding
//   plus 3 (less 3 without the line).
// - A label with OnClick and no OnMouseEnter shows the hand cursor and blue
//   text while the mouse is over it.
// - Down is shared like radio buttons among the labels of one parent with the
//   same GroupIndex.
#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>

class TNiceLabel : public QWidget {
  Q_OBJECT
public:
  explicit TNiceLabel(QWidget* aParent = nullptr);

  QString Caption() const { return fCaption; }
  void SetCaption(const QString& aCaption);
  QString SubCaption() const { return fSubCaption; }
  void SetSubCaption(const QString& aText);
  Qt::Alignment Alignment() const { return fAlignment; }
  void SetAlignment(Qt::Alignment aAlignment);
  bool AutoSize() const { return fAutoSize; }
  void SetAutoSize(bool b);
  int CellPadding() const { return fCellPadding; }
  void SetCellPadding(int aPadding);
  bool DrawLine() const { return fDrawLine; }
  void SetDrawLine(bool b);
  void SetImage(const QPixmap& aImage, int aImageSize = 50,
                Qt::Alignment aAlignImage = Qt::AlignLeft);
  void SetSecondFont(const QFont& aFont);
  bool Down() const { return fDown; }
  void SetDown(bool b);
  int GroupIndex() const { return fGroupIndex; }
  void SetGroupIndex(int aGroupIndex);
  int Transparent() const { return fTransparent; }
  void SetTransparent(int aAlpha);
  // Whether the mouse is over it with the hover look on.
  bool HotTracked() const { return fHot; }

  // The height AutoSize gives at aWidth.
  int AutoHeight(int aWidth) const;

  std::function<void()> OnClick;
  std::function<void()> OnMouseEnter;
  std::function<void()> OnMouseLeave;

  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return fAutoSize; }
  int heightForWidth(int aWidth) const override { return AutoHeight(aWidth); }

protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void changeEvent(QEvent* e) override;

private:
  QFont HeadingFont() const;
  QFont SubFont() const;
  QRect TextArea(int aWidth) const;
  void Relayout();
  void ReleaseOthers();

  QString fCaption;
  QString fSubCaption;
  Qt::Alignment fAlignment = Qt::AlignLeft;
  bool fAutoSize = true;
  int fCellPadding = 8;
  bool fDrawLine = true;
  QPixmap fImage;
  int fImageSize = 50;
  Qt::Alignment fAlignImage = Qt::AlignLeft;
  std::optional<QFont> fSecondFont;
  bool fDown = false;
  int fGroupIndex = 0;
  int fTransparent = 255;
  bool fHot = false;
};
