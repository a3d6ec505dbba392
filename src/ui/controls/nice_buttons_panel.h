// TNiceButtonsPanel: a scrollable panel that lays out a changing list of
// owner-drawn buttons in columns, optionally under category headings (the
// catalogue's tab strip, tool and colour panels).
//
// What it promises:
// - Buttons are records (TNButton) with a rectangle set by the layout, Id,
//   Tag and Data. Unless a DataSize of the owner's own is set, Data is a
//   TDefaultButtonData (caption, second line, hint, colour, image, alignment,
//   click event, flags); the default-data helpers refuse other data with the
//   exception "Buttons has different Data, do not use default functions!".
// - Layout: with boAutoSort the buttons are sorted (OnCompareButtons, else by
//   category and Id); the column count is Columns, with boAutoFill at least
//   the client width over the minimum column width; columns share the inner
//   width, the remainder going one pixel each to the first buttons of every
//   row; a change of category closes the row and starts a heading; rows take
//   their highest button's height. OnButtonCalcRect may change any rectangle.
// - The mouse: the hovered button (MouseButton) gets enter, move and leave
//   events; a click on it runs its own OnClick (default data) or else
//   OnButtonClick. A TSilentAbort from a handler is swallowed.
// - Layout runs once at the end of an update bracket, or at once by Rebuild().
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QIcon>
#include <QList>

#include <functional>
#include <memory>
#include <vector>

struct TNButton;
using PNButton = TNButton*;

enum TNiceButtonsOption {
  boAutoSize = 1,
  boAutoFill = 2,
  boWordWrap = 4,
  boDisplaySecond = 8,
  boAutoSort = 16,
  boAutoSecondHeight = 32,
};

struct TDefaultButtonData {
  PNButton Button = nullptr;
  QString Category;
  QString Caption;
  QString Second;
  QString Hint;
  QColor Color; // invalid: none
  int ImageIndex = -1;
  Qt::Alignment Alignment = Qt::AlignHCenter;
  std::function<void(QObject* aSender)> OnClick;
  void* Action = nullptr;
  int Tag = 0;
  bool Enabled = true;
  bool Visible = true;
};

struct TNButton {
  QRect Rect; // content coordinates
  int Id = 0;
  int Tag = 0;
  void* Data = nullptr;
  // Storage behind Data.
  std::unique_ptr<TDefaultButtonData> DefaultData;
  QByteArray UserData;
};

class TNiceButtonsPanel : public QAbstractScrollArea {
  Q_OBJECT
public:
  explicit TNiceButtonsPanel(QWidget* aParent = nullptr);
  ~TNiceButtonsPanel() override;

  // -- buttons --
  PNButton AddButton();
  TDefaultButtonData* AddButton(const QString& aCaption, int aImageIndex = -1, int aId = 0,
                                std::function<void(QObject*)> aOnClick = {});
  int AddButtons(int aCount, QList<PNButton>* aList = nullptr,
                 const std::function<void(PNButton)>& aAddFunc = {});
  void Clear();
  PNButton FindButton(int aId) const;
  PNButton FindButton(const QPoint& aClientPoint) const;
  PNButton GetButtonByIndex(int aIndex) const;
  int Count() const { return int(fButtons.size()); }
  int CountVisible() const;
  // The default data of a button; throws when the panel uses its own data.
  TDefaultButtonData* DefaultData(PNButton aButton) const;

  // -- properties --
  int Columns() const { return fColumns; }
  void SetColumns(int aColumns);
  int Options() const { return fOptions; }
  void SetOptions(int aOptions);
  int DataSize() const { return fDataSize; }
  void SetDataSize(int aSize);   // 0: default data
  int DefaultButtonHeight = 0;   // 0: automatic
  int DefaultCategoryHeight = 0; // 0: automatic
  int DefaultButtonLeftPadding = 0;
  int AutoFillMinWidth = 0; // 0: automatic
  QString DefaultButtonCategory;
  QString DefaultButtonCaption = QStringLiteral("Button");
  QString DefaultButtonSecond;
  QString DefaultButtonHint;
  Qt::Alignment ButtonAlignment = Qt::AlignHCenter;
  Qt::Alignment CategoryAlignment = Qt::AlignHCenter;
  QColor CategoryColor = QColor(127, 127, 127); // 8355711
  bool ButtonFlat = false;
  bool ButtonShowHint = true;
  bool HtmlHint = true;
  bool UseStyles = true;
  QFont SecondFont;
  QList<QIcon> Images;
  QMargins Padding = QMargins(2, 2, 2, 2);

  PNButton DownButton() const { return fDownButton; }
  void SetDownButton(PNButton aButton);
  PNButton MouseButton() const { return fMouseButton; }
  PNButton MouseDownButton() const { return fMouseDownButton; }
  QPoint MousePosition() const { return fMousePosition; }
  QString CurrentHint() const { return fCurrentHint; }

  // Automatic sizes (measured with the font, kept until it changes).
  int ButtonHeight() const;
  int CategoryHeight() const;
  int MinColumnWidth() const;
  // The fill of a flat button (panel colour mixed toward the button's colour
  // and, when hovered, toward the highlight).
  QColor ButtonColor(PNButton aButton) const;

  void BeginUpdate() { ++fUpdateLock; }
  void EndUpdate();
  void Rebuild();
  void ReFilter() { Rebuild(); }
  void RecountStructure() { Rebuild(); }
  void InvalidateButton(PNButton aButton);
  int ContentHeight() const { return fContentHeight; }
  // Category headings of the last layout.
  struct THeading {
    QRect Rect;
    QString Text;
  };
  const std::vector<THeading>& Headings() const { return fHeadings; }

  // -- events --
  std::function<void(QObject*, PNButton)> OnButtonClick;
  std::function<void(QObject*, PNButton, QRect&)> OnButtonCalcRect;
  std::function<void(QObject*, PNButton, QPainter&, const QRect&)> OnButtonPaintBefore;
  // Sets aHandled to skip the default caption drawing.
  std::function<void(QObject*, PNButton, QPainter&, const QRect&, bool& aHandled)>
      OnButtonPaintContent;
  std::function<void(QObject*, PNButton, QPainter&, const QRect&)> OnButtonPaintAfter;
  std::function<void(QObject*, PNButton, int& aResult, PNButton)> OnCompareButtons;
  std::function<void(QObject*, PNButton, QString&)> OnGetCaption, OnGetSecond, OnGetHint,
      OnGetCategory;
  std::function<void(QObject*, PNButton, QColor&)> OnGetColor;
  std::function<void(QObject*, PNButton, Qt::Alignment&)> OnGetAlignment;
  std::function<void(QObject*, PNButton, int&)> OnGetImageIndex;
  std::function<void(QObject*, PNButton, bool&)> OnGetEnabled, OnGetVisible;
  std::function<void(QObject*, PNButton)> OnButtonMouseEnter, OnButtonMouseMove, OnButtonMouseLeave;
  std::function<void(QObject*, PNButton)> OnNewButton, OnFreeData;

  // What the events say about a button.
  QString CaptionOf(PNButton aButton) const;
  QString SecondOf(PNButton aButton) const;
  QString HintOf(PNButton aButton) const;
  QString CategoryOf(PNButton aButton) const;
  bool IsVisible(PNButton aButton) const;
  bool IsEnabled(PNButton aButton) const;

protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent*) override;
  void changeEvent(QEvent* e) override;
  bool viewportEvent(QEvent* e) override;

private:
  void ScheduleLayout();
  void FreeButton(TNButton& aButton);
  void UpdateMouse(const QPoint& aPos);
  void Click(PNButton aButton);
  QRect ViewRect(PNButton aButton) const;

  std::vector<std::unique_ptr<TNButton>> fButtons;
  std::vector<THeading> fHeadings;
  int fColumns = 1;
  int fOptions = boAutoSize | boAutoFill | boDisplaySecond;
  int fDataSize = 0;
  int fUpdateLock = 0;
  bool fLayoutPending = false;
  int fContentHeight = 0;
  PNButton fDownButton = nullptr;
  PNButton fMouseButton = nullptr;
  PNButton fMouseDownButton = nullptr;
  QPoint fMousePosition = QPoint(-1000, -1000);
  QString fCurrentHint;
  mutable int fCachedButtonHeight = -1;
  mutable int fCachedCategoryHeight = -1;
  mutable int fCachedMinWidth = -1;
};
