/*
 * Builds catalogue pages from poem and manual entries by turning library entries into items,
 * measuring them, splitting any that are taller than a column, and placing them on pages copied
 * from a template document. PreparePoemItems and PrepareManualItems create the items. Generate
 * calls each item's Calculate to fill NeedRect and calls SplitToFit where needed. A TPlacer then
 * sets PositionRect and, as it closes each page, calls Paint to add text, block and image objects
 * to a drawer that is saved as the page. Contents lines collected while pages close become a
 * second run of items placed after them, and only at the end are all pages copied into the target
 * catalogue. Calculate must run before Paint, because Paint reads NadpisHeight, fParts and
 * NeedRect as Calculate left them.
 */
#include "catalog/katalog_generate.h"

#include "base/rounding.h"
#include "base/text_utils.h"
#include "catalog/kaleno_katalog.h"
#include "document/frame.h"
#include "document/image_object.h"
#include "document/kaleno_drawer.h"
#include "document/text_layout.h"
#include "document/text_object.h"
#include "library/library_exports.h"
#include "library/parte_library.h"
#include "library/poem_choices.h"

#include <QBuffer>
#include <QCollator>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr int kItemGap = 20;     // below every item and between columns
constexpr int kBottomSlack = 10; // an item may not reach closer to the bottom
// Extra space added above an item marked fNewColumn when its column already holds items. Such an
// item moves to the next column only when it is placed past three quarters of the column's height.
constexpr int kNewColumnGap = 100;
// Text and pictures go on layer 2; filled blocks, note frames and preview margins go on layer 3.
constexpr int kTextLayer = 2;
constexpr int kBlockLayer = 3;
// Opaque black. The top byte is read as alpha, as Paint does with FManColor.
constexpr quint32 kTextColor = 0xFF000000u;

// Converts a settings size to document units by multiplying by 2.54, clamping to
// 1..MaxLayoutFontSize and rounding with Rnd; size 14 gives 35.56 before rounding.
TFont DocumentFont(const TFont& aFont) {
  TFont font = aFont;
  font.Size = Rnd(std::clamp(double(aFont.Size) * 2.54, 1.0, double(MaxLayoutFontSize)));
  return font;
}

TFont MakeFont(const char* aName, int aSize, bool bBold) {
  TFont font;
  font.Name = QString::fromUtf8(aName);
  font.Size = aSize;
  font.SetStyle(fsBold, bBold);
  return font;
}

// Keeps the order of the lines but drops blank ones and trims the rest, so a poem's blank spacing
// lines take no room.
QStringList NonBlankLines(const QString& aText) {
  QStringList lines;
  for (const QString& line : SplitTextLines(aText))
    if (!IsBlank(line)) lines << line.trimmed();
  return lines;
}

// The object is added at the origin on top of the z order and then moved and sized to aRect. Width
// and height are at least 1, so an empty rectangle still gives an object with a size.
TDrawObject* AddObject(TKalenoDrawer& aDrawer, TDrawObjectClass aClass, const QRect& aRect) {
  TDrawObject* item = aDrawer.AddPlaced(aClass, QPoint(0, 0), aDrawer.DrawList().TopZOrder(), true);
  item->X = aRect.x();
  item->Y = aRect.y();
  item->Width = std::max(1, aRect.width());
  item->Height = std::max(1, aRect.height());
  return item;
}

// A left-aligned text object drawing aText from the top of aRect.
TDrawObject* AddText(TKalenoDrawer& aDrawer, const QRect& aRect, const QString& aText,
                     const TFont& aFont, const QString& aName, int aAlignment = taLeftJustify) {
  TDrawObject* item = AddObject(aDrawer, TTextObject::StaticClass(), aRect);
  item->LayerIndex = kTextLayer;
  // The caption passes through KatalGenLiteral, so a "%" or "<nic>" in the text is shown as
  // written instead of being acted on.
  item->PrimaryCaption = KatalGenLiteral(aText);
  item->PrimaryFont = aFont;
  item->Alignment = aAlignment;
  item->InSize = 0;
  item->OutSize = 0;
  item->Color = kTextColor;
  item->Name = aName;
  return item;
}

// A filled block (a frame with an inner size draws filled).
TDrawObject* AddBlock(TKalenoDrawer& aDrawer, const QRect& aRect, quint32 aColor, int aLayer) {
  TDrawObject* item = AddObject(aDrawer, TFrame::StaticClass(), aRect);
  item->LayerIndex = aLayer;
  item->InSize = 1;
  item->OutSize = 0;
  item->Color = aColor;
  return item;
}

// Splits aLines greedily into runs whose height (by aHeightOf) stays within
// aHeight; a single line taller than that is a run of its own.
template <class THeightOf>
std::vector<QStringList> SplitLines(const QStringList& aLines, int aHeight, THeightOf aHeightOf) {
  // Runs are collected in order, and every line lands in exactly one run.
  std::vector<QStringList> runs;
  QStringList run;
  for (const QString& line : aLines) {
    QStringList tried = run;
    tried << line;
    // aHeightOf receives the trial run and whether it would be the first run. Example with a limit
    // of 120 and 50 per line: [a] is 50 and [a,b] is 100, but [a,b,c] is 150, so [a,b] is pushed
    // and c starts a new run. The !run.isEmpty() test lets a line that is too tall on its own
    // still start a run.
    if (!run.isEmpty() && aHeightOf(tried, runs.empty()) > aHeight) {
      runs.push_back(run);
      run = QStringList{line};
    } else {
      run = tried;
    }
  }
  if (!run.isEmpty()) runs.push_back(run);
  return runs;
}

} // namespace

// ---- settings and measuring ------------------------------------------------

namespace {

// Both fonts use one face; the primary one is bold and the secondary one is regular.
TKatalGenSettings MakeSettings(const char* aFace, int aPrimSize, int aSecSize, int aColumns,
                               int aLeft, int aTop, int aRight, int aBottom) {
  TKatalGenSettings s;
  s.PrimFont = MakeFont(aFace, aPrimSize, true);
  s.SecFont = MakeFont(aFace, aSecSize, false);
  s.Columns = aColumns;
  s.MarginLeft = aLeft;
  s.MarginTop = aTop;
  s.MarginRight = aRight;
  s.MarginBottom = aBottom;
  return s;
}

} // namespace

TKatalGenSettings PoemGenSettings(bool bPreview) {
  // Poems use two columns in the preview and three in the output.
  return MakeSettings("Times New Roman", 14, 14, bPreview ? 2 : 3, 150, 180, 60, 120);
}

TKatalGenSettings ManualGenSettings(bool bPreview) {
  // The manual preview uses one column and larger type; the output uses two columns and wider
  // bottom and right margins.
  return bPreview ? MakeSettings("Cambria", 16, 16, 1, 180, 180, 80, 120)
                  : MakeSettings("Cambria", 12, 13, 2, 120, 180, 90, 150);
}

// Converts both settings fonts to document size in one step, so measuring and painting use the
// same sizes.
TKatalGenFonts KatalGenFonts(const TKatalGenSettings& aSettings) {
  return {DocumentFont(aSettings.PrimFont), DocumentFont(aSettings.SecFont)};
}

// Lays the text out in a box aWidth wide and 1<<24 high, so nothing is clipped. The height is the
// top of the last line plus one line height. Empty or all-blank text, and widths under 4, give 0.
int KatalGenTextHeight(const TFont& aFont, const QString& aText, int aWidth) {
  // Text is measured in its literal form, the same form AddText paints, so inserted zero-width
  // spaces count in the line breaking.
  const QString text = KatalGenLiteral(aText).trimmed();
  if (text.isEmpty() || aWidth < 4) return 0;
  const TQtLayoutFont font(LayoutQFont(aFont));
  const QRect rect(0, 0, aWidth, 1 << 24);
  const TTextBlockLayout layout =
      LayoutTextBlock(font, 0, 0, false, taLeftJustify, 0, text, rect, rect);
  if (layout.Lines.isEmpty()) return 0;
  // A single line is at least the font's own text height, even when the layout reports a smaller
  // line height.
  if (layout.Lines.size() == 1) return std::max(font.TextHeight(), layout.LineHeight);
  return layout.Lines.last().Y + layout.LineHeight;
}

QString KatalGenLiteral(const QString& aText) {
  // A zero-width space after every "%" keeps "%NAME%" from being a
  // placeholder; the "<nic>" marker is broken up the same way.
  QString text = aText;
  text.replace(u'%', QStringLiteral("%\u200B"));
  text.replace(QStringLiteral("<nic>"), QStringLiteral("<\u200Bnic>"), Qt::CaseInsensitive);
  // The same break is applied to the four-character sequence backslash r backslash n, whatever its
  // case.
  text.replace(QStringLiteral("\\r\\n"), QStringLiteral("\\\u200Br\\n"), Qt::CaseInsensitive);
  return text;
}

// ---- items -----------------------------------------------------------------

void TKatalGenItem::Calculate(int, const TKatalGenFonts&) {}
// The base item measures and paints nothing. An empty result from SplitToFit means "cannot split",
// and Generate then keeps the item whole.
void TKatalGenItem::Paint(TKalenoDrawer&, const TKatalGenFonts&) const {}
std::vector<std::unique_ptr<TKatalGenItem>> TKatalGenItem::SplitToFit(int, int,
                                                                      const TKatalGenFonts&) const {
  return {};
}

namespace {

// The contents' fonts: the second font a little smaller, its page numbers
// bold; one line fits either.
struct TObsahFonts {
  // Number is the bold form of Text. LineHeight is the taller of the two for one line, so the
  // number boxes can be one line high.
  TFont Text, Number;
  int LineHeight = 0;
};

TObsahFonts ObsahFonts(const TKatalGenFonts& aFonts, int aWidth) {
  TObsahFonts f;
  f.Text = aFonts.Sec;
  // Contents text is three sizes smaller than the secondary font, but never below 1.
  f.Text.Size = std::max(1, f.Text.Size - 3);
  f.Number = f.Text;
  f.Number.SetStyle(fsBold, true);
  // The sample has an accented capital and descenders, so the measured height covers the full
  // vertical extent of a line.
  f.LineHeight = std::max(KatalGenTextHeight(f.Text, QStringLiteral("Šjq"), aWidth),
                          KatalGenTextHeight(f.Number, QStringLiteral("Šjq"), aWidth));
  return f;
}

} // namespace

namespace {

// A contents line from left to right: the text (indented by level), the
// poem's number, the page number, then a gutter, so that the page number
// never runs into the next column's text.
constexpr int kObsahGutter = 60;
constexpr int kObsahPageWidth = 100;
constexpr int kObsahNumberWidth = 200;
constexpr int kObsahIndent = 80;
constexpr int kObsahMaxLevel = 4;

struct TObsahBoxes {
  QRect Text, Number, Page;
};

// Boxes are laid out from the right. With x=0, width 1000, level 1 and a number: right=940, page
// 840..940, number 640..840, text from 80 with width 640-20-80=540. Without a number the number
// box has width 0 at 840 and the text width is 740. Levels above 4 indent like level 4.
TObsahBoxes ObsahBoxes(const QRect& aLine, int aLevel, bool bNumber) {
  TObsahBoxes b;
  const int right = aLine.x() + aLine.width() - kObsahGutter;
  b.Page = QRect(right - kObsahPageWidth, aLine.y(), kObsahPageWidth, aLine.height());
  const int numberWidth = bNumber ? kObsahNumberWidth : 0;
  b.Number = QRect(b.Page.x() - numberWidth, aLine.y(), numberWidth, aLine.height());
  const int left = aLine.x() + std::clamp(aLevel, 0, kObsahMaxLevel) * kObsahIndent;
  b.Text = QRect(left, aLine.y(), std::max(4, b.Number.x() - kItemGap - left), aLine.height());
  return b;
}

} // namespace

void TKatalGenItemObsah::Calculate(int aWidth, const TKatalGenFonts& aFonts) {
  const TObsahFonts f = ObsahFonts(aFonts, aWidth);
  // A height of 1 is used only to get the text box width; the real height comes from the measured
  // text.
  const TObsahBoxes b = ObsahBoxes(QRect(0, 0, aWidth, 1), Level, FCislo > 0);
  const int height = KatalGenTextHeight(f.Text, FClanek, b.Text.width());
  // A line is at least one contents line high, even when its text is empty.
  NeedRect.setRect(0, 0, aWidth, std::max(height, f.LineHeight));
}

void TKatalGenItemObsah::Paint(TKalenoDrawer& aDrawer, const TKatalGenFonts& aFonts) const {
  const QRect& r = PositionRect;
  const TObsahFonts f = ObsahFonts(aFonts, r.width());
  const TObsahBoxes b = ObsahBoxes(r, Level, FCislo > 0);
  // Every object of one line carries the name "obsah:" plus the page number.
  const QString name = QStringLiteral("obsah:%1").arg(FStranka);
  AddText(aDrawer, b.Text, FClanek, f.Text, name);
  if (FCislo > 0)
    AddText(aDrawer, QRect(b.Number.topLeft(), QSize(b.Number.width(), f.LineHeight)),
            QStringLiteral("číslo %1").arg(FCislo), f.Text, name, taRightJustify);
  AddText(aDrawer, QRect(b.Page.topLeft(), QSize(b.Page.width(), f.LineHeight)),
          QString::number(FStranka), f.Number, name, taRightJustify);
}

QString TKatalGenItemPoem::Title() const {
  // The heading combines the poem number, a note for men-only or women-only poems, and a
  // continuation mark when FContinued is set.
  QString title = QStringLiteral("číslo %1").arg(FPoemNumber);
  if (FGender == TPoemGender::Men) title += QStringLiteral(" – pouze pro muže");
  if (FGender == TPoemGender::Fem) title += QStringLiteral(" – pouze pro ženy");
  if (FContinued) title += QStringLiteral(" (pokračování)");
  return title;
}

void TKatalGenItemPoem::Calculate(int aWidth, const TKatalGenFonts& aFonts) {
  // The heading block reserves two primary-font lines: the heading and the space below it.
  NadpisHeight = 2 * KatalGenTextHeight(aFonts.Prim, QStringLiteral("Šjq"), aWidth);
  // Lines are joined with CRLF, so each poem line starts a new layout line.
  const int text = KatalGenTextHeight(aFonts.Sec, FPoem.join(QStringLiteral("\r\n")), aWidth);
  NeedRect.setRect(0, 0, aWidth, NadpisHeight + text);
}

void TKatalGenItemPoem::Paint(TKalenoDrawer& aDrawer, const TKatalGenFonts& aFonts) const {
  const QRect& r = PositionRect;
  const QString name = QStringLiteral("poem:%1").arg(FPoemNumber);
  AddText(aDrawer, QRect(r.x(), r.y(), r.width(), NadpisHeight), Title(), aFonts.Prim, name);
  // The body starts below the heading block and gets the height that Calculate measured.
  AddText(aDrawer, QRect(r.x(), r.y() + NadpisHeight, r.width(), NeedRect.height() - NadpisHeight),
          FPoem.join(QStringLiteral("\r\n")), aFonts.Sec, name);
}

std::vector<std::unique_ptr<TKatalGenItem>>
TKatalGenItemPoem::SplitToFit(int aWidth, int aHeight, const TKatalGenFonts& aFonts) const {
  const int nadpis = 2 * KatalGenTextHeight(aFonts.Prim, QStringLiteral("Šjq"), aWidth);
  // Every part gets the same heading height, so the first-run flag is not needed here.
  const auto runs = SplitLines(FPoem, aHeight, [&](const QStringList& aRun, bool) {
    return nadpis + KatalGenTextHeight(aFonts.Sec, aRun.join(QStringLiteral("\r\n")), aWidth);
  });
  std::vector<std::unique_ptr<TKatalGenItem>> parts;
  // Fewer than two runs means the poem cannot be broken further, so an empty list is returned and
  // the poem stays whole.
  if (runs.size() < 2) return parts;
  for (size_t i = 0; i < runs.size(); ++i) {
    auto part = std::make_unique<TKatalGenItemPoem>();
    part->FPoem = runs[i];
    part->FPoemNumber = FPoemNumber;
    part->FGender = FGender;
    // Every part after the first is marked as a continuation; a poem that was already continued
    // keeps the mark on all parts.
    part->FContinued = FContinued || i > 0;
    part->PageCaption = PageCaption;
    // Only the first part carries the contents entry and the page or column break, so the contents
    // list the poem once, at the page where it starts.
    if (i == 0) {
      part->ObsahCaption = ObsahCaption;
      part->ObsahLevel = ObsahLevel;
      part->ObsahNumber = ObsahNumber;
      part->fNewPage = fNewPage;
      part->fNewColumn = fNewColumn;
    }
    part->Calculate(aWidth, aFonts);
    parts.push_back(std::move(part));
  }
  return parts;
}

int TKatalGenItemManual::Indent(int aColumns) const {
  // Headers are not indented; other items get 100 divided by the column count, e.g. 33 with three
  // columns.
  return Header ? 0 : 100 / std::max(1, aColumns);
}

namespace {

constexpr int kPartGap = 20;            // between a manual block's text runs and pictures
constexpr int kMaxPictureHeight = 1400; // a screenshot takes at most about half a page
constexpr int kPictureDpi = 150;        // a small picture is not blown up beyond this
constexpr int kNotePadding = 20;
// Page units per inch; together with kPictureDpi this turns pixels into page units.
constexpr int kUnitsPerInch = 254;

// The size on the page of the manual picture aName fitted to aWidth; empty
// when the program carries no readable picture of that name.
QSize ManualPictureSizeOnPage(const QString& aName, int aWidth) {
  // Only the image header is read, to get the pixel size; no pixels are decoded.
  QByteArray bytes = ManualPicture(aName);
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  QImageReader reader(&in);
  const QSize pixels = reader.size();
  if (!pixels.isValid() || pixels.isEmpty()) return {};
  // The natural width at 150 dpi, capped at aWidth. Example: 600x400 px gives 600*254/150=1016;
  // with aWidth 800, w=800 and h=800*400/600=533. The qint64 products keep large pictures from
  // overflowing int.
  int w = std::max(1, std::min(aWidth, pixels.width() * kUnitsPerInch / kPictureDpi));
  int h = std::max(1, int(qint64(w) * pixels.height() / pixels.width()));
  // A picture still taller than the cap is shrunk to 1400 high, and its width is recomputed to
  // keep its proportions.
  if (h > kMaxPictureHeight) {
    h = kMaxPictureHeight;
    w = std::max(1, int(qint64(h) * pixels.width() / pixels.height()));
  }
  return {w, h};
}

QString WithoutNic(QString aText) {
  // Removes the marker, matching its case exactly, before measuring or painting.
  return aText.remove(QStringLiteral("<nic>"));
}

// The manual picture as an image object, the picture itself carried inside the
// page at the resolution the page needs; false when it cannot be read.
bool AddManualPicture(TKalenoDrawer& aDrawer, const QRect& aRect, const QString& aName,
                      const QString& aObjectName) {
  QImage image;
  if (!image.loadFromData(ManualPicture(aName)) || image.isNull()) return false;
  // The pixel width the rectangle needs at 150 dpi: 800 units gives 800*150/254=472 px. Wider
  // images are scaled down to it; narrower ones are kept as they are.
  const int pixels = std::max(1, aRect.width() * kPictureDpi / kUnitsPerInch);
  if (image.width() > pixels) image = image.scaledToWidth(pixels, Qt::SmoothTransformation);
  TBitmap32 bitmap;
  bitmap.AssignImage(image);
  // A name of its own, so that no picture of the user's folders stands in for it.
  const QString stored = QStringLiteral("manual-") + aName;
  // The bitmap is stored in this page's picture store, and the image object refers to it only by
  // the stored name.
  aDrawer.FPictureStore.AddBitmap(stored, bitmap, QString());
  TDrawObject* item = AddObject(aDrawer, TImageObject::StaticClass(), aRect);
  item->LayerIndex = kTextLayer;
  item->ImageName = stored;
  item->OutSize = 0; // the rectangle already has the picture's proportions
  item->Name = aObjectName;
  return true;
}

} // namespace

QString KatalGenMissingPicture(const QString& aName) {
  return QStringLiteral("Obrázek „%1“ se nepodařilo načíst.").arg(aName);
}

void TKatalGenItemManual::Calculate(int aWidth, const TKatalGenFonts& aFonts) {
  TFont prim = aFonts.Prim;
  // Header captions use a primary font 1.22 times larger, as Paint does.
  if (Header) prim.Size = Rnd(prim.Size * 1.22);
  // Narrowed by 100 for a coloured block and by 100 for a non-header item.
  const int width = std::max(4, aWidth - (FManColor ? 100 : 0) - (Header ? 0 : 100));
  NadpisHeight =
      KatalGenTextHeight(prim, FManCaption.isEmpty() ? QStringLiteral("...") : FManCaption, width);
  fParts.clear();
  QStringList run;
  // Collects the lines between pictures into one text part. A run that is blank once "<nic>" is
  // removed is dropped, so a run holding only the marker takes no room.
  auto flush = [&] {
    const QString text = run.join(QStringLiteral("\r\n"));
    run.clear();
    if (IsBlank(WithoutNic(text))) return;
    fParts.push_back({text, {}, {}, KatalGenTextHeight(aFonts.Sec, WithoutNic(text), width)});
  };
  for (const QString& line : FMan) {
    // A line that names a picture, as ManualPictureName reads it, ends the current text run and
    // becomes a part of its own.
    const QString picture = ManualPictureName(line);
    if (picture.isEmpty()) {
      run << line;
      continue;
    }
    flush();
    TPart part{{}, picture, ManualPictureSizeOnPage(picture, width), 0};
    // When the size is unknown, the part gets the height of the missing-picture note: the note
    // text measured at the width less both paddings, plus 40. Paint draws the note in the same
    // box.
    part.Height = part.Size.isEmpty()
                      ? KatalGenTextHeight(aFonts.Sec, KatalGenMissingPicture(picture),
                                           std::max(4, width - 2 * kNotePadding)) +
                            2 * kNotePadding
                      : part.Size.height();
    fParts.push_back(part);
  }
  flush();
  int height = 0;
  // Parts are stacked with kPartGap between them: text 300 and picture 500 give 300+20+500=820.
  for (const TPart& part : fParts) height += (height > 0 ? kPartGap : 0) + part.Height;
  // With any parts, the body is at least half the caption height; with none it is 0. NeedRect adds
  // 40 below the body.
  TextHeight = height > 0 ? std::max(NadpisHeight / 2, height) : 0;
  NeedRect.setRect(0, 0, aWidth, NadpisHeight + TextHeight + 40);
}

void TKatalGenItemManual::Paint(TKalenoDrawer& aDrawer, const TKatalGenFonts& aFonts) const {
  const QRect& pos = PositionRect;
  // Non-header items are indented by 50 here.
  const int indent = Header ? 0 : 100 / 2;
  QRect area = pos.adjusted(indent, 0, 0, 0);
  if (FManColor) {
    // A marked block: a tinted field behind the text.
    const int alpha = int(FManColor >> 24);
    auto towards = [alpha](int aWhite, int aTo) { return aWhite + (aTo - aWhite) * alpha / 100; };
    const quint32 tint = 0xD0000000u | (quint32(towards(255, (FManColor >> 16) & 0xFF)) << 16) |
                         (quint32(towards(255, (FManColor >> 8) & 0xFF)) << 8) |
                         quint32(towards(255, FManColor & 0xFF));
    // The block stops 10 above the item's bottom. The text inside is inset by 50 on the sides and
    // by 10 at the top and bottom.
    TDrawObject* block = AddBlock(aDrawer, area.adjusted(0, 0, 0, -10), tint, kBlockLayer);
    block->Name = FManCode;
    area.adjust(50, 10, -50, -10);
  }
  TFont prim = aFonts.Prim;
  if (Header) prim.Size = Rnd(prim.Size * 1.22);
  const QString caption = FManCaption.isEmpty() ? QStringLiteral("...") : FManCaption;
  const int width = std::max(4, area.width());
  TDrawObject* title =
      AddText(aDrawer, QRect(area.x(), area.y(), width, NadpisHeight), caption, prim, FManCode);
  // Drawn in red when the item has no parts or its caption is just its code name.
  if (fParts.empty() || caption == FManCode)
    title->Color = 0xFFC00000u; // a page still to be written
  // A header without a coloured block gets a 2-unit dark rule just below its caption.
  if (Header && !FManColor)
    AddBlock(aDrawer, QRect(area.x(), area.y() + NadpisHeight + 2, width, 2), 0xE0202020u,
             kTextLayer)
        ->Name = FManCode;
  // Parts start 10 below the caption.
  int y = area.y() + NadpisHeight + 10;
  for (const TPart& part : fParts) {
    // A lone part is stretched to TextHeight, so the minimum of half the caption height applies to
    // its box as well.
    const int height = fParts.size() == 1 ? std::max(part.Height, TextHeight) : part.Height;
    if (part.Picture.isEmpty()) {
      AddText(aDrawer, QRect(area.x(), y, width, height), WithoutNic(part.Text), aFonts.Sec,
              FManCode);
    } else if (part.Size.isEmpty() ||
               !AddManualPicture(aDrawer, QRect(QPoint(area.x(), y), part.Size), part.Picture,
                                 FManCode)) {
      // A framed note instead of the picture, so the reader knows what is missing.
      const QRect note(area.x(), y, width, part.Height);
      TDrawObject* frame = AddObject(aDrawer, TFrame::StaticClass(), note);
      frame->LayerIndex = kBlockLayer;
      // Drawn as an outline (InSize -1, OutSize 2), like the preview margins, and not as a filled
      // block.
      frame->InSize = -1;
      frame->OutSize = 2;
      frame->Color = 0xFF808080u;
      frame->Name = FManCode;
      AddText(aDrawer, note.adjusted(kNotePadding, kNotePadding, -kNotePadding, -kNotePadding),
              KatalGenMissingPicture(part.Picture), aFonts.Sec, FManCode)
          ->Color = 0xFF606060u;
    }
    // Advances by the measured height, whichever branch drew the part.
    y += part.Height + kPartGap;
  }
}

std::vector<std::unique_ptr<TKatalGenItem>>
TKatalGenItemManual::SplitToFit(int aWidth, int aHeight, const TKatalGenFonts& aFonts) const {
  std::vector<std::unique_ptr<TKatalGenItem>> parts;
  // Builds and measures one part. Only the first part keeps the caption unchanged, the header
  // style, the contents entry and the breaks; the others get the continuation suffix.
  auto make = [&](const QStringList& aLines, bool bFirst) {
    auto part = std::make_unique<TKatalGenItemManual>();
    part->FMan = aLines;
    part->FManCaption = bFirst ? FManCaption : FManCaption + QStringLiteral(" (pokračování)");
    part->FManColor = FManColor;
    part->FManCode = FManCode;
    part->Header = Header && bFirst;
    part->FContinued = !bFirst;
    part->PageCaption = PageCaption;
    if (bFirst) {
      part->ObsahCaption = ObsahCaption;
      part->ObsahLevel = ObsahLevel;
      part->ObsahNumber = ObsahNumber;
      part->fNewPage = fNewPage;
      part->fNewColumn = fNewColumn;
    }
    part->Calculate(aWidth, aFonts);
    return part;
  };
  // Each trial run is measured by building a whole trial item, so pictures, notes, caption and
  // padding all count toward the limit. The first-run flag makes the first run be measured with
  // the header caption.
  const auto runs = SplitLines(FMan, aHeight, [&](const QStringList& aRun, bool bFirst) {
    return make(aRun, bFirst)->NeedRect.height();
  });
  // One run means the block cannot be split, so an empty list keeps it whole.
  if (runs.size() < 2) return parts;
  for (size_t i = 0; i < runs.size(); ++i) parts.push_back(make(runs[i], i == 0));
  return parts;
}

// ---- preparing items ---------------------------------------------------------

TKatalGenItems PreparePoemItems(const TLibraryEntry* aPoems, bool bAll, bool bMen, bool bFem) {
  TKatalGenItems items;
  // A null entry gives no items.
  if (!aPoems) return items;
  // Skips lines whose key is 0 or less or whose text is blank. The key becomes both the poem
  // number and the contents number, and the first non-blank line becomes the contents caption.
  auto take = [&](const TKeyedLines& aList, TPoemGender aGender) {
    for (const TKeyedLine& line : aList.Lines()) {
      if (line.Key <= 0 || IsBlank(line.Text)) continue;
      auto poem = std::make_unique<TKatalGenItemPoem>();
      poem->FPoem = NonBlankLines(ChoiceTextToValue(line.Text));
      if (poem->FPoem.isEmpty()) continue;
      poem->FPoemNumber = line.Key;
      poem->FGender = aGender;
      poem->ObsahCaption = poem->FPoem.first();
      poem->ObsahNumber = line.Key;
      // Index is the item's position across all three lists, which are taken in the order all,
      // men, women.
      poem->Index = int(items.size());
      items.push_back(std::move(poem));
    }
  };
  if (bAll) take(aPoems->AllText, TPoemGender::All);
  if (bMen) take(aPoems->MenText, TPoemGender::Men);
  if (bFem) take(aPoems->FemText, TPoemGender::Fem);
  return items;
}

TKatalGenItems PreparePoemItems(const TParteLibrary& aLibrary, bool bAll, bool bMen, bool bFem) {
  // Reads the library entry named kPoemEntryName.
  return PreparePoemItems(aLibrary.GetItems(QStringView(kPoemEntryName)), bAll, bMen, bFem);
}

namespace {

// "fOkno.bTlacitko" gives "fOkno"; a name without a dot is returned whole.
QString PartBeforeFirstDot(const QString& aName) {
  const qsizetype dot = aName.indexOf(u'.');
  return dot < 0 ? aName : aName.left(dot);
}

// "fOkno.bTlacitko" gives "bTlacitko"; a name without a dot is returned whole.
QString PartAfterLastDot(const QString& aName) {
  const qsizetype dot = aName.lastIndexOf(u'.');
  return dot < 0 ? aName : aName.mid(dot + 1);
}

// Mixes each channel as base+(colour-base)*percent/100. Black into 0xF0 at 25 gives 240-60=180.
// The result has no alpha byte.
quint32 MixInto(quint32 aColor, quint32 aBase, int aPercent) {
  auto channel = [&](int aShift) {
    const int c = int((aColor >> aShift) & 0xFF), b = int((aBase >> aShift) & 0xFF);
    return quint32(b + (c - b) * aPercent / 100) << aShift;
  };
  return channel(16) | channel(8) | channel(0);
}

// Whether the manual page aName is a topic of the page aParent: a chapter's
// topic ("a1001" of "a1000"), a topic of a chapter made for a group of
// controls ("panZaver.b1" of "panZaver0000") or a control of a window
// ("fOkno.bTlacitko" of "fOkno").
bool IsManualTopicUnder(const QString& aName, const QString& aParent) {
  // A page is never a topic of itself.
  if (aName.compare(aParent, Qt::CaseInsensitive) == 0) return false;
  static const QRegularExpression chapter(QStringLiteral("^a(\\d)000$"),
                                          QRegularExpression::CaseInsensitiveOption);
  // A chapter "aN000" claims every "aN" followed by three digits, so "a1000" claims "a1001" but
  // not "a2001".
  if (const auto m = chapter.match(aParent); m.hasMatch())
    return QRegularExpression(QStringLiteral("^a%1\\d{3}$").arg(m.captured(1)),
                              QRegularExpression::CaseInsensitiveOption)
        .match(aName)
        .hasMatch();
  if (aParent.contains(QStringLiteral("0000"))) {
    // The parent with "0000" removed and commas turned into dots, e.g. "panZaver0000" gives
    // "panZaver". The child must be longer than this stem and start with it.
    const QString stem = QString(aParent).remove(QStringLiteral("0000")).replace(u',', u'.');
    return !IsBlank(stem) && aName.size() > stem.size() &&
           aName.startsWith(stem, Qt::CaseInsensitive);
  }
  return aName.startsWith(aParent + u'.', Qt::CaseInsensitive);
}

// The colour of a marked block (alpha 0x20), or 0 for plain text.
quint32 ManualColor(const TManualEntry& aEntry, const QString& aCaption) {
  // The first matching rule wins: a caption starting with "pozor" gives dark red, "!" or "?" gives
  // dark blue, ":" gives dark green, the recommendation caption gives a grey mix, and a ".popis"
  // component gives a yellow mix. Paint reads the alpha 0x20 as 32 percent.
  constexpr quint32 kDialog = 0xF0F0F0u, kWindowText = 0x000000u, kAlpha = 0x20000000u;
  if (aCaption.toLower().startsWith(QStringLiteral("pozor"))) return kAlpha | 0x8B0000u;
  if (aCaption.contains(u'!') || aCaption.contains(u'?')) return kAlpha | 0x00008Bu;
  if (aCaption.contains(u':')) return kAlpha | 0x006400u;
  if (aCaption.compare(QStringLiteral("doporučení"), Qt::CaseInsensitive) == 0)
    return kAlpha | MixInto(kWindowText, kDialog, 25);
  if (aEntry.ComponentName.contains(QStringLiteral(".popis"), Qt::CaseInsensitive))
    return kAlpha | MixInto(0xFFFF00u, kDialog, 35);
  return 0;
}

} // namespace

TKatalGenItems PrepareManualItems(TParteLibrary& aLibrary, bool bAllowEmptyItems) {
  auto hasText = [](const TManualEntry* aEntry) {
    return IsNotBlank(aEntry->AllText.join(QStringLiteral("\r\n")));
  };
  std::vector<TManualEntry*> candidates;
  for (int i = 0; i < aLibrary.ManualCount(); ++i) {
    TManualEntry* entry = aLibrary.GetManual(i);
    // Only entries ordered 0..99 take part. Without bAllowEmptyItems, an entry must also have
    // text.
    if (entry->Poradi < 0 || entry->Poradi > 99) continue;
    if (bAllowEmptyItems || hasText(entry)) candidates.push_back(entry);
  }
  if (bAllowEmptyItems) {
    // A chapter page for every group of controls that has none yet.
    const auto given = candidates;
    for (const TManualEntry* entry : given) {
      const QString& name = entry->ComponentName;
      // Skips names starting with a lowercase "a", names containing "00" and description pages, so
      // chapters are not made for chapters.
      if (name.startsWith(u'a') || name.contains(QStringLiteral("00")) ||
          name.contains(QStringLiteral(".popis"), Qt::CaseInsensitive))
        continue;
      // The stem is the name up to its last dot, with trailing blanks and dots removed.
      QString stem = name.left(std::max<qsizetype>(0, name.lastIndexOf(u'.')));
      while (stem.endsWith(u' ') || stem.endsWith(u'.')) stem.chop(1);
      if (IsBlank(stem) || stem.contains(QStringLiteral("00")) ||
          stem.contains(QStringLiteral(".popis"), Qt::CaseInsensitive))
        continue;
      // The last character of the stem is replaced by "0000": "fOkno1.bX" gives "fOkno0000".
      const QString chapter = stem.chopped(1) + QStringLiteral("0000");
      if (aLibrary.GetManuals(chapter)) continue;
      // The library is changed here: the new chapter entry is created and its code is used as its
      // caption.
      TManualEntry* created = aLibrary.CreateNewManual(chapter, true);
      created->fCaption = chapter;
      candidates.push_back(created);
    }
  }
  QCollator collator(QLocale(QLocale::Czech, QLocale::CzechRepublic));
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // Sorted by order number, then by group, then by full name, then by caption, using
  // case-insensitive Czech collation. The sort is stable, so ties keep their library order.
  std::stable_sort(candidates.begin(), candidates.end(), [&](TManualEntry* a, TManualEntry* b) {
    if (a->Poradi != b->Poradi) return a->Poradi < b->Poradi;
    if (int c = collator.compare(PartBeforeFirstDot(a->ComponentName),
                                 PartBeforeFirstDot(b->ComponentName)))
      return c < 0;
    if (int c = collator.compare(a->ComponentName, b->ComponentName)) return c < 0;
    return collator.compare(a->Caption(), b->Caption()) < 0;
  });

  TKatalGenItems items;
  QStringList seen;
  QString previousGroup, previousCaption;
  // The outline's open entries (name, level), the outermost first.
  std::vector<std::pair<QString, int>> open;
  int sinceGroupChange = 0;
  for (TManualEntry* entry : candidates) {
    const QString text = entry->AllText.join(QStringLiteral("\r\n"));
    if (!bAllowEmptyItems) {
      if (IsBlank(text)) continue;
      // Duplicate texts are dropped, compared after trimming, removing spaces and applying
      // SearchForm. Pages that hold only "<nic>" are never treated as duplicates.
      if (text.trimmed() != QStringLiteral("<nic>")) {
        const QString print = SearchForm(QString(text.trimmed()).remove(u' '));
        if (seen.contains(print)) continue;
        seen << print;
      }
    }
    const QString& name = entry->ComponentName;
    const QString group = PartBeforeFirstDot(name);
    auto item = std::make_unique<TKatalGenItemManual>();
    // The group is compared case-insensitively. The first item never counts as a change.
    const bool groupChanged = !items.empty() && group.compare(previousGroup, Qt::CaseInsensitive);
    // A new group starts a column only when at least two items have followed the previous change,
    // so short groups share a column.
    if (groupChanged && sinceGroupChange >= 2) item->fNewColumn = true;
    // A new chapter of the numbered ones (a1..., a2...) starts a page.
    const bool chapter =
        group.size() >= 2 && group[0] == u'a' && group[1] >= u'0' && group[1] <= u'4';
    if (chapter && groupChanged &&
        group.left(2).compare(previousGroup.left(2), Qt::CaseInsensitive))
      item->fNewPage = true;
    // Chapter pages named with "0000" always start a column.
    if (name.contains(QStringLiteral("0000"))) item->fNewColumn = true;
    // The counter is 0 on the item where the group changes and grows by one on each item after it.
    sinceGroupChange = groupChanged ? 0 : sinceGroupChange + 1;
    previousGroup = group;

    item->FMan = SplitTextLines(text);
    QString caption = entry->Caption().trimmed();
    item->FManCaption = caption.isEmpty() ? PartAfterLastDot(name) : caption;
    item->FManCode = name;
    // An item is a header when it starts a page or column, is a chapter page, or is the first
    // item.
    item->Header = item->fNewPage || item->fNewColumn || name.contains(QStringLiteral("0000")) ||
                   items.empty();
    if (item->Header) item->PageCaption = caption.isEmpty() ? name : caption;
    item->FManColor = ManualColor(*entry, item->FManCaption);
    if (item->FManColor) {
      // Coloured blocks keep their caption unchanged and get no contents entry or outline level.
      // They also leave previousCaption alone, so the next item is shortened against the last
      // plain caption.
      item->FMan << QStringLiteral("<nic>");
    } else {
      QString shown = item->FManCaption;
      if (!previousCaption.isEmpty() && !item->Header) {
        QString reduced = shown;
        // Text repeated from the previous caption is removed, e.g. "Tisk" before "Tisk obálky"
        // leaves "obálky". If only blanks would remain, the full caption is kept.
        reduced.remove(previousCaption, Qt::CaseInsensitive);
        if (IsNotBlank(reduced)) shown = reduced.trimmed();
      }
      if (!item->Header) {
        // Button and editor pages get a prefix naming their kind, unless the caption already
        // contains it in search form.
        const QString kind = PartAfterLastDot(name).toLower();
        QString prefix;
        if (kind.startsWith(u'b')) prefix = QStringLiteral("Tlačítko");
        if (kind.startsWith(u'e')) prefix = QStringLiteral("Editor");
        if (!prefix.isEmpty() && !SearchForm(shown).contains(SearchForm(prefix)))
          shown = prefix + u' ' + shown;
      }
      // The contents name the topic as its page does, where the outline puts it.
      item->ObsahCaption = shown;
      while (!open.empty() && !IsManualTopicUnder(name, open.back().first)) open.pop_back();
      item->ObsahLevel = open.empty() ? 0 : open.back().second + 1;
      open.emplace_back(name, item->ObsahLevel);
      item->FManCaption = shown;
      // Pages without a dot in their name give the page caption.
      if (!name.contains(u'.')) item->PageCaption = shown;
      previousCaption = caption;
    }
    item->Index = int(items.size());
    items.push_back(std::move(item));
  }
  return items;
}

// ---- the table of contents ---------------------------------------------------

namespace {

// Leading blanks, tabs, line breaks, "-", ":" and no-break spaces removed.
QString StripLead(QStringView aText) {
  qsizetype i = 0;
  while (i < aText.size() && QStringView(u" \t\r\n-:\u00A0").contains(aText[i])) ++i;
  return aText.sliced(i).toString();
}

QString SentenceCase(const QString& aText) {
  QString text = aText.toLower();
  // Lowercases everything and then capitalises the first character only.
  if (!text.isEmpty()) text[0] = text[0].toUpper();
  return text;
}

bool BeginsWith(const QString& aText, const QString& aStart) {
  // An empty start never matches, so an empty previous line or group never shortens an entry.
  return !aStart.isEmpty() && aText.startsWith(aStart, Qt::CaseInsensitive);
}

} // namespace

TKatalGenItems BuildContents(std::vector<TKatalGenResult::TContentsLine> aEntries) {
  QCollator collator(QLocale(QLocale::Czech, QLocale::CzechRepublic));
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // The stable sort keeps equal texts in their page order.
  std::stable_sort(aEntries.begin(), aEntries.end(), [&](const auto& a, const auto& b) {
    return collator.compare(a.Text, b.Text) < 0;
  });
  TKatalGenItems items;
  QString previous, group;
  for (const auto& entry : aEntries) {
    const QString text = entry.Text.trimmed();
    if (text.isEmpty()) continue;
    QString shown = text;
    QString lead;
    // A poem's first line is shown whole: the family reads it as written.
    if (entry.Number > 0) {
      lead.clear();
    } else if (BeginsWith(text, previous) || BeginsWith(previous, text))
      lead = text.size() > previous.size() ? previous : QString();
    // Otherwise the current group head is tried as the shared part. Its text must be strictly
    // longer, so an exact repeat of the group is shown whole.
    if (lead.isEmpty() && entry.Number == 0 && BeginsWith(text, group) &&
        text.size() > group.size())
      lead = group;
    if (!lead.isEmpty()) {
      // "Tlačítko Tisk" followed by "Tlačítko Tisk obálky" gives the rest "obálky", shown as a
      // no-break space, four spaces and "Obálky". If nothing is left after the leading blanks and
      // dashes are stripped, the line is shown whole.
      const QString rest = StripLead(QStringView(text).sliced(lead.size()));
      shown = rest.isEmpty() ? text
                             : QString(QChar(0x00A0)) + QStringLiteral("    ") + SentenceCase(rest);
    } else {
      group = text;
    }
    previous = text;
    auto item = std::make_unique<TKatalGenItemObsah>();
    item->FClanek = shown;
    item->FStranka = entry.Page;
    item->FCislo = entry.Number;
    // Contents items are placed in columns, and the first one starts a new page.
    item->ForceColumnWay = 1;
    item->PageCaption = QStringLiteral("Obsah");
    item->fNewPage = items.empty();
    items.push_back(std::move(item));
  }
  return items;
}

// Keeps the order in which the pages produced the lines and clamps levels to 0..4.
TKatalGenItems BuildOutline(const std::vector<TKatalGenResult::TContentsLine>& aEntries) {
  TKatalGenItems items;
  for (const auto& entry : aEntries) {
    const QString text = entry.Text.trimmed();
    if (text.isEmpty()) continue;
    auto item = std::make_unique<TKatalGenItemObsah>();
    item->FClanek = text;
    item->FStranka = entry.Page;
    item->FCislo = entry.Number;
    item->Level = std::clamp(entry.Level, 0, kObsahMaxLevel);
    item->ForceColumnWay = 1;
    item->PageCaption = QStringLiteral("Obsah");
    item->fNewPage = items.empty();
    items.push_back(std::move(item));
  }
  return items;
}

// ---- the generator -----------------------------------------------------------

TKatalogGenerator::TKatalogGenerator(TKatalGenSettings aSettings)
    : fSettings(std::move(aSettings)) {
  // Margins are clamped to 0..kKatalGenMaxMargin and columns to 1..kKatalGenMaxColumns. Any column
  // way other than 2 (rows) becomes 1 (columns).
  auto margin = [](int& m) { m = std::clamp(m, 0, kKatalGenMaxMargin); };
  margin(fSettings.MarginLeft);
  margin(fSettings.MarginTop);
  margin(fSettings.MarginRight);
  margin(fSettings.MarginBottom);
  fSettings.Columns = std::clamp(fSettings.Columns, 1, kKatalGenMaxColumns);
  if (fSettings.ColumnWay != 2) fSettings.ColumnWay = 1;
}

QRect TKatalogGenerator::ContentRect() const {
  return RectLTRB(fSettings.MarginLeft, fSettings.MarginTop,
                  kKatalGenPageWidth - fSettings.MarginRight,
                  kKatalGenPageHeight - fSettings.MarginBottom);
}

namespace {

// One run of placing items on pages of a scratch catalogue.
class TPlacer {
public:
  // Holds references to the settings, template and page list, which must outlive the placer.
  TPlacer(const TKatalGenSettings& aSettings, const QRect& aContent, const QByteArray& aTemplate,
          int aPageBase, bool bPreview, TKalenoKatalog& aPages)
      : fSettings(aSettings), fFonts(KatalGenFonts(aSettings)), C(aContent), fTemplate(aTemplate),
        fPageBase(aPageBase), fPreview(bPreview), fPages(aPages) {}

  const TKatalGenFonts& Fonts() const { return fFonts; }

  void Place(TKatalGenItem& aItem) {
    // A page break closes the current page first. The next page then opens with this item's column
    // count and way, which hold for the whole page.
    if (aItem.fNewPage) ClosePage();
    if (!fOpen) OpenPage(aItem);
    if (fWay == 2)
      PlaceInRow(aItem);
    else
      PlaceInColumn(aItem);
  }

  void ClosePage();
  void AddPageNumber(TKalenoDrawer& aDrawer, int aNumber) const;
  std::vector<TKatalGenResult::TContentsLine> TakeContents() { return std::move(fContents); }

private:
  void OpenPage(const TKatalGenItem& aItem) {
    fOpen = true;
    fColumns = aItem.ForceColumns > 0 ? std::min(aItem.ForceColumns, kKatalGenMaxColumns)
                                      : fSettings.Columns;
    fWay = aItem.ForceColumnWay > 0 ? aItem.ForceColumnWay : fSettings.ColumnWay;
    // Integer division: a 2000-wide area in 3 columns gives 666 per column.
    fColumnWidth = C.width() / fColumns;
    fColumn = 0;
    fY = C.y();
    fOnPage.clear();
  }

  QRect Cell(int aColumn, int aY, int aHeight) const {
    // Each cell is the column width less the gap and is clipped to the content area, so a cell
    // never reaches past the bottom margin.
    return QRect(C.x() + aColumn * fColumnWidth, aY, fColumnWidth - kItemGap, aHeight)
        .intersected(C);
  }

  void PlaceInColumn(TKatalGenItem& aItem) {
    // Outside the late case, fNewColumn only adds the gap; the item stays in the current column.
    if (aItem.fNewColumn && fY > C.y()) fY += kNewColumnGap;
    const int h = aItem.NeedRect.height() + kItemGap;
    // An item at the top of a column is always placed there, even if it is taller than the column.
    // Otherwise, with the top at 180 and a 420-high slot, the item moves when fY+420 goes past the
    // bottom minus 10.
    const bool full = fY > C.y() && fY + h > RectBottom(C) - kBottomSlack;
    const bool late = aItem.fNewColumn && fY > C.y() && fY - C.y() > C.height() * 3 / 4;
    if (full || late) {
      fY = C.y();
      // Going past the last column closes the page and opens a new one using this item's settings.
      if (++fColumn >= fColumns) {
        ClosePage();
        OpenPage(aItem);
      }
    }
    aItem.PositionRect = Cell(fColumn, fY, aItem.NeedRect.height());
    fOnPage.push_back(&aItem);
    fY += h;
  }

  void PlaceInRow(TKatalGenItem& aItem) {
    // A row closes when it holds as many items as there are columns, or when a new-column item
    // arrives.
    if (int(fRow.size()) >= fColumns || (aItem.fNewColumn && !fRow.empty())) FlushRow();
    fRow.push_back(&aItem);
  }

public:
  void FlushRow() {
    if (fRow.empty()) return;
    int rowHeight = 0;
    for (const TKatalGenItem* item : fRow)
      rowHeight = std::max(rowHeight, item->NeedRect.height() + kItemGap);
    if (fY > C.y() && fY + rowHeight > RectBottom(C) - kBottomSlack) {
      // The row is taken out first, because ClosePage would otherwise flush the same row again. It
      // is then placed at the top of the new page, which is opened with the settings of the row's
      // first item.
      auto row = std::move(fRow);
      fRow.clear();
      ClosePage();
      OpenPage(*row.front());
      fRow = std::move(row);
    }
    for (size_t i = 0; i < fRow.size(); ++i) {
      fRow[i]->PositionRect = Cell(int(i), fY, fRow[i]->NeedRect.height());
      fOnPage.push_back(fRow[i]);
    }
    fY += rowHeight;
    fRow.clear();
  }

private:
  const TKatalGenSettings& fSettings;
  TKatalGenFonts fFonts;
  QRect C;
  const QByteArray& fTemplate;
  int fPageBase;
  bool fPreview;
  TKalenoKatalog& fPages;

  bool fOpen = false;
  int fColumns = 1, fWay = 1, fColumnWidth = 0, fColumn = 0, fY = 0;
  std::vector<TKatalGenItem*> fOnPage;
  std::vector<TKatalGenItem*> fRow;
  // The last page caption seen; pages whose items carry none use it.
  QString fRunningCaption;
  // Counts pages that actually held items; it provides the numbered fallback caption.
  int fGenerated = 0;
  std::vector<TKatalGenResult::TContentsLine> fContents;
};

void TPlacer::AddPageNumber(TKalenoDrawer& aDrawer, int aNumber) const {
  // Centred in the bottom margin; a margin too small for it gets it at the
  // page's foot.
  TFont font = fFonts.Sec;
  font.Size = std::max(1, font.Size - 3);
  const int height = KatalGenTextHeight(font, QStringLiteral("0123456789"), C.width());
  const int bottom = kKatalGenPageHeight - RectBottom(C);
  // With a bottom margin of 120 and a number 40 high, 120 is at least 60, so the number sits 40
  // below the content area.
  const int y = bottom >= height + 20 ? RectBottom(C) + (bottom - height) / 2
                                      : kKatalGenPageHeight - height - 10;
  constexpr int kWidth = 300;
  AddText(aDrawer, QRect(C.center().x() - kWidth / 2, y, kWidth, height), QString::number(aNumber),
          font, QString::fromLatin1(kKatalGenPageNumberName), taCenter);
}

void TPlacer::ClosePage() {
  // Rows are placed when full; the last one of the page goes now.
  if (fWay == 2 && !fRow.empty()) FlushRow();
  if (!fOpen) return;
  fOpen = false;
  // A page with no items is dropped without using a page number.
  if (fOnPage.empty()) return;
  ++fGenerated;
  // The page number counts the target's existing pages, so numbers match the final positions after
  // copying.
  const int number = fPageBase + fPages.Count() + 1;

  TKalenoDrawer drawer;
  // Each page is loaded from its own copy of the template. An unreadable template throws before
  // anything reaches the target.
  QByteArray data = fTemplate;
  QBuffer in(&data);
  in.open(QIODevice::ReadOnly);
  if (!drawer.LoadFromStream(in)) throw std::runtime_error("the page template cannot be read");
  drawer.SetEditing(true);

  QString first, last;
  for (TKatalGenItem* item : fOnPage) {
    item->Paint(drawer, fFonts);
    // Only items with a contents caption that does not contain "<nic>" give contents lines. Each
    // line records this page's number, which is also stored on the item.
    if (!IsBlank(item->ObsahCaption) && !ContainsText(item->ObsahCaption, u"<nic>")) {
      item->ObsahPage = number;
      fContents.push_back(
          {item->ObsahCaption.trimmed(), number, item->ObsahNumber, item->ObsahLevel});
    }
    if (!IsBlank(item->PageCaption)) {
      if (first.isEmpty()) first = item->PageCaption.trimmed();
      last = item->PageCaption.trimmed();
    }
  }
  // The caption is the first page caption when the first item has one, otherwise the last; then
  // the running caption; then the page counter as three digits, e.g. "007".
  QString caption = !fOnPage.front()->PageCaption.trimmed().isEmpty() ? first : last;
  if (caption.isEmpty()) caption = fRunningCaption;
  if (caption.isEmpty()) caption = QString::asprintf("%.3d", fGenerated);
  if (!last.isEmpty()) fRunningCaption = last;

  AddPageNumber(drawer, number);

  if (fPreview) {
    // The margins, outlined on the preview only.
    for (const QRect& r : {RectLTRB(-100, C.y(), kKatalGenPageWidth + 100, RectBottom(C)),
                           RectLTRB(C.x(), -100, RectRight(C), kKatalGenPageHeight + 100)}) {
      TDrawObject* frame = AddObject(drawer, TFrame::StaticClass(), r);
      frame->LayerIndex = kBlockLayer;
      frame->InSize = -1;
      frame->OutSize = 2;
      frame->Color = 0x60FF0000u;
    }
  }

  QBuffer out;
  out.open(QIODevice::WriteOnly);
  // The finished drawer is saved into a scratch page list. The target is touched only in Generate.
  drawer.SaveAllToStream(out);
  TKalenoKatalogPage* page = fPages.AddPage();
  page->SetPageData(out.data());
  page->SetPageOriginalFileName(caption + QStringLiteral(".kaleno"));
  page->SetCaption(caption);
  page->SetTabVisible(true);
  fOnPage.clear();
}

QByteArray BlankPage() {
  // An empty drawer saved as a document; Generate uses it when the settings give no template.
  TKalenoDrawer drawer;
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  drawer.SaveAllToStream(out);
  return out.data();
}

} // namespace

TKatalGenResult TKatalogGenerator::Generate(TKatalGenItems& aItems, TKalenoKatalog& aTarget,
                                            bool bPreview) {
  TKatalGenResult result;
  // No items gives an empty result and leaves the target unchanged.
  if (aItems.empty()) return result;
  const QByteArray pageTemplate =
      fSettings.PageTemplate.isEmpty() ? BlankPage() : fSettings.PageTemplate;
  if (!IsNoticeDocument(pageTemplate))
    throw std::runtime_error("the page template is no notice document");

  const QRect content = ContentRect();
  TKalenoKatalog pages;
  TPlacer placer(fSettings, content, pageTemplate, aTarget.Count(), bPreview, pages);

  // Measured for the settings' columns; an item taller than a whole column is
  // split into parts that fit.
  const int fits = content.height() - kItemGap - kBottomSlack;
  TKatalGenItems measured;
  for (auto& item : aItems) {
    const int columns = item->ForceColumns > 0 ? item->ForceColumns : fSettings.Columns;
    // Items are measured at the cell width that Cell gives, column width less the gap, so measured
    // heights match the placed boxes.
    const int width = std::max(4, content.width() / std::min(columns, kKatalGenMaxColumns));
    item->Calculate(width - kItemGap, placer.Fonts());
    if (item->NeedRect.height() > fits) {
      auto parts = item->SplitToFit(width - kItemGap, fits, placer.Fonts());
      if (!parts.empty()) {
        for (auto& part : parts) measured.push_back(std::move(part));
        continue;
      }
    }
    measured.push_back(std::move(item));
  }
  // The caller's list now holds the split parts instead of the originals, renumbered in order.
  aItems = std::move(measured);
  for (size_t i = 0; i < aItems.size(); ++i) aItems[i]->Index = int(i);

  for (auto& item : aItems) placer.Place(*item);
  // Closes the last page of the catalogue, so the contents begin on a page of their own.
  placer.ClosePage();

  auto contents = placer.TakeContents();
  if (!contents.empty()) {
    // The manual's contents are its outline; a poem catalogue's are sorted.
    const bool outline = std::all_of(contents.begin(), contents.end(),
                                     [](const auto& aLine) { return aLine.Level >= 0; });
    TKatalGenItems obsah = outline ? BuildOutline(contents) : BuildContents(std::move(contents));
    // Lines of the contents need room for their page numbers: two columns at most.
    const int columns = std::min(fSettings.Columns, 2);
    const int width = content.width() / columns;
    for (auto& item : obsah) {
      item->ForceColumns = columns;
      // Each contents item is measured at the forced column width before it is placed, just as the
      // catalogue items were.
      item->Calculate(width - kItemGap, placer.Fonts());
      placer.Place(*item);
    }
    placer.ClosePage();
    for (const auto& item : obsah) {
      const auto* line = static_cast<const TKatalGenItemObsah*>(item.get());
      // Sorted contents report level -1. Page numbers are those of the pages the lines point to.
      result.Contents.push_back(
          {line->FClanek, line->FStranka, line->FCislo, outline ? line->Level : -1});
    }
  }

  aTarget.BeginUpdate();
  // The first new page's number in the target, or 0 when no page was made. Catalogue and contents
  // pages are copied in one batch, so their numbers agree with those painted on them.
  result.FirstPage = aTarget.Count() + 1;
  for (int i = 0; i < pages.Count(); ++i) {
    const TKalenoKatalogPage* from = pages.PageNumber(i + 1);
    TKalenoKatalogPage* page = aTarget.AddPage();
    page->SetPageData(from->PageData());
    page->SetPageOriginalFileName(from->PageOriginalFileName());
    page->SetCaption(from->Caption());
    page->SetTabVisible(from->TabVisible());
  }
  aTarget.EndUpdate();
  result.PageCount = pages.Count();
  if (result.PageCount == 0) result.FirstPage = 0;
  aTarget.DoInvalidate();
  return result;
}
