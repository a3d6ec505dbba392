// TKatalogEditor: catalogue mode of the notice editor. While a catalogue is
// open, a strip of tabs across the editor shows "Nastavení katalogu" and one
// tab per page; a page tab loads the page's notice into the ordinary editor
// (through the page's temporary copy) and every switch away writes the edit
// back into the page; the settings tab shows the catalogue panel with its
// descriptive fields and the grid of pages.
//
// What it promises:
// - A catalogue file that cannot be read leaves the editor as it was and
//   names the reason.
// - An edited page goes back into the catalogue exactly (an edit that only
//   changes letter case is an edit), carrying inside itself the pictures it
//   uses except the bundled ones, so the catalogue can be handed on whole;
//   unsaved catalogue changes are those whose saved text differs from the
//   text last saved or opened.
// - A document opened over the page being edited (a sample, the design
//   browser) replaces the page's content as one undo step; the page's tab
//   names the sample it now shows (unless the user named the page), also
//   after an undo or redo.
// - Saving is atomic, with the previous file kept as a backup in the Temp
//   folder; the close question of the editor covers the catalogue.
// - The editor's automatic save holds the whole catalogue while one is open;
//   after a crash it reopens as the unsaved catalogue of its own file.
// - "Tisk katalogu" (Ctrl+Shift+P in the menu) and a click on "Obsah
//   katalogu" open the print dialog with its previews (ui/catalog); "vytvoř" and the
//   generate commands open the generator (ui/catalog), which appends its pages
//   to the open catalogue; without an open catalogue the pages go into a new
//   one, which opens once the generator made them.
// - The tab strip scrolls sideways: each tab is as wide as its caption
//   ("[N] page caption") and the deceased's name below it need (within
//   bounds), the pressed tab is scrolled into view, and the strip's menu
//   "Stránky" reaches every page, hidden tabs included.
// - "Uložit katalog" is enabled while the catalogue or the page being edited
//   holds changes not saved into the file.
#pragma once

#include "catalog/kaleno_katalog.h"
#include "notice/document_commands.h"
#include "ui/catalog/katalog_gen_dialog.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QVBoxLayout;
class QWidget;
class TfParteForm;
class TNiceButtonsPanel;
class TNiceLabel;

class TKatalogEditor : public QObject {
  Q_OBJECT
public:
  static constexpr int kSettingsTabId = 9999;

  // Places the strip and the panel into aRoot (the form's layout) around
  // aWorkArea (the editor's working area, hidden on the settings tab).
  TKatalogEditor(TfParteForm& aForm, QVBoxLayout* aRoot, QWidget* aWorkArea);
  ~TKatalogEditor() override;

  TKalenoKatalog* Katalog() const { return fKatalog.get(); }
  bool IsOpen() const { return fKatalog != nullptr; }
  // Unsaved catalogue changes (stored pages; see also PageEdited).
  bool Unsaved() const { return fUnsaved; }
  // The page being edited has changes not yet written into the catalogue.
  bool PageEdited() const;
  // The temporary copy of the page being edited, or empty.
  const QString& CurrentFileName() const { return fKatalogCurrentFileName; }
  // The page whose tab is pressed (0: the settings tab).
  int CurrentPageNumber() const;
  // What the editor's top bar and window title name while a catalogue is
  // open: the catalogue, and on a page tab the page with its caption (never
  // the page's temporary file); empty when no catalogue is open.
  QString DocumentLabel() const;

  // -- commands --
  bool NewKatalog();
  bool OpenKatalogDialog();
  bool OpenKatalog(const QString& aFileName);
  bool SaveKatalog(bool bAlwaysAsk);
  bool CloseKatalog();
  // The automatic save of the open catalogue: the whole catalogue with the
  // edited page as it is now (the open catalogue is left as it is), and its
  // file; empty when no catalogue is open.
  TKatalogAutoSave AutoSaveContent();
  // Opens the catalogue held by an automatic save as unsaved work of
  // aKatalogFile (empty: a catalogue not saved yet); false when it cannot be
  // read or the close question was refused.
  bool RecoverKatalog(const QString& aAutoSaveFile, const QString& aKatalogFile);
  // Chooses a tab now (the strip's click does it after the click returns).
  void ChooseTab(int aId);
  // Writes the edited page back into the catalogue.
  void StorePage();
  // Appends pages from notice files; false at the first file that fails.
  bool AddPagesFromFiles(const QStringList& aFiles);
  bool AddPageFromOpenNotice();
  void MovePage(int aDelta);
  void DeleteSelectedPage(bool bAsk);
  void SetAllTabs(bool bVisible);
  // "Tisk katalogu": the print dialog; a page double-clicked there opens here.
  bool PrintKatalog();
  // "Převzít design" from another page: aMenu gets an item "N. strana" for
  // every page but the one being edited (none while no catalogue is open or
  // the settings tab is shown); the items it got before are replaced.
  void FillDesignPages(QMenu* aMenu);
  // The design of page aPageNumber taken over by the page being edited, whose
  // data stay; false for the page itself or a page that does not exist.
  bool TakeOverPageDesign(int aPageNumber);
  // "Generovat katalog básní" / "... manuálu": the generator appends pages to
  // the open catalogue; without one the library's poems or manual are previewed.
  bool GenerateKatalog(TKatalogGenSource aSource);

  // The "Katalog" menu of the main window.
  void FillMenu(QMenu* aMenu);
  QWidget* Strip() const;
  // The menu of every page (the strip's "Stránky").
  QMenu* PagesMenu() const;
  QWidget* Panel() const { return fPanel; }
  QTableWidget* PagesGrid() const { return gridPages; }
  int SelectedRow() const;
  void SelectRow(int aRow);

protected:
  // The grid's Delete and Space keys.
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  void CreateStrip(QVBoxLayout* aRoot);
  void CreatePanel(QVBoxLayout* aRoot);
  void Attach(std::unique_ptr<TKalenoKatalog> aKatalog);
  void KatalogChanged();
  QByteArray Fingerprint() const;
  void MarkSaved();
  void RebuildStrip();
  // Each shown tab's place in the strip, and the strip's width, for the room
  // the strip has now; RebuildStrip and resizing call it.
  void PlaceStripTabs();
  void ScrollToPressedTab();
  void FillPagesMenu();
  // The deceased's name the page's notice holds (read once per page content).
  QString PageDeceasedName(const TKalenoKatalogPage& aPage);
  // The width the settings tab needs in a strip aInner pixels wide.
  int SettingsTabWidth(int aInner) const;
  void ShowSettings();
  void FillFields();
  void FillGrid();
  void UpdateButtons();
  void UpdateCaption();
  void ApplyKatalogValues();
  void ShowPanel(bool bSettings);
  // Writes the editor's document as a page: with its data and the pictures
  // it carries (DocumentCarriesPicture).
  bool WritePageCopy(const QString& aFileName);
  // Which pictures a page written now carries (DocumentCarriesPicture).
  std::function<bool(const QString&)> PagePictures();
  // Where the content of the page being edited comes from: its caption and
  // source file, as the tab and the grid show them.
  struct TPageSource {
    QString Caption, OriginalFileName;
  };
  // A document was opened over the page being edited (see the commands'
  // KatalogPageReplaced): the page follows it and is stored.
  void PageReplaced(const QString& aFileName);
  // An undo or redo: the page shows the source of the content it went back to.
  void PageUndone();
  void ShowPageSource(TKalenoKatalogPage& aPage, const TPageSource& aSource);
  QString T(const QString& aKey, const QString& aDefault) const;

  TfParteForm& fForm;
  QWidget* fWorkArea;
  std::unique_ptr<TKalenoKatalog> fKatalog;
  QString fKatalogCurrentFileName;
  QByteArray fKatalogLastHash;
  // The page's source at the undo states around each replacement of the
  // page being edited, by the state's content fingerprint.
  QHash<QByteArray, TPageSource> fPageSources;
  bool fUnsaved = false;
  bool fHasFile = false;
  int fPressedId = kSettingsTabId;
  bool fFilling = false;

  QWidget* fStripBar = nullptr;
  QScrollArea* fStripScroll = nullptr;
  TNiceButtonsPanel* fStrip = nullptr;
  // Each shown tab's left edge and width (by button Id).
  QHash<int, QPair<int, int>> fStripPlaces;
  QPushButton* bPages = nullptr;
  QPointer<QMenu> fPagesMenu;
  struct TPageName {
    const char* Data = nullptr;
    qsizetype Size = 0;
    double Modified = 0;
    QString Name;
  };
  QHash<const TKalenoKatalogPage*, TPageName> fPageNames;
  QPushButton* bSaveKatalog = nullptr;
  QPushButton* bZeVzoru = nullptr;
  QPushButton* bTiskKatalogu = nullptr;
  QPushButton* bObsahKatalogu = nullptr;
  QWidget* fPanel = nullptr;
  TNiceLabel* lbKatalog = nullptr;
  QLineEdit* eKatalogCaption = nullptr;
  QLineEdit* eKatalogVerze = nullptr;
  QLineEdit* eKatalogAuthor = nullptr;
  QPlainTextEdit* eKatalogPopis = nullptr;
  TNiceLabel* lbKatalogPageCaption = nullptr;
  QLineEdit* eKatalogPageCaption = nullptr;
  QTableWidget* gridPages = nullptr;
  QPushButton* bUp = nullptr;
  QPushButton* bDown = nullptr;
  QPushButton* bAdd = nullptr;
  QPushButton* bAddMany = nullptr;
  QPushButton* bAddOpen = nullptr;
  QPushButton* bDelete = nullptr;
  QPushButton* bToggleTab = nullptr;
  QPushButton* bAllTabs = nullptr;
  QPushButton* bNoTabs = nullptr;
  QPushButton* bGenerate = nullptr;
  TNiceLabel* lbKatalogObsah = nullptr;
  QList<QPointer<QAction>> fOpenOnlyActions;
  QPointer<QMenu> fRecentMenu;
};
