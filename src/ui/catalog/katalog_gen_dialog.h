// TfKatalogGen: the dialog "Generování katalogu". On the left the source (the
// poems of the text library or the pages of the manual) and the layout
// settings (page template, columns, flow, margins, fonts); on the right a live
// preview of the pages the generation makes; "Generovat" appends those pages
// to the catalogue the dialog was opened for.
//
// What it promises:
// - Every change of a setting lays the pages out again shortly afterwards into
//   a scratch catalogue "Ukázka výsledku" (the target is not touched); the
//   previews of those pages are rendered off the UI thread and reach the grid
//   queued; closing the dialog stops the rendering and waits for it.
// - "Generovat" is enabled only while the preview has pages; it generates
//   once more with the same settings into the target catalogue, which then
//   holds the new pages after its old ones (none are changed or lost).
// - Without a target (the library editor's preview) there is no "Generovat";
//   a double click on a poem or a manual block hands its name to the caller,
//   and when the caller changed it the preview is laid out again.
// - Geometry, zoom and the source are kept while the program runs.
#pragma once

#include "catalog/katalog_generate.h"
#include "notice/katalog_previews.h"
#include "ui/catalog/katalog_preview_grid.h"

#include <QDialog>
#include <QImage>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QWidget;
class TKalenoKatalog;
class TLibraryEntry;
class TNiceCells;
class TParteLibrary;

enum class TKatalogGenSource { Poems, Manual };

class TfKatalogGen : public QDialog {
  Q_OBJECT
public:
  // Makes the items to show for the current settings.
  using TPrepare = std::function<TKatalGenItems()>;
  // Told the name of a double-clicked object; true when it changed the content.
  using TItemDoubleClicked = std::function<bool(const QString& aObjectName)>;

  // aTarget: the catalogue "Generovat" appends to; null for a preview only.
  // aLibrary: the source of poems and manual pages (may be null when a
  // preview gets its items from aPrepare). aTemplateFolder: where the page
  // templates (frame-layer designs) are looked for.
  TfKatalogGen(TKatalogGenSource aSource, TParteLibrary* aLibrary, TKalenoKatalog* aTarget,
               TThumbnailPictures aPictures, const QString& aTemplateFolder,
               QWidget* aParent = nullptr);
  ~TfKatalogGen() override;

  // The generator for an open catalogue; true when pages were appended.
  // aFirstPage gets the number of the first new page (0 for none).
  static bool Execute(TKatalogGenSource aSource, TParteLibrary& aLibrary, TKalenoKatalog& aTarget,
                      TThumbnailPictures aPictures, const QString& aTemplateFolder,
                      QWidget* aParent, int* aFirstPage = nullptr);
  // The preview of the given poems (one or more lists of a poem entry) for the
  // library editor: no "Generovat"; aDoubleClicked (optional) hears the name
  // ("poem:N") of a double-clicked poem.
  static void PreviewPoems(const TLibraryEntry& aPoems, bool bAll, bool bMen, bool bFem,
                           TThumbnailPictures aPictures, QWidget* aParent,
                           TItemDoubleClicked aDoubleClicked = {});
  // The preview of the library's manual (with the chapters still to write
  // when bAllowEmptyItems); aDoubleClicked hears a manual entry's name.
  static void PreviewManual(TParteLibrary& aLibrary, bool bAllowEmptyItems,
                            TThumbnailPictures aPictures, QWidget* aParent,
                            TItemDoubleClicked aDoubleClicked = {});

  // Replaces what the preview shows (the source choice is hidden then).
  void SetPrepare(TPrepare aPrepare);
  void SetItemDoubleClicked(TItemDoubleClicked aHandler) { fDoubleClicked = std::move(aHandler); }

  TKatalogGenSource Source() const;
  void SetSource(TKatalogGenSource aSource);
  TKatalGenSettings Settings() const;
  // Lays the preview out now (the dialog does it by itself after changes).
  void Regenerate();
  int PreviewPageCount() const;
  int PreviewsDone() const { return int(fShown.size()); }
  // The generation's result in the target (after "Generovat").
  const TKatalGenResult& Generated() const { return fGenerated; }
  QString LastError() const { return fError; }
  // The name of the first named object at aPoint (page units) of preview page
  // aPageNumber; empty when there is none.
  QString ObjectAt(int aPageNumber, QPoint aPoint) const;

  QPushButton* GenerateButton() const { return bGenerate; }
  TNiceCells* Cells() const { return fCells; }
  QComboBox* SourceBox() const { return cbSource; }
  QSpinBox* ColumnsBox() const { return seColumns; }

Q_SIGNALS:
  void PreviewArrived(int aPageNumber);

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
  void done(int aResult) override;

private:
  void BuildForm();
  void InitDefaults();
  void SettingsChanged();
  TKatalGenItems PrepareItems();
  void LayoutCells();
  void StartPreviews();
  void StopPreviews();
  void DrawCell(QImage& aWhere, const QRect& aRect, int aCellIndex, bool bSelected);
  void CellDoubleClicked();
  void GenerateClick();
  void ChooseFont(bool bPrimary);
  void ShowFonts();

  TKatalogGenSource fSource;
  TParteLibrary* fLibrary;
  TKalenoKatalog* fTarget;
  TThumbnailPictures fPictures;
  QString fTemplateFolder;
  QStringList fTemplateFiles;
  TPrepare fPrepare;
  TItemDoubleClicked fDoubleClicked;
  TFont fPrimFont, fSecFont;
  bool fInitializing = true;

  std::unique_ptr<TKalenoKatalog> fWrk;
  std::vector<TKatalogPageCopy> fPages;
  std::map<int, QImage> fShown;
  TKatalGenResult fGenerated;
  QString fError;
  TKatalogPreviewRun fPreviewRun{this, QStringLiteral("KatalogGen.Preview.EXCEPTION")};
  QTimer fRegenerateTimer;

  QFormLayout* form = nullptr;
  QComboBox* cbSource = nullptr;
  QWidget* panPoems = nullptr;
  QCheckBox* cbAll = nullptr;
  QCheckBox* cbMen = nullptr;
  QCheckBox* cbFem = nullptr;
  QComboBox* cbTemplate = nullptr;
  QSpinBox* seColumns = nullptr;
  QComboBox* cbFlow = nullptr;
  QSpinBox* seLeft = nullptr;
  QSpinBox* seTop = nullptr;
  QSpinBox* seRight = nullptr;
  QSpinBox* seBottom = nullptr;
  QLineEdit* ePrimFont = nullptr;
  QLineEdit* eSecFont = nullptr;
  QLabel* lbStatus = nullptr;
  TNiceCells* fCells = nullptr;
  QProgressBar* fProgress = nullptr;
  QPushButton* bGenerate = nullptr;
};
