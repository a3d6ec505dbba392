// TfParteForm: the notice editor, the one working form of the program. The
// main window docks it into its client area.
//
// Left: the page control (design page with the seven process steps, all data,
// settings, font styles, item editing) with its tab buttons; right: the notice
// canvas (TPaperView over a TKalenoDrawer) with its tool strip; a top bar with
// the document commands and a bottom bar with the date and version.
//
// What it promises:
// - Values typed into the fields reach the notice model (TNoticeValues) after
//   the field's delayed change and the canvas after the storing timer; every
//   deferred job runs from a one-shot QTimer (its handler stops the timer
//   first, logs "<name> tick", catches and logs every exception).
// - BeginUpdates/EndUpdates nest; the outermost EndUpdates lays out and paints
//   once and may give the focus back. LateRefresh may be called from any
//   thread; its work runs on the user-interface thread.
// - Commands that must see the finished state (saving) run processTimers first.
// - The close question discards changes only on an explicit "Ne".
#pragma once

#include "document/item_arrangement.h"
#include "notice/cloud_link.h"
#include "notice/companion_prints.h"
#include "notice/notice_approval.h"
#include "notice/notice_pictures.h"
#include "notice/notice_settings.h"
#include "notice/notice_thumbnails.h"
#include "notice/notice_values.h"
#include "notice/privacy_check.h"
#include "notice/screen_picture.h"
#include "ui/editor/auto_zoom.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QAction;
class QComboBox;
class QFileSystemWatcher;
class QFrame;
class QImage;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;
class TBitmap32;
struct TPdfOutput;
class TLateSpellChecker;
class TDocumentCommands;
class TFastEditPanel;
class TItemEditPanel;
class TFontStylesPage;
class TDrawObject;
class TKalenoDrawer;
class TKatalogEditor;
class TPaperView;
class TPictureControls;
class TParteLibrary;
class TLibraryPanel;
class TfNapoveda;
class TValueFieldWidget;
struct TChosenPicture;

// Pages of the left column, by index.
enum TPagerPage { pgDesign = 0, pgUdaje = 1, pgSettings = 2, pgStyl = 3, pgEditor = 4 };

// The value code of a placeholder text "%CODE%"; empty for any other text.
QString PlaceholderCode(const QString& aText);

class TfParteForm : public QWidget {
  Q_OBJECT
public:
  // aRootPath: the editor's root folder (empty = EditorRootPath()).
  // aStart: the settings of the command line (stage 3) that override the stored ones.
  explicit TfParteForm(QWidget* aParent = nullptr, const QString& aRootPath = QString(),
                       const TStartSettings& aStart = {});
  ~TfParteForm() override;
  // The object name of the event hooks that call into the form; the destructor
  // removes them before the form's members go.
  static inline const QString kEventHookName = QStringLiteral("parteFormEventHook");

  // -- model --
  TKalenoDrawer* Painter() const { return fPainter.get(); }
  TNoticeValues& Values() { return fValues; }
  TNoticeSettings& Settings() { return fSettings; }
  // The folders of the other installations of this user (empty until read).
  const TAlterPaths& AlterPaths() const { return fAlterPaths; }
  TParteLibrary* Library() const { return fLibrary.get(); }
  QString RootPath() const { return fRootPath; }
  // The working copy of the manual ("last.manual.xml") in the root folder.
  QString LastManualFile() const;
  // A manual page was edited: its pages are saved into the working copy a
  // second later.
  void ManualEdited();
  // The library panel "Knihovna textů" and the help window "Nápověda".
  TLibraryPanel* LibraryPanel() const { return fLibraryPanel; }
  void ToggleLibrary(bool bShow);
  TfNapoveda* Napoveda() const { return fNapoveda; }
  void SetNapovedaOn(bool bOn);
  // The library's commands of the menus.
  void miExportTranslationClick();
  void miImportTranslationClick();
  void miManualClick();
  // Opens an exported page; tests replace it.
  std::function<void(const QString&)> FOnOpenExport;
  QString T(const QString& aKey, const QString& aDefault);

  // -- widgets the shell and tests reach --
  TPaperView* PaperView() const { return fPaperView; }
  TValueFieldWidget* FieldWidget(QStringView aName) const;
  QAbstractButton* ProcessButton(int aStep) const;
  QAbstractButton* CommandButton(QStringView aName) const;
  QWidget* DataPanel(QStringView aName) const;
  QLabel* ProcessLabel() const { return lbProcess; }
  QMenu* MainPopup() const { return popMainPopup; }
  QMenu* PaperPopup() const { return popEditor; }
  int ActivePage() const;
  void SetActivePage(int aPage);

  // -- process and panels --
  bool IsDesignPage() const;
  int PressedStep() const;
  bool PanelBelongsToStep(QStringView aPanelName, int aStep) const;
  void PagerChange(QObject* Sender);
  void bAnyProcessClick(QObject* Sender);
  void BuildValues();
  void UpdateProcessButtons();
  // Used and missing fields of one step: the message lists the missing ones;
  // the result tells whether the step has fields the design uses.
  bool CheckProcessKategory(int aStep, QString& aMsg, bool& bComplete);
  // The step label's caption and hint of the step (for tests and the menu).
  bool StepHasFields(int aStep) const;
  bool StepComplete(int aStep) const;

  // -- refresh cycle --
  void BeginUpdates();
  void EndUpdates(bool bRestoreFocus);
  int UpdateCount() const { return fUpdateCnt; }
  void LateRefresh(bool bImminent);
  void DoRefresh();
  void CloseTimers(bool bRun);
  void processTimers();
  void StoreValues();

  // -- documents --
  TDocumentCommands& Commands() { return *fCommands; }
  // Catalogue mode (katalog_editor.h).
  TKatalogEditor* KatalogEditor() const { return fKatalogEditor; }
  bool LoadFromFile(const QString& aFileName, bool bAskRestoreValues);
  bool SaveToFile(const QString& aFileName, bool aData, bool aAll);
  // Replaces the design with the file's design; the data stay.
  bool TakeOverDesign(const QString& aFileName);
  QString CurrentFileName() const;
  bool SaveEnabled() const;
  // Writes the document with its data to the automatic-save folder without
  // touching the open document's state (the emergency copy); its path or empty.
  QString SaveEmergencyCopy();
  // Something the automatic save holds changed outside the notice (the
  // catalogue): it is written when due.
  void AutoSaveLater();
  // The window closes for good: this session's automatic saves go.
  void FormClose();
  // The close question; true when the editor may close (or discard).
  bool CloseQuery();
  // The program closes: the text library's question, then CloseQuery.
  bool ExitQuery();
  void bNewClick();
  void bOpenClick();
  void bSaveClick();
  // "Uložit jako...": the notice with its data under a name the user chooses.
  void miSaveAsNoticeClick();
  // "Uložit i s obrázky": the notice with its data and its pictures inside.
  void miSaveWithPicturesClick();
  // "Uložit jako šablonu": the design alone, without the personal data.
  void bSaveAsClick();
  // The save commands of the menus ("Uložit", "Uložit jako...", "Uložit i s
  // obrázky", "Uložit jako šablonu (bez údajů)"), shared by the editor's menu
  // and the main window's, so both always show the same state.
  QList<QAction*> SaveActions() const { return fSaveActions; }
  void bExitClick();
  // "Dokument" and its pop-up: takes over the design of a document chosen
  // from the samples, the templates or any file; the data stay.
  enum class TDesignSource { Samples, Templates, File };
  void bLoadDesignClick(TDesignSource aSource);
  QMenu* DesignPopup() const { return popDesign; }
  void bUndoClick();
  void bRedoClick();
  void miClearClick(bool bAsk);
  // "Navazující tisky": the companion prints of the open notice, each opened
  // as a new notice that remembers its source (parte_form_companion.cpp).
  void FillCompanionMenu(QMenu* aMenu);
  void MakeCompanion(TCompanionKind aKind, int aColumnMm);
  // The source the open notice was made from, when it is a companion print.
  std::optional<TCompanionSource> CompanionSource() const;
  // "Vytvořeno z parte: ..." for the caption; empty for another notice.
  QString CompanionCaption();
  // The caption of the editor: "<base> - <file>".
  QString Caption() const { return fCaption; }
  void SetValueByName(const QString& aCode, const QString& aValue);

  // -- printing, export and paper (parte_form_print.cpp) --
  // Asks about missing values, shows the print dialog (FOnPrintDialog when
  // set) and prints the notice as vectors over the printer's whole page.
  void bPrintClick();
  // Saves; after a successful save prints.
  void bPrintAndSaveClick();
  // "Vytisknout do obrázku": half the sheet (for e-mail); with bFullSize the
  // whole sheet at one pixel per paper unit (for printing).
  void miPrintToJpegClick(bool bFullSize = false);
  // Offers the notice to the gallery: preview and a copy without personal data.
  void miSaveToMarketplaceClick();
  void miSaveAsPngClick();
  void miSaveAsPdfClick();
  // "Obálky a štítky": the notice's address list on envelopes and labels
  // (parte_form_mailing.cpp); the window stays for the next use.
  void miEnvelopesClick();
  // "Field caption: word, word" lines of the misspelled words in the filled
  // texts of the notice; empty when there are none.
  QString MisspelledValuesText() const;
  // The PDF export with its print-shop options (pdf_export.h).
  void ExportPdf(const TPdfOutput& aOutput);
  // The plain PDF, the print shop's PDF and the A5 PDF as items of aMenu.
  void AddPdfExports(QMenu* aMenu, const QString& aPlainCaption);
  // The printer set up for the notice before its dialog: full page, the
  // paper's size and orientation, the job title.
  void PreparePrinter(QPrinter& aPrinter);
  // Prints onto a prepared printer; false (with the warning shown) when the
  // printer could not be started.
  bool PrintTo(QPrinter& aPrinter);
  // Replaces the print dialog (tests): returns whether to print.
  std::function<bool(QPrinter& aPrinter)> FOnPrintDialog;
  void ForcePaperSize(int aWidth, int aHeight, bool bMoveItems);
  void SetPaperSize(int aWidth, int aHeight);
  // "Natočení a formát papíru" with "Na výšku" / "Na šířku" / DL, checked when opened.
  void AddPaperOrientationMenu(QMenu* aMenu);

  // -- proof, approval, privacy (parte_form_approval.cpp) --
  // "Náhled ke schválení...": the privacy check, then a PDF with the watermark
  // "NÁHLED", the date and the version, pictures reduced for e-mail.
  void miProofClick();
  // "Zaznamenat schválení...": asks who approved and records it in the notice.
  void miApproveClick();
  // The proof, the approval and the setting that asks before printing, as items of aMenu.
  void AddApprovalCommands(QMenu* aMenu);
  TApprovalState CurrentApprovalState();
  // The approval state in the bottom bar; RequestApprovalState does it after a quiet moment.
  void UpdateApprovalState();
  void RequestApprovalState();
  // Printing and the print-shop PDF: true when they may go on (approved, the
  // setting off, or the user says so to "Přesto tisknout?").
  bool ConfirmApprovedOutput();
  // The privacy check before the notice is published (aPurpose names where):
  // false when the user stops. Nothing found: true without a question.
  bool CheckPrivacyBeforePublishing(const QString& aPurpose);
  // Replaces the privacy dialog (tests): the findings and the removal; returns whether to go on.
  std::function<bool(const std::vector<TPrivacyFinding>&,
                     const std::function<bool(const TPrivacyFinding&)>&)>
      FOnPrivacyDialog;

  // -- canvas view --
  // Zoom 15..500: 100 fits the whole paper into the scroll box, smaller values
  // come closer. Clamped; setting the current value changes nothing.
  void SetPageZoom(int Value);
  int PageZoom() const { return fPageZoom; }
  // The scroll box around the paper panel.
  QScrollArea* ScrollBox() const { return scBox; }
  // "Automatické přiblížení" is down.
  bool AutoZoomDown() const;
  // Paper size in canvas units (the drawer's page size).
  int GetPaperWidth() const;
  int GetPaperHeight() const;
  // Sizes and centres the paper panel for the zoom; only when the scroll box's
  // size or the zoom changed, unless forced.
  void LayoutPaper(bool bForce);
  // The scale at which the whole paper fits the scroll box (zoom 100).
  double FitScale() const;
  // The zoom the screen shows: the stored one, or what the paper view's size
  // says while its layout has not caught up.
  double ScreenZoom() const;
  // Cloud status in the status line (the last cloud message under a minute old).
  void UpdatePositionCaption();

  // -- pictures of the notice and the nudge buttons (parte_form_pictures.cpp) --
  // The controls of picture panel 1..6 (6: the photograph), or null.
  TPictureControls* PictureControls(int aNumber) const;
  // The field of picture 1..6, or null.
  TValueFieldWidget* PictureField(int aNumber) const;
  TNoticePictureFiles& PictureFiles() { return fPictureFiles; }
  // The picture lookup of the editor for thumbnails drawn on other threads.
  TThumbnailPictures Pictures();
  // Changes one item of the canvas (nothing for null): repaints it, schedules
  // an undo state and asks for a refresh; with bAim automatic zoom aims at it.
  void ApplyItemChange(TDrawObject* aItem, const std::function<void(TDrawObject&)>& aChange,
                       bool bAim = false);
  // aPixels screen pixels of the shown paper in paper units (at least 1).
  int PaperUnitsForPixels(int aPixels) const;
  // Fills the picture panels from their items.
  void UpdatePicturePanels();
  // Rescans the picture folders; refills the picture fields' lists when they changed.
  void UpdateImageCache();
  // A picture that came with a loaded document: saved to disk when it is not there yet.
  void PainterLoadImage(const QString& aImageName, const TBitmap32& aBuffer);
  // What is wrong with picture aNumber's item (none without the item, or when
  // its name is a placeholder).
  enum class TPictureProblem { None, Empty, NotFound, TooLarge };
  TPictureProblem PictureProblem(int aNumber);
  // Whether aField is a picture field whose picture is not chosen or not found,
  // and the words naming it for the step label ("Fotografie (soubor nenalezen)").
  bool PictureFieldMissing(const TValueFieldWidget* aField);
  QString PictureFieldMessage(const TValueFieldWidget* aField);
  // Lines " - ..." naming the empty picture places and every picture of the
  // document whose file cannot be found; empty when there is none.
  QString MissingPicturesText();
  // A file the user chose, taken into the pictures folder (TakeChosenPicture);
  // a file that cannot be taken is named in a warning and gives no name.
  TChosenPicture TakePictureFile(const QString& aFile);
  // A picture file opened or dropped: a new picture item on the editing
  // layer, 1000 units wide at 200, 200 (switching to " Editace " first). On
  // the background paper the user is told to choose a layer and the layer
  // list opens; a file that cannot be taken is named with the reason.
  bool AddPictureFile(const QString& aFile);
  // Catalogue pages: aFiles go into the empty picture fields of the page being
  // edited and, after the user agrees, into further pages made as copies of
  // it. False when nothing was inserted (no page edited, the user declined).
  bool InsertKatalogImages(const QStringList& aFiles);
  // "► Vymazat obrázky": empties every catalogue picture field.
  void ClearKatalogImages();

  // -- canvas menu, clipboard, double-click and font styles
  //    (parte_form_canvas_menu.cpp, parte_form_clipboard.cpp, font_styles_page.h) --
  // The canvas menu "popEditor"; the shell shows it in its menu bar too.
  QMenu* EditorPopup() const { return popEditor; }
  // A command of the canvas menu by name ("miCenter", "miClipPaste", ...).
  QAction* CanvasAction(QStringView aName) const;
  // Enables the canvas menu's items for the selection and checks the toggles.
  void popEditorPopup();
  // Nudges the selection by aStepX, aStepY nudge steps (KeyNudgeStep units, or
  // KeyLargeStep with bLarge; doubled while a key is held); false when nothing moved.
  bool MoveItems(int aStepX, int aStepY, bool bLarge = false);
  void ClipCopy();
  void ClipCut();
  void ClipPaste();
  // A picture from the clipboard as a new picture item; the item or null.
  TDrawObject* PastePicture(const QImage& aImage);
  // Opens the picture of the first selected picture item in the image editor; the
  // edited picture is written as a new file in the pictures folder and the item
  // shows it (one undo step). False when nothing changed.
  bool EditItemImage();
  // What a double-click at a document point does (after tmrPaperDblClick).
  void PaperDoubleClick(QPoint aDocumentPoint, Qt::KeyboardModifiers aModifiers);
  // Opens the data panel of the value field with that code in a dialog (or
  // the text editor for its text); false when no field has the code.
  bool EditPlaceholderValue(const QString& aCode);
  TFontStylesPage* FontStylesPage() const { return fFontStylesPage; }
  void LoadFontStyles();
  void StoreFontStyles(bool bReload);
  void UpdateFontStyles();
  void UpdateFontStylesTransparency();
  void ResetFontStyles();
  void UpdateTouchControls();

  // -- automatic zoom, clicking an item, magnifier, client mode (parte_form_autozoom.cpp) --
  // Aims automatic zoom at an item (null: the whole paper); true when one was given.
  bool PageTarget(TDrawObject* aItem);
  // Aims at the item that shows a value code; an unknown code keeps the
  // previous item unless it is empty. True when an item was found.
  bool PageTarget(const QString& aTextVariant, bool aForced);
  // The destination of automatic zoom in paper units.
  QRect AutoZoomDestination() const;
  // Computes the target now (what tmrAutoTarget does after its second).
  void ComputeAutoTarget();
  // One step of the zoom animation (tmrAutoZoom).
  void AutoZoomStep();
  // The last value field, in panel order, whose code (as "%CODE%") occurs in
  // the text; the first process button whose step shows the field's panel.
  TValueFieldWidget* findProcessEdit(const QString& aText) const;
  QAbstractButton* findProcessEditTopButton(TValueFieldWidget* aEdit) const;
  // A click on the canvas at a document point, on an item or none.
  void panPaperClick(QPoint aPoint, TDrawObject* aItem);
  TDrawObject* MouseFocusedItem() const;
  // "Zobrazovat lupu" and the magnifier over the canvas.
  QAction* ZoomWindowAction() const { return miZoomWindow; }
  class TMagnifierOverlay* ZoomWindow() const {
    return fZoomCanvas;
  }
  int ZoomWindowWidth() const { return fZoomWindowWidth; }
  // "Klient": the whole window for the canvas; "Design obsahu".
  void bKlientClick(bool bDown);
  void bDesignClick();

  // -- item editing page " Editace " and the quick-edit strip (parte_form_editing.cpp) --
  // Adds an item the user asked for to the current layer (a copy of a selected
  // item of the same class 10 right and down, else at the last mouse position
  // or 200, 200). Nothing (null) outside editing; in layer 0 the layer list
  // opens instead.
  TDrawObject* AddClassedItem(TDrawObjectClass AClass);
  TDrawObject* AddClassedItem(TCustomRuzozaDrawer& aDrawer, TDrawObjectClass AClass);
  // An item for the program's own use, opaque black, no placement rules.
  TDrawObject* AddInternalItem(TDrawObjectClass AClass);
  // "Smazat": asks, then removes every selected item.
  void bDeleteClick();
  // Fills the editing fields from the selection (tmrUpdating runs it).
  void DoUpdateEditingValues();
  // Restarts tmrUpdating.
  void RequestEditingUpdate();
  // Shows or hides the quick-edit strip and fills it from the selection.
  void UpdateFastPanel();
  bool FastPanelShown() const;
  void SetFastPanelShown(bool aShown);
  // The quick-edit strip refills at its next update.
  void ForgetFastItem();
  TItemEditPanel* EditPanel() const { return fEditPanel; }
  TFastEditPanel* FastEditPanel() const { return panFastEdit; }

  // -- background pictures of "Vzhled" (parte_form_background.cpp) --
  // Keeps the screen-only picture loaded (loading starts in the background);
  // true when its field names an existing file.
  bool CheckBackgroundImage();
  // The loaded screen-only picture, or null.
  TBitmap32* BackgroundImage() const;
  // "Vyčistit složku obrázků": moves the pictures no notice uses to an archive folder.
  void miClearImagesFolderClick();

  // -- cloud synchronisation (parte_form_cloud.cpp) --
  // Hands the settings to the program's cloud link; true when they changed.
  bool ConfigureCloud();
  // One tick of the cloud timer: starts a pass when the schedule says so.
  void CloudTick();
  const TCloudTimerSchedule& CloudSchedule() const { return fCloudSchedule; }
  // The messages of the cloud, newest first (the status line's history).
  QString CloudHistory() const { return fCloudHistory; }
  QLabel* StatusLine() const { return lbPosition; }
  QLineEdit* CloudCodeEdit() const { return eCloudCode; }
  QLabel* CloudSettingsNote() const { return lbCloudNote; }
  QToolButton* CloudCodeHistoryButton() const { return bCloudCodeHistory; }
  void ShowCloudHistory();

  // -- set by the main window --
  std::function<void()> FOnFileChange;
  std::function<void()> FOnExit;
  std::function<void()> FOnAfterRefresh;

Q_SIGNALS:
  // The sheet was painted for the first time.
  void FirstNoticePainted();
  // The folders of other installations have been gathered (AlterPaths()).
  void AlterPathsRead();

protected:
  void showEvent(QShowEvent* aEvent) override;
  void keyPressEvent(QKeyEvent* aEvent) override;

private:
  // printing, export and paper (parte_form_print.cpp): the chosen export
  // file after the save dialog and the overwrite question, empty to stop
  QString ExportFile(const QString& aCaption, QStringView aExtension, const QString& aFilter);
  // construction (parte_form.cpp)
  void CreateTopBar(QVBoxLayout* aRoot);
  QWidget* CreateLeftColumn();
  QWidget* CreateRightSide();
  void CreateBottomBar(QVBoxLayout* aRoot);
  void CreateDataPanels();
  QFrame* CreateDesignPanel(const QString& aName, const QString& aCaption);
  void CreatePages();
  void CreateTimers();
  void CreateMenus();
  void InitPainter();
  // Gathers the picture, document and sample folders of every installation
  // in the background; AlterPathsRead() follows.
  void ReadAlterPaths();
  void FormShow();
  void BuildPanTabs();
  void UpdateBottomBar();
  void ShowNote(const QString& aText);
  // steps (parte_form_steps.cpp)
  void PaintProcessButton(int aIndex);
  void UpdateDesignChoosers();
  // The file label of the top bar, at most kFileLabelWidth pixels wide: a
  // wide screen shows a catalogue's and its page's whole name.
  static constexpr int kFileLabelWidth = 640;
  // The narrowest the label gets on a small screen.
  static constexpr int kFileLabelMinWidth = 60;
  QString FileLabelText() const;
  void ShowFileLabel();
  // The design choosers show no file (a new document, another document).
  void ClearDesignChoosers();
  // A document just opened is shown whole, whatever the zoom was before.
  void ShowWholePaper();
  // Names in the status line the pictures of the opened document whose files
  // cannot be found.
  void NoteMissingPictures();
  void DesignChooserChanged(int aLayer, const QString& aFile);
  // The design browser (parte_form_browser.cpp): a design of aLayer picked
  // with its picture, and the modeless browser that opens designs.
  void PickLayerDesign(int aLayer);

public:
  void OpenDesignBrowser(const QString& aFolder = QString());

private:
  void OnFieldEntered(TValueFieldWidget* aField);
  // The caption a user knows a field by (its own, else its panel's).
  QString FieldCaption(const TValueFieldWidget& aField) const;
  void OnPaperClicked(QPoint aPoint, class TDrawObject* aItem);
  QString DesignText();
  bool CodeUsed(const QString& aDesignText, const QString& aCode) const;
  // documents (parte_form_documents.cpp)
  void InitCommands();
  void DataChanged();
  void UpdateFileName();
  void UpdateSaveState();
  void CheckDocumentChange();
  void AfterDocumentChange();
  // TfNew with the personal data panel; "Ze vzoru" goes on to "Dokument".
  void ShowNewDocumentDialog();
  // timers (parte_form_refresh.cpp)
  QTimer* AddTimer(const char* aName, int aInterval, std::function<void()> aWork);
  void RunTimer(QTimer* aTimer, const std::function<void()>& aWork);

  // -- data tools (parte_form_data_tools.cpp) --
  // The buttons and menu items of this group, and the stored step order.
  void AddDataToolCommands();
  // "Znova slož větu" under each composed sentence.
  void AddRecomposeButtons();
  void UpdateRecomposeButton(const TValueField& aField);
  void RecomposeAutoClick(const QString& aComposedName);
  // "Vyplnit náhodné údaje" (bWithDesign: random designs of the three layers
  // too) and "Náhodný obsah" (asks first, keeps the design).
  void FillRandomData(bool bWithDesign);
  void miFillRandomDataClick();
  void bRandomContentClick();
  // "Pořadí průvodce": the reorder mode of the process buttons and their
  // order, kept in the settings.
  void SetProcessReordering(bool bOn);
  bool ProcessButtonEvent(QToolButton* aButton, QEvent* aEvent);
  void ApplyProcessButtonOrder();
  // The font size of the process buttons at which the widest bold caption
  // fits a button of the strip's present width.
  void FitProcessButtonCaptions();
  void StoreProcessButtonOrder();
  // Interface translation through the library: every named control, the
  // process menu and the canvas menus; at the first start the texts are
  // recorded as the library's defaults.
  void TranslateProgram();
  // parte_form_library.cpp: the library's manual at start, its entries for the
  // value fields, the start-up save.
  void InitLibrary();
  void SeedLibraryEntries();
  void SaveLibraryAtStart();
  // Closing the program asks about a library that holds unsaved changes.
  void AddLibraryExitCheck();
  QTimer* tmrManualSave = nullptr;
  void CreateLibraryPanel(class QSplitter* aSplit);
  TLibraryPanel* fLibraryPanel = nullptr;
  TfNapoveda* fNapoveda = nullptr;
  void TranslateMenu(QMenu* aMenu);

  // -- canvas view (parte_form_view.cpp) --
  QWidget* CreatePaperBox(QWidget* aParent);
  void InitZoomButtons();
  // The Czech tooltip of a zoom button, by its name.
  QString ZoomButtonHint(const char* aName);
  void ZoomButtonClick(QToolButton* aButton);
  void UpdateZoomButtons();
  bool ClientMode() const;
  void PainterMousePressed(Qt::MouseButton aButton, Qt::KeyboardModifiers aModifiers,
                           QPoint aGlobal);
  void PainterMouseMoved(Qt::MouseButtons aButtons, Qt::KeyboardModifiers aModifiers,
                         QPoint aGlobal);
  void PainterMouseReleased(Qt::MouseButton aButton);
  bool PainterWheel(bool bTowardUser, Qt::KeyboardModifiers aModifiers);
  bool ScrollBoxWheel(bool bTowardUser);
  void UpdatePositionLabel();

  struct TPanel {
    QString Name;
    QFrame* Frame = nullptr;
    QLabel* CaptionLabel = nullptr;
    QString Caption;
    int Order = 0; // designed order
    int Tag = 0;
    std::vector<TValueFieldWidget*> Fields;
  };
  TPanel* PanelByName(QStringView aName);
  const TPanel* PanelByName(QStringView aName) const;
  // The panel that holds a value field, or null.
  TPanel* PanelOfField(const TValueFieldWidget* aField);
  const TPanel* PanelOfField(const TValueFieldWidget* aField) const;

  QString fRootPath;
  std::unique_ptr<TParteLibrary> fLibrary;
  // The Czech spell check of the typed values (names are not checked).
  std::unique_ptr<TLateSpellChecker> fSpelling;
  TTranslator fTranslator;
  TNoticeSettings fSettings;
  TAlterPaths fAlterPaths;
  TNoticeValues fValues;
  std::unique_ptr<TKalenoDrawer> fPainter;
  // Picture names of the notice to files: the pictures folder, the root folder,
  // the bundled pictures.
  TNoticePictureFiles fPictureFiles;
  int fObserverId = 0;

  // widgets
  QWidget* panTop = nullptr;
  QLabel* lbCurrentFileName = nullptr;
  QLabel* lbApproval = nullptr;
  QTimer* tmrApproval = nullptr;
  QStackedWidget* Pager = nullptr;
  QWidget* panTabs = nullptr;
  std::vector<QPushButton*> fTabButtons;
  QWidget* panProcessButtons = nullptr;
  QButtonGroup* fProcessGroup = nullptr;
  std::vector<QToolButton*> fProcessButtons; // by ProcessSteps() index
  int fProcessCaptionPx = 0;                 // font size of the step captions, 0 = the form's
  QAction* miProcessOrder = nullptr;         // "Pořadí průvodce"
  QToolButton* fBtnMoving = nullptr;         // the process button being dragged
  QPoint fBtnMovingPosition;                 // where it was grabbed, in the strip
  std::map<QString, QPushButton*> fRecomposeButtons; // by composed field name
  std::vector<int> fProcessTag;                      // 1 = complete
  std::vector<bool> fProcessHasFields;
  std::vector<QString> fProcessMessage;
  QLabel* lbProcess = nullptr;
  QWidget* Panel10 = nullptr;
  QScrollArea* scBoxDesign = nullptr;
  QWidget* fBoxContent = nullptr;
  QVBoxLayout* fBoxLayout = nullptr;
  QVBoxLayout* fUdajeLayout = nullptr;
  QVBoxLayout* fPanel10Layout = nullptr;
  TPaperView* fPaperView = nullptr;
  // -- canvas view --
  QScrollArea* scBox = nullptr;
  QWidget* panPaperHolder = nullptr; // the scroll box's content; the paper sits in it
  QToolButton* bZoom100 = nullptr;
  QToolButton* bZoom50 = nullptr;
  QToolButton* bZoomMinus = nullptr;
  QToolButton* bZoomPlus = nullptr;
  QToolButton* bZoomCurrent = nullptr;
  QToolButton* bZoomOriginal = nullptr;
  QToolButton* bZoomAuto = nullptr;
  int fPageZoom = 100;
  int fPaperLayoutTag = 0; // scroll box width * 10000 + height of the last layout
  bool fPainterMouseDownPressed = false;
  bool fPainterMouseDownMoving = false;
  Qt::MouseButton fPainterMouseDownButton = Qt::NoButton;
  QPoint fPainterMouseDownPosition;
  qint64 fPainterMouseDownTick = 0;
  QPoint fPainterMouseDownMovement;
  QPoint fPainterMouseLastPosition;
  qint64 fNextLabelTick = 0;
  // cloud (parte_form_cloud.cpp)
  void InitCloud();
  void CreateCloudSettings(QWidget* aPage, QVBoxLayout* aLayout);
  // A code typed or chosen from the history: taken when valid, stored, and the
  // cloud configured with it; an invalid one leaves the code and says why.
  void EnterCloudCode(const QString& aText);
  void FillCloudCodeHistory();
  void CloudMessage(const QString& aText, const QDateTime& aTime);
  void CloudDocumentChanged();
  void WatchCloudFolders();
  TCloudTimerSchedule fCloudSchedule;
  QTimer* tmrCloud = nullptr;
  QFileSystemWatcher* fCloudWatcher = nullptr;
  quint64 fCloudChanges = 0;
  QString fCloudHistory, fCloudMessage;
  QDateTime fCloudMessageTime;
  QLineEdit* eCloudCode = nullptr;
  QToolButton* bCloudCodeHistory = nullptr;
  QLabel* lbCloudNote = nullptr;
  // The last note of a command (a template saved...), shown for a minute.
  QString fLastNote;
  QDateTime fLastNoteTime;
  QLabel* lbDate = nullptr;
  QLabel* lbPosition = nullptr;
  QLabel* lbProcessing = nullptr;
  QMenu* popMainPopup = nullptr;
  QMenu* popDesign = nullptr;
  QList<QAction*> fSaveActions;
  std::vector<TPanel> fPanels; // value panels then design panels
  std::vector<TValueFieldWidget*> fBoxDesignControls;
  QComboBox* eDesignVrstvaRamecek = nullptr;
  QComboBox* eDesignVrstvaStyl = nullptr;
  QComboBox* eDesignVrstvaPozustali = nullptr;
  // -- background pictures of "Vzhled", canvas background, picture archive
  //    (parte_form_background.cpp) --
  void CreateBackgroundPanels();
  void InitBackground();
  void BackgroundImageLoaded(const QString& aFileName, std::shared_ptr<TBitmap32> aBitmap);
  void PainterBackground(class TCustomRuzozaDrawer* aSender, TBitmap32& aBuffer);
  bool BackPrintFileExists();
  // DoRefresh: the print-under picture's field and slider to the drawer, and
  // the sliders shown for the pictures that exist.
  void ApplyBackPrintImage();
  void UpdateBackgroundControls();
  // The grid's look follows the zoom; a paint that only rescales the buffer
  // would keep the old one, so a changed look asks for a full redraw.
  int GridLook() const;
  void CheckGridLook();
  int fPaintedGridLook = 0;
  // A loaded document's print-under picture into its field and slider.
  void LoadBackgroundFields();
  class TNiceEdit* eDesignBackground = nullptr;
  class TNiceEdit* eDesignBackPrint = nullptr;
  class QSlider* nsBackgroundTransparency = nullptr;
  class QSlider* nsBackPrintTransparency = nullptr;
  QLabel* lbImageLoading = nullptr;
  QLabel* lbImageLoadingBackPrint = nullptr;
  // The screen-only picture (fBackgroundImage with its file name).
  std::unique_ptr<TScreenPicture> fBackgroundImage;
  std::vector<QLineEdit*> fSettingsEdits;

  // state
  int fUpdateCnt = 0;
  QPointer<QWidget> fLastActiveControl;
  QPointer<QWidget> fMailingWindow; // TfObalky, made at its first use
  QPointer<QWidget> fLastActiveEditor;
  QElapsedTimer fLastRefreshTick;
  bool fRefreshed = false;
  int fChangeFrame = 0;
  QDateTime fProgramStarted;
  bool fShown = false;
  bool fFirstPaintReported = false;
  QString fCaption;
  std::optional<int> AskColumnWidth();
  // A newspaper print is shown in grey, as it will be printed.
  void ShowCompanionState();
  std::unique_ptr<TDocumentCommands> fCommands;
  friend class TKatalogEditor;
  TKatalogEditor* fKatalogEditor = nullptr;

  // pictures of the notice and the nudge buttons (parte_form_pictures.cpp)
  void InitPictures();
  class QHBoxLayout* AddTextNudges(const char* aPanel, const char* aPrefix, const char* aField,
                                   const QString& aHint);
  void AddLayerNudges(const char* aPanel, const char* aMovePrefix, const char* aSpreadPrefix,
                      int aLayer);
  void ChangeLayer(int aLayer, const std::function<bool()>& aChange);
  void PictureFieldChanged(int aNumber);
  // Puts the picture name into picture aNumber's item (the photograph's place
  // is added when the design has none).
  void SetPicture(int aNumber, const QString& aName);
  void ChoosePicture(int aNumber, bool bBrowse);
  // The name of a picture for aField chosen with the image browser (bBrowse)
  // or the open dialog (taken into the pictures folder); empty when none.
  QString ChoosePictureName(TValueFieldWidget* aField, bool bBrowse);
  void FillPictureLists();
  std::vector<TPictureControls*> fPictureControls; // by picture number - 1
  // The picture number 1..6 whose field aField is, or 0.
  int PictureFieldNumber(const TValueFieldWidget* aField) const;
  std::vector<TValueFieldWidget*> fPictureFields; // eHlavniObrazek, eDruhyObrazek, ...

  // the catalogue pictures panel (parte_form_katalog_images.cpp)
  void InitKatalogImages();
  std::vector<TValueFieldWidget*> fKatalogImageFields; // eKatalogImage01 .. 29
  QTimer* tmrUpdateImagesCache = nullptr;

  // canvas menu, clipboard, double-click and font styles (parte_form_canvas_menu.cpp)
  void CreateCanvasMenu();
  void InitCanvasEditing();
  bool CanvasActionAllowed(const QAction* aAction) const;
  void SyncCanvasShortcuts();
  // A menu command changed the canvas: redraw, check the change (one undo step).
  void CanvasChanged();
  void EditItemContent(TDrawObject* aItem);
  void AskForEditingLayer();
  QMenu* popEditor = nullptr;
  TFontStylesPage* fFontStylesPage = nullptr;
  TKeyMoving fKeyMoving;
  QElapsedTimer fKeyClock;
  QTimer* tmrPaperDblClick = nullptr;
  QPoint fDblClickPoint;
  Qt::KeyboardModifiers fDblClickModifiers;

  // -- automatic zoom, clicking an item, magnifier, client mode (parte_form_autozoom.cpp) --
  void InitAutoZoom();
  void EnterAutoEdit(TValueFieldWidget* aField);
  // Suspends automatic zoom on the editing pages and resumes it on the data
  // pages (from DoRefresh).
  void AutoZoomForPage(int aPage);
  bool ItemAlive(const TDrawObject* aItem) const;
  bool AutoZoomPainterEvent(QEvent* aEvent);
  void ShowZoomWindow(QPoint aGlobal);
  void ToggleZoomWindow(bool bOn);
  TAutoZoom fAutoZoom;
  TDrawObject* fAutoItem = nullptr;
  TDrawObject* fMouseFocusedItem = nullptr;
  QPointer<QWidget> fPreZoomEdit;
  QElapsedTimer fAnimateClock;
  QToolButton* bKlient = nullptr;
  int fKlientPage = -1; // the page shown before client mode
  QAction* miZoomWindow = nullptr;
  class TMagnifierOverlay* fZoomCanvas = nullptr;
  int fZoomWindowWidth = 600;
  QTimer* tmrAutoTarget = nullptr;
  QTimer* tmrAutoZoom = nullptr;
  QTimer* tmrHideZoomWindow = nullptr;

  // -- item editing page (parte_form_editing.cpp) --
  friend class TItemEditPanel;
  void CreateEditPage();
  void InitEditing();
  void CommitEditingFields();
  TItemEditPanel* fEditPanel = nullptr;
  TFastEditPanel* panFastEdit = nullptr;
  // "Vlož jinou vrstvu" and its list of designs for the current layer.
  void bEditSwitchLayerClick(bool bDown);
  void UpdateSwitchLayerChooser();
  QPushButton* bEditSwitchLayer = nullptr;
  QComboBox* eEditSwitchLayer = nullptr;
  int fSwitchLayerFor = -1;       // the layer the button was pressed for
  int fSwitchLayerFilled = -1;    // the layer the list was filled for
  bool fSwitchLayerAsked = false; // the layer list was opened for the button
  QTimer* tmrUpdating = nullptr;

  // timers (one-shot)
  std::vector<std::pair<QTimer*, std::function<void()>>> fTimers;
  QTimer* tmrRefresh = nullptr;
  QTimer* tmrStoring = nullptr;
  QTimer* tmrButtons = nullptr;
  QTimer* tmrCheckProcBtns = nullptr;
  QTimer* tmrFocusLast = nullptr;
  QTimer* tmrEditing = nullptr;
  QTimer* tmrChanging = nullptr;
  QTimer* tmrNewKaleno = nullptr;
  QTimer* tmrStoreUndo = nullptr;
  QTimer* tmrAutoSave = nullptr;
};
