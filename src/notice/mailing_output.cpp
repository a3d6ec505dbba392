/*
 * Turns a mailing, meaning its addresses, optional sender lines, font and envelope or label
 * format, into printed pages. FitTextBlock sizes each address to its room, and MailingPageBlocks
 * gathers the blocks for one page. DrawMailingPage paints them, adding guide marks in preview, and
 * RenderMailingPdf paints every page into an in-memory PDF whose page boxes are then set to the
 * exact paper size. Geometry comes in millimetres from the layout functions, and font sizes in
 * points; both are converted to painter units. MailingFontFamily and SenderLines prepare the font
 * and sender lines from a drawer and a free text.
 */
#include "notice/mailing_output.h"

#include "base/text_utils.h"
#include "document/draw_object.h"
#include "document/font_resolve.h"
#include "document/pdf_export.h"
#include "document/ruzoza_drawer.h"
#include "document/text_layout.h"
#include "graphics/png_io.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// The PDF's device pixel is the painter's unit: 254 per inch.
constexpr int kUnitsPerInch = 254;
// 72 points per inch over 25.4 mm per inch, about 2.835 points per millimetre.
constexpr double kPointsPerMm = 72.0 / 25.4;

double PixelsOfPoints(double aPt) {
  // For example, 12 pt gives 12 × 254 / 72 ≈ 42.3 units.
  return aPt * kUnitsPerInch / 72.0;
}

QRectF Units(const QRectF& aMm) {
  // Scales position and size alike, so a rectangle in millimetres becomes one in painter units.
  return QRectF(aMm.topLeft() * kMailingUnitsPerMm, aMm.size() * kMailingUnitsPerMm);
}

QFont BlockFont(const QString& aFamily, double aPt) {
  // An empty family falls back to Times New Roman before it is resolved.
  QFont font(ResolveFontFamily(aFamily.isEmpty() ? QStringLiteral("Times New Roman") : aFamily));
  // A pixel size is measured the same on every device: the painter's unit.
  font.setPixelSize(std::max(1, int(std::lround(PixelsOfPoints(aPt)))));
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setKerning(true);
  return font;
}

} // namespace

namespace {

// aLines with each line wider than aWidth broken at its blanks into as many
// lines as it needs; a single word wider than the room stays whole.
QStringList WrapLines(const QStringList& aLines, const QFontMetricsF& aMetrics, double aWidth) {
  QStringList wrapped;
  for (const QString& line : aLines) {
    // Lines that already fit are kept exactly as given. Only overlong lines are split, and their
    // runs of blanks collapse because empty parts are skipped.
    if (aMetrics.horizontalAdvance(line) <= aWidth) {
      wrapped << line;
      continue;
    }
    QString current;
    for (const QString& word : line.split(u' ', Qt::SkipEmptyParts)) {
      const QString longer = current.isEmpty() ? word : current + u' ' + word;
      // When current is empty the word is taken whatever its width, so an overlong word always
      // stands alone on its own line.
      if (current.isEmpty() || aMetrics.horizontalAdvance(longer) <= aWidth) {
        current = longer;
      } else {
        wrapped << current;
        current = word;
      }
    }
    if (!current.isEmpty()) wrapped << current;
  }
  return wrapped;
}

} // namespace

TTextBlock FitTextBlock(const QStringList& aLines, const QString& aFamily, const QRectF& aRoomMm,
                        double aMaxPt, double aMinPt, TBlockPlace aPlace) {
  const QRectF room = Units(aRoomMm);
  TTextBlock block;
  // Smaller type first, down to the smallest size still read with ease; only
  // then are long lines wrapped, again from the largest size.
  const auto fit = [&](bool bWrap) {
    // Sizes step down by 0.5 pt. The small tolerance lets aMinPt itself be tried despite rounding;
    // for example, 12 down to 8 tries nine sizes.
    for (double pt = aMaxPt; pt >= aMinPt - 1e-9; pt -= 0.5) {
      block.Font = BlockFont(aFamily, pt);
      block.PointSize = pt;
      const QFontMetricsF fm(block.Font);
      const QStringList lines = bWrap ? WrapLines(aLines, fm, room.width()) : aLines;
      double width = 0;
      for (const QString& line : lines) width = std::max(width, fm.horizontalAdvance(line));
      block.LineHeight = fm.lineSpacing();
      // Both the widest line and the total height, line spacing times line count, must fit the
      // room.
      if (width <= room.width() && block.LineHeight * lines.size() <= room.height()) {
        block.Lines = lines;
        block.Rect = QRectF(0, 0, width, block.LineHeight * lines.size());
        return true;
      }
    }
    return false;
  };
  // With no lines neither pass runs, and the block is only placed in the room.
  if (!aLines.isEmpty() && !fit(false) && !fit(true)) {
    // Even wrapped at the smallest size it is too big: the lines that fit,
    // each shortened to the room.
    block.Fits = false;
    // After both passes fail, block.Font and LineHeight are those of the last size tried, the
    // smallest step not below aMinPt.
    const QFontMetricsF fm(block.Font);
    const QStringList lines = WrapLines(aLines, fm, room.width());
    // At least one line is kept, even when a single line is taller than the room.
    const int fitting = std::max(1, int(room.height() / block.LineHeight));
    double width = 0;
    for (const QString& line : lines.mid(0, fitting)) {
      block.Lines << fm.elidedText(line, Qt::ElideRight, room.width());
      width = std::max(width, fm.horizontalAdvance(block.Lines.last()));
    }
    block.Rect = QRectF(0, 0, width, block.LineHeight * block.Lines.size());
  }
  double top = room.top();
  if (aPlace == TBlockPlace::MiddleLeft)
    top += std::max(0.0, (room.height() - block.Rect.height()) / 2);
  block.Rect.moveTopLeft(QPointF(room.left(), top));
  return block;
}

std::vector<int> MailingOverflows(const TMailing& aMailing) {
  std::vector<int> overflowing;
  const bool labels = aMailing.Kind == TMailingKind::Labels;
  // Every label of a sheet, like every envelope's zone, has the same room.
  const QRectF room = labels ? LabelLayout(aMailing.Labels).TextRect(1)
                             : EnvelopeLayout(aMailing.Envelope).AddressZone;
  for (size_t i = 0; i < aMailing.Addresses.size(); ++i)
    if (!FitTextBlock(aMailing.Addresses[i].Lines(), aMailing.FontFamily, room,
                      labels ? kLabelMaxPt : kAddressMaxPt, kAddressMinPt, TBlockPlace::MiddleLeft)
             .Fits)
      overflowing.push_back(int(i));
  return overflowing;
}

QSizeF MailingPageSizeMm(const TMailing& aMailing) {
  if (aMailing.Kind == TMailingKind::Labels) return LabelLayout(aMailing.Labels).Page;
  return EnvelopeLayout(aMailing.Envelope).Page;
}

int MailingPageCount(const TMailing& aMailing) {
  const int count = int(aMailing.Addresses.size());
  if (count == 0) return 0;
  if (aMailing.Kind == TMailingKind::Envelopes) return count;
  // Pages are the last label's sheet plus one. For example, 10 addresses from position 20 on a
  // 24-label sheet end at n = 28, sheet 1, giving 2 pages.
  return PlaceLabels(LabelLayout(aMailing.Labels), count, aMailing.StartPosition).back().Sheet + 1;
}

std::vector<TTextBlock> MailingPageBlocks(const TMailing& aMailing, int aPage) {
  std::vector<TTextBlock> blocks;
  const int count = int(aMailing.Addresses.size());
  // A page outside 0 to the page count, which includes any page of an empty mailing, gets no
  // blocks.
  if (aPage < 0 || aPage >= MailingPageCount(aMailing)) return blocks;
  if (aMailing.Kind == TMailingKind::Envelopes) {
    const TEnvelopeLayout layout = EnvelopeLayout(aMailing.Envelope);
    // A sender block is added only when sender lines exist, at the smaller sender sizes and at the
    // top of its area.
    if (!aMailing.Sender.isEmpty())
      blocks.push_back(FitTextBlock(aMailing.Sender, aMailing.FontFamily, layout.Sender,
                                    kSenderMaxPt, kSenderMinPt, TBlockPlace::TopLeft));
    blocks.push_back(FitTextBlock(aMailing.Addresses[size_t(aPage)].Lines(), aMailing.FontFamily,
                                  layout.AddressZone, kAddressMaxPt, kAddressMinPt,
                                  TBlockPlace::MiddleLeft));
    return blocks;
  }
  const TLabelLayout sheet = LabelLayout(aMailing.Labels);
  // Places are computed for the whole list, so each page's positions agree with MailingPageCount.
  const std::vector<TLabelPlace> places = PlaceLabels(sheet, count, aMailing.StartPosition);
  for (int i = 0; i < count; ++i) {
    if (places[size_t(i)].Sheet != aPage) continue;
    blocks.push_back(FitTextBlock(aMailing.Addresses[size_t(i)].Lines(), aMailing.FontFamily,
                                  sheet.TextRect(places[size_t(i)].Position), kLabelMaxPt,
                                  kAddressMinPt, TBlockPlace::MiddleLeft));
  }
  return blocks;
}

namespace {

void DrawBlock(QPainter& aPainter, const TTextBlock& aBlock) {
  aPainter.setFont(aBlock.Font);
  const QFontMetricsF fm(aBlock.Font);
  // The first baseline is the block's top plus the ascent. Later lines step by the LineHeight
  // measured in FitTextBlock, so the painted block matches the height fitted there.
  double baseline = aBlock.Rect.top() + fm.ascent();
  for (const QString& line : aBlock.Lines) {
    aPainter.drawText(QPointF(aBlock.Rect.left(), baseline), line);
    baseline += aBlock.LineHeight;
  }
}

void DrawPreviewMarks(QPainter& aPainter, const TMailing& aMailing, int aPage) {
  aPainter.save();
  aPainter.setRenderHint(QPainter::Antialiasing, true);
  QPen pen(QColor(0xB0, 0xB0, 0xB0), 3, Qt::DashLine);
  aPainter.setPen(pen);
  aPainter.setBrush(Qt::NoBrush);
  if (aMailing.Kind == TMailingKind::Envelopes) {
    const TEnvelopeLayout layout = EnvelopeLayout(aMailing.Envelope);
    // The postage frame is drawn 20 units inside its area.
    aPainter.drawRect(Units(layout.Postage).adjusted(20, 20, -20, -20));
    // Just outside the zone, so the text's first letters stay clear of the line.
    aPainter.drawRect(Units(layout.AddressZone).adjusted(-20, -20, 20, 20));
    aPainter.setFont(BlockFont(QStringLiteral("Arial"), 8));
    aPainter.setPen(QColor(0x90, 0x90, 0x90));
    aPainter.drawText(Units(layout.Postage), Qt::AlignCenter, QStringLiteral("známka"));
  } else {
    const TLabelLayout sheet = LabelLayout(aMailing.Labels);
    // Only the first sheet starts at StartPosition; every later sheet starts at 1.
    const int first = aPage == 0 ? std::clamp(aMailing.StartPosition, 1, sheet.PerSheet()) : 1;
    for (int p = 1; p <= sheet.PerSheet(); ++p) {
      aPainter.setPen(QPen(QColor(0xC8, 0xC8, 0xC8), 2));
      // Labels used before are struck through, as they are missing on the sheet.
      if (p < first) {
        aPainter.setBrush(QColor(0xEE, 0xEE, 0xEE));
        aPainter.drawRect(Units(sheet.LabelRect(p)));
        aPainter.drawLine(Units(sheet.LabelRect(p)).topLeft(),
                          Units(sheet.LabelRect(p)).bottomRight());
      } else {
        aPainter.setBrush(Qt::NoBrush);
        aPainter.drawRect(Units(sheet.LabelRect(p)));
      }
    }
  }
  aPainter.restore();
}

} // namespace

void DrawMailingPage(QPainter& aPainter, const TMailing& aMailing, int aPage, bool bPreview) {
  aPainter.save();
  // Marks are drawn before the text so the text lies over them. save and restore keep the caller's
  // painter state.
  if (bPreview) DrawPreviewMarks(aPainter, aMailing, aPage);
  aPainter.setRenderHint(QPainter::TextAntialiasing, true);
  aPainter.setPen(Qt::black);
  for (const TTextBlock& block : MailingPageBlocks(aMailing, aPage)) DrawBlock(aPainter, block);
  aPainter.restore();
}

QByteArray RenderMailingPdf(const TMailing& aMailing, const QString& aTitle) {
  const int pages = MailingPageCount(aMailing);
  // An empty mailing throws instead of producing a PDF without pages.
  if (pages == 0) throw std::runtime_error("no addresses to print");
  const QSizeF page = MailingPageSizeMm(aMailing);
  const QSizeF exact = page * kPointsPerMm;
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(kUnitsPerInch);
    writer.setTitle(aTitle);
    writer.setCreator(QStringLiteral("Kaleno"));
    // Zero margins put the painter's origin at the paper's corner.
    writer.setPageLayout(
        QPageLayout(QPageSize(page, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                    QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer)) throw std::runtime_error("cannot start the PDF output");
    // Qt's page is whole points high and drawn from its top; the exact box
    // set afterwards is lower by the difference (see pdf_export.cpp).
    const double shift =
        (writer.pageLayout().fullRectPoints().height() - exact.height()) * kUnitsPerInch / 72.0;
    for (int p = 0; p < pages; ++p) {
      // The first page exists from begin(), so newPage is called only between pages.
      if (p > 0 && !writer.newPage()) throw std::runtime_error("cannot add a PDF page");
      painter.save();
      painter.translate(0, shift);
      DrawMailingPage(painter, aMailing, p);
      painter.restore();
    }
    if (!painter.end()) throw std::runtime_error("cannot finish the PDF output");
  }
  return ExactPdfPageBoxes(bytes, exact);
}

void ExportMailingPdf(const TMailing& aMailing, const QString& aFileName, const QString& aTitle) {
  const QByteArray pdf = RenderMailingPdf(aMailing, aTitle);
  // A failed write throws with the file's name.
  if (!WriteFileAtomically(aFileName, pdf))
    throw std::runtime_error(QStringLiteral("Cannot write file %1").arg(aFileName).toStdString());
}

namespace {

// Families whose letters the post's reading machines stumble over.
bool IsScriptFamily(const QString& aFamily) {
  const QString f = SearchForm(aFamily);
  // Words are matched as substrings of the search form, so any family containing "hand", such as
  // "Handwriting", counts.
  for (const char* word : {"script", "hand", "brush", "chancery", "corsiva", "kaufmann", "zapf",
                           "vivaldi", "edwardian", "palace", "vibes", "dancing", "calligraph",
                           "fraktur", "old english", "blackletter", "symbol", "dings", "webdings"})
    if (f.contains(QLatin1String(word))) return true;
  return false;
}

} // namespace

QString MailingFontFamily(const TCustomRuzozaDrawer& aDrawer) {
  QHash<QString, qsizetype> weight;
  for (const TDrawObject* item : aDrawer.DrawList()) {
    const QString caption = item->PrimaryCaption.trimmed();
    if (caption.isEmpty()) continue;
    const QString family = StyledCaptionFont(*item, false).Name.trimmed();
    // Each family is weighted by the length of the captions set in it, so the family carrying the
    // most text wins.
    if (!family.isEmpty()) weight[family] += caption.size();
  }
  QString best;
  qsizetype most = 0;
  for (auto it = weight.cbegin(); it != weight.cend(); ++it)
    if (it.value() > most || (it.value() == most && it.key() < best)) {
      best = it.key();
      most = it.value();
    }
  // Without captioned items the family is Times New Roman; a script-like winner is replaced by
  // Arial.
  if (best.isEmpty()) return QStringLiteral("Times New Roman");
  return IsScriptFamily(best) ? QStringLiteral("Arial") : best;
}

QStringList SenderLines(const QString& aText) {
  QStringList lines;
  QString text = aText;
  // CRLF becomes LF; each line is then simplified and blank lines are dropped.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  for (const QString& l : text.split(u'\n'))
    if (const QString t = l.simplified(); !t.isEmpty()) lines << t;
  // A single line with commas is split into lines; for example, "A, B 1, C" becomes three lines.
  if (lines.size() == 1 && lines.front().contains(u',')) {
    const QStringList parts = lines.front().split(u',', Qt::SkipEmptyParts);
    lines.clear();
    for (const QString& p : parts)
      if (const QString t = p.simplified(); !t.isEmpty()) lines << t;
  }
  // At most six lines are kept.
  return lines.mid(0, 6);
}
