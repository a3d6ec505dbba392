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
// The file is written under a temporary name beside the target and renamed
// over it; a failed export leaves an existing file whole. Errors throw
// std::runtime_error with an English message.
#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>

class TCustomRuzozaDrawer;

// The paper size of the canvas in millimetres (inner size / 10).
QSizeF PaperSizeMillimetres(const TCustomRuzozaDrawer& aDrawer);

// Sets the box of every page of a PDF Qt wrote to aPoints exactly (Qt writes
// whole points); the cross-reference offsets are corrected to match.
QByteArray ExactPdfPageBoxes(const QByteArray& aPdf, QSizeF aPoints);

// The PDF file's bytes. aTitle goes into the document information.
QByteArray RenderNoticePdf(TCustomRuzozaDrawer& aDrawer, const QString& aTitle = {});

// Writes the PDF to aFileName (atomically).
void ExportNoticeToPdf(TCustomRuzozaDrawer& aDrawer, const QString& aFileName,
                       const QString& aTitle = {});
