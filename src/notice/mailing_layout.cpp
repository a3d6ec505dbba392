/*
 * Computes envelope and label-sheet geometry in millimetres from fixed format tables. It also
 * parses format names into the enums and gives Czech captions for them. EnvelopeLayout and
 * LabelLayout build the rectangles afresh on each call. LabelRect, TextRect and PlaceLabels then
 * map a 1-based label position, or a running address index, onto sheets and positions.
 */
#include "notice/mailing_layout.h"

#include <algorithm>

namespace {

QSizeF EnvelopeSize(TEnvelopeFormat aFormat) {
  switch (aFormat) {
  case TEnvelopeFormat::C5:
    return {229, 162};
  case TEnvelopeFormat::C6:
    return {162, 114};
  case TEnvelopeFormat::DL:
    break;
  }
  // Sizes are width by height, landscape. DL's size also serves any value the switch does not
  // name.
  return {220, 110};
}

} // namespace

TEnvelopeLayout EnvelopeLayout(TEnvelopeFormat aFormat) {
  TEnvelopeLayout l;
  l.Format = aFormat;
  l.Page = EnvelopeSize(aFormat);
  const double w = l.Page.width(), h = l.Page.height();
  // For DL (220 × 110) the postage area is (146, 0, 74, 40).
  l.Postage = QRectF(w - kPostageWidthMm, 0, kPostageWidthMm, kPostageHeightMm);
  // The sender keeps to the left half and above the postage area's lower edge.
  l.Sender = QRectF(kSenderMarginMm, kSenderMarginMm, w / 2 - 2 * kSenderMarginMm,
                    kPostageHeightMm - kSenderMarginMm);
  const double top = std::max(kPostageHeightMm, h / 2);
  // For DL, top = max(40, 55) = 55, so the zone is (110, 55, 95, 40). For C6 (162 × 114), top =
  // max(40, 57) = 57, so the zone is (81, 57, 66, 42).
  l.AddressZone = QRectF(w / 2, top, w / 2 - kCodingStripMm, h - kCodingStripMm - top);
  return l;
}

std::optional<TEnvelopeFormat> EnvelopeFormatOf(const QString& aName) {
  const QString n = aName.trimmed().toLower();
  if (n == u"dl") return TEnvelopeFormat::DL;
  if (n == u"c5") return TEnvelopeFormat::C5;
  if (n == u"c6") return TEnvelopeFormat::C6;
  return std::nullopt;
}

QString EnvelopeFormatCaption(TEnvelopeFormat aFormat) {
  switch (aFormat) {
  case TEnvelopeFormat::C5:
    return QStringLiteral("Obálka C5 (162 × 229 mm)");
  case TEnvelopeFormat::C6:
    return QStringLiteral("Obálka C6 (114 × 162 mm)");
  case TEnvelopeFormat::DL:
    break;
  }
  return QStringLiteral("Obálka DL (110 × 220 mm)");
}

QRectF TLabelLayout::LabelRect(int aPosition) const {
  // Positions are clamped to the sheet: 0 gives label 1, and 30 on a 3 × 8 sheet gives label 24.
  // The zero-based index i = 4 with 3 columns is column 1, row 1.
  const int i = std::clamp(aPosition, 1, PerSheet()) - 1;
  return QRectF(Origin.x() + (i % Columns) * Label.width(),
                Origin.y() + (i / Columns) * Label.height(), Label.width(), Label.height());
}

QRectF TLabelLayout::TextRect(int aPosition) const {
  return LabelRect(aPosition).adjusted(PaddingX, PaddingY, -PaddingX, -PaddingY);
}

TLabelLayout LabelLayout(TLabelSheet aSheet) {
  TLabelLayout l;
  l.Sheet = aSheet;
  switch (aSheet) {
  case TLabelSheet::A4_3x7:
    l.Columns = 3, l.Rows = 7, l.Label = {70, 42.3};
    break;
  case TLabelSheet::A4_2x8:
    l.Columns = 2, l.Rows = 8, l.Label = {105, 37};
    break;
  case TLabelSheet::A4_3x8:
    l.Columns = 3, l.Rows = 8, l.Label = {70, 37};
    break;
  }
  // For 3 × 8 (70 × 37) the origin is (0, 0.5), since 8 × 37 = 296 on a 297 mm sheet. For 3 × 7, 7
  // × 42.3 = 296.1, giving y ≈ 0.45.
  l.Origin = QPointF((l.Page.width() - l.Columns * l.Label.width()) / 2,
                     (l.Page.height() - l.Rows * l.Label.height()) / 2);
  // Labels reach the sheet's edges, where most printers print nothing: the
  // text keeps 6 mm from a label's sides.
  l.PaddingX = 6;
  // 3 mm is kept above and below the text.
  l.PaddingY = 3;
  return l;
}

std::optional<TLabelSheet> LabelSheetOf(const QString& aName) {
  QString n = aName.trimmed().toLower();
  // The multiplication sign becomes "x" and spaces are removed, so "3 × 8" and "3X8" both match
  // "3x8".
  n.replace(u'×', u'x');
  n.remove(u' ');
  if (n == u"3x8") return TLabelSheet::A4_3x8;
  if (n == u"3x7") return TLabelSheet::A4_3x7;
  if (n == u"2x8") return TLabelSheet::A4_2x8;
  return std::nullopt;
}

QString LabelSheetCaption(TLabelSheet aSheet) {
  switch (aSheet) {
  case TLabelSheet::A4_3x7:
    return QStringLiteral("Štítky A4, 3 × 7 (70 × 42,3 mm)");
  case TLabelSheet::A4_2x8:
    return QStringLiteral("Štítky A4, 2 × 8 (105 × 37 mm)");
  case TLabelSheet::A4_3x8:
    break;
  }
  return QStringLiteral("Štítky A4, 3 × 8 (70 × 37 mm)");
}

std::vector<TLabelPlace> PlaceLabels(const TLabelLayout& aLayout, int aCount, int aStart) {
  const int perSheet = aLayout.PerSheet();
  // first is zero-based. On a 24-label sheet, aStart 23 with aCount 4 gives (0, 23), (0, 24), (1,
  // 1), (1, 2). A negative count gives an empty list.
  const int first = std::clamp(aStart, 1, perSheet) - 1;
  std::vector<TLabelPlace> places;
  places.reserve(size_t(std::max(aCount, 0)));
  for (int i = 0; i < aCount; ++i) {
    const int n = first + i;
    places.push_back({n / perSheet, n % perSheet + 1});
  }
  return places;
}
