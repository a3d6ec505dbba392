// Fonts, measuring, the pure block layout and the line, block and bold-run
// renderers. The captions of objects are in caption_layout.cpp.
#include "document/text_layout.h"

#include "base/rounding.h"
#include "base/text_utils.h"
#include "document/font.h"
#include "document/font_resolve.h"
#include "document/text_values.h"
#include "graphics/bitmap32.h"
#include "graphics/font_device.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>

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

namespace {

// ---- Czech line-breaking rules ----------------------------------------------------

bool IsAsciiDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

// "85", "10:00", "13.30", "1,5": digit groups joined by one separator.
bool IsNumber(QStringView s) {
  if (s.isEmpty() || !IsAsciiDigit(s.front()) || !IsAsciiDigit(s.back())) return false;
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (IsAsciiDigit(s[i])) continue;
    if ((s[i] != u'.' && s[i] != u',' && s[i] != u':') || !IsAsciiDigit(s[i + 1])) return false;
  }
  return true;
}

// "28.", "3.", "28.11.": a day, a month or an ordinal, each group of one or two digits.
bool IsOrdinal(QStringView s) {
  if (s.size() < 2 || s.back() != u'.') return false;
  int digits = 0;
  for (const QChar c : s) {
    if (IsAsciiDigit(c)) {
      if (++digits > 2) return false;
    } else if (c == u'.' && digits > 0) {
      digits = 0;
    } else {
      return false;
    }
  }
  return true;
}

// A year, possibly followed by punctuation: "2026", "2026,", "2026)".
bool StartsWithYear(QStringView s) {
  if (s.size() < 4) return false;
  for (int i = 0; i < 4; ++i)
    if (!IsAsciiDigit(s[i])) return false;
  return s.size() == 4 || !s[4].isLetterOrNumber();
}

bool IsMonthName(QStringView s) {
  if (MonthFromGenitive(s) != 0) return true;
  static constexpr std::u16string_view nominative[] = {
      u"leden",    u"únor",  u"březen", u"duben", u"květen",   u"červen",
      u"červenec", u"srpen", u"září",   u"říjen", u"listopad", u"prosinec"};
  for (const std::u16string_view month : nominative)
    if (s.compare(QStringView(month), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Titles and abbreviations that belong to the word after them.
bool IsLeadingAbbreviation(QStringView s) {
  static constexpr std::u16string_view titles[] = {
      u"Bc.",    u"BcA.",  u"Ing.",  u"arch.", u"Mgr.",     u"MgA.",    u"MUDr.", u"MDDr.",
      u"MVDr.",  u"JUDr.", u"PhDr.", u"RNDr.", u"PharmDr.", u"PaedDr.", u"ThDr.", u"ThLic.",
      u"ThMgr.", u"RSDr.", u"Dr.",   u"doc.",  u"Doc.",     u"prof.",   u"Prof.", u"akad.",
      u"mal.",   u"sv.",   u"Sv.",   u"p.",    u"P.",       u"pí",      u"sl.",   u"č.",
      u"čp.",    u"č.p.",  u"tel.",  u"ul.",   u"nám.",     u"kpt.",    u"mjr.",  u"pplk.",
      u"plk.",   u"gen.",  u"por.",  u"npor.", u"rtm.",     u"sv"};
  if (s.size() == 2 && s[0].isUpper() && s[1] == u'.') return true; // an initial: "J."
  for (const std::u16string_view title : titles)
    if (s == QStringView(title)) return true;
  return false;
}

// Words that a number does not take along: they belong to the words after them.
bool IsFunctionWord(QStringView s) {
  static constexpr std::u16string_view words[] = {
      u"a",  u"i",  u"o",  u"u",  u"v",  u"z",   u"s",   u"k",    u"ve",  u"ze",  u"se",  u"ke",
      u"na", u"do", u"od", u"po", u"za", u"při", u"pro", u"před", u"nad", u"pod", u"ale", u"nebo"};
  for (const std::u16string_view word : words)
    if (s.compare(QStringView(word), Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool IsUnitSymbol(QStringView s) {
  return s.startsWith(u'%') || s.startsWith(u'\u2030') || s.startsWith(u'\u00B0') ||
         s.startsWith(u'\u20AC') || s.startsWith(u"Kč");
}

// Characters a line never starts with: closing punctuation and dashes.
bool StartsWithClosing(QStringView s) {
  static const QString closing = QStringLiteral(")]}\u201C\u2019\u00AB,.;:!?\u2026-\u2013\u2014");
  return !s.isEmpty() && closing.contains(s.front());
}

// A word made of opening punctuation only ("(", "„") belongs to the next one.
bool IsOpeningOnly(QStringView s) {
  static const QString opening = QStringLiteral("([{\u201E\u201A\u00BB");
  if (s.isEmpty()) return false;
  for (const QChar c : s)
    if (!opening.contains(c)) return false;
  return true;
}

// The part of a word a rule looks at: without bold markers, and only the piece
// that touches the neighbour when no-break spaces join several words.
QString LastPiece(const QString& aWord) {
  QString plain = aWord;
  plain.remove(BoldMarker);
  return plain.mid(plain.lastIndexOf(NoBreakSpace) + 1);
}
QString FirstPiece(const QString& aWord) {
  QString plain = aWord;
  plain.remove(BoldMarker);
  const qsizetype end = plain.indexOf(NoBreakSpace);
  return end < 0 ? plain : plain.left(end);
}

} // namespace

bool KeepsWordsTogether(const QString& aWord, const QString& aNext) {
  const QString a = LastPiece(aWord), b = FirstPiece(aNext);
  if (a.isEmpty() || b.isEmpty()) return false;
  if (StartsWithClosing(b) || IsOpeningOnly(a)) return true;
  const bool nextIsWord = b.front().isLetter();
  // "28. listopadu", "28. 11. 2026", "3. třída"
  if (IsOrdinal(a) && (nextIsWord || IsAsciiDigit(b.front()))) return true;
  // "listopadu 2026", "28.11. 2026"
  if (IsMonthName(a) && StartsWithYear(b)) return true;
  // "Ing. Jan", "J. Novák", "sv. Jakuba", "č. 12"
  if (IsLeadingAbbreviation(a) && (nextIsWord || IsAsciiDigit(b.front()))) return true;
  // "10:00 hodin", "85 let", "5 %"; a year takes only a unit.
  if (IsNumber(a)) {
    if (IsUnitSymbol(b)) return true;
    const bool year = a.size() == 4 && StartsWithYear(a);
    return !year && nextIsWord && !IsFunctionWord(b);
  }
  return false;
}

QStringList WrapTextLine(const QString& aLine, double aWidth, double aMargin,
                         const TLayoutFont& aFont, bool bTrim, int aMaxLines) {
  const QStringList words = aLine.split(u' ', Qt::SkipEmptyParts);
  const qsizetype count = words.size();
  const double blank = aFont.Width(u" ");
  // Near the right edge a short word is taken together with the next one.
  const double shortWordEdge = aWidth - 8 * aMargin;
  // Words that stay on one line are taken as one unit; a unit wider than a line
  // is broken at its blanks after all.
  QList<bool> joined(count, false);
  for (qsizetype i = 0; i + 1 < count; ++i) joined[i] = KeepsWordsTogether(words[i], words[i + 1]);
  const auto unitEnd = [&](qsizetype i) {
    while (i + 1 < count && joined[i]) ++i;
    return i;
  };
  const auto unitWidth = [&](qsizetype aFirst, qsizetype aLast) {
    double width = aFont.Width(words[aFirst]);
    for (qsizetype k = aFirst + 1; k <= aLast; ++k) width += blank + aFont.Width(words[k]);
    return width;
  };
  QStringList lines;
  QString current;
  double currentWidth = 0;
  auto emit = [&] {
    lines << (bTrim ? TrimRightBlanks(current) : current);
    current.clear();
    currentWidth = 0;
  };
  auto append = [&](qsizetype aFirst, qsizetype aLast) {
    for (qsizetype k = aFirst; k <= aLast; ++k) {
      if (!current.isEmpty()) current += u' ';
      current += words[k];
    }
  };
  qsizetype i = 0;
  while (i < count && lines.size() < aMaxLines) {
    if (current.isEmpty()) {
      // The first word of a line is always taken; its unit when that fits.
      qsizetype last = unitEnd(i);
      double width = unitWidth(i, last);
      if (width >= aWidth) {
        last = i;
        width = aFont.Width(words[i]);
      }
      append(i, last);
      currentWidth = width;
      i = last + 1;
      continue;
    }
    qsizetype last = unitEnd(i);
    double addedWidth = blank + unitWidth(i, last);
    if (currentWidth + addedWidth > shortWordEdge && words[last].size() <= 2 && last + 1 < count &&
        words[last + 1].size() >= 2) {
      const qsizetype further = unitEnd(last + 1);
      addedWidth += blank + unitWidth(last + 1, further);
      last = further;
    }
    if (currentWidth + addedWidth < aWidth) {
      append(i, last);
      currentWidth += addedWidth;
      i = last + 1;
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
