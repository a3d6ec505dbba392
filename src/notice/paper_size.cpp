// Changing the paper with the items following it (see paper_size.h).
#include "notice/paper_size.h"

#include <algorithm>
#include <cmath>

#include "document/draw_list.h"
#include "document/draw_object.h"
#include "document/ruzoza_drawer.h"

#include <QRegularExpression>

#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// QString::number ignores the locale, so the decimal mark is always a dot and there are always
// three decimals: 0.25 gives "0.250", and -0.0504 gives "-0.050".
QString Ratio(double aValue) {
  return QString::number(aValue, 'f', 3);
}

// Ends the canvas's update also when the size change throws.
class TDrawerUpdate {
public:
  explicit TDrawerUpdate(TCustomRuzozaDrawer& aDrawer) : fDrawer(aDrawer) { fDrawer.BeginUpdate(); }
  ~TDrawerUpdate() { fDrawer.EndUpdate(); }
  TDrawerUpdate(const TDrawerUpdate&) = delete;
  TDrawerUpdate& operator=(const TDrawerUpdate&) = delete;

private:
  TCustomRuzozaDrawer& fDrawer;
};

} // namespace

// Worked example on a paper 2100 wide: an item with X 210 and right edge 1050 gives a left of
// "0.100" and a right of "0.500".
QString PaperRatioText(const TDrawObject& aItem, int aPaperWidth, int aPaperHeight) {
  const double w = aPaperWidth, h = aPaperHeight;
  return QStringLiteral("%1x%2|%3x%4")
      .arg(Ratio(aItem.X / w), Ratio(aItem.Y / h), Ratio(aItem.GetRight() / w),
           Ratio(aItem.GetBottom() / h));
}

// Each number needs a digit, a dot and a digit, with an optional minus. Nothing may stand before
// or after the text, so "1x2|3x4" or a trailing space fails. On a paper 2970 wide, a left of
// "0.100" gives X 297.
bool ApplyPaperRatioText(TDrawObject& aItem, QStringView aText, int aPaperWidth, int aPaperHeight) {
  static const QRegularExpression form(QStringLiteral(
      "^(-?[0-9]+\\.[0-9]+)x(-?[0-9]+\\.[0-9]+)\\|(-?[0-9]+\\.[0-9]+)x(-?[0-9]+\\.[0-9]+)$"));
  const QRegularExpressionMatch m = form.match(aText.toString());
  if (!m.hasMatch()) return false;
  const double left = m.capturedView(1).toDouble(), top = m.capturedView(2).toDouble();
  const double right = m.capturedView(3).toDouble(), bottom = m.capturedView(4).toDouble();
  aItem.X = aPaperWidth * left;
  aItem.Y = aPaperHeight * top;
  aItem.SetRight(aPaperWidth * right);
  aItem.SetBottom(aPaperHeight * bottom);
  return true;
}

void ForceDrawerPaperSize(TCustomRuzozaDrawer& aDrawer, int aWidth, int aHeight, bool bMoveItems,
                          const std::function<void(int aWidth, int aHeight)>& aSetPaperSize) {
  // Checked before the update guard is made, so a refused size neither opens nor ends an update of
  // the canvas.
  if (aWidth < 1 || aHeight < 1)
    throw std::invalid_argument(
        QStringLiteral("Invalid paper size %1 x %2").arg(aWidth).arg(aHeight).toStdString());
  const TDrawerUpdate update(aDrawer);
  const int oldWidth = aDrawer.InnerWidth(), oldHeight = aDrawer.InnerHeight();
  // A canvas without a paper yet has nothing to take fractions of.
  const bool move = bMoveItems && oldWidth > 0 && oldHeight > 0;
  // The fractions must be taken from the old size before the paper changes, since afterwards only
  // the new size can be read.
  std::vector<std::pair<TDrawObject*, QString>> ratios;
  if (move)
    for (TDrawObject* item : aDrawer.DrawList())
      ratios.emplace_back(item, PaperRatioText(*item, oldWidth, oldHeight));
  if (aSetPaperSize)
    aSetPaperSize(aWidth, aHeight);
  else
    aDrawer.SetInnerSize(aWidth, aHeight);
  // The size is read back from the canvas rather than taken from aWidth and aHeight, so the items
  // follow whatever size aSetPaperSize actually gave.
  const int newWidth = aDrawer.InnerWidth(), newHeight = aDrawer.InnerHeight();
  // Without moving, the list is empty and nothing is placed or redrawn.
  for (const auto& [item, text] : ratios) ApplyPaperRatioText(*item, text, newWidth, newHeight);
  if (move) aDrawer.RequestFullRedraw();
}

bool IsPaperDL(int aWidth, int aHeight) {
  return aWidth == kPaperWidthDL && aHeight == kPaperHeightDL;
}

void ScaleDrawerType(TCustomRuzozaDrawer& aDrawer, double aFactor) {
  // The sign is kept and zero is never reached: 10 * 0.707 gives 7, 1 * 0.3 rounds to 0 and
  // becomes 1, and -1 * 0.3 becomes -1.
  const auto scaled = [aFactor](int aValue) {
    const long long value = std::llround(aValue * aFactor);
    return int(aValue < 0 ? std::min(-1LL, value) : std::max(1LL, value));
  };
  const TDrawerUpdate update(aDrawer);
  for (TDrawObject* item : aDrawer.DrawList()) {
    item->PrimaryFont.Size = scaled(item->PrimaryFont.Size);
    item->SecondaryFont.Size = scaled(item->SecondaryFont.Size);
    // A line height of 0 or less is left as it is; only positive (fixed) heights scale.
    if (item->LineHeight > 0) item->LineHeight = scaled(item->LineHeight);
  }
  // The walk runs over a copy of the styles, so SetFontStyle changes the drawer's styles without
  // touching the list being walked.
  const TFontStyleList styles = aDrawer.FontStyles();
  for (const auto& [name, font] : styles) {
    TFont smaller = font;
    smaller.Size = scaled(font.Size);
    aDrawer.SetFontStyle(name, smaller);
  }
  aDrawer.RequestFullRedraw();
}
