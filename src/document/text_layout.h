// Text layout: how the captions of text objects (and of pictures, frames and
// rectangles) become pixels.
//
// Entry points for the drawing code of the object classes:
//   DrawCaptions               draws both captions of an object (what the text
//                              classes' DrawTo does for their text)
//   CaptionsContentRectangle   the rectangle the captions occupy (picking,
//                              repainting)
// and the two text routines they are built from, usable on their own:
//   RenderTextLine             one line at a point
//   RenderTextBlock            a text wrapped into a rectangle, with bold runs,
//                              tab tables and the Czech rule that a one- or
//                              two-letter word does not end a line
//   RenderBoldRun              a line with one bold run
// The routines draw in the bitmap's Font(); DrawCaptions sets it to the caption's
// font and restores the previous one.
//
// Markers inside a text handed to the routines:
//   CR LF, CR or LF     a new line
//   BoldMarker          starts a bold run; a second one ends it (never drawn).
//                       Primary captions turn every "§" into this marker.
//   NoBreakSpace        a blank that wrapping does not split at
//   tab                 a table row (see TabLayout)
//
// Fonts are measured and drawn at 96 pixels per inch: a size of s points has an
// em of s * 96 / 72 pixels. Sizes are capped at MaxLayoutFontSize at drawing
// time; counts that drive loops (table rows, lines) are capped as well, so a
// hostile document cannot stall a redraw.
//
// Layout (the Layout* and Wrap* functions) is pure: it takes a TLayoutFont for
// measuring and returns positions, so it can be tested without pixels. Measuring
// a QFont goes through a per-thread cache of word widths.
#pragma once

#include "graphics/color32.h"

#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

class TBitmap32;
class TDrawObject;
struct TFont;

inline constexpr QChar BoldMarker(0xE000); // private-use character, never drawn
inline constexpr QChar NoBreakSpace(0x00A0);
inline constexpr QChar CaptionBoldSign(0x00A7); // "§" as typed in a primary caption

inline constexpr int MaxLayoutFontSize = 1500; // points
inline constexpr int MaxTableRows = 1000;
inline constexpr int MaxLayoutSourceLines = 10000;
// Characters of one text the routines look at; the rest is not laid out. A
// notice's text is a few kilobytes, and measuring or drawing a text costs in
// proportion to its length.
inline constexpr int MaxLayoutTextChars = 65536;

// ---- fonts ----------------------------------------------------------------

// The QFont for a stored font: face (resolved by fontconfig), size in points at
// 96 px per inch capped to 1..MaxLayoutFontSize, bold/italic/underline/strike-out.
QFont LayoutQFont(const TFont& aFont);

// The font a caption is drawn in: the object's own font, or the shared font style
// it names when the canvas has that style (its size times 2.54, rounded). The
// primary caption of an object that shrinks to fit gets the largest size, down
// to MinShrinkPercent of that, at which its text fits the object's rectangle.
TFont CaptionFont(const TDrawObject& aObject, bool bSecondary);
// The caption's own font or its shared style, before any shrinking to fit.
TFont StyledCaptionFont(const TDrawObject& aObject, bool bSecondary);

// A text item the data fills (its primary caption holds a placeholder such as
// %UDAJE.JMENO%) shrinks its font so that a long value does not run over the
// texts below it; what does not fit at MinShrinkPercent shows in
// CaptionOverflow.
bool ShrinksToFit(const TDrawObject& aObject);
inline constexpr int MinShrinkPercent = 60;

// How far, in canvas units, the primary caption as drawn reaches below the
// object's rectangle; 0 when it fits. A single line is always placed inside,
// a table is clipped to the rectangle.
int CaptionOverflow(const TDrawObject& aObject);

// Measures of one font, regular and bold. Widths are in pixels (fractional).
class TLayoutFont {
public:
  virtual ~TLayoutFont() = default;
  virtual double Width(QStringView aText) const = 0;
  virtual double BoldWidth(QStringView aText) const = 0;
  // Height of a single line of text (the font's height).
  virtual int TextHeight() const = 0;
  // The line height of blocks: the height of "jqpŠ" minus 1.
  int LineHeight() const { return TextHeight() - 1; }
  // The wrap margin m: the width of "mm".
  double Margin() const { return Width(u"mm"); }
};

// TLayoutFont over a QFont (its bold form for bold runs). Widths of short texts
// are cached per font and thread.
class TQtLayoutFont : public TLayoutFont {
public:
  explicit TQtLayoutFont(const QFont& aFont);
  ~TQtLayoutFont() override;
  double Width(QStringView aText) const override;
  double BoldWidth(QStringView aText) const override;
  int TextHeight() const override;
  const QFont& Font() const { return fFont; }
  const QFont& BoldFont() const { return fBoldFont; }

  struct TCache; // widths of one font (shared per thread)

private:
  QFont fFont, fBoldFont;
  std::shared_ptr<TCache> fRegular, fBold;
  int fTextHeight = 0;
};

// ---- pure layout ------------------------------------------------------------

// Splits at CR LF, CR and LF.
QStringList SplitTextLines(const QString& aText);

// Table layout of a caption with tabs: every non-blank line holding a tab is cut
// into cells at the tabs, each cell padded with blanks to the next multiple of
// aColumnWidth characters (clamped to 2..20; a full multiple gets a whole column
// more); blank lines are appended up to aMinRows (capped at MaxTableRows); the
// lines are joined with a tab and CR LF between them.
QString TabLayout(const QString& aText, int aColumnWidth, int aMinRows);

// Caption blanks: when the text holds three blanks in a row or a line break
// followed by a blank, every pair of blanks becomes two no-break spaces and a
// blank after a line break becomes a no-break space. Otherwise unchanged.
QString KeepCaptionBlanks(const QString& aText);

// Whether a line may not break at the blank between two words, by Czech rules:
// a day stays with its month and a month with its year ("28. listopadu 2026",
// "28.11. 2026"), a title or an initial with the word after it ("Ing. Jan",
// "J. Novák", "sv. Jakuba", "č. 12"), a number with its unit or the word it
// counts ("10:00 hodin", "85 let"), and no line starts with a dash or closing
// punctuation. Bold markers are ignored; words joined by no-break spaces are
// judged by their pieces next to the blank.
bool KeepsWordsTogether(const QString& aWord, const QString& aNext);

// Wraps one line into lines narrower than aWidth, splitting at blanks (not at
// no-break spaces) where KeepsWordsTogether allows; words it keeps together
// are broken apart only when together they are wider than a line. A word of at most 2 characters
// that would come near the right edge (the collected text wider than aWidth - 8 * aMargin) is taken
// together with the following word of 2 or more characters, so a short word
// never ends a line. The first word of a line is always taken. Emitted lines are
// trimmed at the right when bTrim is set. At most aMaxLines lines are returned.
QStringList WrapTextLine(const QString& aLine, double aWidth, double aMargin,
                         const TLayoutFont& aFont, bool bTrim, int aMaxLines = 1 << 20);

// One line of a laid-out block: its text without markers, its top-left corner,
// and the bold run [BoldStart, BoldEnd) of Text (BoldStart < 0: none).
struct TLaidOutLine {
  QString Text;
  int X = 0;
  int Y = 0;
  int BoldStart = -1;
  int BoldEnd = -1;
  friend bool operator==(const TLaidOutLine&, const TLaidOutLine&) = default;
};

// Where a block's lines go. Empty Lines: nothing to draw. Clip is the rectangle
// the lines are clipped to (the block's rectangle grown by the anti-alias level).
struct TTextBlockLayout {
  QList<TLaidOutLine> Lines;
  QRect Clip;
  int LineHeight = 0;
};

// The block renderer's layout. aBitmapClip is the target's clip rectangle (a
// block that does not meet it is not laid out).
TTextBlockLayout LayoutTextBlock(const TLayoutFont& aFont, int aX, int aY, bool bCenterVertically,
                                 int aAlignment, int aAALevel, const QString& aText,
                                 const QRect& aRect, const QRect& aBitmapClip);

// Width of a line whose run [aBoldStart, aBoldEnd) is bold.
double BoldLineWidth(const TLayoutFont& aFont, QStringView aText, int aBoldStart, int aBoldEnd);

// X of a text of width aWidth aligned in [aLeft, aRight) (exclusive right);
// aLeftX for left alignment.
int AlignedX(int aAlignment, int aLeftX, int aLeft, int aRight, double aWidth);

// ---- drawing ------------------------------------------------------------------

// Draws one line in aBitmap.Font() with its top-left corner at (aX, aY); nothing
// for a blank text or a transparent colour.
void RenderTextLine(TBitmap32& aBitmap, int aX, int aY, TColor32 aColor, int aAALevel,
                    const QString& aText);

// Draws aText wrapped into aRect (see LayoutTextBlock). The bitmap's clip
// rectangle is narrowed to the block while drawing and restored afterwards.
void RenderTextBlock(TBitmap32& aBitmap, int aX, int aY, bool bCenterVertically, int aAlignment,
                     TColor32 aColor, int aAALevel, const QString& aText, const QRect& aRect);

// Draws aText with [aStart, aEnd) in bold and the rest regular (the bitmap's font
// without and with bold), each part placed after the previous by its width.
void RenderBoldRun(TBitmap32& aBitmap, int aX, int aY, TColor32 aColor, int aAALevel, int aStart,
                   int aEnd, const QString& aText);

// ---- captions of an object ------------------------------------------------------

// One drawing step of a caption, as DrawCaptions performs it.
struct TCaptionDraw {
  enum TKind { Line, Block } Kind = Line;
  bool Secondary = false;
  QString Text; // as handed to the renderer (markers included)
  int X = 0, Y = 0;
  QRect Rect; // Block only
  int Alignment = 0;
  friend bool operator==(const TCaptionDraw&, const TCaptionDraw&) = default;
};

// What DrawCaptions does for an object, without drawing. The measures come from
// the captions' fonts. aPrimaryWidth receives the primary text's one-line width
// (0 when it produced nothing).
QList<TCaptionDraw> LayoutCaptions(const TDrawObject& aObject, double* aPrimaryWidth = nullptr);

// Draws the captions of aObject into ABuffer in aColor (the object's DrawColor),
// at the canvas's scroll offset: the icon-mode background, both captions, the
// separator line, and on screen the outline of an object whose placeholders are
// all empty.
void DrawCaptions(TDrawObject& aObject, TBitmap32& ABuffer, TColor32 aColor);

// The screen rectangle the captions occupy at the given scroll position (the
// object's rectangle when they show nothing).
QRect CaptionsContentRectangle(const TDrawObject& aObject, int aScrollLeft, int aScrollTop);
