// Generated catalogues: the numbered poems of the text library, or the pages
// of the help manual, laid out on A4 notice pages with a table of contents,
// and appended to a catalogue as pages. No widgets: the dialog "Generování
// katalogu" and `kaleno-cli catalog generate` both drive this.
//
// Pieces of content are items (TKatalGenItem): each measures the height it
// needs for a column width (Calculate) and adds its text objects to the
// page's canvas (Paint). TKatalogGenerator places the items in order on pages
// of 2100 x 2970 units inside the margins, in one to five columns, flowing
// down the columns (column-wise) or across them (row-wise).
//
// What it promises:
// - An item is never cut across columns or pages: it goes whole into the next
//   column or onto the next page. Only an item taller than a whole column is
//   split, at its line breaks, into parts that each fit (the later parts say
//   that they continue it).
// - Every page is a complete notice document: a copy of the page template (a
//   blank page without one) with the items as the program's own text objects
//   and frames on layer 2 and 3; fonts are the settings' fonts with their
//   point sizes scaled by 2.54, as the notice's text objects keep them.
//   Measuring uses the very layout that draws the texts, so what is measured
//   is what is drawn.
// - Texts are shown as written: a "%" in a poem or a manual page is never
//   taken for a placeholder of the notice's values.
// - The table of contents (after the content) gives for each entry the number
//   of the catalogue page the entry landed on, counting the pages the target
//   catalogue held before; every generated page prints its number below the
//   content, so the contents' numbers can be found. The contents' columns
//   keep a gutter between a line's page number and the next column.
// - Entries with an outline level (the manual's) are listed in the order the
//   pages hold them, indented by level; the others (the poems) are sorted by
//   their text, each with its poem's number "číslo N".
// - Generating into a catalogue appends whole pages only: the pages are made
//   first and appended in one update; a failure (a page template that is no
//   notice) throws std::runtime_error and leaves the catalogue untouched.
#pragma once

#include "document/font.h"

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TKalenoDrawer;
class TKalenoKatalog;
class TLibraryEntry;
class TParteLibrary;

// Layout settings of a generation; fonts in points.
struct TKatalGenSettings {
  QByteArray PageTemplate; // the notice every page starts from; empty: a blank page
  int Columns = 1;         // 1 to 5
  int ColumnWay = 1;       // 1 column-wise (down the columns), 2 row-wise
  int MarginLeft = 50, MarginTop = 50, MarginRight = 50, MarginBottom = 50;
  TFont PrimFont; // titles and headings
  TFont SecFont;  // texts
};

inline constexpr int kKatalGenPageWidth = 2100;
inline constexpr int kKatalGenPageHeight = 2970;
inline constexpr int kKatalGenMaxColumns = 5;
inline constexpr int kKatalGenMaxMargin = 500;

// The settings a poem catalogue starts with (Times New Roman 14 pt bold and
// 14 pt, three columns, two in a preview, margins 150, 180, 60, 120).
TKatalGenSettings PoemGenSettings(bool bPreview);
// The settings a manual catalogue starts with (Cambria 12 pt bold and 13 pt,
// two columns, margins 120, 180, 90, 150; the preview one column in 16 pt).
TKatalGenSettings ManualGenSettings(bool bPreview);

// The fonts as text objects of a page hold them (size in points x 2.54).
struct TKatalGenFonts {
  TFont Prim;
  TFont Sec;
};
TKatalGenFonts KatalGenFonts(const TKatalGenSettings& aSettings);

// The height the text needs when wrapped to aWidth in aFont (a document font),
// as a left-aligned text object of that width draws it; 0 for a blank text.
int KatalGenTextHeight(const TFont& aFont, const QString& aText, int aWidth);
// aText as a caption that shows it as written (no placeholders, no markers).
QString KatalGenLiteral(const QString& aText);

class TKatalGenItem {
public:
  virtual ~TKatalGenItem() = default;

  int Index = 0;
  QRect PositionRect;           // where the item was placed on its page
  QRect NeedRect{0, 0, 0, 400}; // the size it needs
  QString PageCaption;          // caption for the page it lands on
  int ForceColumns = 0;         // > 0: columns of the page it opens
  int ForceColumnWay = 0;       // > 0: flow of the page it opens
  QString ObsahCaption;         // its table-of-contents entry; empty for none
  int ObsahLevel = -1;          // >= 0: its level in the outline of the contents
  int ObsahNumber = 0;          // > 0: the number the contents give beside it
  int ObsahPage = 0;            // the catalogue page it landed on
  bool fNewPage = false;
  bool fNewColumn = false;

  // Sets NeedRect's height for a content width of aWidth.
  virtual void Calculate(int aWidth, const TKatalGenFonts& aFonts);
  // Adds the item's drawing objects at PositionRect.
  virtual void Paint(TKalenoDrawer& aDrawer, const TKatalGenFonts& aFonts) const;
  // For an item taller than aHeight: the parts it splits into, each measured
  // for aWidth and no taller than aHeight (a single line that is taller still
  // stays one part). Empty when the item cannot be split.
  virtual std::vector<std::unique_ptr<TKatalGenItem>>
  SplitToFit(int aWidth, int aHeight, const TKatalGenFonts& aFonts) const;
};

// A line of the table of contents: the entry, its poem's number (when it has
// one) and its page number, indented by its outline level.
class TKatalGenItemObsah : public TKatalGenItem {
public:
  QString FClanek;
  int FStranka = 0;
  int FCislo = 0;
  int Level = 0;
  void Calculate(int aWidth, const TKatalGenFonts& aFonts) override;
  void Paint(TKalenoDrawer& aDrawer, const TKatalGenFonts& aFonts) const override;
};

// Which list of the poem entry a poem comes from.
enum class TPoemGender { All, Men, Fem };

// A numbered poem: the title "číslo N" (with "pouze pro muže" / "pouze pro
// ženy" for the poems of those lists) and its lines. Objects are named
// "poem:N".
class TKatalGenItemPoem : public TKatalGenItem {
public:
  QStringList FPoem; // non-blank lines
  int FPoemNumber = 0;
  TPoemGender FGender = TPoemGender::All;
  bool FContinued = false; // a later part of a poem split over columns
  int NadpisHeight = 0;
  QString Title() const;
  void Calculate(int aWidth, const TKatalGenFonts& aFonts) override;
  void Paint(TKalenoDrawer& aDrawer, const TKatalGenFonts& aFonts) const override;
  std::vector<std::unique_ptr<TKatalGenItem>>
  SplitToFit(int aWidth, int aHeight, const TKatalGenFonts& aFonts) const override;
};

// A block of the manual: a caption and its paragraphs; a heading starts a
// chapter. Objects carry the manual entry's name. A paragraph
// "[obrázek: NAME.png]" is drawn as that screenshot of the manual the
// program carries (embedded in the page, fitted to the column); one that
// cannot be read is drawn as a framed Czech note naming it, never as the
// paragraph's own text.
class TKatalGenItemManual : public TKatalGenItem {
public:
  QStringList FMan;
  QString FManCaption;
  quint32 FManColor = 0; // ARGB of a marked block; 0 for none
  QString FManCode;
  bool Header = false;
  bool FContinued = false;
  int NadpisHeight = 0;
  int TextHeight = 0;
  void Calculate(int aWidth, const TKatalGenFonts& aFonts) override;
  void Paint(TKalenoDrawer& aDrawer, const TKatalGenFonts& aFonts) const override;
  std::vector<std::unique_ptr<TKatalGenItem>>
  SplitToFit(int aWidth, int aHeight, const TKatalGenFonts& aFonts) const override;

  // A run of text paragraphs or one picture paragraph, as measured.
  struct TPart {
    QString Text;    // the paragraphs of a text run
    QString Picture; // the picture's file name for a picture paragraph
    QSize Size;      // a picture's size on the page; empty when it cannot be read
    int Height = 0;
  };
  const std::vector<TPart>& Parts() const { return fParts; }

private:
  int Indent(int aColumns) const;
  std::vector<TPart> fParts;
};

// The text of the note that stands in for a manual picture that cannot be read.
QString KatalGenMissingPicture(const QString& aName);

using TKatalGenItems = std::vector<std::unique_ptr<TKatalGenItem>>;

// The poems of aPoems ("BASEN.VYBER"): the common list, then the men's, then
// the women's, as asked; each non-blank text with a number above 0, in list
// order. A null entry gives none. Each poem's contents entry is its first line.
TKatalGenItems PreparePoemItems(const TLibraryEntry* aPoems, bool bAll = true, bool bMen = true,
                                bool bFem = true);
// The poems of a library (its entry "BASEN.VYBER").
TKatalGenItems PreparePoemItems(const TParteLibrary& aLibrary, bool bAll = true, bool bMen = true,
                                bool bFem = true);

// The pages of the library's manual in the manual's order: headings start
// columns and pages, pages of one text are taken once, warnings and notes are
// marked blocks outside the contents. Every other page is a line of the
// contents named as its heading on the page, in an outline: a chapter's
// topics ("a1001" after "a1000") and a window's controls ("fOkno.bTlacitko"
// after "fOkno") one level below it while they follow it.
// With bAllowEmptyItems also pages without text, and a chapter entry is
// created in aLibrary for every chapter that has none.
TKatalGenItems PrepareManualItems(TParteLibrary& aLibrary, bool bAllowEmptyItems = false);

// What a generation made.
struct TKatalGenResult {
  int FirstPage = 0; // catalogue number of the first appended page; 0 for none
  int PageCount = 0;
  struct TContentsLine {
    QString Text;
    int Page = 0;
    int Number = 0; // the poem's number; 0 for none
    int Level = -1; // the outline level; -1 for an entry of a sorted list
  };
  std::vector<TContentsLine> Contents; // in the order the contents list them
};

class TKatalogGenerator {
public:
  explicit TKatalogGenerator(TKatalGenSettings aSettings);

  // Lays out aItems and appends the pages to aTarget. bPreview outlines the
  // margins on every page (the dialog's preview). aItems are measured,
  // placed and numbered in place. Throws std::runtime_error when the page
  // template cannot be read; aTarget is then unchanged.
  TKatalGenResult Generate(TKatalGenItems& aItems, TKalenoKatalog& aTarget, bool bPreview = false);

  const TKatalGenSettings& Settings() const { return fSettings; }
  // The content rectangle: the page less the margins.
  QRect ContentRect() const;

private:
  TKatalGenSettings fSettings;
};

// The contents items for aEntries (entry text and page), sorted by text, a
// later entry without a number that continues the one before indented under
// it; the first starts a new page. Exposed for testing.
TKatalGenItems BuildContents(std::vector<TKatalGenResult::TContentsLine> aEntries);
// The contents items for entries with outline levels, in their order.
TKatalGenItems BuildOutline(const std::vector<TKatalGenResult::TContentsLine>& aEntries);
// The name of the text object that prints a generated page's number.
inline constexpr const char* kKatalGenPageNumberName = "strana";
