// TFlowLayout: lays its widgets out left to right and starts a new row when
// the next one does not fit, so a strip of buttons stays whole on a narrow
// window instead of pushing the window wider than the screen. Its height
// follows its width (heightForWidth); its minimum width is that of its widest
// item.
#pragma once

#include <QLayout>
#include <QList>

class TFlowLayout : public QLayout {
public:
  explicit TFlowLayout(QWidget* aParent = nullptr, int aSpacing = 2);
  ~TFlowLayout() override;

  void addItem(QLayoutItem* aItem) override;
  int count() const override;
  QLayoutItem* itemAt(int aIndex) const override;
  QLayoutItem* takeAt(int aIndex) override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int aWidth) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& aRect) override;

private:
  // Places the items in aRect (only measures when bApply is false); the
  // height used.
  int DoLayout(const QRect& aRect, bool bApply) const;

  QList<QLayoutItem*> fItems;
};
