// TfKatalogPrint: the dialog "Tisk katalogu". A grid of page previews on the
// right, on the left the page field "Seznam stránek k tisku", the print mode
// (A4, A5, A3, the stapled booklet of sheets laid into each other, the
// booklet of sheets folded one by one) and the mirroring of even pages; a progress
// bar follows the previews; "Vytisknout" opens Qt's print dialog and prints.
// The left panel folds to a 16 px strip and back to 350 px; its texts come
// through the library's translation keys "Tisk.*".
//
// What it promises:
// - Previews are rendered off the UI thread: the selected page first, then
//   every page on the parallel loop; finished ones reach the grid queued.
//   The workers only read copies of the pages taken when the dialog opened,
//   and closing the dialog stops them and waits for the page in hand.
// - In a booklet mode the cells show the sheets' order (4, 1, 2, 3, 8, 5 ...
//   or n, 1, 2, n-1 ...), padded with blank cells to whole sheets; pages outside the page field
//   are dimmed and are not printed. Mirroring re-renders the previews.
// - A double click on a preview (or Enter) closes the dialog without printing;
//   PageToOpen() then names the page for the editor to open.
// - A landscape page is previewed turned, as it prints in its portrait slot.
// - The size, zoom and the page last clicked are kept while the program
//   runs; the print mode and the PDF file last printed to are kept in the
//   settings.
#pragma once

#include "catalog/katalog_print.h"
#include "notice/katalog_previews.h"
#include "ui/catalog/katalog_preview_grid.h"

#include <QDialog>
#include <QImage>
#include <QTimer>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QProgressBar;
class QPushButton;
class QToolButton;
class TKalenoKatalog;
class TNiceCells;
class TNiceLabel;
class TParteLibrary;

class TfKatalogPrint : public QDialog {
  Q_OBJECT
public:
  TfKatalogPrint(TKalenoKatalog& aKatalog, TThumbnailPictures aPictures, TParteLibrary* aLibrary,
                 QWidget* aParent = nullptr);
  ~TfKatalogPrint() override;

  // Shows the dialog for a catalogue with at least one entry; true when it
  // printed. aPageToOpen gets the page double-clicked (0 for none).
  static bool Execute(TKalenoKatalog& aKatalog, TThumbnailPictures aPictures,
                      TParteLibrary* aLibrary, QWidget* aParent, int* aPageToOpen = nullptr);

  TKatalogPrintMode Mode() const;
  TKatalogMirror Mirror() const;
  // The catalogue's page numbers the page field selects, in page order.
  std::vector<int> PagesToPrint() const;
  // The page shown in a cell (0 for a blank cell).
  int PageInCell(int aCellIndex) const;
  int PageToOpen() const { return fPageToOpen; }
  bool Printed() const { return fPrinted; }
  int PreviewsDone() const { return fPreviewsDone; }
  bool HasPreview(int aPageNumber) const;
  // The size of the preview shown for a page; empty before it arrives.
  QSize PreviewSize(int aPageNumber) const;
  // Prints the selected pages onto aPrinter as the mode asks (no dialog);
  // false when no page is selected or the printer cannot start.
  bool PrintTo(QPrinter& aPrinter);
  // Sets up aPrinter's title, paper and orientation for the mode.
  // The PDF file printed to last, when there was one, is offered again.
  void PreparePrinter(QPrinter& aPrinter) const;
  // Notes what Qt's print dialog chose (the PDF file printed to, or none).
  void NotePrinter(const QPrinter& aPrinter);

  QLineEdit* PagesEdit() const { return ePages; }
  QComboBox* ModeBox() const { return cbMode; }
  QLabel* ModeNote() const { return lbModeNote; }
  QComboBox* MirrorBox() const { return cbMirror; }
  TNiceCells* Cells() const { return fCells; }
  QProgressBar* Progress() const { return fProgress; }
  QPushButton* PrintButton() const { return bPrint; }
  // The left panel folded to its narrow strip (the strip's button toggles it).
  bool PanelCollapsed() const;
  void SetPanelCollapsed(bool bCollapsed);
  QWidget* Panel() const { return fPanel; }
  static constexpr int kPanelWidth = 350, kCollapsedPanelWidth = 16;

Q_SIGNALS:
  void PreviewArrived(int aPageNumber);

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
  void done(int aResult) override;

private:
  void BuildForm();
  void LayoutCells();
  void UpdateColumns();
  void PlaceOnScreen(QWidget* aOwner);
  void StartPreviews();
  void StopPreviews();
  void DrawCell(QImage& aWhere, const QRect& aRect, int aCellIndex, bool bSelected);
  void OpenCellPage();
  void PrintClick();
  QString Title() const;
  // The interface text of a key ("Tisk.*") from the library's translations.
  QString T(const char* aKey, const char* aDefault) const;
  QString T(const QString& aKey, const QString& aDefault) const;

  TKalenoKatalog& fKatalog;
  TThumbnailPictures fPictures;
  TParteLibrary* fLibrary;
  std::vector<TKatalogPageCopy> fPages;
  std::map<int, size_t> fPageIndex; // page number -> index in fPages
  std::unique_ptr<TKatalogPreviewCache> fCache;
  std::map<int, QImage> fShown; // page number -> preview, UI thread only
  std::vector<int> fCellPages;
  std::vector<int> fSelection;
  int fPreviewsDone = 0;
  int fPageToOpen = 0;
  bool fPrinted = false;
  TKatalogPreviewRun fPreviewRun{this, QStringLiteral("KatalogPrint.Preview.EXCEPTION")};
  QTimer fLayoutTimer;

  QWidget* fPanel = nullptr;
  QWidget* fPanelContent = nullptr;
  QToolButton* bPanel = nullptr;
  TNiceLabel* lbTitle = nullptr;
  QLineEdit* ePages = nullptr;
  QComboBox* cbMode = nullptr;
  QLabel* lbModeNote = nullptr; // the chosen mode told in full
  QComboBox* cbMirror = nullptr;
  TNiceCells* fCells = nullptr;
  QProgressBar* fProgress = nullptr;
  QPushButton* bPrint = nullptr;
};
