// TfParteForm: construction of the form, its pages and panels, and its start.
#include "ui/editor/parte_form.h"

#include "notice/spell_check.h"
#include "ui/controls/spell_marks.h"
#include "ui/editor/katalog_editor.h"
#include "ui/library/library_panel.h"

#include "base/app_version.h"
#include "base/content_install.h"
#include "base/data_folders.h"
#include "base/date_utils.h"
#include "base/debug_log.h"
#include "base/job_queue.h"
#include "base/rounding.h"
#include "base/settings_store.h"
#include "document/kaleno_drawer.h"
#include "document/text_values.h"
#include "library/parte_library.h"
#include "notice/document_commands.h"
#include "notice/value_fields.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/wheel_guard.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/font_styles_page.h"
#include "ui/editor/item_edit_panel.h"
#include "ui/editor/paper_view.h"
#include "ui/editor/picture_controls.h"
#include "ui/editor/poem_selector.h"
#include "ui/editor/process_steps.h"
#include "ui/editor/value_field_widget.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Minimum width of the left column in pixels; CreateLeftColumn also caps it at this plus 160, so
// the column can range from 470 to 630 pixels.
constexpr int kLeftWidth = 470;

// Makes a flat top-bar button with a pointing-hand cursor. The object name is what CommandButton
// later uses to find it with findChild, for example "bPrint" and "bNapoveda".
QPushButton* TopButton(QWidget* aParent, const char* aName, const QString& aCaption) {
  auto* b = new QPushButton(aCaption, aParent);
  b->setObjectName(QString::fromLatin1(aName));
  b->setFlat(true);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

} // namespace

// An empty aRootPath falls back to EditorRootPath(). The order of the next steps matters: settings
// defaults, then registry values, then the command line, each overriding the one before. The
// library has to exist before its pointer is handed to the translator and the values.
TfParteForm::TfParteForm(QWidget* aParent, const QString& aRootPath, const TStartSettings& aStart)
    : QWidget(aParent), fRootPath(aRootPath.isEmpty() ? EditorRootPath() : aRootPath) {
  setObjectName(QStringLiteral("fParteForm"));
  // From here on the root path always ends in '/', so "C:/Kaleno" becomes "C:/Kaleno/" before
  // SetDefaults and RegistryOptionsName see it.
  if (!fRootPath.endsWith(u'/')) fRootPath += u'/';
  DebugLog(u"ParteForm", u"FormCreate");
  fSettings.SetDefaults(fRootPath);
  fSettings.DoLoadRegistry(RegistryOptionsName(fRootPath, QStringLiteral("kaleno")));
  // Each option taken from the command line is logged separately.
  for (const QString& taken : fSettings.ApplyCommandLine(aStart))
    DebugLog(u"ParteForm", QStringLiteral("FormCreate.CommandLine %1").arg(taken));
  DebugLog(u"ParteForm", u"FormCreate.PreRegistry");
  InitLibrary();
  fTranslator.SetLibrary(fLibrary.get());
  fValues.SetLibrary(fLibrary.get());
  // The values translate their texts through the form's T, which goes to fTranslator. The
  // translator was just given the same library.
  fValues.SetTranslate([this](const QString& k, const QString& d) { return T(k, d); });
  DebugLog(u"ParteForm", u"FormCreate.AftLibrary");
  // Folders are created only after the registry and command line have fixed the paths, so they are
  // created at the paths actually in use.
  fSettings.CreateFolders();
  DebugLog(u"ParteForm", u"FormCreate.AftCheckingDirectories");

  // Top to bottom the form is a top bar, a horizontal splitter holding the left column and the
  // paper side, and a bottom bar, all with no margins or spacing.
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  CreateTopBar(root);
  auto* split = new QSplitter(Qt::Horizontal, this);
  split->addWidget(CreateLeftColumn());
  split->addWidget(CreateRightSide());
  // With these stretch factors only the right side grows when the window widens. Because the
  // children are not collapsible, neither side can be dragged down to nothing.
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 1);
  split->setChildrenCollapsible(false);
  root->addWidget(split, 1);
  CreateBottomBar(root);
  // CreateDataPanels fills fBoxContent, which CreateLeftColumn made. CreatePages adds its tab
  // buttons to panTabs, which also comes from CreateLeftColumn. So these calls must follow the
  // column's creation.
  CreateDataPanels();
  SeedLibraryEntries();
  CreatePages();
  CreateMenus();
  CreateLibraryPanel(split);
  AddDataToolCommands();
  CreateTimers();
  DebugLog(u"ParteForm", u"FormCreate.AftProcessControls");

  // Each store request restarts tmrStoring, so a burst of requests inside the timer's interval
  // ends in a single timeout.
  fValues.FOnRequestStore = [this] { tmrStoring->start(); };
  fValues.FOnDataChanged = [this] { DataChanged(); };
  // The observer is called for every field change with its change bits. It updates that field's
  // widget if one exists, re-captions the value panels when the name's caption changes, and
  // refreshes the recompose button. The id is kept so the destructor can remove the observer.
  fObserverId = fValues.AddObserver([this](const TValueField& aField, unsigned aChanges) {
    if (TValueFieldWidget* w = FieldWidget(aField.Name())) w->UpdateFromModel(aChanges);
    // The panels about the deceased follow the sex as the name's caption does.
    if ((aChanges & fcCaption) && aField.Name() == u"eJmeno") {
      // A sex value of 1 selects the women's captions. The loop covers only the value panels,
      // which CreateDataPanels put at the front of fPanels before any design panel.
      const bool woman = fValues.LastLibrarySex() == 1;
      for (size_t p = 0; p < ValuePanelNames().size() && p < fPanels.size(); ++p) {
        fPanels[p].Caption = ValuePanelCaption(int(p), woman);
        // The stored Caption keeps its spaces and only the label shows it trimmed, the same way
        // CreateDataPanels does it.
        fPanels[p].CaptionLabel->setText(fPanels[p].Caption.trimmed());
      }
    }
    UpdateRecomposeButton(aField);
  });
  // InitPainter hands the painter to fPaperView, which CreateRightSide created through
  // CreatePaperBox, so it must run after the layout is built.
  InitPainter();
  InitBackground();
  InitCommands();
  // The catalogue editor gets the root layout and the splitter. Until it exists, the design menu's
  // aboutToShow handler finds fKatalogEditor null and adds nothing.
  fKatalogEditor = new TKatalogEditor(*this, root, split);
  InitAutoZoom();
  InitPictures(); // pictures and nudge buttons
  InitKatalogImages();
  // Lists and sliders of the data panels take the wheel only when focused.
  GuardWheelBelow(fBoxContent);
  InitCanvasEditing();
  TranslateProgram();
  SaveLibraryAtStart();
  UpdateFileName();
  // Returns at once. The alternative paths arrive later on this thread and are announced by
  // AlterPathsRead.
  ReadAlterPaths();
  DebugLog(u"ParteForm", u"FormCreate.AftReadAlterPaths");
  InitCloud();
  DebugLog(u"ParteForm", u"FormCreate.AftInitVeverAdaze");
  DebugLog(u"ParteForm", u"FormCreate.Finish");
}

TfParteForm::~TfParteForm() {
  // A field that loses the focus hands its text to the model; that must happen
  // now, while the model lives, not when the base class closes the window.
  if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
    focused->clearFocus();
  CloseTimers(false);
  // The base class's destructor still sends the child widgets events (focus,
  // deactivation) and the children may signal as they go; by then this form's
  // members are gone. So the hooks that call into the form are removed first,
  // and the children's connections to the form with them.
  qDeleteAll(findChildren<QObject*>(kEventHookName));
  // The list is taken after the hooks are deleted, so it holds no pointers to them. Each child
  // then drops every connection whose receiver is this form.
  const QList<QObject*> children = findChildren<QObject*>();
  for (QObject* child : children) child->disconnect(this);
  // The panels that hold the form watch widgets of their own the same way.
  for (QObject* panel : children)
    if (qobject_cast<TPictureControls*>(panel) || qobject_cast<TItemEditPanel*>(panel))
      for (QObject* watched : panel->findChildren<QObject*>()) watched->removeEventFilter(panel);
  // The observer and both callbacks are cleared so the values model can no longer call into this
  // form while the remaining members are destroyed.
  fCommands.reset();
  fValues.RemoveObserver(fObserverId);
  fValues.FOnRequestStore = nullptr;
  fValues.FOnDataChanged = nullptr;
  // Members such as fPainter are destroyed before the QWidget base deletes the child paper view.
  // Detaching here keeps the view and the values from holding the painter after it is gone.
  if (fPaperView) fPaperView->SetDrawer(nullptr);
  fValues.SetPainter(nullptr);
}

// Every translated text of the form goes through fTranslator. The translator got the library in
// the constructor.
QString TfParteForm::T(const QString& aKey, const QString& aDefault) {
  return fTranslator.T(aKey, aDefault);
}

// The style sheet is scoped by #panTop, so it only affects the bar's own descendants. Disabled
// push buttons are shown grey.
void TfParteForm::CreateTopBar(QVBoxLayout* aRoot) {
  panTop = new QWidget(this);
  panTop->setObjectName(QStringLiteral("panTop"));
  panTop->setAutoFillBackground(true);
  panTop->setStyleSheet(
      QStringLiteral("#panTop { background: #303030; } #panTop QPushButton, #panTop QToolButton { "
                     "color: white; padding: 6px 6px; border: none; }"
                     "#panTop QPushButton:hover, #panTop QToolButton:hover { "
                     "background: #484848; } #panTop "
                     "QPushButton:disabled { color: #8f8f8f; }"
                     "#panTop QLabel { color: #d0d0d0; padding: 0 10px; }"
                     // Room for the arrow of a button with a drop-down part.
                     "#panTop QToolButton[popupMode=\"1\"] { padding-right: 13px; }"
                     "#panTop QToolButton::menu-button { border: none; background: transparent; "
                     "width: 13px; }"
                     "#panTop QToolButton::menu-arrow { width: 9px; height: 9px; }"));
  auto* bar = new QHBoxLayout(panTop);
  bar->setContentsMargins(4, 2, 4, 2);
  bar->setSpacing(2);
  // Makes a top button, connects its click to aSlot and adds it to the bar. It returns the button
  // so a call can be chained, as with setEnabled(false) or setToolTip.
  auto add = [&](const char* aName, const QString& aCaption, auto aSlot) {
    QPushButton* b = TopButton(panTop, aName, aCaption);
    connect(b, &QPushButton::clicked, this, aSlot);
    bar->addWidget(b);
    return b;
  };
  // Save and save-and-print start disabled; the other top buttons start enabled.
  add("bSave", QStringLiteral("Uložit"), [this] { bSaveClick(); })->setEnabled(false);
  add("bPrintAndSave", QStringLiteral("Uložit a vytisknout"), [this] {
    bPrintAndSaveClick();
  })->setEnabled(false);
  add("bOpen", QStringLiteral("Načíst starý ze souboru"), [this] { bOpenClick(); });
  add("bNew", QStringLiteral("Nový"), [this] { bNewClick(); });
  add("bPrint", QStringLiteral("Tisk"), [this] { bPrintClick(); });
  // The exports beside printing, where people look for them.
  QPushButton* exportButton = TopButton(panTop, "bExport", QStringLiteral("Export"));
  exportButton->setToolTip(QStringLiteral("Uložit parte jako obrázek nebo PDF"));
  auto* exports = new QMenu(exportButton);
  exports->setObjectName(QStringLiteral("popExport"));
  // miPrintToJpegClick takes one flag: false for this entry and true for the next one. The main
  // menu repeats the same pair.
  connect(exports->addAction(QStringLiteral("Obrázek JPEG (poloviční, pro e-mail)")),
          &QAction::triggered, this, [this] { miPrintToJpegClick(false); });
  connect(exports->addAction(QStringLiteral("Obrázek JPEG (celý arch, pro tisk)")),
          &QAction::triggered, this, [this] { miPrintToJpegClick(true); });
  connect(exports->addAction(QStringLiteral("Obrázek PNG")), &QAction::triggered, this,
          [this] { miSaveAsPngClick(); });
  AddPdfExports(exports, QStringLiteral("Dokument PDF"));
  exports->addSeparator();
  QAction* proof = exports->addAction(QStringLiteral("Náhled ke schválení (PDF pro e-mail)..."));
  proof->setObjectName(QStringLiteral("miExportProof"));
  connect(proof, &QAction::triggered, this, [this] { miProofClick(); });
  exportButton->setMenu(exports);
  bar->addWidget(exportButton);
  add("bSaveAs", QStringLiteral("Uložit jako šablonu"), [this] {
    bSaveAsClick();
  })->setToolTip(QStringLiteral("Uloží jen design, bez osobních údajů a bez fotografie"));
  lbCurrentFileName = new QLabel(QStringLiteral("nový dokument"), panTop);
  lbCurrentFileName->setObjectName(QStringLiteral("lbCurrentFileName"));
  // Its text is shortened to the room left (ShowFileLabel), not the reverse.
  lbCurrentFileName->setMinimumWidth(kFileLabelMinWidth);
  bar->addWidget(lbCurrentFileName);
  add("bBrowse", QStringLiteral("Ze vzoru"), [this] {
    // The program is still making its new notice: a sample now would be
    // mixed into it.
    if (fCommands->NewKalenoPending()) return;
    // Returns an empty name when nothing is chosen, in which case nothing is loaded. Otherwise the
    // file is loaded with the flag true.
    const QString file = EditorChooseSample(this, QStringLiteral("Ze vzoru"), fSettings.ePathVzory,
                                            fSettings.ePathTemplate, Pictures());
    if (!file.isEmpty()) LoadFromFile(file, true);
  });
  // This lambda is created before `help` exists, so it finds the button by object name and reads
  // back its checked state.
  QPushButton* help = add("bNapoveda", QStringLiteral("Nápověda"), [this] {
    if (auto* b = CommandButton(u"bNapoveda")) SetNapovedaOn(b->isChecked());
  });
  help->setCheckable(true);
  help->setToolTip(QStringLiteral("Zobrazuje nápovědu k prvku pod myší"));
  // "Dokument" takes over the design of another document; its arrow offers
  // where that document comes from.
  auto* bDocuments = new QToolButton(panTop);
  bDocuments->setObjectName(QStringLiteral("bDocuments"));
  bDocuments->setText(QStringLiteral("Dokument"));
  bDocuments->setToolTip(QStringLiteral("Převzít design z jiného souboru, údaje zůstanou"));
  bDocuments->setCursor(Qt::PointingHandCursor);
  // With MenuButtonPopup a click on the main part emits clicked, which loads from samples. The
  // arrow opens popDesign.
  bDocuments->setPopupMode(QToolButton::MenuButtonPopup);
  connect(bDocuments, &QToolButton::clicked, this,
          [this] { bLoadDesignClick(TDesignSource::Samples); });
  popDesign = new QMenu(bDocuments);
  popDesign->setObjectName(QStringLiteral("popDesign"));
  const struct {
    const char* Name;
    const char* Caption;
    TDesignSource Source;
  } kSources[] = {{"miDesignFromFile", "Ze souboru z disku", TDesignSource::File},
                  {"miDesignFromVzory", "Z náhledu vzorů", TDesignSource::Samples},
                  {"miDesignFromTemplate", "Z náhledu šablon", TDesignSource::Templates}};
  // Each table row becomes an action with its object name, capturing its own source by value.
  // Three actions are made, one per row.
  for (const auto& source : kSources) {
    QAction* a = popDesign->addAction(QString::fromUtf8(source.Caption));
    a->setObjectName(QString::fromLatin1(source.Name));
    connect(a, &QAction::triggered, this, [this, from = source.Source] { bLoadDesignClick(from); });
  }
  // In a catalogue the other pages offer their designs too.
  connect(popDesign, &QMenu::aboutToShow, this, [this] {
    if (fKatalogEditor) fKatalogEditor->FillDesignPages(popDesign);
  });
  bDocuments->setMenu(popDesign);
  bar->addWidget(bDocuments);
  bar->addStretch(1);
  add("bExit", QStringLiteral("Ukončit"), [this] { bExitClick(); });
  aRoot->addWidget(panTop);
}

QWidget* TfParteForm::CreateLeftColumn() {
  auto* panLeft = new QWidget(this);
  panLeft->setObjectName(QStringLiteral("panLeft"));
  panLeft->setMinimumWidth(kLeftWidth);
  panLeft->setMaximumWidth(kLeftWidth + 160);
  auto* col = new QVBoxLayout(panLeft);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  // Pages are added to Pager in a fixed order: design (0), data (1), then CreatePages adds
  // settings (2), styles (3) and edit. Tab button i selects index i, so this order and the tab
  // captions must match.
  Pager = new QStackedWidget(panLeft);
  Pager->setObjectName(QStringLiteral("Pager"));
  col->addWidget(Pager, 1);

  // Design page: the process steps, the step label and the panels of the step.
  auto* tsDesign = new QWidget(Pager);
  tsDesign->setObjectName(QStringLiteral("tsDesign"));
  auto* design = new QVBoxLayout(tsDesign);
  design->setContentsMargins(4, 4, 4, 0);
  panProcessButtons = new QWidget(tsDesign);
  panProcessButtons->setObjectName(QStringLiteral("panProcessButtons"));
  auto* steps = new QHBoxLayout(panProcessButtons);
  steps->setContentsMargins(0, 0, 0, 0);
  steps->setSpacing(2);
  // The exclusive group keeps exactly one step button checked. Each button's group id is its step
  // number, not its position.
  fProcessGroup = new QButtonGroup(this);
  fProcessGroup->setExclusive(true);
  for (const TProcessStep& s : ProcessSteps()) {
    auto* b = new QToolButton(panProcessButtons);
    b->setObjectName(QString::fromLatin1(s.Name));
    b->setText(QString::fromUtf8(s.Caption));
    b->setToolTip(QString::fromUtf8(s.Hint));
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumHeight(40);
    fProcessGroup->addButton(b, s.Step);
    steps->addWidget(b);
    fProcessButtons.push_back(b);
    connect(b, &QToolButton::clicked, this, [this, b] { bAnyProcessClick(b); });
  }
  // The per-step tag, field flag and message vectors get one slot per step, with the step count
  // taken from kProcessStepCount.
  fProcessTag.assign(kProcessStepCount, 0);
  fProcessHasFields.assign(kProcessStepCount, false);
  fProcessMessage.assign(kProcessStepCount, QString());
  // The first step starts checked.
  fProcessButtons.front()->setChecked(true);
  design->addWidget(panProcessButtons);
  lbProcess = new QLabel(tsDesign);
  lbProcess->setObjectName(QStringLiteral("lbProcess"));
  lbProcess->setWordWrap(true);
  // Room for two lines of the step text plus 8 pixels of padding.
  lbProcess->setMinimumHeight(2 * fontMetrics().lineSpacing() + 8);
  lbProcess->setStyleSheet(QStringLiteral("font-weight: bold; padding: 4px;"));
  design->addWidget(lbProcess);
  Panel10 = new QWidget(tsDesign);
  Panel10->setObjectName(QStringLiteral("Panel10"));
  fPanel10Layout = new QVBoxLayout(Panel10);
  fPanel10Layout->setContentsMargins(0, 0, 0, 0);
  design->addWidget(Panel10, 1);
  auto* bDeleteContent = new QPushButton(QStringLiteral("Vymazat obsah"), tsDesign);
  bDeleteContent->setObjectName(QStringLiteral("bDeleteContent"));
  bDeleteContent->setToolTip(QStringLiteral("Vymazat obsah, ale ponechat design"));
  connect(bDeleteContent, &QPushButton::clicked, this, [this] { miClearClick(true); });
  design->addWidget(bDeleteContent, 0, Qt::AlignRight);
  Pager->addWidget(tsDesign);

  auto* tsUdaje = new QWidget(Pager);
  tsUdaje->setObjectName(QStringLiteral("tsUdaje"));
  fUdajeLayout = new QVBoxLayout(tsUdaje);
  fUdajeLayout->setContentsMargins(4, 4, 4, 0);
  Pager->addWidget(tsUdaje);

  // widgetResizable makes fBoxContent follow the viewport's width, and the horizontal bar is off.
  // Panels therefore wrap to the column width and only scroll vertically.
  scBoxDesign = new QScrollArea(Panel10);
  scBoxDesign->setObjectName(QStringLiteral("scBoxDesign"));
  scBoxDesign->setWidgetResizable(true);
  scBoxDesign->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fBoxContent = new QWidget(scBoxDesign);
  fBoxLayout = new QVBoxLayout(fBoxContent);
  fBoxLayout->setContentsMargins(2, 2, 2, 2);
  fBoxLayout->setSpacing(6);
  scBoxDesign->setWidget(fBoxContent);
  fPanel10Layout->addWidget(scBoxDesign);

  // The tab strip is empty here; CreatePages fills it.
  panTabs = new QWidget(panLeft);
  panTabs->setObjectName(QStringLiteral("panTabs"));
  auto* tabs = new QHBoxLayout(panTabs);
  tabs->setContentsMargins(2, 2, 2, 2);
  tabs->setSpacing(2);
  col->addWidget(panTabs);
  return panLeft;
}

QWidget* TfParteForm::CreateRightSide() {
  auto* panEdit = new QWidget(this);
  panEdit->setObjectName(QStringLiteral("panEdit"));
  auto* col = new QVBoxLayout(panEdit);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  auto* tools = new QWidget(panEdit);
  tools->setObjectName(QStringLiteral("panEditTools"));
  // The strip wraps into a second row on a narrow window rather than making
  // the window wider than the screen.
  auto* row = new TFlowLayout(tools, 2);
  row->setContentsMargins(4, 2, 4, 2);
  const QString zoomNote = QStringLiteral("Přibližování a lupa budou doplněny v další verzi.");
  // Every strip button starts disabled. Only undo and redo get a click handler here. The rest get
  // the zoom note as their tooltip and no handler.
  for (auto [name, caption] : {std::pair{"bZoom100", "100%"},
                               {"bZoom50", "75%"},
                               {"bZoomMinus", "- 1%"},
                               {"bZoomPlus", "+ 1%"},
                               {"bZoomCurrent", "[100]"},
                               {"bZoomOriginal", "Orig"},
                               {"bZoomAuto", "Automatické přiblížení"},
                               {"bUndo", "Zpět"},
                               {"bRedo", "Znovu"},
                               {"bKlient", "Klient"}}) {
    auto* b = new QToolButton(tools);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromUtf8(caption));
    const bool undo = qstrcmp(name, "bUndo") == 0 || qstrcmp(name, "bRedo") == 0;
    b->setEnabled(false);
    if (undo)
      connect(b, &QToolButton::clicked, this, [this, b] {
        if (b->objectName() == QStringLiteral("bUndo"))
          bUndoClick();
        else
          bRedoClick();
      });
    else
      b->setToolTip(zoomNote);
    row->addWidget(b);
  }
  auto* bDesign = new QToolButton(tools);
  bDesign->setObjectName(QStringLiteral("bDesign"));
  bDesign->setText(QStringLiteral("Design obsahu"));
  // The same call with nullptr that FormShow makes at the end of start-up.
  connect(bDesign, &QToolButton::clicked, this, [this] { bAnyProcessClick(nullptr); });
  row->addWidget(bDesign);
  col->addWidget(tools);
  InitZoomButtons();
  col->addWidget(CreatePaperBox(panEdit), 1);
  // fPaperView exists only after CreatePaperBox, so these connections must follow it.
  connect(fPaperView, &TPaperView::PaperClicked, this,
          [this](QPoint p, TDrawObject* item) { OnPaperClicked(p, item); });
  connect(fPaperView, &TPaperView::Painted, this, [this] {
    // FirstNoticePainted is emitted once, on the first paint that happens while a painter exists
    // and its draw list is not empty. Paints before that are ignored.
    if (fFirstPaintReported || !fPainter || fPainter->DrawList().IsEmpty()) return;
    fFirstPaintReported = true;
    Q_EMIT FirstNoticePainted();
  });
  return panEdit;
}

void TfParteForm::CreateBottomBar(QVBoxLayout* aRoot) {
  auto* panBottom = new QWidget(this);
  panBottom->setObjectName(QStringLiteral("panBottom"));
  auto* row = new QHBoxLayout(panBottom);
  row->setContentsMargins(6, 2, 6, 2);
  lbDate = new QLabel(panBottom);
  lbDate->setObjectName(QStringLiteral("lbDate"));
  row->addWidget(lbDate);
  lbPosition = new QLabel(panBottom);
  lbPosition->setObjectName(QStringLiteral("lbPosition"));
  row->addWidget(lbPosition, 1);
  lbApproval = new QLabel(panBottom);
  lbApproval->setObjectName(QStringLiteral("lbApproval"));
  lbApproval->setVisible(false);
  row->addWidget(lbApproval);
  // Being single-shot and restarted by each start, the timer runs UpdateApprovalState 300 ms after
  // the last start.
  tmrApproval = new QTimer(this);
  tmrApproval->setSingleShot(true);
  tmrApproval->setInterval(300);
  connect(tmrApproval, &QTimer::timeout, this, [this] { UpdateApprovalState(); });
  lbProcessing = new QLabel(panBottom);
  lbProcessing->setObjectName(QStringLiteral("lbProcessing"));
  row->addWidget(lbProcessing);
  aRoot->addWidget(panBottom);
  UpdateBottomBar();
}

void TfParteForm::UpdateBottomBar() {
  const QDate today = QDate::currentDate();
  // Index 0 is empty because QDate::dayOfWeek counts 1 for Monday through 7 for Sunday; a
  // Wednesday, for example, gives index 3.
  static const char* const kDays[] = {"",        "pondělí", "úterý",  "středa",
                                      "čtvrtek", "pátek",   "sobota", "neděle"};
  // Shows the weekday, the date in words and the program version on one label.
  lbDate->setText(QStringLiteral("%1 %2   verze programu %3")
                      .arg(QString::fromUtf8(kDays[today.dayOfWeek()]),
                           DateInWords(DateToDayNumber(today)), CompiledVersion()));
}

// Registers a design panel in fPanels with Order set to its index, and with an unstyled caption
// label. The frame is not put in any layout here. The last loop of CreateDataPanels adds every
// frame in fPanels, so design panels must be created before that loop.
QFrame* TfParteForm::CreateDesignPanel(const QString& aName, const QString& aCaption) {
  auto* frame = new QFrame(fBoxContent);
  frame->setObjectName(aName);
  frame->setFrameShape(QFrame::StyledPanel);
  auto* col = new QVBoxLayout(frame);
  col->setContentsMargins(6, 4, 6, 6);
  auto* label = new QLabel(aCaption, frame);
  col->addWidget(label);
  TPanel panel;
  panel.Name = aName;
  panel.Frame = frame;
  panel.CaptionLabel = label;
  panel.Caption = aCaption;
  panel.Order = int(fPanels.size());
  fPanels.push_back(panel);
  return frame;
}

void TfParteForm::CreateDataPanels() {
  const auto& defs = ValueFieldDefs();
  const auto& names = ValuePanelNames();
  const auto& captions = ValuePanelCaptions();
  // The reserve leaves room for five panels beyond the value panels.
  fPanels.reserve(names.size() + 5);
  for (size_t p = 0; p < names.size(); ++p) {
    auto* frame = new QFrame(fBoxContent);
    frame->setObjectName(names[p]);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* col = new QVBoxLayout(frame);
    col->setContentsMargins(6, 4, 6, 6);
    col->setSpacing(4);
    TPanel panel;
    panel.Name = names[p];
    panel.Frame = frame;
    // A panel without its own caption gets an empty one.
    panel.Caption = p < captions.size() ? captions[p] : QString();
    panel.CaptionLabel = new QLabel(panel.Caption.trimmed(), frame);
    panel.CaptionLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
    col->addWidget(panel.CaptionLabel);
    panel.Order = int(p);
    fPanels.push_back(panel);
  }
  // The dictionary is read while the window comes up; the fields are marked
  // as soon as it is there.
  fSpelling = std::make_unique<TLateSpellChecker>(UserWordsFileName());
  TSpellHooks spelling;
  // When no dictionary is expected, none of the hooks is set, no waiting timer starts, and the
  // test at field creation leaves spelling off.
  if (fSpelling->Expected()) {
    TLateSpellChecker* late = fSpelling.get();
    // Returns no spans while the checker is not ready yet. The waiting timer re-marks the fields
    // once it is.
    spelling.Misspelled = [late](QStringView aText) {
      QList<QPair<qsizetype, qsizetype>> spans;
      if (TSpellChecker* checker = late->Get())
        for (const TSpellSpan& s : checker->Misspelled(aText)) spans.append({s.Start, s.Length});
      return spans;
    };
    spelling.Suggest = [late](const QString& aWord) {
      TSpellChecker* checker = late->Get();
      return checker ? checker->Suggestions(aWord) : QStringList();
    };
    spelling.Learn = [this, late](const QString& aWord) {
      TSpellChecker* checker = late->Get(true);
      // Warns when there is no checker or the word could not be added. All fields are repainted in
      // either case.
      if (!checker || !checker->AddWord(aWord))
        EditorWarning(QStringLiteral("Slovo se nepodařilo uložit do slovníku."));
      // Every field shows the word as right from now on.
      for (TValueFieldWidget* f : fBoxDesignControls) f->update();
    };
    // Polls every 40 ms until the late checker has settled, then deletes itself. It re-marks the
    // fields only if a checker actually came.
    auto* wait = new QTimer(this);
    wait->setInterval(40);
    connect(wait, &QTimer::timeout, this, [this, wait] {
      if (!fSpelling->Settled()) return;
      wait->deleteLater();
      if (fSpelling->Get())
        for (TValueFieldWidget* f : fBoxDesignControls) f->RemarkSpelling();
    });
    wait->start();
  }
  // All declined-name fields share this one row. It is created with the first of them, inside that
  // field's panel.
  QWidget* declinedRow = nullptr; // the name's other cases side by side under it
  for (int i = 0; i < int(defs.size()); ++i) {
    const TValueFieldDef& def = defs[size_t(i)];
    // A definition whose panel is not one of the value panels gets no widget, so FieldWidget
    // returns null for its name.
    if (def.Panel < 0 || def.Panel >= int(names.size())) continue;
    TPanel& panel = fPanels[size_t(def.Panel)];
    QWidget* parent = panel.Frame;
    // Definition i and value field i are the same field; the widget is also built from index i.
    if (IsDeclinedNameField(fValues.Field(i))) {
      if (!declinedRow) {
        declinedRow = new QWidget(panel.Frame);
        declinedRow->setObjectName(QStringLiteral("panJmenoPady"));
        auto* row = new QHBoxLayout(declinedRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        panel.Frame->layout()->addWidget(declinedRow);
      }
      parent = declinedRow;
    }
    auto* w = new TValueFieldWidget(fValues, i, parent);
    // Name fields are never spell-checked.
    if (spelling && !IsNameField(def)) w->EnableSpellCheck(spelling);
    parent->layout()->addWidget(w);
    panel.Fields.push_back(w);
    // Catalogue pictures show only while a catalogue page is edited.
    if (def.Code.startsWith(QStringLiteral("KATALOG.IMAGE"))) fKatalogImageFields.push_back(w);
    fBoxDesignControls.push_back(w);
    connect(w, &TValueFieldWidget::Entered, this,
            [this](TValueFieldWidget* f) { OnFieldEntered(f); });
    // Leaving a field restarts tmrCheckProcBtns only while the design page is shown.
    connect(w, &TValueFieldWidget::Left, this, [this](TValueFieldWidget*) {
      if (IsDesignPage()) tmrCheckProcBtns->start();
    });
  }

  // The design choosers of the first step.
  auto chooser = [&](const char* aPanel, const QString& aCaption, const char* aName, int aLayer) {
    QFrame* frame = CreateDesignPanel(QString::fromLatin1(aPanel), aCaption);
    auto* combo = new QComboBox(frame);
    combo->setObjectName(QString::fromLatin1(aName));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    frame->layout()->addWidget(combo);
    connect(combo, &QComboBox::activated, this, [this, combo, aLayer](int aIndex) {
      if (aIndex <= 0) return;
      DesignChooserChanged(aLayer, combo->itemData(aIndex).toString());
    });
    auto* browse = new QPushButton(QStringLiteral("Vybrat s náhledy..."), frame);
    browse->setObjectName(QString::fromLatin1(aName) + QStringLiteral("Browse"));
    frame->layout()->addWidget(browse);
    connect(browse, &QPushButton::clicked, this, [this, aLayer] { PickLayerDesign(aLayer); });
    return combo;
  };
  // The three choosers serve layers 1, 2 and 4.
  eDesignVrstvaRamecek =
      chooser("panDesignRamecek", QStringLiteral("Zvolená šablona rámečků (vrstva 1)"),
              "eDesignVrstvaRamecek", 1);
  eDesignVrstvaStyl =
      chooser("panDesignStyl", QStringLiteral("Zvolená šablona pro styl"), "eDesignVrstvaStyl", 2);
  eDesignVrstvaPozustali =
      chooser("panDesignPozustali", QStringLiteral("Zvolená šablona pro pozůstalé"),
              "eDesignVrstvaPozustali", 4);
  // Parented to the form, the selector links the poem filter field with the poem selection field.
  new TPoemSelector(FieldWidget(u"eBasenFilter"), FieldWidget(u"eBasenSel"), this);
  CreateBackgroundPanels();
  // Every panel starts hidden and is added to the box in fPanels order. The stretch below keeps
  // them packed at the top.
  for (TPanel& panel : fPanels) {
    panel.Frame->setVisible(false);
    fBoxLayout->addWidget(panel.Frame);
  }
  fBoxLayout->addStretch(1);
}

void TfParteForm::CreatePages() {
  // Settings: the folders of the editor.
  auto* tsSettings = new QWidget(Pager);
  tsSettings->setObjectName(QStringLiteral("tsSettings"));
  auto* set = new QVBoxLayout(tsSettings);
  // Each row pairs a caption with a pointer to the TNoticeSettings member its edit shows and
  // writes.
  const std::pair<const char*, QString TNoticeSettings::*> kFolders[] = {
      {"Složka pro ukládání parte", &TNoticeSettings::ePathParte},
      {"Složka s obrázky", &TNoticeSettings::ePathImages},
      {"Složka se šablonami", &TNoticeSettings::ePathTemplate},
      {"Složka pro průběžné ukládání", &TNoticeSettings::ePathTemp},
      {"Soubor předdefinovaných textů", &TNoticeSettings::ePathLibrary},
      {"Složka se vzory", &TNoticeSettings::ePathVzory},
      {"Složka s katalogy", &TNoticeSettings::ePathKatalogy},
  };
  for (const auto& [caption, member] : kFolders) {
    set->addWidget(new QLabel(QString::fromUtf8(caption), tsSettings));
    auto* edit = new QLineEdit(fSettings.*member, tsSettings);
    // When editing ends (Enter or focus loss), the trimmed text is stored in the member and all
    // settings are saved to the registry. A new library path is also passed to the library panel
    // if it exists.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, member = member] {
      fSettings.*member = edit->text().trimmed();
      fSettings.DoSaveRegistry(RegistryOptionsName(fRootPath, QStringLiteral("kaleno")));
      if (member == &TNoticeSettings::ePathLibrary && fLibraryPanel)
        fLibraryPanel->LibraryFileChosen(fSettings.ePathLibrary);
    });
    set->addWidget(edit);
    fSettingsEdits.push_back(edit);
  }
  CreateCloudSettings(tsSettings, set);
  set->addStretch(1);
  Pager->addWidget(tsSettings);

  fFontStylesPage = new TFontStylesPage(Pager);
  Pager->addWidget(fFontStylesPage);

  CreateEditPage();

  const char* const kTabs[] = {" Design obsahu ", " Údaje ", " Nastavení ", "Styly", " Editace "};
  auto* tabs = static_cast<QHBoxLayout*>(panTabs->layout());
  // Tab i shows page i and reports the tab's own button to PagerChange. The first tab stretches 3
  // against 2 for the others.
  for (int i = 0; i < 5; ++i) {
    auto* b = new QPushButton(QString::fromUtf8(kTabs[i]).trimmed(), panTabs);
    b->setObjectName(QStringLiteral("bTab%1").arg(i + 1));
    b->setCheckable(true);
    connect(b, &QPushButton::clicked, this, [this, i] {
      Pager->setCurrentIndex(i);
      PagerChange(fTabButtons[size_t(i)]);
    });
    tabs->addWidget(b, i == 0 ? 3 : 2);
    fTabButtons.push_back(b);
  }
}

void TfParteForm::CreateMenus() {
  // The title stays whatever page is shown: a menu bar does not rename itself.
  popMainPopup = new QMenu(QStringLiteral("Design obsahu"), this);
  for (int i = 0; i < kProcessStepCount; ++i) {
    QAction* a = popMainPopup->addAction(QString());
    a->setObjectName(QStringLiteral("miF%1").arg(i + 1));
    a->setCheckable(true);
    // Qt's function-key codes are consecutive, so step 0 gets F2, step 1 gets F3, and so on; F1
    // itself is swallowed by keyPressEvent.
    a->setShortcut(QKeySequence(Qt::Key_F1 + i + 1));
    connect(a, &QAction::triggered, this, [this, i] {
      // Buttons are ordered by on-screen x rather than creation order, so Fn picks the n-th button
      // from the left. The stable sort keeps creation order for equal x. An index beyond the
      // button count does nothing.
      std::vector<QToolButton*> sorted = fProcessButtons;
      std::stable_sort(sorted.begin(), sorted.end(),
                       [](auto* a, auto* b) { return a->x() < b->x(); });
      if (i < int(sorted.size())) {
        sorted[size_t(i)]->setChecked(true);
        bAnyProcessClick(sorted[size_t(i)]);
      }
    });
  }
  popMainPopup->addSeparator();
  const struct {
    const char* Name;
    const char* Caption;
    QKeySequence Keys;
    void (TfParteForm::*Click)();
  } kSaves[] = {
      {"miSave", "Uložit", QKeySequence(Qt::CTRL | Qt::Key_S), &TfParteForm::bSaveClick},
      {"miSaveAsNotice", "Uložit jako...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
       &TfParteForm::miSaveAsNoticeClick},
      {"miSaveWithPictures", "Uložit i s obrázky...", QKeySequence(),
       &TfParteForm::miSaveWithPicturesClick},
      {"miSaveAs", "Uložit jako šablonu (bez údajů)...", QKeySequence(),
       &TfParteForm::bSaveAsClick},
  };
  // Each save action connects straight to its member function and is collected in fSaveActions.
  for (const auto& save : kSaves) {
    QAction* a = popMainPopup->addAction(QString::fromUtf8(save.Caption));
    a->setObjectName(QString::fromLatin1(save.Name));
    a->setShortcut(save.Keys);
    connect(a, &QAction::triggered, this, save.Click);
    fSaveActions << a;
  }
  // Not among the save actions: it writes no file of the user's, it offers the
  // notice to the gallery.
  QAction* gallery = popMainPopup->addAction(QStringLiteral("Uložit do galerie"));
  gallery->setObjectName(QStringLiteral("miSaveToMarketplace"));
  connect(gallery, &QAction::triggered, this, &TfParteForm::miSaveToMarketplaceClick);
  popMainPopup->addSeparator();
  QAction* clear = popMainPopup->addAction(QStringLiteral("Vymazat údaje, nechat design"));
  connect(clear, &QAction::triggered, this, [this] { miClearClick(true); });
  // -- printing, export and paper --
  popMainPopup->addSeparator();
  QAction* print = popMainPopup->addAction(QStringLiteral("Vytisknout"));
  print->setObjectName(QStringLiteral("miPrint"));
  print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  // The print shortcut prints only while the top bar's print button is enabled, so Ctrl+P cannot
  // get round its disabled state.
  connect(print, &QAction::triggered, this, [this] {
    if (QAbstractButton* b = CommandButton(u"bPrint"); b && b->isEnabled()) bPrintClick();
  });
  QAction* toJpeg =
      popMainPopup->addAction(QStringLiteral("Vytisknout do obrázku (poloviční, pro e-mail)"));
  toJpeg->setObjectName(QStringLiteral("miPrintToJpeg"));
  // Ctrl+Shift+P prints the catalogue (the "Katalog" menu).
  toJpeg->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_J));
  connect(toJpeg, &QAction::triggered, this, [this] { miPrintToJpegClick(false); });
  QAction* toJpegFull =
      popMainPopup->addAction(QStringLiteral("Vytisknout do obrázku (celý arch, pro tisk)"));
  toJpegFull->setObjectName(QStringLiteral("miPrintToJpegFull"));
  connect(toJpegFull, &QAction::triggered, this, [this] { miPrintToJpegClick(true); });
  connect(popMainPopup->addAction(QStringLiteral("Uložit jako PNG")), &QAction::triggered, this,
          [this] { miSaveAsPngClick(); });
  AddPdfExports(popMainPopup, QStringLiteral("Uložit jako PDF"));
  popMainPopup->addSeparator();
  AddApprovalCommands(popMainPopup);
  popMainPopup->addSeparator();
  QAction* envelopes = popMainPopup->addAction(QStringLiteral("Obálky a štítky…"));
  envelopes->setObjectName(QStringLiteral("miEnvelopes"));
  connect(envelopes, &QAction::triggered, this, [this] { miEnvelopesClick(); });
  AddPaperOrientationMenu(popMainPopup);
  CreateCanvasMenu();
}

void TfParteForm::ReadAlterPaths() {
  // The settings of other installations are read on a worker thread; the
  // folders reach the picture lookup here, on this thread, once all are checked.
  auto promise = std::make_shared<QPromise<TAlterPaths>>();
  auto* watcher = new QFutureWatcher<TAlterPaths>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
    watcher->deleteLater();
    // After an exception no result was added. Nothing is then assigned and AlterPathsRead is not
    // emitted.
    if (watcher->future().resultCount() == 0) return;
    fAlterPaths = watcher->result();
    fPictureFiles.SetAlterFilePaths(fAlterPaths.fAlterFilePaths);
    Q_EMIT AlterPathsRead();
  });
  watcher->setFuture(promise->future());
  // The promise is started before the work is queued and finished on every path, so the watcher
  // always receives finished.
  promise->start();
  thProc([promise] {
    try {
      const TSettingsStore ini;
      promise->addResult(TNoticeSettings::ReadAlterPaths(ini));
    } catch (...) {
      DebugLogCurrentException(u"ParteForm.ReadAlterPaths.EXCEPTION");
    }
    promise->finish();
  });
}

void TfParteForm::InitPainter() {
  fPainter = std::make_unique<TKalenoDrawer>();
  // The painter requires an editing layer, and it is layer 2.
  fPainter->SetEditingLayerRequired(true);
  fPainter->SetEditingLayer(2);
  fValues.SetPainter(fPainter.get());
  fPaperView->SetDrawer(fPainter.get());
  // Each edit on the canvas restarts tmrChanging, so a run of edits ends in one timeout.
  fPainter->FOnEditing = [this](TCustomRuzozaDrawer*) { tmrChanging->start(); };
  // The picture lookup gets its image folder, root and optional bundled Images folder before its
  // cache is built.
  fPictureFiles.SetImageSourcePath(fSettings.ePathImages);
  fPictureFiles.SetRootFolder(fRootPath);
  if (const QString bundle = BundledContentFolder(); !bundle.isEmpty())
    fPictureFiles.SetBundledFolder(QDir(bundle).filePath(QStringLiteral("Images")));
  fPictureFiles.UpdateImageCache();
  fPainter->FOnImageBuffer = [this](TCustomRuzozaDrawer* aSender, TDrawObject* aItem,
                                    const QString& aImageName, TBitmap32& aBuffer) {
    // The requested size is the item's absolute width and height, rounded: an item 120.4 wide with
    // height -80 asks for 120×80. Without an item the size is an invalid QSize. The sender's
    // grayscale flag is passed along.
    const QSize size =
        aItem ? QSize(Rnd(std::abs(aItem->Width)), Rnd(std::abs(aItem->Height))) : QSize();
    fPictureFiles.LoadPicture(aImageName, size, aSender->fGrayScale, aBuffer);
  };
  InitEditing();
  DebugLog(u"ParteForm", u"FormCreate.AftInitPainter");
}

void TfParteForm::showEvent(QShowEvent* aEvent) {
  QWidget::showEvent(aEvent);
  // FormShow runs only on the first show; showing the form again after hiding it does not repeat
  // it.
  if (!fShown) {
    fShown = true;
    FormShow();
  }
}

void TfParteForm::FormShow() {
  DebugLog(u"ParteForm", u"FormShow");
  fProgramStarted = QDateTime::currentDateTime();
  BuildPanTabs();
  UpdateBottomBar();
  // Inside one update bracket the data page and then the design page each get a PagerChange, so
  // both are prepared and the form ends on the design page.
  BeginUpdates();
  Pager->setCurrentIndex(pgUdaje);
  PagerChange(nullptr);
  Pager->setCurrentIndex(pgDesign);
  PagerChange(nullptr);
  EndUpdates(false);
  bAnyProcessClick(nullptr);
  StoreValues();
  LateRefresh(false);
}

void TfParteForm::BuildPanTabs() {
  // Checks only the tab whose index equals the current page and unchecks the others; the tab
  // buttons are not in a button group.
  for (size_t i = 0; i < fTabButtons.size(); ++i)
    fTabButtons[i]->setChecked(int(i) == Pager->currentIndex());
}

int TfParteForm::ActivePage() const {
  return Pager->currentIndex();
}

void TfParteForm::SetActivePage(int aPage) {
  Pager->setCurrentIndex(aPage);
  // Here PagerChange gets the form itself as sender. Tab clicks pass the tab button and FormShow
  // passes nullptr.
  PagerChange(this);
}

void TfParteForm::ShowNote(const QString& aText) {
  // The text and the time it was shown are kept alongside the label.
  fLastNote = aText;
  fLastNoteTime = QDateTime::currentDateTime();
  lbPosition->setText(aText);
  lbPosition->setVisible(true);
}

void TfParteForm::keyPressEvent(QKeyEvent* aEvent) {
  // F1 is accepted and goes no further, so the base class never sees it.
  if (aEvent->key() == Qt::Key_F1) {
    aEvent->accept();
    return;
  }
  // Esc with automatic zoom on shows the whole paper again.
  if (aEvent->key() == Qt::Key_Escape && AutoZoomDown()) {
    PageTarget(nullptr);
    aEvent->accept();
    return;
  }
  QWidget::keyPressEvent(aEvent);
}

TValueFieldWidget* TfParteForm::FieldWidget(QStringView aName) const {
  // A linear, case-insensitive search by field name that returns the first match, or null when no
  // widget has that name.
  for (TValueFieldWidget* w : fBoxDesignControls)
    if (aName.compare(w->Field().Name(), Qt::CaseInsensitive) == 0) return w;
  return nullptr;
}

QAbstractButton* TfParteForm::ProcessButton(int aStep) const {
  // A step without a button (negative index) gives null.
  const int i = ProcessStepIndex(aStep);
  return i < 0 ? nullptr : fProcessButtons[size_t(i)];
}

QAbstractButton* TfParteForm::CommandButton(QStringView aName) const {
  // Finds the first descendant button of that object name, wherever in the form it sits, or null.
  return findChild<QAbstractButton*>(aName.toString());
}

QWidget* TfParteForm::DataPanel(QStringView aName) const {
  const TPanel* p = PanelByName(aName);
  return p ? p->Frame : nullptr;
}

TfParteForm::TPanel* TfParteForm::PanelByName(QStringView aName) {
  // A case-insensitive search. The returned pointer stays valid only while fPanels does not
  // reallocate.
  for (TPanel& p : fPanels)
    if (aName.compare(p.Name, Qt::CaseInsensitive) == 0) return &p;
  return nullptr;
}

const TfParteForm::TPanel* TfParteForm::PanelByName(QStringView aName) const {
  // The non-const overload changes nothing, so casting away const only shares the search.
  return const_cast<TfParteForm*>(this)->PanelByName(aName);
}

TfParteForm::TPanel* TfParteForm::PanelOfField(const TValueFieldWidget* aField) {
  // Searches every panel's field list and returns null for a widget that belongs to no panel.
  for (TPanel& p : fPanels)
    if (std::find(p.Fields.begin(), p.Fields.end(), aField) != p.Fields.end()) return &p;
  return nullptr;
}

const TfParteForm::TPanel* TfParteForm::PanelOfField(const TValueFieldWidget* aField) const {
  return const_cast<TfParteForm*>(this)->PanelOfField(aField);
}
