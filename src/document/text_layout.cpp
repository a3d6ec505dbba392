// Fonts, measuring, the pure block layout and the line, block and bold-run
// renderers. The captions of objects are in caption_layout.cpp.
#include "document/text_layout.h"

#include "base/rounding.h"
#include "base/text_utils.h"
#include "document/font.h"
#include "document/font_resolve.h"
#include "graphics/bitmap32.h"
#include "graphics/font_device.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <stdexcept>

// ---- fonts ------------------------------------------------------------------------

QFont LayoutQFont(const TFont& aFont) {
  const QString name = aFont.Name.trimmed();
  QFont font(ResolveFontFamily(name.isEmpty() ? QStringLiteral("Times New Roman") : name));
  const long long size = std::llabs(static_cast<long long>(aFont.Size));
  font.setPointSizeF(double(std::clamp<long long>(size, 1, MaxLayoutFontSize)));
  font.setBold(aFont.HasStyle(fsBold));
  font.setItalic(aFont.HasStyle(fsItalic));
  font.setUnderline(aFont.HasStyle(fsUnderline));
  font.setStrikeOut(aFont.HasStyle(fsStrikeOut));
  return font;
}

// ---- measuring --------------------------------------------------------------------

namespace {

// Texts up to this length are cached; longer ones are whole lines, measured once.
constexpr qsizetype kCachedTextLength = 48;
constexpr qsizetype kMaxCachedWidths = 1 << 15;
constexpr qsizetype kMaxCachedFonts = 64;

bool IsLineBreak(QChar c) {
  return c == u'\r' || c == u'\n';
}
bool HasLineBreak(QStringView s) {
  return s.contains(u'\r') || s.contains(u'\n');
}

QString TrimLeftBlanks(const QString& s) {
  qsizetype i = 0;
  while (i < s.size() && s[i] <= u' ') ++i;
  return s.mid(i);
}
QString TrimRightBlanks(const QString& s) {
  qsizetype n = s.size();
  while (n > 0 && s[n - 1] <= u' ') --n;
  return s.left(n);
}

} // namespace

struct TQtLayoutFont::TCache {
  explicit TCache(const QFont& aFont) : Metrics(aFont, &FontMeasureDevice()) {}
  QFontMetricsF Metrics;
  QHash<QString, double> Widths;

  double Width(QStringView aText) {
    if (aText.isEmpty()) return 0;
    if (aText.size() > kCachedTextLength) return Metrics.horizontalAdvance(aText.toString());
    const QString key = aText.toString();
    const auto it = Widths.constFind(key);
    if (it != Widths.constEnd()) return *it;
    if (Widths.size() >= kMaxCachedWidths) Widths.clear();
    const double width = Metrics.horizontalAdvance(key);
    Widths.insert(key, width);
    return width;
  }
};

namespace {

// Caches by font, per thread: a layout font holds its cache, so dropping the
// registry when it grows never pulls a cache from under a user.
std::shared_ptr<TQtLayoutFont::TCache> CacheFor(const QFont& aFont);

} // namespace

TQtLayoutFont::TQtLayoutFont(const QFont& aFont) : fFont(aFont), fBoldFont(aFont) {
  RequireGuiApplication("Text layout");
  fBoldFont.setBold(true);
  fRegular = CacheFor(fFont);
  fBold = CacheFor(fBoldFont);
  fTextHeight = int(std::ceil(fRegular->Metrics.height() - 1e-6));
}

TQtLayoutFont::~TQtLayoutFont() = default;

double TQtLayoutFont::Width(QStringView aText) const {
  return fRegular->Width(aText);
}
double TQtLayoutFont::BoldWidth(QStringView aText) const {
  return fBold->Width(aText);
}
int TQtLayoutFont::TextHeight() const {
  return fTextHeight;
}

namespace {

std::shared_ptr<TQtLayoutFont::TCache> CacheFor(const QFont& aFont) {
  thread_local QHash<QString, std::shared_ptr<TQtLayoutFont::TCache>> caches;
  const QString key = aFont.key();
  if (const auto it = caches.constFind(key); it != caches.constEnd()) return *it;
  if (caches.size() >= kMaxCachedFonts) caches.clear();
  auto cache = std::make_shared<TQtLayoutFont::TCache>(aFont);
  caches.insert(key, cache);
  return cache;
}

} // namespace

// ---- pure layout --------------------------------------------------------------------

QStringList SplitTextLines(const QString& aText) {
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < aText.size(); ++i) {
    if (!IsLineBreak(aText[i])) continue;
    lines << aText.mid(start, i - start);
    if (aText[i] == u'\r' && i + 1 < aText.size() && aText[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  lines << aText.mid(start);
  return lines;
}

QString TabLayout(const QString& aText, int aColumnWidth, int aMinRows) {
  const int w = std::clamp(aColumnWidth, 2, 20);
  const int rows = std::clamp(aMinRows, 0, MaxTableRows);
  QStringList lines = SplitTextLines(aText);
  for (QString& line : lines) {
    if (IsBlank(line) || !line.contains(u'\t')) continue;
    QString padded;
    for (const QString& cell : line.split(u'\t')) {
      padded += cell;
      padded += QString(w - cell.size() % w, u' ');
    }
    line = padded;
  }
  while (lines.size() < rows) lines << QString();
  return lines.join(QStringLiteral("\t\r\n"));
}

QString KeepCaptionBlanks(const QString& aText) {
  if (!aText.contains(QStringLiteral("   ")) && !aText.contains(QStringLiteral("\n ")) &&
      !aText.contains(QStringLiteral("\r ")))
    return aText;
  QString result = aText;
  const QString keptPair(2, NoBreakSpace);
  result.replace(QStringLiteral("  "), keptPair);
  result.replace(QStringLiteral("\n "), QString(u'\n') + NoBreakSpace);
  result.replace(QStringLiteral("\r "), QString(u'\r') + NoBreakSpace);
  return result;
}

QStringList WrapTextLine(const QString& aLine, double aWidth, double aMargin,
                         const TLayoutFont& aFont, bool bTrim, int aMaxLines) {
  const QStringList words = aLine.split(u' ', Qt::SkipEmptyParts);
  const double blank = aFont.Width(u" ");
  // Near the right edge a short word is taken together with the next one.
  const double shortWordEdge = aWidth - 8 * aMargin;
  QStringList lines;
  QString current;
  double currentWidth = 0;
  auto emit = [&] {
    lines << (bTrim ? TrimRightBlanks(current) : current);
    current.clear();
    currentWidth = 0;
  };
  qsizetype i = 0;
  while (i < words.size() && lines.size() < aMaxLines) {
    if (current.isEmpty()) {
      current = words[i];
      currentWidth = aFont.Width(words[i]);
      ++i;
      continue;
    }
    QString added = words[i];
    double addedWidth = blank + aFont.Width(words[i]);
    qsizetype step = 1;
    if (currentWidth + addedWidth > shortWordEdge && words[i].size() <= 2 && i + 1 < words.size() &&
        words[i + 1].size() >= 2) {
      added += u' ';
      added += words[i + 1];
      addedWidth += blank + aFont.Width(words[i + 1]);
      step = 2;
    }
    if (currentWidth + addedWidth < aWidth) {
      current += u' ';
      current += added;
      currentWidth += addedWidth;
      i += step;
    } else {
      emit();
    }
  }
  if (!current.isEmpty() && lines.size() < aMaxLines) emit();
  return lines;
}

double BoldLineWidth(const TLayoutFont& aFont, QStringView aText, int aBoldStart, int aBoldEnd) {
  if (aBoldStart < 0) return aFont.Width(aText);
  const qsizetype start = std::clamp<qsizetype>(aBoldStart, 0, aText.size());
  const qsizetype end = std::clamp<qsizetype>(aBoldEnd, start, aText.size());
  return aFont.Width(aText.left(start)) + aFont.BoldWidth(aText.mid(start, end - start)) +
         aFont.Width(aText.mid(end));
}

int AlignedX(int aAlignment, int aLeftX, int aLeft, int aRight, double aWidth) {
  switch (aAlignment) {
  case 1: // right
    return Rnd(double(aRight) - aWidth);
  case 2: // centre
    return Rnd((double(aLeft) + double(aRight)) / 2 - aWidth / 2);
  default:
    return aLeftX;
  }
}

namespace {

// Takes the bold markers out of a line and finds its bold run: between the
// first two markers, or with a single marker up to the last blank, ")", ","
// or line end among the next 100 characters (in practice the rest of the line).
void ExtractBoldRun(TLaidOutLine& aLine) {
  QString& text = aLine.Text;
  const qsizetype start = text.indexOf(BoldMarker);
  if (start < 0) return;
  text.remove(start, 1);
  qsizetype end = text.indexOf(BoldMarker, start);
  if (end >= 0) {
    text.remove(end, 1);
  } else {
    end = text.size();
    for (qsizetype p = start + 1; p <= start + 100; ++p) {
      if (p >= text.size()) {
        end = text.size();
        break;
      }
      const QChar c = text[p];
      if (c == u' ' || c == u')' || c == u',' || IsLineBreak(c)) end = p;
    }
  }
  text.remove(BoldMarker); // further markers are never drawn
  aLine.BoldStart = int(start);
  aLine.BoldEnd = int(std::min(end, text.size()));
}

// Lines that could possibly be drawn in a block of that height: more lines can
// neither be shown nor move the vertically centred ones.
int DrawableLineCap(int aRectHeight, int aLineHeight) {
  if (aLineHeight <= 0) return MaxLayoutSourceLines;
  return std::min(aRectHeight / aLineHeight + 2, MaxLayoutSourceLines);
}

} // namespace

TTextBlockLayout LayoutTextBlock(const TLayoutFont& aFont, int aX, int aY, bool bCenterVertically,
                                 int aAlignment, int aAALevel, const QString& aWholeText,
                                 const QRect& aRect, const QRect& aBitmapClip) {
  const QString capped = aWholeText.left(MaxLayoutTextChars);
  TTextBlockLayout layout;
  if (IsBlank(capped) || aRect.width() < 4 || aRect.height() < 4 || !aRect.intersects(aBitmapClip))
    return layout;
  const int rectLeft = aRect.x(), rectTop = aRect.y();
  const int rectRight = rectLeft + aRect.width(), rectBottom = rectTop + aRect.height();
  const double centerY = rectTop + aRect.height() / 2.0;
  const bool hasBold = capped.contains(BoldMarker);
  const double margin = aFont.Margin();
  layout.LineHeight = aFont.LineHeight();

  // A short single line.
  if (!HasLineBreak(capped) && !hasBold) {
    const double width = aFont.Width(capped);
    if (width < aRect.width() - margin) {
      TLaidOutLine line;
      line.Text = capped;
      line.X = AlignedX(aAlignment, aX, rectLeft, rectRight, width);
      line.Y = bCenterVertically ? std::max(rectTop, Rnd(centerY - aFont.TextHeight() / 2.0)) : aY;
      layout.Lines << line;
      layout.Clip = aRect.intersected(aBitmapClip);
      return layout;
    }
  }

  const QStringList sourceLines = SplitTextLines(capped);
  int h = aFont.LineHeight();
  bool trim = true;
  if (capped.contains(u'\t') && sourceLines.size() > 1) {
    // Table rows are spread over the rectangle and keep their blanks.
    h = Rnd(std::max(double(aRect.height()) / double(sourceLines.size()), double(h))) - 1;
    trim = false;
  }
  const int cap = DrawableLineCap(aRect.height(), h);

  // Wrapping. Each line wraps on its own, so going top-down and stopping at the
  // cap gives the same first lines as wrapping them all.
  QStringList lines;
  for (const QString& source : sourceLines) {
    if (lines.size() >= cap) break;
    QString line = source;
    line.remove(u'\t'); // table rows end in a tab; it is not drawn
    const double width = aFont.Width(line);
    if (!line.isEmpty() && width / double(line.size()) > aRect.width()) continue;
    if (width > aRect.width())
      lines << WrapTextLine(line, aRect.width(), margin, aFont, trim, cap - int(lines.size()));
    else
      lines << line;
  }

  int y = aY;
  if (bCenterVertically)
    y = std::max(rectTop, Rnd(centerY - double(lines.size()) * double(h) / 2.0));
  layout.Clip = aRect.adjusted(-aAALevel, -aAALevel, aAALevel, aAALevel).intersected(aBitmapClip);

  for (const QString& text : lines) {
    if (y + h < 0) {
      y += h;
      continue;
    }
    if (y + h > rectBottom) break;
    TLaidOutLine line;
    line.Text = text;
    if (trim && aAlignment == 1) line.Text = TrimLeftBlanks(line.Text);
    if (trim && aAlignment == 0) line.Text = TrimRightBlanks(line.Text);
    ExtractBoldRun(line);
    const double width = BoldLineWidth(aFont, line.Text, line.BoldStart, line.BoldEnd);
    line.X = AlignedX(aAlignment, aX, rectLeft, rectRight, width);
    line.Y = y;
    layout.Lines << line;
    y += h;
  }
  return layout;
}

// ---- drawing --------------------------------------------------------------------------

namespace {

// Gives the bitmap back its font and clip rectangle, also when drawing throws.
class TBitmapStateKeeper {
public:
  explicit TBitmapStateKeeper(TBitmap32& aBitmap)
      : fBitmap(aBitmap), fFont(aBitmap.Font()), fClip(aBitmap.ClipRect()) {}
  ~TBitmapStateKeeper() {
    fBitmap.SetFont(fFont);
    fBitmap.SetClipRect(fClip);
  }
  TBitmapStateKeeper(const TBitmapStateKeeper&) = delete;
  TBitmapStateKeeper& operator=(const TBitmapStateKeeper&) = delete;
  const QFont& Font() const { return fFont; }
  const QRect& Clip() const { return fClip; }

private:
  TBitmap32& fBitmap;
  QFont fFont;
  QRect fClip;
};

} // namespace

void RenderTextLine(TBitmap32& aBitmap, int aX, int aY, TColor32 aColor, int aAALevel,
                    const QString& aText) {
  if (IsBlank(aText) || AlphaComponent(aColor) == 0) return;
  aBitmap.RenderText(aX, aY, aText.left(MaxLayoutTextChars), aAALevel, aColor);
}

void RenderBoldRun(TBitmap32& aBitmap, int aX, int aY, TColor32 aColor, int aAALevel, int aStart,
                   int aEnd, const QString& aWholeText) {
  if (aWholeText.isEmpty() || AlphaComponent(aColor) == 0) return;
  const QString text = aWholeText.left(MaxLayoutTextChars);
  const qsizetype start = std::clamp<qsizetype>(aStart, 0, text.size());
  const qsizetype end = std::clamp<qsizetype>(aEnd, start, text.size());
  const TBitmapStateKeeper keeper(aBitmap);
  QFont regular = keeper.Font();
  regular.setBold(false);
  const TQtLayoutFont measures(regular);
  const QString parts[3] = {text.left(start), text.mid(start, end - start), text.mid(end)};
  double x = aX;
  for (int i = 0; i < 3; ++i) {
    if (parts[i].isEmpty()) continue;
    aBitmap.SetFont(i == 1 ? measures.BoldFont() : measures.Font());
    aBitmap.RenderText(x, aY, parts[i], aAALevel, aColor);
    x += i == 1 ? measures.BoldWidth(parts[i]) : measures.Width(parts[i]);
  }
}

void RenderTextBlock(TBitmap32& aBitmap, int aX, int aY, bool bCenterVertically, int aAlignment,
                     TColor32 aColor, int aAALevel, const QString& aText, const QRect& aRect) {
  if (IsBlank(aText) || AlphaComponent(aColor) == 0) return;
  const TBitmapStateKeeper keeper(aBitmap);
  QFont font = keeper.Font();
  if (aText.contains(BoldMarker)) font.setBold(false);
  const TQtLayoutFont measures(font);
  const TTextBlockLayout layout = LayoutTextBlock(measures, aX, aY, bCenterVertically, aAlignment,
                                                  aAALevel, aText, aRect, keeper.Clip());
  if (layout.Lines.isEmpty() || layout.Clip.isEmpty()) return;
  aBitmap.SetFont(font);
  aBitmap.SetClipRect(layout.Clip);
  for (const TLaidOutLine& line : layout.Lines) {
    if (line.BoldStart >= 0)
      RenderBoldRun(aBitmap, line.X, line.Y, aColor, aAALevel, line.BoldStart, line.BoldEnd,
                    line.Text);
    else if (!line.Text.isEmpty())
      aBitmap.RenderText(line.X, line.Y, line.Text, aAALevel, aColor);
  }
}
