// Envelopes and label sheets of a notice's address list, drawn onto any
// QPainter (a PDF writer, a printer, the preview) and written as PDF.
//
// A mailing is one page per envelope, or as many label sheets as the
// addresses need from the start position on. Every page is drawn with the
// painter's unit being a tenth of a millimetre (kMailingUnitsPerMm) and its
// origin at the page's top left corner; callers scale the painter to that.
// The geometry comes from mailing_layout.h; the text of each block is set in
// the notice's font family at the largest size that fits its room, from
// kAddressMaxPt down to kAddressMinPt; then long lines are wrapped at their
// blanks (again from the largest size); a block that still does not fit is
// shortened with "…", so nothing is ever drawn outside the room, and
// MailingOverflows names its address.
//
// The PDF has pages of exactly the envelope's or the sheet's size (its boxes
// are set like the notice's PDF export, pdf_export.h) and is written under a
// temporary name and renamed over the target. Errors throw std::runtime_error
// with an English message.
#pragma once

#include "notice/address_list.h"
#include "notice/mailing_layout.h"

#include <QByteArray>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

class QPainter;
class TCustomRuzozaDrawer;

inline constexpr double kMailingUnitsPerMm = 10;
inline constexpr double kAddressMaxPt = 12, kAddressMinPt = 7;
inline constexpr double kSenderMaxPt = 9, kSenderMinPt = 6;
inline constexpr double kLabelMaxPt = 11;

enum class TMailingKind { Envelopes, Labels };

struct TMailing {
  TMailingKind Kind = TMailingKind::Envelopes;
  TEnvelopeFormat Envelope = TEnvelopeFormat::DL;
  TLabelSheet Labels = TLabelSheet::A4_3x8;
  int StartPosition = 1; // the first label's position on the first sheet
  std::vector<TPostalAddress> Addresses;
  QStringList Sender; // printed on envelopes only; none when empty
  QString FontFamily; // as a document names it ("Times New Roman"); resolved when drawn
};

// A block of lines laid out in its room, in tenths of a millimetre.
struct TTextBlock {
  QStringList Lines; // as drawn (shortened when they had to be)
  QFont Font;        // pixel size in tenths of a millimetre
  double PointSize = 0;
  double LineHeight = 0;
  QRectF Rect;      // the block's own extent: widest line x all lines
  bool Fits = true; // false when lines had to be shortened or left out
};

enum class TBlockPlace { TopLeft, MiddleLeft };

// aLines laid out in aRoomMm (millimetres) at the largest size from aMaxPt
// down to aMinPt (half points) that fits, wrapped when none does.
TTextBlock FitTextBlock(const QStringList& aLines, const QString& aFamily, const QRectF& aRoomMm,
                        double aMaxPt, double aMinPt, TBlockPlace aPlace);

// The addresses (indices into aMailing.Addresses) that do not fit their label
// or address zone even wrapped at the smallest size: they print shortened.
std::vector<int> MailingOverflows(const TMailing& aMailing);

QSizeF MailingPageSizeMm(const TMailing& aMailing);
int MailingPageCount(const TMailing& aMailing);
// The blocks of page aPage (from 0): the sender and the addressee of an
// envelope, or the labels of a sheet.
std::vector<TTextBlock> MailingPageBlocks(const TMailing& aMailing, int aPage);
// Draws page aPage. bPreview adds what only the screen shows: the postage
// area and the address zone of an envelope, the outlines of the labels.
void DrawMailingPage(QPainter& aPainter, const TMailing& aMailing, int aPage,
                     bool bPreview = false);

// Every page as PDF; aTitle goes into the document information. Throws for a
// mailing without addresses.
QByteArray RenderMailingPdf(const TMailing& aMailing, const QString& aTitle = {});
// Writes it to aFileName atomically.
void ExportMailingPdf(const TMailing& aMailing, const QString& aFileName,
                      const QString& aTitle = {});

// The font family the notice's texts use most (by the length of their text);
// a script or decorative family gives way to a plain one, which the post's
// machines read. "Times New Roman" for a notice without text.
QString MailingFontFamily(const TCustomRuzozaDrawer& aDrawer);

// The sender's lines of a typed text: its own lines, or a single line parted
// at its commas ("Rodina Novákova, Lipová 12, 602 00 Brno").
QStringList SenderLines(const QString& aText);
