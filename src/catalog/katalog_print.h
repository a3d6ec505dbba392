// Printing a catalogue: which pages, in which order, on which sheets, and the
// drawing of those sheets onto any painter (a printer, a PDF writer).
//
// Modes: A4, A5 and A3 put one page on a portrait sheet of that paper. The two
// booklets put two pages side by side on a landscape A4 sheet printed on both
// sides, and pad the selected pages with blank positions to a multiple of
// four: every selected page lands on exactly one side of one sheet, and n
// pages make ceil(n / 4) sheets of two sides.
// - The stapled booklet ("brozura"): the sheets are laid into each other and
//   folded once together (saddle stitching). The first sheet is the outside
//   one: n|1 on its front, 2|n-1 on its back, the next sheet inside it. The
//   last selected page is the back cover; the blanks come before it.
// - The folded sheets ("4123"): each sheet is folded on its own and the
//   folded sheets are stacked: 4|1, 2|3, then 8|5, 6|7 ...
//
// A page whose orientation differs from its slot's (a landscape design in a
// portrait slot) is turned a quarter to the left, so it fills the slot; the
// reader turns the printed page clockwise to read it.
//
// Mirroring turns pages with an even catalogue page number left to right:
// only the frame layer (1) or every layer.
//
// Sheets are drawn in document units (a tenth of a millimetre); a page of
// another paper size than its slot is scaled to fit and centred. The PDF is
// vector output as the notice's export: exact paper sizes, text as text with
// the fonts embedded, pictures lossless. Errors throw std::runtime_error.
#pragma once

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <functional>
#include <optional>
#include <vector>

class QPainter;
class TVectorOutputCache;
class TKalenoKatalog;
class TKalenoKatalogPage;
class TKalenoDrawer;

enum class TKatalogPrintMode { A4, A5, A3, Booklet, StapledBooklet };
enum class TKatalogMirror { None = 0, Frame = 1, All = 2 };

// The mode's value as stored and given on the command line ("A4", "A5", "A3",
// "4123" for the folded sheets, "brozura" for the stapled booklet) and back,
// ignoring letter case; nullopt for an unknown text.
QString KatalogPrintModeValue(TKatalogPrintMode aMode);
std::optional<TKatalogPrintMode> KatalogPrintModeFromValue(const QString& aValue);

// The page field: parts separated by ","; a non-zero number adds that page, a
// part with "-" adds the range between the digits before the first "-" and
// those after the last one (start above 0, end not below it); other parts add
// nothing. The numbers in rising order without repeats, not checked against
// any catalogue; empty when the field names no page.
std::vector<int> ParsePageSelection(const QString& aText);

// The catalogue's page numbers to print, in page order: those of aSelection
// that hold a page, or every page when aSelection is empty.
std::vector<int> SelectedKatalogPages(const TKalenoKatalog& aKatalog,
                                      const std::vector<int>& aSelection);

// The page field's starting text for a catalogue of aPageCount pages: the
// numbers joined with "," up to 10 pages, "1 - N" for more.
QString DefaultPageSelectionText(int aPageCount);

// Whether the mode prints two pages on each side of a folded sheet.
bool IsBookletMode(TKatalogPrintMode aMode);

// The index (from 1) into the selected pages shown at sheet position
// aPosition (from 0: the sides in printing order, left half before right
// half), or 0 for a blank position.
int SheetPositionPage(TKatalogPrintMode aMode, int aPosition, int aCount);
// The number of sheet positions aCount selected pages fill (blanks included).
int SheetPositionCount(TKatalogPrintMode aMode, int aCount);

// Whether a page of aPage's size is turned in a slot of aSlot's size.
bool KatalogPageTurned(const QSizeF& aPage, const QSizeF& aSlot);
// Where a page of aPage's size (document units) is drawn in aSlot: scaled
// to fit, centred, turned when KatalogPageTurned says so.
QTransform KatalogPagePlacement(const QSizeF& aPage, const QRectF& aSlot);

// One printed side: its paper size (millimetres, as lying on the printer) and
// its slots, each a rectangle in document units with the index (from 1) of
// the selected page drawn there, 0 for a blank.
struct TKatalogSheet {
  QSizeF PaperMillimetres;
  struct TSlot {
    QRectF Rect;
    int Index = 0;
  };
  std::vector<TSlot> Slots;
};

// The sides printed for aCount selected pages, in printing order.
std::vector<TKatalogSheet> KatalogSheets(TKatalogPrintMode aMode, int aCount);

// Loads aPage into aDrawer and mirrors it as aMirror asks for its page number.
// Throws when the page's document cannot be read.
void LoadKatalogPage(TKalenoDrawer& aDrawer, const TKalenoKatalogPage& aPage,
                     TKatalogMirror aMirror);
// The same for a copy of a page's data that was page aPageNumber.
void LoadKatalogPageData(TKalenoDrawer& aDrawer, const QByteArray& aData, int aPageNumber,
                         TKatalogMirror aMirror);

// Called for every page after loading and mirroring, before it is drawn: the
// place to set the text variables and the picture lookup.
using TKatalogPagePrepare =
    std::function<void(TKalenoDrawer& aDrawer, const TKalenoKatalogPage& aPage)>;

struct TKatalogPrintJob {
  const TKalenoKatalog* Katalog = nullptr;
  std::vector<int> Pages; // catalogue page numbers, as SelectedKatalogPages gives
  TKatalogPrintMode Mode = TKatalogPrintMode::A4;
  TKatalogMirror Mirror = TKatalogMirror::None;
  TKatalogPagePrepare Prepare;
};

// Draws one sheet: aPainter's coordinates must be document units of the sheet
// (0..paper width x 10, 0..paper height x 10). The sheets of one output share
// aCache (see vector_output.h) when it is given.
void DrawKatalogSheet(const TKatalogPrintJob& aJob, const TKatalogSheet& aSheet, QPainter& aPainter,
                      TVectorOutputCache* aCache = nullptr);

// The whole job as a PDF file's bytes, one PDF page per sheet side. aProgress
// (optional) hears the number of sides done and their count.
QByteArray RenderKatalogPdf(const TKatalogPrintJob& aJob, const QString& aTitle,
                            const std::function<void(int aDone, int aCount)>& aProgress = {});
