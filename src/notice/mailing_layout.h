// Where the addresses go on envelopes and on sheets of address labels, in
// millimetres from the page's top left corner.
//
// Envelopes lie landscape, their address side up:
// - the sender sits in the upper left corner, 10 mm from the top and left
//   edges, in the left half, above the height of the postage area;
// - the upper right corner (kPostageWidthMm x kPostageHeightMm) stays free for
//   the stamp or the franking imprint;
// - the addressee goes into the address zone: the right half, below both the
//   postage area and the middle of the envelope, keeping kCodingStripMm free
//   along the bottom and the right edge, where the post prints its codes.
//
// Label sheets are A4 sheets of equal labels in a grid without gaps, the grid
// centred on the sheet. A sheet already partly used is printed from a start
// position: position 1 is the top left label, counted along the rows.
#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

enum class TEnvelopeFormat { DL, C5, C6 };

inline constexpr double kCodingStripMm = 15;
inline constexpr double kPostageWidthMm = 74, kPostageHeightMm = 40;
inline constexpr double kSenderMarginMm = 10;

struct TEnvelopeLayout {
  TEnvelopeFormat Format = TEnvelopeFormat::DL;
  QSizeF Page;        // landscape: width > height
  QRectF Sender;      // the sender's block
  QRectF Postage;     // kept free
  QRectF AddressZone; // the addressee's block lies inside
};

TEnvelopeLayout EnvelopeLayout(TEnvelopeFormat aFormat);
// "dl", "c5", "c6" (any case); nullopt for another text.
std::optional<TEnvelopeFormat> EnvelopeFormatOf(const QString& aName);
// "DL (110 × 220 mm)" ...
QString EnvelopeFormatCaption(TEnvelopeFormat aFormat);

enum class TLabelSheet { A4_3x8, A4_3x7, A4_2x8 };

struct TLabelLayout {
  TLabelSheet Sheet = TLabelSheet::A4_3x8;
  QSizeF Page{210, 297};
  int Columns = 3, Rows = 8;
  QSizeF Label;
  QPointF Origin;                    // the top left label's corner
  double PaddingX = 0, PaddingY = 0; // inside a label, around its text

  int PerSheet() const { return Columns * Rows; }
  // The label at aPosition (1 .. PerSheet, along the rows).
  QRectF LabelRect(int aPosition) const;
  // The room for the text of that label.
  QRectF TextRect(int aPosition) const;
};

TLabelLayout LabelLayout(TLabelSheet aSheet);
// "3x8", "3x7", "2x8" (also with "×"); nullopt for another text.
std::optional<TLabelSheet> LabelSheetOf(const QString& aName);
// "A4, 3 × 8 štítků 70 × 37 mm" ...
QString LabelSheetCaption(TLabelSheet aSheet);

struct TLabelPlace {
  int Sheet = 0;    // from 0
  int Position = 1; // on that sheet, 1 .. PerSheet
};
// Where aCount labels go when the first sheet is used from aStart (clamped to
// 1 .. PerSheet): the first at aStart, the rest along the rows, then on
// further sheets from position 1.
std::vector<TLabelPlace> PlaceLabels(const TLabelLayout& aLayout, int aCount, int aStart);
