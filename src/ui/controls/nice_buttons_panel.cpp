/*
 * Implements a scroll area that owns a list of buttons, places them in columns under category
 * headings, and paints, hovers and clicks them itself. Changes to buttons, options or fonts go
 * through ScheduleLayout, which marks the layout pending and, outside a BeginUpdate/EndUpdate
 * bracket, posts a zero-delay Rebuild. paintEvent also rebuilds a pending layout before drawing.
 * Rebuild sorts and measures the buttons and stores each Rect in content coordinates, which
 * ViewRect shifts by the scroll value for hit testing and painting. Text, visibility and colour
 * are read through the ...Of helpers, which start from the default data and let the matching OnGet
 * event override it.
 */
#include "ui/controls/nice_buttons_panel.h"

#include "base/compressed_text.h"
#include "base/debug_log.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Moves each of red, green and blue aPercent of the way from a to b, truncated.
QColor MixColors(const QColor& a, const QColor& b, int aPercent) {
  // Integer arithmetic truncates, so a=200 and b=100 at 50 give 200 + (-100*50)/100 = 150. Alpha
  // is not carried over, so the result is opaque.
  auto mix = [aPercent](int x, int y) { return x + (y - x) * aPercent / 100; };
  return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

} // namespace

TNiceButtonsPanel::TNiceButtonsPanel(QWidget* aParent) : QAbstractScrollArea(aParent) {
  // Horizontal scrolling is off because Rebuild fits the columns to the viewport width.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFrameShape(QFrame::NoFrame);
  // Mouse tracking delivers move events without a pressed button, which hover tracking in
  // UpdateMouse needs.
  viewport()->setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // SecondFont starts as the widget font one point smaller, but never below 5 points. It draws the
  // second line, and ButtonHeight measures with it.
  SecondFont = font();
  SecondFont.setPointSizeF(std::max(5.0, SecondFont.pointSizeF() - 1));
}

TNiceButtonsPanel::~TNiceButtonsPanel() {
  for (auto& b : fButtons) FreeButton(*b);
}

void TNiceButtonsPanel::FreeButton(TNButton& aButton) {
  // Only owner-sized data is offered to OnFreeData; default data goes away with its TNButton
  // record.
  if (fDataSize != 0 && OnFreeData) OnFreeData(this, &aButton);
}

TDefaultButtonData* TNiceButtonsPanel::DefaultData(PNButton aButton) const {
  // The check comes before the null test, so a panel with its own DataSize throws even for a null
  // button.
  if (fDataSize != 0)
    throw std::logic_error("Buttons has different Data, do not use default functions!");
  return aButton ? aButton->DefaultData.get() : nullptr;
}

PNButton TNiceButtonsPanel::AddButton() {
  auto button = std::make_unique<TNButton>();
  // With no DataSize, each button gets a TDefaultButtonData filled from the panel's Default...
  // properties, with a back pointer to its button, and Data points at it.
  if (fDataSize == 0) {
    button->DefaultData = std::make_unique<TDefaultButtonData>();
    TDefaultButtonData& d = *button->DefaultData;
    d.Button = button.get();
    d.Category = DefaultButtonCategory;
    d.Caption = DefaultButtonCaption;
    d.Second = DefaultButtonSecond;
    d.Hint = DefaultButtonHint;
    d.Alignment = ButtonAlignment;
    button->Data = &d;
  } else {
    // Otherwise Data points at a zero-filled buffer of DataSize bytes held by the button itself.
    button->UserData = QByteArray(fDataSize, '\0');
    button->Data = button->UserData.data();
  }
  PNButton result = button.get();
  fButtons.push_back(std::move(button));
  // OnNewButton runs after the button joins the list, so the handler already finds it through
  // Count and GetButtonByIndex.
  if (OnNewButton) OnNewButton(this, result);
  fCachedButtonHeight = -1; // a second line may change the height
  ScheduleLayout();
  return result;
}

TDefaultButtonData* TNiceButtonsPanel::AddButton(const QString& aCaption, int aImageIndex, int aId,
                                                 std::function<void(QObject*)> aOnClick) {
  // The check runs before AddButton, so no button is added when the panel uses its own data.
  if (fDataSize != 0)
    throw std::logic_error("Buttons has different Data, do not use default functions!");
  PNButton b = AddButton();
  b->Id = aId;
  TDefaultButtonData* d = b->DefaultData.get();
  d->Caption = aCaption;
  d->ImageIndex = aImageIndex;
  d->OnClick = std::move(aOnClick);
  return d;
}

int TNiceButtonsPanel::AddButtons(int aCount, QList<PNButton>* aList,
                                  const std::function<void(PNButton)>& aAddFunc) {
  // The update bracket merges the ScheduleLayout calls made by each AddButton into a single
  // Rebuild at EndUpdate.
  BeginUpdate();
  for (int i = 0; i < aCount; ++i) {
    PNButton b = AddButton();
    if (aList) aList->append(b);
    if (aAddFunc) aAddFunc(b);
  }
  EndUpdate();
  // A negative aCount adds nothing and returns 0.
  return std::max(0, aCount);
}

void TNiceButtonsPanel::Clear() {
  // Hover and press pointers are cleared first, so none of them refers to a freed record once the
  // list is empty.
  fMouseButton = nullptr;
  fMouseDownButton = nullptr;
  fDownButton = nullptr;
  for (auto& b : fButtons) FreeButton(*b);
  fButtons.clear();
  fCachedButtonHeight = -1;
  ScheduleLayout();
}

PNButton TNiceButtonsPanel::FindButton(int aId) const {
  // Linear search; with duplicate Ids the first in list order wins, and after boAutoSort that is
  // the sorted order.
  for (const auto& b : fButtons)
    if (b->Id == aId) return b.get();
  return nullptr;
}

QRect TNiceButtonsPanel::ViewRect(PNButton aButton) const {
  // Rect is in content coordinates, and subtracting the scroll value gives viewport coordinates.
  // For example, a Rect top of 300 with the bar at 120 shows at 180.
  return aButton->Rect.translated(0, -verticalScrollBar()->value());
}

PNButton TNiceButtonsPanel::FindButton(const QPoint& aClientPoint) const {
  // The hovered button is tested first, so where rectangles overlap (OnButtonCalcRect can make
  // them overlap) the hovered one keeps the point.
  if (fMouseButton && IsVisible(fMouseButton) && ViewRect(fMouseButton).contains(aClientPoint))
    return fMouseButton;
  for (const auto& b : fButtons)
    if (IsVisible(b.get()) && ViewRect(b.get()).contains(aClientPoint)) return b.get();
  return nullptr;
}

PNButton TNiceButtonsPanel::GetButtonByIndex(int aIndex) const {
  // The index is into list order, which Rebuild may change under boAutoSort.
  return aIndex >= 0 && aIndex < Count() ? fButtons[size_t(aIndex)].get() : nullptr;
}

int TNiceButtonsPanel::CountVisible() const {
  return int(std::count_if(fButtons.begin(), fButtons.end(),
                           [this](const auto& b) { return IsVisible(b.get()); }));
}

void TNiceButtonsPanel::SetColumns(int aColumns) {
  // Values below 1 become 1; with boAutoFill, Rebuild may still use more columns than this.
  fColumns = std::max(1, aColumns);
  ScheduleLayout();
}

void TNiceButtonsPanel::SetOptions(int aOptions) {
  fOptions = aOptions;
  // Options can switch the second line on or off, so the cached button height is dropped.
  fCachedButtonHeight = -1;
  ScheduleLayout();
}

void TNiceButtonsPanel::SetDataSize(int aSize) {
  // Clear runs while the old size is still set, so OnFreeData is offered the existing buttons'
  // data before the size changes.
  Clear();
  fDataSize = std::max(0, aSize);
}

void TNiceButtonsPanel::SetDownButton(PNButton aButton) {
  if (aButton == fDownButton) return;
  fDownButton = aButton;
  ScheduleLayout();
}

// -- what the events say --

QString TNiceButtonsPanel::CaptionOf(PNButton b) const {
  // Buttons with owner data start from an empty string, and the event, if set, may replace the
  // value through its reference. The getters below follow the same pattern, with visibility and
  // enabled state defaulting to true.
  QString s = b->DefaultData ? b->DefaultData->Caption : QString();
  if (OnGetCaption) OnGetCaption(const_cast<TNiceButtonsPanel*>(this), b, s);
  return s;
}
QString TNiceButtonsPanel::SecondOf(PNButton b) const {
  QString s = b->DefaultData ? b->DefaultData->Second : QString();
  if (OnGetSecond) OnGetSecond(const_cast<TNiceButtonsPanel*>(this), b, s);
  return s;
}
QString TNiceButtonsPanel::HintOf(PNButton b) const {
  QString s = b->DefaultData ? b->DefaultData->Hint : QString();
  if (OnGetHint) OnGetHint(const_cast<TNiceButtonsPanel*>(this), b, s);
  return s;
}
QString TNiceButtonsPanel::CategoryOf(PNButton b) const {
  QString s = b->DefaultData ? b->DefaultData->Category : QString();
  if (OnGetCategory) OnGetCategory(const_cast<TNiceButtonsPanel*>(this), b, s);
  return s;
}
bool TNiceButtonsPanel::IsVisible(PNButton b) const {
  bool v = b->DefaultData ? b->DefaultData->Visible : true;
  if (OnGetVisible) OnGetVisible(const_cast<TNiceButtonsPanel*>(this), b, v);
  return v;
}
bool TNiceButtonsPanel::IsEnabled(PNButton b) const {
  bool v = b->DefaultData ? b->DefaultData->Enabled : true;
  if (OnGetEnabled) OnGetEnabled(const_cast<TNiceButtonsPanel*>(this), b, v);
  return v;
}

QColor TNiceButtonsPanel::ButtonColor(PNButton b) const {
  QColor c = palette().color(QPalette::Button);
  // Flat buttons start from the window colour, move 80% toward their own colour and, when hovered
  // and enabled, another 10% toward the highlight. Per channel, window 240 and colour 40 give 80,
  // then highlight 0 gives 72. Raised buttons use their own colour as is, or else the palette
  // button colour.
  if (ButtonFlat) {
    c = palette().color(QPalette::Window);
    if (b->DefaultData && b->DefaultData->Color.isValid())
      c = MixColors(c, b->DefaultData->Color, 80);
    if (b == fMouseButton && IsEnabled(b))
      c = MixColors(c, palette().color(QPalette::Highlight), 10);
  } else if (b->DefaultData && b->DefaultData->Color.isValid()) {
    c = b->DefaultData->Color;
  }
  // OnGetColor receives the computed fill and has the last word.
  if (OnGetColor) OnGetColor(const_cast<TNiceButtonsPanel*>(this), b, c);
  return c;
}

// -- automatic sizes --

int TNiceButtonsPanel::ButtonHeight() const {
  // A positive DefaultButtonHeight skips measuring and caching.
  if (DefaultButtonHeight > 0) return DefaultButtonHeight;
  if (fCachedButtonHeight < 0) {
    // The height is a sample text's bounding height times 1.25. When boDisplaySecond is set and
    // any button has a second line, 1.15 times the second font's height is added. The sum is
    // rounded and 2 more added, and it stays cached until the font, the options or the button list
    // change.
    double h = QFontMetrics(font()).boundingRect(QStringLiteral("Šjq")).height() * 1.25;
    const bool second = (fOptions & boDisplaySecond) &&
                        std::any_of(fButtons.begin(), fButtons.end(),
                                    [this](const auto& b) { return !SecondOf(b.get()).isEmpty(); });
    if (second) h += QFontMetrics(SecondFont).boundingRect(QStringLiteral("Šjq")).height() * 1.15;
    fCachedButtonHeight = int(std::lround(h)) + 2;
  }
  return fCachedButtonHeight;
}

int TNiceButtonsPanel::CategoryHeight() const {
  // A positive DefaultCategoryHeight is used as is; otherwise it is 1.1 times the sample text
  // height, cached until the font changes.
  if (DefaultCategoryHeight > 0) return DefaultCategoryHeight;
  if (fCachedCategoryHeight < 0)
    fCachedCategoryHeight =
        int(std::lround(QFontMetrics(font()).boundingRect(QStringLiteral("Šjq")).height() * 1.1));
  return fCachedCategoryHeight;
}

int TNiceButtonsPanel::MinColumnWidth() const {
  // A positive AutoFillMinWidth is used as is; otherwise it is 1.5 times the advance of a fixed
  // sample text in the current font.
  if (AutoFillMinWidth > 0) return AutoFillMinWidth;
  if (fCachedMinWidth < 0)
    fCachedMinWidth = int(std::lround(
        QFontMetrics(font()).horizontalAdvance(QStringLiteral("Docela normální")) * 1.5));
  return fCachedMinWidth;
}

void TNiceButtonsPanel::changeEvent(QEvent* e) {
  if (e->type() == QEvent::FontChange) {
    // All three measured sizes depend on the font, so they are dropped and a new layout is
    // scheduled.
    fCachedButtonHeight = fCachedCategoryHeight = fCachedMinWidth = -1;
    ScheduleLayout();
  }
  QAbstractScrollArea::changeEvent(e);
}

// -- layout --

void TNiceButtonsPanel::EndUpdate() {
  // Extra EndUpdate calls leave the count at 0. The last one runs a pending layout at once rather
  // than through the timer.
  if (fUpdateLock > 0) --fUpdateLock;
  if (fUpdateLock == 0 && fLayoutPending) Rebuild();
}

void TNiceButtonsPanel::ScheduleLayout() {
  fLayoutPending = true;
  if (fUpdateLock > 0) return;
  // Several calls may post several timers. Rebuild clears fLayoutPending, so any timer after the
  // first does nothing, and a timer firing inside a later update bracket leaves the layout to
  // EndUpdate.
  QTimer::singleShot(0, this, [this] {
    if (fLayoutPending && fUpdateLock == 0) Rebuild();
  });
}

void TNiceButtonsPanel::Rebuild() {
  fLayoutPending = false;
  if ((fOptions & boAutoSort) && fButtons.size() > 1) {
    // stable_sort keeps buttons that compare equal in their present order. Without
    // OnCompareButtons, categories compare by locale and ties go by Id.
    std::stable_sort(fButtons.begin(), fButtons.end(), [this](const auto& a, const auto& b) {
      if (OnCompareButtons) {
        int r = 0;
        OnCompareButtons(this, a.get(), r, b.get());
        return r < 0;
      }
      const int c = QString::localeAwareCompare(CategoryOf(a.get()), CategoryOf(b.get()));
      return c != 0 ? c < 0 : a->Id < b->Id;
    });
  }
  const int clientWidth = viewport()->width();
  int columns = std::max(1, fColumns);
  // boAutoFill raises the count to the client width over the minimum column width, rounded; 400
  // pixels over 130 gives 3.
  if (fOptions & boAutoFill)
    columns =
        std::max(columns, int(std::lround(double(clientWidth) / std::max(1, MinColumnWidth()))));
  // inner is the client width less left and right padding, at least 1. Columns share it, and
  // leftover pixels go one each to the first columns; inner 398 over 3 columns gives 133, 133,
  // 132.
  const int inner = std::max(1, clientWidth - Padding.left() - Padding.right());
  const int columnWidth = inner / columns;
  const int remainder = inner - columnWidth * columns;
  const int buttonHeight = ButtonHeight();
  fHeadings.clear();

  int y = Padding.top();
  int column = 0, x = Padding.left();
  std::vector<PNButton> row;
  QString category;
  bool first = true;
  // closeRow gives every button in a finished row the height of the tallest one and moves y below
  // the row. In multi-column layouts it runs OnButtonCalcRect a second time on each rectangle,
  // after word wrap and second-line growth.
  auto closeRow = [&] {
    if (row.empty()) return;
    int h = 0;
    for (PNButton b : row) {
      if (columns > 1 && OnButtonCalcRect) OnButtonCalcRect(this, b, b->Rect);
      h = std::max(h, b->Rect.height());
    }
    for (PNButton b : row) b->Rect.setHeight(h);
    y += h;
    row.clear();
    column = 0;
    x = Padding.left();
  };
  for (const auto& owned : fButtons) {
    PNButton b = owned.get();
    // Hidden buttons get an empty Rect, which paintEvent skips, and they take no column.
    if (!IsVisible(b)) {
      b->Rect = QRect();
      continue;
    }
    const QString c = CategoryOf(b);
    // The first visible button opens a heading only when its category is not empty. After that,
    // any case-insensitive change of category closes the current row and opens a heading, even for
    // an empty category.
    if (first ? !c.isEmpty() : c.compare(category, Qt::CaseInsensitive) != 0) {
      closeRow();
      fHeadings.push_back({QRect(Padding.left(), y, inner, CategoryHeight()), c});
      y += CategoryHeight();
    }
    first = false;
    category = c;
    // column restarts at 0 in each row, so the leftover pixels go to the same leading columns on
    // every row.
    const int width = columnWidth + (column < remainder ? 1 : 0);
    QRect r(x + DefaultButtonLeftPadding, y, width - DefaultButtonLeftPadding, buttonHeight);
    if (OnButtonCalcRect) OnButtonCalcRect(this, b, r);
    // Word wrap can only make a button taller: the caption is wrapped to the rectangle width less
    // 8, and 6 pixels are added.
    if (fOptions & boWordWrap) {
      const QRect need = QFontMetrics(font()).boundingRect(
          QRect(0, 0, std::max(1, r.width() - 8), 100000), Qt::TextWordWrap, CaptionOf(b));
      r.setHeight(std::max(r.height(), need.height() + 6));
    }
    // Buttons whose second line is not blank grow to 1.3 times their height, so 30 becomes 39.
    if ((fOptions & boAutoSecondHeight) && !SecondOf(b).trimmed().isEmpty())
      r.setHeight(int(std::lround(r.height() * 1.3)));
    b->Rect = r;
    // With one column no row is kept; each button starts right below the previous one and keeps
    // its own height.
    if (columns == 1) {
      y = r.bottom() + 1;
      continue;
    }
    row.push_back(b);
    x += width;
    if (++column >= columns) closeRow();
  }
  closeRow();
  // The scroll range is the content height less the viewport height: 900 in a 400-high viewport
  // gives 0..500, with one step per button height.
  fContentHeight = y + Padding.bottom();
  verticalScrollBar()->setSingleStep(std::max(1, buttonHeight));
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setRange(0, std::max(0, fContentHeight - viewport()->height()));
  viewport()->update();
}

void TNiceButtonsPanel::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  // Layout runs at once on resize because column widths and counts follow the viewport width.
  Rebuild();
}

void TNiceButtonsPanel::InvalidateButton(PNButton aButton) {
  if (aButton) viewport()->update(ViewRect(aButton));
}

// -- mouse --

bool TNiceButtonsPanel::viewportEvent(QEvent* e) {
  if (e->type() == QEvent::Leave) {
    // A point far outside the viewport matches no button, so the hovered button gets its leave
    // event and is repainted.
    UpdateMouse(QPoint(-1000, -1000));
    fMousePosition = QPoint(-1000, -1000);
  }
  return QAbstractScrollArea::viewportEvent(e);
}

void TNiceButtonsPanel::UpdateMouse(const QPoint& aPos) {
  fMousePosition = aPos;
  PNButton now = FindButton(aPos);
  // Moving within the same button only raises OnButtonMouseMove. A change raises leave on the old
  // button and enter on the new one, and repaints both.
  if (now == fMouseButton) {
    if (now && OnButtonMouseMove) OnButtonMouseMove(this, now);
    return;
  }
  PNButton old = fMouseButton;
  fMouseButton = now;
  if (old) {
    if (OnButtonMouseLeave) OnButtonMouseLeave(this, old);
    InvalidateButton(old);
  }
  if (now) {
    if (OnButtonMouseEnter) OnButtonMouseEnter(this, now);
    InvalidateButton(now);
  }
  fCurrentHint = now && ButtonShowHint ? HintOf(now) : QString();
  // With HtmlHint set, the hint is only stored for CurrentHint and not given to the viewport
  // tooltip.
  if (!HtmlHint) viewport()->setToolTip(fCurrentHint);
}

void TNiceButtonsPanel::mouseMoveEvent(QMouseEvent* e) {
  UpdateMouse(e->position().toPoint());
}

void TNiceButtonsPanel::mousePressEvent(QMouseEvent* e) {
  UpdateMouse(e->position().toPoint());
  if (e->button() != Qt::LeftButton) return;
  if (focusPolicy() != Qt::NoFocus) setFocus(Qt::MouseFocusReason);
  // Only the left button presses; the remembered button is drawn down by paintEvent until release.
  fMouseDownButton = fMouseButton;
  InvalidateButton(fMouseDownButton);
}

void TNiceButtonsPanel::mouseReleaseEvent(QMouseEvent* e) {
  UpdateMouse(e->position().toPoint());
  if (e->button() != Qt::LeftButton) return;
  PNButton pressed = fMouseDownButton;
  fMouseDownButton = nullptr;
  InvalidateButton(pressed);
  // A click needs the release over the same enabled button that took the press; leaving it before
  // release cancels the click.
  if (pressed && pressed == fMouseButton && IsEnabled(pressed)) Click(pressed);
}

void TNiceButtonsPanel::leaveEvent(QEvent* e) {
  UpdateMouse(QPoint(-1000, -1000));
  QAbstractScrollArea::leaveEvent(e);
}

void TNiceButtonsPanel::Click(PNButton aButton) {
  try {
    if (aButton->DefaultData && aButton->DefaultData->OnClick) {
      // While OnClick runs, MouseButton() reports the clicked button. Afterwards the previous
      // value comes back only if that button is still in the list; otherwise it is cleared.
      PNButton saved = fMouseButton;
      fMouseButton = aButton;
      aButton->DefaultData->OnClick(this);
      // The handler may have cleared the panel.
      if (std::any_of(fButtons.begin(), fButtons.end(),
                      [saved](const auto& b) { return b.get() == saved; }))
        fMouseButton = saved;
      else
        fMouseButton = nullptr;
      return;
    }
    // Buttons without their own OnClick, including every owner-data button, go to OnButtonClick.
    if (OnButtonClick) OnButtonClick(this, aButton);
  } catch (const TSilentAbort&) {
  }
}

// -- painting --

void TNiceButtonsPanel::paintEvent(QPaintEvent* e) {
  // A layout still pending from ScheduleLayout is done before drawing, so the rectangles match the
  // current buttons.
  if (fLayoutPending && fUpdateLock == 0) Rebuild();
  QPainter p(viewport());
  p.fillRect(e->rect(), palette().color(QPalette::Window));
  const int dy = -verticalScrollBar()->value();
  for (const THeading& h : fHeadings) {
    const QRect r = h.Rect.translated(0, dy);
    if (!r.intersects(e->rect())) continue;
    p.setPen(CategoryColor);
    p.drawText(r.adjusted(4, 0, -4, 0),
               (CategoryAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, h.Text);
  }
  for (const auto& owned : fButtons) {
    PNButton b = owned.get();
    if (!IsVisible(b) || b->Rect.isEmpty()) continue;
    const QRect r = ViewRect(b);
    if (!r.intersects(e->rect())) continue;
    p.save();
    if (OnButtonPaintBefore) OnButtonPaintBefore(this, b, p, r);
    // fDownButton holds a button kept down through SetDownButton, apart from the mouse. Raised
    // buttons shown down are drawn with darker(115), while flat ones keep their fill.
    const bool down = b == fDownButton || b == fMouseDownButton;
    QColor fill = ButtonColor(b);
    if (down && !ButtonFlat) fill = fill.darker(115);
    p.setPen(palette().color(QPalette::Mid));
    p.setBrush(fill);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    bool handled = false;
    if (OnButtonPaintContent) OnButtonPaintContent(this, b, p, r, handled);
    if (!handled) {
      Qt::Alignment align = b->DefaultData ? b->DefaultData->Alignment : ButtonAlignment;
      if (OnGetAlignment) OnGetAlignment(this, b, align);
      QRect text = r.adjusted(4, 1, -4, -1);
      int imageIndex = b->DefaultData ? b->DefaultData->ImageIndex : -1;
      if (OnGetImageIndex) OnGetImageIndex(this, b, imageIndex);
      // An image index within Images draws in a square of the text height, at most 24, centred
      // vertically, and the text starts 4 pixels after it.
      if (imageIndex >= 0 && imageIndex < Images.size()) {
        const int s = std::min(text.height(), 24);
        Images[imageIndex].paint(&p,
                                 QRect(text.left(), text.top() + (text.height() - s) / 2, s, s));
        text.setLeft(text.left() + s + 4);
      }
      p.setPen(IsEnabled(b) ? palette().color(QPalette::ButtonText)
                            : palette().color(QPalette::Disabled, QPalette::ButtonText));
      const QString second = (fOptions & boDisplaySecond) ? SecondOf(b) : QString();
      const int flags =
          (align & Qt::AlignHorizontal_Mask) | ((fOptions & boWordWrap) ? Qt::TextWordWrap : 0);
      // With a second line, the caption takes a top band one font height plus 2 high, and the
      // second line, in SecondFont, fills the rest below it.
      if (second.isEmpty()) {
        p.drawText(text, flags | Qt::AlignVCenter, CaptionOf(b));
      } else {
        const int h1 = QFontMetrics(font()).height();
        p.drawText(QRect(text.left(), text.top(), text.width(), h1 + 2), flags | Qt::AlignVCenter,
                   CaptionOf(b));
        p.setFont(SecondFont);
        p.drawText(QRect(text.left(), text.top() + h1 + 2, text.width(), text.height() - h1 - 2),
                   flags | Qt::AlignTop, second);
      }
    }
    if (OnButtonPaintAfter) OnButtonPaintAfter(this, b, p, r);
    // save/restore keeps SecondFont and whatever the paint events set from reaching the next
    // button.
    p.restore();
  }
}
