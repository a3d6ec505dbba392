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

#include "notice/notice_pictures.h"
#include "notice/notice_settings.h"
#include "notice/notice_values.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;
class TDocumentCommands;
class TKalenoDrawer;
class TPaperView;
class TParteLibrary;
class TValueFieldWidget;

// Pages of the left column, by index.
enum TPagerPage { pgDesign = 0, pgUdaje = 1, pgSettings = 2, pgStyl = 3, pgEditor = 4 };

class TfParteForm : public QWidget {
  Q_OBJECT
public:
  // aRootPath: the editor's root folder (empty = EditorRootPath()).
  explicit TfParteForm(QWidget* aParent = nullptr, const QString& aRootPath = QString());
  ~TfParteForm() override;

  // -- model --
  TKalenoDrawer* Painter() const { return fPainter.get(); }
  TNoticeValues& Values() { return fValues; }
  TNoticeSettings& Settings() { return fSettings; }
  TParteLibrary* Library() const { return fLibrary.get(); }
  QString RootPath() const { return fRootPath; }
  QString T(const QString& aKey, const QString& aDefault);

  // -- widgets the shell and tests reach --
  TPaperView* PaperView() const { return fPaperView; }
  TValueFieldWidget* FieldWidget(QStringView aName) const;
  QAbstractButton* ProcessButton(int aStep) const;
  QAbstractButton* CommandButton(QStringView aName) const;
  QWidget* DataPanel(QStringView aName) const;
  QLabel* ProcessLabel() const { return lbProcess; }
  QMenu* MainPopup() const { return popMainPopup; }
  QMenu* PaperPopup() const { return popPaper; }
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
  bool LoadFromFile(const QString& aFileName, bool bAskRestoreValues);
  bool SaveToFile(const QString& aFileName, bool aData, bool aAll);
  // Replaces the design with the file's design; the data stay.
  bool TakeOverDesign(const QString& aFileName);
  QString CurrentFileName() const;
  bool SaveEnabled() const;
  // Writes the document with its data to the automatic-save folder without
  // touching the open document's state (the emergency copy); its path or empty.
  QString SaveEmergencyCopy();
  // The window closes for good: this session's automatic saves go.
  void FormClose();
  // The close question; true when the editor may close (or discard).
  bool CloseQuery();
  void bNewClick();
  void bOpenClick();
  void bSaveClick();
  void bSaveAsClick();
  void bExitClick();
  void bUndoClick();
  void bRedoClick();
  void miClearClick(bool bAsk);
  // The caption of the editor: "<base> - <file>".
  QString Caption() const { return fCaption; }
  void SetValueByName(const QString& aCode, const QString& aValue);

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
  // Cloud status in the status line (the last cloud message under a minute old).
  void UpdatePositionCaption();

  // -- set by the main window --
  std::function<void()> FOnFileChange;
  std::function<void()> FOnExit;
  std::function<void()> FOnAfterRefresh;

Q_SIGNALS:
  // The sheet was painted for the first time.
  void FirstNoticePainted();

protected:
  void showEvent(QShowEvent* aEvent) override;
  void keyPressEvent(QKeyEvent* aEvent) override;

private:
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
  void FormShow();
  void BuildPanTabs();
  void UpdateBottomBar();
  void ShowNote(const QString& aText);
  // steps (parte_form_steps.cpp)
  void PaintProcessButton(int aIndex);
  void UpdateDesignChoosers();
  void DesignChooserChanged(int aLayer, const QString& aFile);
  void OnFieldEntered(TValueFieldWidget* aField);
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
  // timers (parte_form_refresh.cpp)
  QTimer* AddTimer(const char* aName, int aInterval, std::function<void()> aWork);
  void RunTimer(QTimer* aTimer, const std::function<void()>& aWork);

  // -- canvas view (parte_form_view.cpp) --
  QWidget* CreatePaperBox(QWidget* aParent);
  void InitZoomButtons();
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

  QString fRootPath;
  std::unique_ptr<TParteLibrary> fLibrary;
  TTranslator fTranslator;
  TNoticeSettings fSettings;
  TNoticeValues fValues;
  std::unique_ptr<TKalenoDrawer> fPainter;
  // Picture names of the notice to files: the pictures folder, the root folder,
  // the bundled pictures.
  TNoticePictureFiles fPictureFiles;
  int fObserverId = 0;

  // widgets
  QWidget* panTop = nullptr;
  QLabel* lbCurrentFileName = nullptr;
  QStackedWidget* Pager = nullptr;
  QWidget* panTabs = nullptr;
  std::vector<QPushButton*> fTabButtons;
  QWidget* panProcessButtons = nullptr;
  QButtonGroup* fProcessGroup = nullptr;
  std::vector<QToolButton*> fProcessButtons; // by ProcessSteps() index
  std::vector<int> fProcessTag;              // 1 = complete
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
  QLabel* lbDate = nullptr;
  QLabel* lbPosition = nullptr;
  QLabel* lbProcessing = nullptr;
  QMenu* popMainPopup = nullptr;
  QMenu* popPaper = nullptr;
  std::vector<TPanel> fPanels; // value panels then design panels
  std::vector<TValueFieldWidget*> fBoxDesignControls;
  QComboBox* eDesignVrstvaRamecek = nullptr;
  QComboBox* eDesignVrstvaStyl = nullptr;
  QComboBox* eDesignVrstvaPozustali = nullptr;
  QLineEdit* eBackgroundImage = nullptr;
  QLineEdit* eBackPrintImage = nullptr;
  std::vector<QLineEdit*> fSettingsEdits;

  // state
  int fUpdateCnt = 0;
  QPointer<QWidget> fLastActiveControl;
  QPointer<QWidget> fLastActiveEditor;
  QElapsedTimer fLastRefreshTick;
  bool fRefreshed = false;
  int fChangeFrame = 0;
  QDateTime fProgramStarted;
  bool fShown = false;
  bool fFirstPaintReported = false;
  QString fCaption;
  std::unique_ptr<TDocumentCommands> fCommands;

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
