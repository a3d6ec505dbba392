// The captions of text objects (and of pictures, frames and rectangles): which
// text is drawn, in which font, where, and the rectangle it occupies.
#include "base/rounding.h"
#include "base/text_utils.h"
#include "document/draw_object.h"
#include "document/font.h"
#include "document/ruzoza_drawer.h"
#include "document/text_layout.h"
#include "document/text_object.h"
#include "document/text_values.h"
#include "graphics/bitmap32.h"

#include <algorithm>
#include <cstdlib>

TFont StyledCaptionFont(const TDrawObject& aObject, bool bSecondary) {
  TFont font = bSecondary ? aObject.SecondaryFont : aObject.PrimaryFont;
  const QString& styleName = bSecondary ? aObject.SecondaryFontStyle : aObject.PrimaryFontStyle;
  if (aObject.Drawer() && !IsBlank(styleName)) {
    if (const TFont* style = aObject.Drawer()->GetFontStyle(styleName.trimmed())) {
      font = *style;
      // Shared styles keep their size in other units than the objects' fonts.
      font.Size = Rnd(std::clamp(double(style->Size) * 2.54, -1e6, 1e6));
    }
  }
  return font;
}

namespace {

TFont ShrunkToFit(const TDrawObject& aObject, const TFont& aFont);

} // namespace

TFont CaptionFont(const TDrawObject& aObject, bool bSecondary) {
  const TFont font = StyledCaptionFont(aObject, bSecondary);
  if (!bSecondary && ShrinksToFit(aObject)) return ShrunkToFit(aObject, font);
  return font;
}

bool ShrinksToFit(const TDrawObject& aObject) {
  if (aObject.ClassType() != TTextObject::StaticClass()) return false;
  // A placeholder: "%", a letter, letters, digits, dots or underscores, "%".
  const QString& caption = aObject.PrimaryCaption;
  for (qsizetype i = caption.indexOf(u'%'); i >= 0 && i + 2 < caption.size();
       i = caption.indexOf(u'%', i + 1)) {
    if (!caption[i + 1].isLetter()) continue;
    qsizetype j = i + 2;
    while (j < caption.size() &&
           (caption[j].isLetterOrNumber() || caption[j] == u'.' || caption[j] == u'_'))
      ++j;
    if (j < caption.size() && caption[j] == u'%') return true;
  }
  return false;
}

namespace {

bool HasLineBreak(QStringView s) {
  return s.contains(u'\r') || s.contains(u'\n');
}

long long AbsValue(int32_t aValue) {
  return std::llabs(static_cast<long long>(aValue));
}

// Keeps an integer offset inside a range where document arithmetic cannot
// overflow.
int SafeOffset(long long aValue) {
  return int(std::clamp<long long>(aValue, -1000000, 1000000));
}

// The text a caption shows: its value, trimmed; in icon mode without output
// rendering (thumbnails) the caption as written. Empty when there is nothing,
// also when the values it holds are all empty and only its punctuation would
// be left ("%POZUST.UVOD%:" without a heading, "* %A% † %B%" without dates).
QString CaptionText(const TDrawObject& aObject, const QString& aCaption) {
  if (IsBlank(aCaption)) return {};
  const TCustomRuzozaDrawer* drawer = aObject.Drawer();
  if (drawer && drawer->FIconPainting && !drawer->fPrinting) return aCaption;
  // The value event receives the object as the canvas's own callers pass it.
  auto* item = const_cast<TDrawObject*>(&aObject);
  const QString value =
      drawer ? drawer->EqualizeTextValue(item, aCaption) : EqualizeTextValue({}, aCaption);
  // Blank lines are kept: they hold the item's room for the values to come.
  if (aCaption.contains(u'%') && !IsBlank(value) &&
      std::none_of(value.cbegin(), value.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
    return {};
  return TrimBlanks(value).toString();
}

struct TObjectFrame {
  QRect Rect;     // the object's rectangle at the scroll offset
  int PageBottom; // the bottom of the page at the scroll offset
};

TObjectFrame FrameOf(const TDrawObject& aObject, QPoint aScroll) {
  TObjectFrame frame;
  frame.Rect = aObject.DrawRectangle(aScroll.x(), aScroll.y());
  const TCustomRuzozaDrawer* drawer = aObject.Drawer();
  frame.PageBottom = drawer ? drawer->InnerHeight() - aScroll.y() : RectBottom(frame.Rect);
  return frame;
}

QPoint ScrollOf(const TDrawObject& aObject) {
  return aObject.Drawer() ? aObject.Drawer()->ScrollOffset() : QPoint();
}

double WidestLine(const TLayoutFont& aFont, const QString& aText) {
  double widest = 0;
  for (const QString& line : SplitTextLines(aText)) {
    QString plain = line;
    plain.remove(BoldMarker);
    widest = std::max(widest, aFont.Width(plain));
  }
  return widest;
}

} // namespace

namespace {

// The drawing step of a primary caption's text in aFont; aWidth receives the
// text's widest line.
TCaptionDraw PrimaryCaptionDraw(const TDrawObject& aObject, QString text, const TLayoutFont& font,
                                const TObjectFrame& frame, double* aWidth) {
  const QRect& r = frame.Rect;
  const int left = r.x(), top = r.y(), right = RectRight(r), bottom = RectBottom(r);
  const double centerY = top + r.height() / 2.0;
  QRect area = RectLTRB(left, top, right, std::max(bottom, frame.PageBottom));
  if (text.contains(u'\t')) {
    const long long columns = aObject.OutSize == 0 ? 8 : AbsValue(aObject.OutSize);
    text = TabLayout(text, int(std::min<long long>(columns, 20)),
                     int(std::min<long long>(AbsValue(aObject.InSize), MaxTableRows)));
    area = r;
  }
  text.replace(CaptionBoldSign, BoldMarker);
  text = KeepCaptionBlanks(text);
  const double width = font.Width(text);
  TCaptionDraw draw;
  draw.Text = text;
  draw.Alignment = aObject.Alignment;
  if (!HasLineBreak(text) && !text.contains(BoldMarker) && width <= r.width()) {
    const int th = font.TextHeight();
    draw.Kind = TCaptionDraw::Line;
    draw.X = AlignedX(aObject.Alignment, left, left, right, width);
    draw.Y = std::min(bottom - th, Rnd(centerY - th / 2.0)) - SafeOffset(aObject.InSize);
  } else {
    draw.Kind = TCaptionDraw::Block;
    draw.Rect = area;
    draw.X = area.x();
    draw.Y = area.y() + SafeOffset(aObject.InSize);
  }
  if (aWidth) *aWidth = WidestLine(font, text);
  return draw;
}

// How far the lines of a primary caption's drawing step reach below the
// object's rectangle. A line always fits (it is placed inside); a table is
// clipped to the rectangle.
int DrawOverflow(const TCaptionDraw& aDraw, const TLayoutFont& aFont, const QRect& aRect) {
  if (aDraw.Kind == TCaptionDraw::Line || aDraw.Rect == aRect) return 0;
  const TTextBlockLayout layout = LayoutTextBlock(aFont, aDraw.X, aDraw.Y, false, aDraw.Alignment,
                                                  0, aDraw.Text, aDraw.Rect, aDraw.Rect);
  if (layout.Lines.isEmpty()) return 0;
  // Every line the text needs, also those the page's bottom cuts off.
  const int reached = layout.Lines.last().Y + layout.LineHeight;
  return std::max(0, reached - RectBottom(aRect));
}

int PrimaryOverflow(const TDrawObject& aObject, const QString& aText, const TFont& aFont) {
  const TObjectFrame frame = FrameOf(aObject, ScrollOf(aObject));
  const TQtLayoutFont font(LayoutQFont(aFont));
  return DrawOverflow(PrimaryCaptionDraw(aObject, aText, font, frame, nullptr), font, frame.Rect);
}

// The largest size from the font's own down to MinShrinkPercent of it at which
// the caption fits; the smallest of them when none does.
TFont ShrunkToFit(const TDrawObject& aObject, const TFont& aFont) {
  const QString text = CaptionText(aObject, aObject.PrimaryCaption);
  if (text.isEmpty() || PrimaryOverflow(aObject, text, aFont) == 0) return aFont;
  const int full = int(
      std::clamp<long long>(std::llabs(static_cast<long long>(aFont.Size)), 1, MaxLayoutFontSize));
  TFont font = aFont;
  int low = std::max(1, (full * MinShrinkPercent + 99) / 100), high = full - 1;
  int best = low;
  while (low <= high) {
    const int mid = (low + high) / 2;
    font.Size = mid;
    if (PrimaryOverflow(aObject, text, font) == 0) {
      best = mid;
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  font.Size = best;
  return font;
}

} // namespace

int CaptionOverflow(const TDrawObject& aObject) {
  const QString text = CaptionText(aObject, aObject.PrimaryCaption);
  if (text.isEmpty()) return 0;
  return PrimaryOverflow(aObject, text, CaptionFont(aObject, false));
}

QList<TCaptionDraw> LayoutCaptions(const TDrawObject& aObject, double* aPrimaryWidth) {
  QList<TCaptionDraw> draws;
  if (aPrimaryWidth) *aPrimaryWidth = 0;
  const TObjectFrame frame = FrameOf(aObject, ScrollOf(aObject));
  const QRect& r = frame.Rect;
  const int left = r.x(), top = r.y(), right = RectRight(r), bottom = RectBottom(r);

  if (const QString text = CaptionText(aObject, aObject.PrimaryCaption); !text.isEmpty()) {
    const TQtLayoutFont font(LayoutQFont(CaptionFont(aObject, false)));
    draws << PrimaryCaptionDraw(aObject, text, font, frame, aPrimaryWidth);
  }

  if (const QString text = CaptionText(aObject, aObject.SecondaryCaption); !text.isEmpty()) {
    const TQtLayoutFont font(LayoutQFont(CaptionFont(aObject, true)));
    const double width = font.Width(text);
    TCaptionDraw draw;
    draw.Secondary = true;
    draw.Text = text;
    draw.Alignment = aObject.Alignment;
    draw.Y = bottom + SafeOffset(aObject.OutSize);
    if (!HasLineBreak(text) && width <= r.width()) {
      draw.Kind = TCaptionDraw::Line;
      draw.X = AlignedX(aObject.Alignment, left, left, right, width);
    } else {
      draw.Kind = TCaptionDraw::Block;
      draw.Rect =
          InflateRect(RectLTRB(left, top, right, std::max(bottom, frame.PageBottom)), 10, 10);
      draw.X = left;
    }
    draws << draw;
  }
  return draws;
}

namespace {

// Restores the bitmap's font when the captions are done (also on an exception).
class TFontKeeper {
public:
  explicit TFontKeeper(TBitmap32& aBitmap) : fBitmap(aBitmap), fFont(aBitmap.Font()) {}
  ~TFontKeeper() { fBitmap.SetFont(fFont); }
  TFontKeeper(const TFontKeeper&) = delete;
  TFontKeeper& operator=(const TFontKeeper&) = delete;

private:
  TBitmap32& fBitmap;
  QFont fFont;
};

} // namespace

void DrawCaptions(TDrawObject& aObject, TBitmap32& ABuffer, TColor32 aColor) {
  const TCustomRuzozaDrawer* drawer = aObject.Drawer();
  const bool hasCaption = !IsBlank(aObject.PrimaryCaption) || !IsBlank(aObject.SecondaryCaption);
  const QRect r = FrameOf(aObject, ScrollOf(aObject)).Rect;
  const bool thumbnail = drawer && drawer->FIconPainting && !drawer->fPrinting;
  if (thumbnail && hasCaption) ABuffer.FillRectT(r, 0xFFE0E0E0u);

  const int aa = drawer ? std::clamp(drawer->FAntialiasing, 0, 4) : 0;
  double primaryWidth = 0;
  const QList<TCaptionDraw> draws = LayoutCaptions(aObject, &primaryWidth);
  {
    TFontKeeper keeper(ABuffer);
    for (const TCaptionDraw& draw : draws) {
      ABuffer.SetFont(LayoutQFont(CaptionFont(aObject, draw.Secondary)));
      if (draw.Kind == TCaptionDraw::Line)
        RenderTextLine(ABuffer, draw.X, draw.Y, aColor, aa, draw.Text);
      else
        RenderTextBlock(ABuffer, draw.X, draw.Y, false, draw.Alignment, aColor, aa, draw.Text,
                        draw.Rect);
    }
  }

  if (draws.size() == 2 && aObject.InSize > 0) {
    const int half = Rnd(std::min(primaryWidth, 1e6));
    const int cx = r.x() + r.width() / 2;
    ABuffer.HorzLineS(cx - half, RectBottom(r), cx + half, 0xFFC0C0C0u);
  }

  // On screen, an object whose placeholders are all empty shows where its value
  // would go.
  const bool onScreen =
      drawer && !drawer->fPrinting && !drawer->FRendering && !drawer->FIconPainting && aa == 0;
  if (onScreen && hasCaption && draws.isEmpty()) {
    ABuffer.FrameRectS(r, 0x7F7F7F7Fu);
    ABuffer.FrameRectS(r.adjusted(1, 1, -1, -1), 0x7F7F7F7Fu);
  }
}

QRect CaptionsContentRectangle(const TDrawObject& aObject, int aScrollLeft, int aScrollTop) {
  const TObjectFrame frame = FrameOf(aObject, QPoint(aScrollLeft, aScrollTop));
  const QRect& r = frame.Rect;
  const double centerX = r.x() + r.width() / 2.0;
  const double halfWidth = r.width() / 2.0;
  // Area of one caption measured as one line, or word-wrapped to the object's
  // width when it is too wide (the primary caption) or holds line breaks.
  auto measure = [&](const QString& aText, bool bSecondary, double& aWidth, double& aHeight) {
    const TQtLayoutFont font(LayoutQFont(CaptionFont(aObject, bSecondary)));
    aWidth = font.Width(aText);
    aHeight = font.TextHeight();
    const bool wrap = HasLineBreak(aText) || (!bSecondary && aWidth > r.width());
    if (!wrap) return;
    const int cap = MaxLayoutSourceLines;
    long long lines = 0;
    for (const QString& line : SplitTextLines(aText)) {
      if (lines >= cap) break;
      if (font.Width(line) > r.width())
        lines += std::max<qsizetype>(
            1, WrapTextLine(line, r.width(), 0, font, true, int(cap - lines)).size());
      else
        ++lines;
    }
    aWidth = r.width();
    aHeight = double(lines) * font.TextHeight();
  };

  QRect primary, secondary;
  if (const QString text = CaptionText(aObject, aObject.PrimaryCaption); !text.isEmpty()) {
    double w = 0, h = 0;
    measure(text, false, w, h);
    w = std::max(w, halfWidth);
    const double innerHeight = double(frame.PageBottom) + aScrollTop;
    const double areaTop =
        std::min(r.y() + r.height() / 2.0 - aObject.InSize - h / 2, r.y() + innerHeight);
    primary = RectLTRB(Rnd(centerX - w / 2), Rnd(areaTop), Rnd(centerX + w / 2), Rnd(areaTop + h));
  }
  if (const QString text = CaptionText(aObject, aObject.SecondaryCaption); !text.isEmpty()) {
    double w = 0, h = 0;
    measure(text, true, w, h);
    w = std::max(w, halfWidth);
    const double areaTop = double(RectBottom(r)) + aObject.OutSize;
    secondary =
        RectLTRB(Rnd(centerX - w / 2), Rnd(areaTop), Rnd(centerX + w / 2), Rnd(areaTop + h));
  }
  if (primary.width() <= 0 && secondary.width() <= 0) return r;
  return UnionRect(primary, secondary);
}
