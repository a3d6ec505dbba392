// Export of the finished notice to PDF: one page exactly the size of the paper
// (a tenth of a millimetre per document unit, so 210 x 297 mm for A4 upright),
// drawn by the vector output (text as text with the fonts embedded, shapes as
// paths, pictures losslessly at their own resolution).
//
// The page size is written exactly: Qt's page sizes are whole points, which
// would make an A4 page 595 x 842 points instead of 595.276 x 841.89, so the
// page's box is set to the exact paper size after Qt has written the file (and
// the drawing is placed for that box: one device pixel per document unit).
//
// For a print shop the page can carry a bleed: the page grows by the bleed on
// every side, pictures and filled rectangles that touch the paper's edge are
// drawn on into it, frames along the edge are continued in their colour, and
// the background picture covers it. Crop marks are drawn outside the bleed.
// The page's TrimBox is the paper and its BleedBox the paper with the bleed,
// so a print shop's imposition places the notice exactly.
//
// Another paper than the sheet's own (an A4 design printed on A5) scales the
// sheet to the paper (SheetOnPaper).
//
// A print shop's PDF is then made a PDF/X (print_shop_pdf.h).
//
// The file is written under a temporary name beside the target and renamed
// over it; a failed export leaves an existing file whole. Errors throw
// std::runtime_error with an English message.
#pragma once

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>

class TCustomRuzozaDrawer;

// The paper size of the canvas in millimetres (inner size / 10).
QSizeF PaperSizeMillimetres(const TCustomRuzozaDrawer& aDrawer);

// Where a sheet of aSheet goes on a paper of aPaper (both in one unit): its
// proportions kept, as large as fits, centred. Only when the two papers'
// proportions differ by less than 2 % (the A sizes) does each direction take
// its own factor, so the sheet fills the paper edge to edge.
QRectF SheetOnPaper(QSizeF aSheet, QSizeF aPaper);

// Sets the box of every page of a PDF Qt wrote to aPoints exactly (Qt writes
// whole points); the cross-reference offsets are corrected to match.
QByteArray ExactPdfPageBoxes(const QByteArray& aPdf, QSizeF aPoints);

// The boxes of a print-shop page, in points from the page's bottom left corner.
struct TPdfPageBoxes {
  QSizeF Media;
  QRectF Trim, Bleed; // none when empty
};
// ExactPdfPageBoxes with a TrimBox and a BleedBox added to every page.
QByteArray SetPdfPageBoxes(const QByteArray& aPdf, const TPdfPageBoxes& aBoxes);

struct TPdfOutput {
  QSizeF PaperMm;     // the paper of the page; empty for the sheet's own size
  double BleedMm = 0; // 0 to 10
  bool CropMarks = false;
  // A proof: Watermark drawn large, light and diagonally over the sheet,
  // FooterLine in small type at its foot, and pictures no finer than
  // MaxPictureDpi (0: as they are, losslessly).
  QString Watermark, FooterLine;
  int MaxPictureDpi = 0;
  // For a print shop: converted to PDF/X with black as black ink alone
  // (print_shop_pdf.h).
  bool PrintShop = false;
};
inline constexpr double kMaxBleedMm = 10;
// The length of a crop mark and the room the marks take beyond the bleed.
inline constexpr double kCropMarkMm = 5, kCropMarkRoomMm = 7;

class QIODevice;
class QPdfWriter;
class QPainter;
// A PDF writer on aDevice as every PDF of the program is set up: one device
// pixel per tenth of a millimetre, the title, the program as its creator, a
// page of aPageMm without margins.
std::unique_ptr<QPdfWriter> OpenPdfWriter(QIODevice& aDevice, const QString& aTitle,
                                          QSizeF aPageMm);
// Qt lays the page out in whole points and hangs the drawing from the top of
// that page; the page box is made exact (aExactPoints) afterwards, so the
// drawing moves down by this many device pixels to stay on the top edge.
double PdfTopShift(const QPdfWriter& aWriter, QSizeF aExactPoints);

// The PDF file's bytes. aTitle goes into the document information.
QByteArray RenderNoticePdf(TCustomRuzozaDrawer& aDrawer, const QString& aTitle = {},
                           const TPdfOutput& aOutput = {});

// Writes the PDF to aFileName (atomically).
void ExportNoticeToPdf(TCustomRuzozaDrawer& aDrawer, const QString& aFileName,
                       const QString& aTitle = {}, const TPdfOutput& aOutput = {});
