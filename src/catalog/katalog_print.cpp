// Printing a catalogue (see katalog_print.h).
#include "catalog/katalog_print.h"

#include "catalog/kaleno_katalog.h"
#include "document/kaleno_drawer.h"
#include "document/pdf_export.h"
#include "document/vector_output.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace {

// Converts millimetres to PDF points (72 points to the inch); the PDF's exact page size is the
// paper size times this.
constexpr double kPointsPerMillimetre = 72.0 / 25.4;
// Caps every selected page number, so a range such as "1-999999999" cannot fill the set with
// millions of numbers.
constexpr int kMaxSelectablePage = 100000;

// Reads only the digits of aText, dropping everything else, and at most the first nine so the
// value fits an int: " 12a" gives 12, and a text without digits gives 0.
int DigitsValue(const QString& aText) {
  QString digits;
  for (QChar c : aText)
    if (c.isDigit()) digits += c;
  bool ok = false;
  const int value = digits.left(9).toInt(&ok);
  return ok ? value : 0;
}

// The sheet size in millimetres; both booklet modes print on A4 landscape, with two A5 pages side
// by side.
QSizeF PaperOf(TKatalogPrintMode aMode) {
  switch (aMode) {
  case TKatalogPrintMode::A5:
    return {148, 210};
  case TKatalogPrintMode::A3:
    return {297, 420};
  case TKatalogPrintMode::Booklet:
  case TKatalogPrintMode::StapledBooklet:
    return {297, 210};
  case TKatalogPrintMode::A4:
    break;
  }
  return {210, 297};
}

// The booklet position (from 1, in reading order) printed at sheet position
// aPosition of a booklet with aPositions positions.
int BookletReadingPosition(TKatalogPrintMode aMode, int aPosition, int aPositions) {
  // side is one printed side of a sheet and half is its left (0) or right (1) slot. In a Booklet,
  // each sheet takes four reading positions in turn: positions 0 to 3 print 4, 1, 2, 3, and 4 to 7
  // print 8, 5, 6, 7. In a stapled booklet, sheets nest around the fold: with 8 positions,
  // positions 0 to 7 print 8, 1, 2, 7, 6, 3, 4, 5.
  const int side = aPosition / 2, half = aPosition % 2;
  if (aMode == TKatalogPrintMode::Booklet) {
    const int base = side / 2 * 4;
    static constexpr int kFold[2][2] = {{4, 1}, {2, 3}};
    return base + kFold[side % 2][half];
  }
  const int sheet = side / 2;
  if (side % 2 == 0) return half == 0 ? aPositions - 2 * sheet : 2 * sheet + 1;
  return half == 0 ? 2 * sheet + 2 : aPositions - 2 * sheet - 1;
}

} // namespace

// The text that names a mode; A4 is also what any value outside the switch gives.
QString KatalogPrintModeValue(TKatalogPrintMode aMode) {
  switch (aMode) {
  case TKatalogPrintMode::A5:
    return QStringLiteral("A5");
  case TKatalogPrintMode::A3:
    return QStringLiteral("A3");
  case TKatalogPrintMode::Booklet:
    return QStringLiteral("4123");
  case TKatalogPrintMode::StapledBooklet:
    return QStringLiteral("brozura");
  case TKatalogPrintMode::A4:
    break;
  }
  return QStringLiteral("A4");
}

// The inverse of KatalogPrintModeValue: trimmed and case-insensitive, so " brozura " gives
// StapledBooklet; an unknown text gives nullopt.
std::optional<TKatalogPrintMode> KatalogPrintModeFromValue(const QString& aValue) {
  for (TKatalogPrintMode m : {TKatalogPrintMode::A4, TKatalogPrintMode::A5, TKatalogPrintMode::A3,
                              TKatalogPrintMode::Booklet, TKatalogPrintMode::StapledBooklet})
    if (aValue.trimmed().compare(KatalogPrintModeValue(m), Qt::CaseInsensitive) == 0) return m;
  return std::nullopt;
}

// The result is sorted and has no duplicates because it comes from a std::set, which
// SelectedKatalogPages relies on for binary_search. For example, "3-5, 2, 4" gives 2, 3, 4, 5.
std::vector<int> ParsePageSelection(const QString& aText) {
  std::set<int> pages;
  for (const QString& rawPart : aText.split(u',')) {
    const QString part = rawPart.trimmed();
    if (part.isEmpty()) continue;
    if (part.contains(u'-')) {
      // A range runs from the digits before the first '-' to the digits after the last one; "5-"
      // or "6-2" select nothing, because then to is 0 or less than from.
      const int from = DigitsValue(part.left(part.indexOf(u'-')));
      const int to = DigitsValue(part.mid(part.lastIndexOf(u'-') + 1));
      if (from > 0 && to >= from)
        for (int p = from; p <= std::min(to, kMaxSelectablePage); ++p) pages.insert(p);
      continue;
    }
    bool ok = false;
    // A lone part must be a whole number, so "x" or "4a" is ignored.
    const int page = part.toInt(&ok);
    if (ok && page > 0 && page <= kMaxSelectablePage) pages.insert(page);
  }
  return {pages.begin(), pages.end()};
}

// Returns catalogue page numbers in ascending order, skipping any number for which PageNumber
// gives no page; an empty selection keeps every page.
std::vector<int> SelectedKatalogPages(const TKalenoKatalog& aKatalog,
                                      const std::vector<int>& aSelection) {
  std::vector<int> result;
  for (int number = 1; number <= aKatalog.Count(); ++number) {
    if (!aKatalog.PageNumber(number)) continue;
    if (aSelection.empty() || std::binary_search(aSelection.begin(), aSelection.end(), number))
      result.push_back(number);
  }
  return result;
}

// Up to ten pages are listed one by one ("1,2,3") and more are given as a range ("1 - 12");
// ParsePageSelection reads either form back as all the pages.
QString DefaultPageSelectionText(int aPageCount) {
  if (aPageCount <= 0) return {};
  if (aPageCount > 10) return QStringLiteral("%1 - %2").arg(1).arg(aPageCount);
  QStringList numbers;
  for (int i = 1; i <= aPageCount; ++i) numbers << QString::number(i);
  return numbers.join(u',');
}

bool IsBookletMode(TKatalogPrintMode aMode) {
  return aMode == TKatalogPrintMode::Booklet || aMode == TKatalogPrintMode::StapledBooklet;
}

int SheetPositionCount(TKatalogPrintMode aMode, int aCount) {
  if (aCount <= 0) return 0;
  // Folding needs four positions per sheet: the last sheet is filled with blanks.
  return IsBookletMode(aMode) ? (aCount + 3) / 4 * 4 : aCount;
}

// Returns the 1-based index of the page into the job's page list for a sheet position, or 0 for a
// blank slot.
int SheetPositionPage(TKatalogPrintMode aMode, int aPosition, int aCount) {
  const int positions = SheetPositionCount(aMode, aCount);
  if (aPosition < 0 || aPosition >= positions) return 0;
  if (!IsBookletMode(aMode)) return aPosition + 1;
  const int reading = BookletReadingPosition(aMode, aPosition, positions);
  // With 5 pages on 8 positions, reading position 8 prints page 5, positions 5 to 7 stay blank,
  // and 1 to 4 print themselves.
  if (aMode == TKatalogPrintMode::StapledBooklet && aCount > 1) {
    // The back cover is the last page; the blanks go before it.
    if (reading == positions) return aCount;
    return reading < aCount ? reading : 0;
  }
  return reading <= aCount ? reading : 0;
}

// Slot rectangles are in tenths of a millimetre. Each element is one printed side: a whole-sheet
// slot per page, or, in a booklet, a left and a right half for each pair of positions.
std::vector<TKatalogSheet> KatalogSheets(TKatalogPrintMode aMode, int aCount) {
  std::vector<TKatalogSheet> sheets;
  if (aCount <= 0) return sheets;
  const QSizeF paper = PaperOf(aMode);
  const QRectF whole(0, 0, paper.width() * 10, paper.height() * 10);
  if (!IsBookletMode(aMode)) {
    for (int p = 0; p < aCount; ++p)
      sheets.push_back({paper, {{whole, SheetPositionPage(aMode, p, aCount)}}});
    return sheets;
  }
  const int positions = SheetPositionCount(aMode, aCount);
  const double half = whole.width() / 2;
  for (int p = 0; p < positions; p += 2)
    sheets.push_back(
        {paper,
         {{QRectF(0, 0, half, whole.height()), SheetPositionPage(aMode, p, aCount)},
          {QRectF(half, 0, half, whole.height()), SheetPositionPage(aMode, p + 1, aCount)}}});
  return sheets;
}

// A page is turned only when both the page and the slot are non-square and their orientations
// differ.
bool KatalogPageTurned(const QSizeF& aPage, const QSizeF& aSlot) {
  return aPage.width() != aPage.height() && aSlot.width() != aSlot.height() &&
         (aPage.width() > aPage.height()) != (aSlot.width() > aSlot.height());
}

QTransform KatalogPagePlacement(const QSizeF& aPage, const QRectF& aSlot) {
  const bool turned = KatalogPageTurned(aPage, aSlot.size());
  const QSizeF drawn = turned ? aPage.transposed() : aPage;
  // A degenerate page size gives the identity transform.
  if (drawn.width() <= 0 || drawn.height() <= 0) return {};
  // The page is scaled to fit the slot and centred in it; an A4 page of 2100 x 2970 in a booklet
  // half of 1485 x 2100 scales by about 0.707.
  const double scale = std::min(aSlot.width() / drawn.width(), aSlot.height() / drawn.height());
  QTransform t;
  t.translate(aSlot.x() + (aSlot.width() - drawn.width() * scale) / 2,
              aSlot.y() + (aSlot.height() - drawn.height() * scale) / 2);
  t.scale(scale, scale);
  if (turned) {
    // A quarter to the left: the page's top edge lies along the slot's left edge.
    t.translate(0, aPage.width());
    t.rotate(-90);
  }
  return t;
}

void LoadKatalogPageData(TKalenoDrawer& aDrawer, const QByteArray& aData, int aPageNumber,
                         TKatalogMirror aMirror) {
  // The data is copied so the QBuffer has a byte array of its own to read from.
  QByteArray data = aData;
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  if (data.isEmpty() || !aDrawer.LoadFromStream(buffer))
    throw std::runtime_error(
        QStringLiteral("page %1 holds no readable notice").arg(aPageNumber).toStdString());
  aDrawer.SetEditing(false);
  // Only even page numbers are mirrored; All passes 0 to MirrorItems, and the other mode passes 1.
  if (aMirror != TKatalogMirror::None && aPageNumber % 2 == 0)
    aDrawer.MirrorItems(aMirror == TKatalogMirror::All ? 0 : 1);
}

void LoadKatalogPage(TKalenoDrawer& aDrawer, const TKalenoKatalogPage& aPage,
                     TKatalogMirror aMirror) {
  LoadKatalogPageData(aDrawer, aPage.PageData(), aPage.GetPageNumber(), aMirror);
}

void DrawKatalogSheet(const TKatalogPrintJob& aJob, const TKatalogSheet& aSheet, QPainter& aPainter,
                      TVectorOutputCache* aCache) {
  if (!aJob.Katalog) throw std::runtime_error("no catalogue to print");
  for (const TKatalogSheet::TSlot& slot : aSheet.Slots) {
    // slot.Index counts from 1 into aJob.Pages; a 0 from a booklet blank is skipped and leaves the
    // slot empty.
    if (slot.Index <= 0 || slot.Index > int(aJob.Pages.size())) continue;
    const TKalenoKatalogPage* page = aJob.Katalog->PageNumber(aJob.Pages[slot.Index - 1]);
    if (!page) continue;
    TKalenoDrawer drawer;
    LoadKatalogPage(drawer, *page, aJob.Mirror);
    // Prepare runs after loading and mirroring but before drawing, so its changes appear on the
    // output.
    if (aJob.Prepare) aJob.Prepare(drawer, *page);
    const double w = drawer.InnerWidth(), h = drawer.InnerHeight();
    if (w <= 0 || h <= 0) continue;
    aPainter.save();
    // The placement is combined with the painter's current transform, so the PDF's top shift set
    // by RenderKatalogPdf still applies.
    aPainter.setTransform(KatalogPagePlacement(QSizeF(w, h), slot.Rect), true);
    aPainter.setClipRect(QRectF(0, 0, w, h), Qt::IntersectClip);
    DrawDocumentVector(drawer, aPainter, 0, 0, false, aCache);
    aPainter.restore();
  }
}

QByteArray RenderKatalogPdf(const TKatalogPrintJob& aJob, const QString& aTitle,
                            const std::function<void(int, int)>& aProgress) {
  if (!aJob.Katalog) throw std::runtime_error("no catalogue to print");
  const std::vector<TKatalogSheet> sheets = KatalogSheets(aJob.Mode, int(aJob.Pages.size()));
  if (sheets.empty()) throw std::runtime_error("no pages to print");
  // Every sheet of one mode has the same paper, so the first sheet's size serves for the whole
  // document.
  const QSizeF paper = sheets.front().PaperMillimetres;
  const QSizeF exact = paper * kPointsPerMillimetre;
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const std::unique_ptr<QPdfWriter> writer = OpenPdfWriter(buffer, aTitle, paper);
    QPainter painter;
    if (!painter.begin(writer.get())) throw std::runtime_error("cannot start the PDF output");
    const double shift = PdfTopShift(*writer, exact);
    TVectorOutputCache cache;
    for (size_t i = 0; i < sheets.size(); ++i) {
      if (i > 0 && !writer->newPage()) throw std::runtime_error("cannot add a PDF page");
      painter.save();
      painter.translate(0, shift);
      DrawKatalogSheet(aJob, sheets[i], painter, &cache);
      painter.restore();
      // The progress callback gets the number of sheets drawn so far and the total.
      if (aProgress) aProgress(int(i) + 1, int(sheets.size()));
    }
    if (!painter.end()) throw std::runtime_error("cannot finish the PDF output");
  }
  return ExactPdfPageBoxes(bytes, exact);
}
