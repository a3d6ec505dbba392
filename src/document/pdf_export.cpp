// Export of the notice to PDF (see pdf_export.h).
#include "document/pdf_export.h"

#include "document/print_shop_pdf.h"
#include "document/ruzoza_drawer.h"
#include "document/vector_output.h"
#include "graphics/png_io.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include <stdexcept>

namespace {

// One device pixel per document unit (a tenth of a millimetre).
constexpr int kUnitsPerInch = 254;
constexpr double kPointsPerMillimetre = 72.0 / 25.4;

// Fixed notation with three decimals, so a number never takes exponent form: 841.8898 is written
// "841.890".
QString PointText(double aValue) {
  return QString::number(aValue, 'f', 3);
}

} // namespace

// Qt writes the page box in whole points ("595.000000 842.000000" for A4); set the exact paper size
// instead. The boxes are plain "[0 0 w h]" arrays of the page objects, so changing them does not
// move any object; the cross-reference offsets are then corrected by the change in length, which
// only ever falls before later objects.
QByteArray ExactPdfPageBoxes(const QByteArray& aPdf, QSizeF aPoints) {
  return SetPdfPageBoxes(aPdf, {aPoints, {}, {}});
}

QByteArray SetPdfPageBoxes(const QByteArray& aPdf, const TPdfPageBoxes& aBoxes) {
  // Latin-1 maps each byte to one character and back, so text positions are byte offsets in the
  // file and binary streams come out unchanged.
  const QString text = QString::fromLatin1(aPdf);
  static const QRegularExpression box(
      QStringLiteral("/(MediaBox|CropBox) \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
  const QString exact = QStringLiteral("0 0 %1 %2")
                            .arg(PointText(aBoxes.Media.width()), PointText(aBoxes.Media.height()));
  auto boxText = [](const QRectF& r) {
    return QStringLiteral("[%1 %2 %3 %4]")
        .arg(PointText(r.left()), PointText(r.top()), PointText(r.right()), PointText(r.bottom()));
  };
  QString extra;
  if (!aBoxes.Trim.isEmpty()) extra += QStringLiteral(" /TrimBox ") + boxText(aBoxes.Trim);
  if (!aBoxes.Bleed.isEmpty()) extra += QStringLiteral(" /BleedBox ") + boxText(aBoxes.Bleed);
  QString out;
  out.reserve(text.size() + 64);
  qsizetype last = 0;
  QList<QPair<qsizetype, qsizetype>> shifts; // (position in the old file, growth there)
  auto it = box.globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    // Both box kinds get the exact media size. Only MediaBox also carries the trim and bleed
    // boxes, so they appear once per MediaBox.
    QString replaced = QStringLiteral("/%1 [%2]").arg(m.captured(1), exact);
    if (m.captured(1) == u"MediaBox") replaced += extra;
    out += QStringView(text).mid(last, m.capturedStart() - last);
    out += replaced;
    // "/MediaBox [0 0 595 842]" (23 characters) turned into "/MediaBox [0 0 595.276 841.890]" (31)
    // records a growth of 8 at that position.
    shifts.append({m.capturedStart(), replaced.size() - m.capturedLength()});
    last = m.capturedEnd();
  }
  if (shifts.isEmpty()) throw std::runtime_error("PDF page box not found");
  out += QStringView(text).mid(last);

  // Maps an old byte offset to the new file by adding the growth of every replacement that began
  // before it. An object at 1000, after one box at 700 grown by 8, moves to 1008.
  auto newOffset = [&](qsizetype aOld) {
    qsizetype result = aOld;
    for (const auto& [at, growth] : shifts)
      if (at < aOld) result += growth;
    return result;
  };
  // The cross-reference table: "xref\n0 N\n" then N entries of 20 bytes.
  const qsizetype xref = out.lastIndexOf(QStringLiteral("\nxref\n"));
  if (xref < 0) throw std::runtime_error("PDF cross-reference table not found");
  const qsizetype countStart = out.indexOf(u'\n', xref + 6) + 1;
  const QStringList header = out.mid(xref + 6, countStart - xref - 7).split(u' ');
  if (countStart <= 0 || header.size() != 2) throw std::runtime_error("unexpected PDF table");
  const int count = header[1].toInt();
  for (int i = 0; i < count; ++i) {
    // Each entry holds a ten-digit offset, a space, a five-digit generation, a space, the type
    // letter at index 17 and a two-byte line end.
    const qsizetype entry = countStart + qsizetype(i) * 20;
    if (entry + 20 > out.size()) throw std::runtime_error("PDF cross-reference table cut short");
    if (out[entry + 17] != u'n') continue;
    const qsizetype old = out.mid(entry, 10).toLongLong();
    // The offset is written back zero-padded to ten digits, so each entry keeps its 20 bytes and
    // later entries stay where the loop expects them.
    out.replace(entry, 10, QStringLiteral("%1").arg(newOffset(old), 10, 10, QChar(u'0')));
  }
  const qsizetype startxref = out.lastIndexOf(QStringLiteral("startxref\n"));
  if (startxref < 0) throw std::runtime_error("PDF trailer not found");
  const qsizetype numberStart = startxref + 10;
  const qsizetype numberEnd = out.indexOf(u'\n', numberStart);
  // xref was found in the rewritten text, so xref + 1 is where "xref" now starts. The number lies
  // after every object, so a change in its length moves nothing the table points to.
  out.replace(numberStart, numberEnd - numberStart, QString::number(xref + 1));
  return out.toLatin1();
}

QSizeF PaperSizeMillimetres(const TCustomRuzozaDrawer& aDrawer) {
  return QSizeF(aDrawer.InnerWidth() / 10.0, aDrawer.InnerHeight() / 10.0);
}

QRectF SheetOnPaper(QSizeF aSheet, QSizeF aPaper) {
  const double sx = aPaper.width() / aSheet.width(), sy = aPaper.height() / aSheet.height();
  // A4 on A5: sx = 148/210 = 0.7048 and sy = 210/297 = 0.7071, a ratio of 0.997, so the sheet
  // fills the whole paper.
  if (std::abs(sx / sy - 1) < 0.02) return QRectF(QPointF(0, 0), aPaper);
  // Otherwise the smaller factor is used and the sheet is centred. US Letter (215.9 x 279.4) on A4
  // gives s = 0.9727: a 210 x 271.8 mm sheet, 12.6 mm from the top and from the bottom.
  const double s = std::min(sx, sy);
  const QSizeF size = aSheet * s;
  return QRectF(QPointF((aPaper.width() - size.width()) / 2, (aPaper.height() - size.height()) / 2),
                size);
}

namespace {

// Marks at the four corners of the paper (aPaper, device units), each
// aLength long, starting aGap outside the paper's edge.
void DrawCropMarks(QPainter& aPainter, const QRectF& aPaper, double aGap, double aLength,
                   double aPenWidth) {
  aPainter.save();
  aPainter.setRenderHint(QPainter::Antialiasing, true);
  aPainter.setPen(QPen(Qt::black, aPenWidth, Qt::SolidLine, Qt::FlatCap));
  for (const double x : {aPaper.left(), aPaper.right()})
    for (const double y : {aPaper.top(), aPaper.bottom()}) {
      // dx and dy point away from the paper, so each mark runs outward along an edge's line. With
      // a 3 mm bleed the paper starts at 100 units, and the top-left horizontal mark runs from x
      // 70 to x 20 at y 100.
      const double dx = x == aPaper.left() ? -1 : 1, dy = y == aPaper.top() ? -1 : 1;
      aPainter.drawLine(QPointF(x + dx * aGap, y), QPointF(x + dx * (aGap + aLength), y));
      aPainter.drawLine(QPointF(x, y + dy * aGap), QPointF(x, y + dy * (aGap + aLength)));
    }
  aPainter.restore();
}

// The proof's marks over a sheet of aSheet document units: the watermark
// across its diagonal, light enough to read the notice through, and the
// footer line on a white band at the foot. Both are text, so they can be
// found in the file.
void DrawProofMarks(QPainter& aPainter, QSizeF aSheet, const TPdfOutput& aOutput) {
  if (aOutput.Watermark.isEmpty() && aOutput.FooterLine.isEmpty()) return;
  aPainter.save();
  aPainter.setRenderHint(QPainter::Antialiasing, true);
  aPainter.setRenderHint(QPainter::TextAntialiasing, true);
  if (!aOutput.Watermark.isEmpty()) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setBold(true);
    font.setPixelSize(100);
    const double diagonal = std::hypot(aSheet.width(), aSheet.height());
    // The text is measured at 100 pixels, then scaled linearly to span 62% of the diagonal. With
    // A4's 3637-unit diagonal, a text 1000 units wide at 100 pixels gets 225 pixels.
    const double width = QFontMetricsF(font).horizontalAdvance(aOutput.Watermark);
    font.setPixelSize(std::max(1, int(100 * diagonal * 0.62 / std::max(1.0, width))));
    aPainter.save();
    aPainter.translate(aSheet.width() / 2, aSheet.height() / 2);
    // Y grows downwards, so a negative angle makes the text rise from bottom left to top right;
    // for A4 the angle is about 54.7 degrees.
    aPainter.rotate(-std::atan2(aSheet.height(), aSheet.width()) * 180 / M_PI);
    aPainter.setFont(font);
    aPainter.setOpacity(0.16);
    aPainter.setPen(QColor(90, 90, 90));
    const QRectF box(-diagonal / 2, -diagonal / 4, diagonal, diagonal / 2);
    aPainter.drawText(box, Qt::AlignCenter, aOutput.Watermark);
    aPainter.restore();
  }
  if (!aOutput.FooterLine.isEmpty()) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(28); // 2.8 mm, about 8 points
    const QFontMetricsF metrics(font);
    // The band is the text plus 2 mm of white on each side and 0.6 mm above and below, with its
    // lower edge 2 mm above the sheet's foot.
    const double w = metrics.horizontalAdvance(aOutput.FooterLine) + 40, h = metrics.height() + 12;
    const QRectF band((aSheet.width() - w) / 2, aSheet.height() - h - 20, w, h);
    aPainter.setOpacity(0.85);
    aPainter.fillRect(band, Qt::white);
    aPainter.setOpacity(1);
    aPainter.setFont(font);
    aPainter.setPen(QColor(60, 60, 60));
    aPainter.drawText(band, Qt::AlignCenter, aOutput.FooterLine);
  }
  aPainter.restore();
}

} // namespace

std::unique_ptr<QPdfWriter> OpenPdfWriter(QIODevice& aDevice, const QString& aTitle,
                                          QSizeF aPageMm) {
  auto writer = std::make_unique<QPdfWriter>(&aDevice);
  writer->setResolution(kUnitsPerInch);
  writer->setTitle(aTitle);
  writer->setCreator(QStringLiteral("Kaleno"));
  writer->setPageLayout(QPageLayout(QPageSize(aPageMm, QPageSize::Millimeter),
                                    QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  return writer;
}

double PdfTopShift(const QPdfWriter& aWriter, QSizeF aExactPoints) {
  // Qt's whole-point height minus the exact height, in device pixels. A4 gives (842 - 841.890) x
  // 254/72, about 0.39 units downward; a height Qt rounded down gives a negative shift.
  return (aWriter.pageLayout().fullRectPoints().height() - aExactPoints.height()) * kUnitsPerInch /
         72.0;
}

QByteArray RenderNoticePdf(TCustomRuzozaDrawer& aDrawer, const QString& aTitle,
                           const TPdfOutput& aOutput) {
  const QSizeF sheet = PaperSizeMillimetres(aDrawer);
  if (sheet.width() <= 0 || sheet.height() <= 0 || sheet.width() > 5000 || sheet.height() > 5000)
    throw std::runtime_error("paper size out of range for PDF export");
  // An empty QSizeF, including one with a zero or negative side, means the sheet's own size, so
  // only the upper limit needs checking.
  const QSizeF paper = aOutput.PaperMm.isEmpty() ? sheet : aOutput.PaperMm;
  if (paper.width() > 5000 || paper.height() > 5000)
    throw std::runtime_error("paper size out of range for PDF export");
  if (aOutput.BleedMm < 0 || aOutput.BleedMm > kMaxBleedMm)
    throw std::runtime_error("bleed out of range for PDF export");
  const double bleed = aOutput.BleedMm;
  // A 3 mm bleed with crop marks gives a 10 mm margin, so A4 paper becomes a 230 x 317 mm page.
  const double margin = bleed + (aOutput.CropMarks ? kCropMarkRoomMm : 0);
  const QSizeF page(paper.width() + 2 * margin, paper.height() + 2 * margin);
  const QSizeF exact = page * kPointsPerMillimetre;
  const QRectF place = SheetOnPaper(sheet, paper);
  const QSizeF scale(place.width() / sheet.width(), place.height() / sheet.height());
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The writer is declared after the buffer, so it is destroyed first, and the block closes both
    // before the bytes are read.
    const std::unique_ptr<QPdfWriter> writer = OpenPdfWriter(buffer, aTitle, page);
    QPainter painter;
    if (!painter.begin(writer.get())) throw std::runtime_error("cannot start the PDF output");
    // One device pixel stays one document unit, so the sheet fills the exact width.
    painter.translate(0, PdfTopShift(*writer, exact));
    // Device units are tenths of a millimetre, as the sheet's.
    const QRectF paperRect(margin * 10, margin * 10, paper.width() * 10, paper.height() * 10);
    if (aOutput.CropMarks)
      DrawCropMarks(painter, paperRect, bleed * 10, kCropMarkMm * 10, 0.25 / 72 * kUnitsPerInch);
    // The order matters: move to the paper's corner, then to the sheet's place on it, and scale
    // last so the offsets are not scaled.
    painter.translate(paperRect.topLeft());
    painter.translate(place.left() * 10, place.top() * 10);
    painter.scale(scale.width(), scale.height());
    // The bleed is passed in sheet units: 30 units at a scale of 0.7 becomes about 42.9, which
    // still reaches the bleed's edge after scaling. The smaller factor overshoots on the other
    // axis rather than falling short.
    DrawDocumentVector(aDrawer, painter, bleed * 10 / std::min(scale.width(), scale.height()),
                       aOutput.MaxPictureDpi, aOutput.PrintShop);
    DrawProofMarks(painter, QSizeF(aDrawer.InnerWidth(), aDrawer.InnerHeight()), aOutput);
    if (!painter.end()) throw std::runtime_error("cannot finish the PDF output");
  }
  TPdfPageBoxes boxes{exact, {}, {}};
  // With no margin the page is the paper and neither extra box is written. With crop marks and no
  // bleed, the bleed box equals the trim box.
  if (margin > 0) {
    const double k = kPointsPerMillimetre;
    boxes.Trim = QRectF(margin * k, margin * k, paper.width() * k, paper.height() * k);
    boxes.Bleed = boxes.Trim.adjusted(-bleed * k, -bleed * k, bleed * k, bleed * k);
  }
  const QByteArray pdf = SetPdfPageBoxes(bytes, boxes);
  return aOutput.PrintShop ? PrintShopPdf(pdf, aTitle) : pdf;
}

void ExportNoticeToPdf(TCustomRuzozaDrawer& aDrawer, const QString& aFileName,
                       const QString& aTitle, const TPdfOutput& aOutput) {
  // The whole file is rendered in memory first, so a rendering error throws before the target is
  // written.
  const QByteArray pdf = RenderNoticePdf(aDrawer, aTitle, aOutput);
  if (!WriteFileAtomically(aFileName, pdf))
    throw std::runtime_error(QStringLiteral("Cannot write file %1").arg(aFileName).toStdString());
}
