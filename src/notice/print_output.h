// The finished notice leaving the editor: on a printer's page and as a JPEG
// picture, plus the names the print and export commands propose.
//
// DrawNoticeOnPage draws the notice as vectors (text as text, pictures at
// their own resolution) with the paper stretched over the whole page, so a
// printout is as sharp as the printer allows. ExportNoticeToJpeg renders the
// sheet in output mode at one pixel per unit and writes it as JPEG. Both leave
// output mode as they found it, also when they fail.
#pragma once

#include <QDate>
#include <QRectF>
#include <QString>

class QPainter;
class TCustomRuzozaDrawer;
class TDrawObject;

// While alive, the item focused for editing is drawn like the others: the
// editor's highlight has no place on paper or in an exported file.
class TUnfocusedOutput {
public:
  explicit TUnfocusedOutput(TCustomRuzozaDrawer& aDrawer);
  ~TUnfocusedOutput();
  TUnfocusedOutput(const TUnfocusedOutput&) = delete;
  TUnfocusedOutput& operator=(const TUnfocusedOutput&) = delete;

private:
  TCustomRuzozaDrawer& fDrawer;
  TDrawObject* fFocused;
};

// The print job's title: "Parte <name>", else "Parte <file name>" (without its
// folder) when the name is blank, else "Parte".
QString PrintJobTitle(const QString& aName, const QString& aDocumentFileName);

// The start of the names proposed for a saved or exported notice:
// "yyyy-mm-dd-<month>", the month's Czech name in lower case without
// diacritics ("2024-03-05-brezen").
QString FileNameDate(const QDate& aDate);
// aName with every blank and every character that a file name cannot hold
// ("/", "\", ":" ...) turned into "-", so that it never leaves the folder.
QString FileNameSafe(QString aName);

// The name proposed for the picture export: "yyyy-mm-dd-<month>-<name>.jpg",
// the month's Czech name in lower case without diacritics ("2024-03-05-brezen"),
// the trimmed name (or "Beze Jména" when blank) without diacritics, its case
// kept, each blank turned into "-". Characters that a file name cannot hold
// ("/", "\", ":" ...) become "-" as well, so the name never leaves the folder.
// Dots that end the name ("DrSc.") are left out, so one dot stands before the
// extension.
QString ExportJpegFileName(const QDate& aDate, const QString& aName);
// The same for an export of another kind: aExtension ("pdf") instead of
// "jpg", and aKind ("nahled", "tiskarna") before it when given, so a proof and
// a print shop's file never propose each other's name.
QString ExportFileName(const QDate& aDate, const QString& aName, QStringView aExtension,
                       QStringView aKind = {});
// The file a print to PDF proposes for the print job aJobTitle: the title as
// it reads ("Parte prof. MUDr. Jan Novák, DrSc.pdf"), characters a file name
// cannot hold turned into "-", one dot before "pdf".
QString PrintFileName(const QString& aJobTitle);

// Draws the notice onto aPainter with its paper stretched over aPage (device
// coordinates of the painter). The painter's state is restored afterwards.
void DrawNoticeOnPage(TCustomRuzozaDrawer& aDrawer, QPainter& aPainter, const QRectF& aPage);

// JPEG quality and size of the picture export.
constexpr int kExportJpegQuality = 90;
constexpr int kExportJpegMaxKB = 500;
// The full sheet is for a print shop: one pixel per paper unit, and the size
// bound only keeps a damaged render from filling the disk.
constexpr int kExportJpegFullMaxKB = 8192;

enum class TJpegExportSize { Half, Full };

// Renders the sheet in output mode and writes it with SaveJPEG at
// kExportJpegQuality: Half (for e-mail) aims below kExportJpegMaxKB at half the
// paper's width and height, Full (for printing) is the whole paper, one pixel
// per unit (2100 px wide for A4). Returns whether the file was written; a
// failure leaves no new file (an old one stays whole). Throws like SaveJPEG
// when an existing file cannot be replaced.
bool ExportNoticeToJpeg(TCustomRuzozaDrawer& aDrawer, const QString& aFileName,
                        TJpegExportSize aSize = TJpegExportSize::Half);
