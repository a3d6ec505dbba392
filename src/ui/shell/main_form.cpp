/*
 * The program's main window: on its first show it builds the notice editor (TfParteForm) as the
 * central widget, loads the document named on the command line or else the first sample's design,
 * and then builds the menus, largely from the editor's own actions and popups. The editor calls
 * back through FOnFileChange and FOnExit, which the destructor clears. Update checks run on a
 * TWebUpdateThread, and each result is posted back to this window's thread. An installed update
 * restarts the program. The window also handles full screen, opens a single dropped file, and asks
 * the editor before it closes.
 */
#include "ui/shell/main_form.h"
#include "ui/imageeditor/img_editor.h"

#include "ui/editor/katalog_editor.h"

#include "base/data_folders.h"
#include "base/debug_log.h"
#include "base/job_queue.h"
#include "net/web_service_address.h"
#include "notice/autosave.h"
#include "notice/document_commands.h"
#include "notice/recent_files.h"
#include "ui/editor/parte_form.h"
#include "ui/gallery/print_market.h"
#include "ui/imagebrowser/img_browser.h"
#include "ui/shell/about.h"
#include "ui/shell/command_line.h"
#include "ui/shell/parte_dlg.h"
#include "ui/shell/parte_wait.h"
#include "web/web_server.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QUrl>

// Only stores the arguments and the root path; the editor itself is built later, by CreateEditor
// on the first show.
TfMainForm::TfMainForm(const QStringList& aArgs, const QString& aRootPath, QWidget* aParent)
    : QMainWindow(aParent), fArgs(aArgs), fRootPath(aRootPath) {
  setObjectName(QStringLiteral("fMainForm"));
  setWindowTitle(QStringLiteral("KALENO"));
  DebugLog(u"MainForm", u"FormCreate");
  fAllowDragging = true;
  setAcceptDrops(true);
  resize(1400, 900);
}

// The editor's callbacks capture this window, so they are cleared here to keep the editor from
// calling back into a destroyed window.
TfMainForm::~TfMainForm() {
  StopWebServers();
  if (fParteForm) {
    fParteForm->FOnFileChange = nullptr;
    fParteForm->FOnExit = nullptr;
  }
}

// Runs on every show, but the null check and the guard in CreateEditor build the editor only once.
void TfMainForm::showEvent(QShowEvent* aEvent) {
  QMainWindow::showEvent(aEvent);
  if (!fParteForm) CreateEditor();
}

void TfMainForm::CreateEditor() {
  if (fParteForm) return;
  DebugLog(u"MainForm", u"FormShow");
  ShowWait(QStringLiteral("inicializace programu Kaleno"));
  // Any exception while building is logged and swallowed, and HideWait below still closes the wait
  // window; the methods that check fParteForm then do nothing if the editor was never made.
  try {
    fParteForm = new TfParteForm(this, fRootPath, CommandLineSettings(fArgs));
    UpdateWait(QStringLiteral("inicializace programu Kaleno\r\nposlední přípravy"));
    DebugLog(u"MainForm", u"ParteForm created");
    setCentralWidget(fParteForm);
    fParteForm->FOnFileChange = [this] { ParteFileChange(); };
    fParteForm->FOnExit = [this] { close(); };
    DebugLog(u"MainForm", u"ParteForm disaplyed");
    // The menus take actions and popups from the editor, so this must follow its creation.
    CreateMenus();
    SetImageBrowserSetup(fParteForm->Settings(), fParteForm->RootPath());

    // The document: the one named on the command line, else the first sample's
    // design as a new notice.
    const QString file = CommandLineFile(fArgs);
    if (!file.isEmpty()) {
      fParteForm->LoadFromFile(file, false);
    } else {
      const QString sample =
          QDir(fParteForm->Settings().ePathVzory).filePath(QStringLiteral("vzor01.kaleno"));
      // The start-up design is no change of the user's: no undo step, nothing unsaved.
      fParteForm->Commands().SetNewKalenoPending(false);
      if (QFileInfo(sample).isFile()) fParteForm->TakeOverDesign(sample);
      // Clearing undo and storing the present state makes the start-up design the only undo step,
      // so undo cannot go back past it.
      fParteForm->Commands().ClearUndo();
      fParteForm->Commands().StoreUndo();
      fParteForm->Commands().SetModified(false);
    }
    // Values given on the command line are in no file yet.
    if (!ApplyCommandLineValues(fArgs, fParteForm->Values()).isEmpty())
      fParteForm->Commands().NoteDataChanged();
    WriteCommandsFile(DataFile(u"commands.txt"), fParteForm->Values());
    fParteForm->StoreValues();
    ParteFileChange();

    const QString autoSaveFolder = fParteForm->Settings().ePathTemp;
    // Only the folder path is captured, so the job never touches the editor; it gets the current
    // time as well.
    thProc([autoSaveFolder] { ClearAutoSaveFolder(autoSaveFolder, QDateTime::currentDateTime()); });

    if (const QScreen* s = screen()) {
      const QRect area = s->availableGeometry();
      // Example: screen 1440 high, window 900: the gap of 540 is at least 200, so the height
      // becomes 1340. Screen 1080: the gap of 180 is too small, so the window is maximised
      // instead.
      if (auto h = InitialHeight(area.height(), height())) {
        resize(width(), *h);
      } else {
        // Without a window manager "maximised" does nothing; the size does it then.
        setGeometry(area);
        setWindowState(windowState() | Qt::WindowMaximized);
      }
    }
    // A session that ended without closing left automatic saves: offer them.
    QTimer::singleShot(300, this, [this] {
      if (fParteForm) fParteForm->Commands().OfferRecovery();
    });
  } catch (...) {
    DebugLogCurrentException(u"MainForm.FormShow.EXCEPTION");
  }
  HideWait();
}

std::optional<int> TfMainForm::InitialHeight(int aScreenHeight, int aWindowHeight) {
  if (aScreenHeight - aWindowHeight >= 200) return aScreenHeight - 100;
  return std::nullopt;
}

void TfMainForm::ParteFileChange() {
  if (!fParteForm) return;
  setWindowTitle(
      QStringLiteral("%1 | %2 | %3")
          .arg(fParteForm->T(QStringLiteral("fMainForm.Caption"), QStringLiteral("KALENO")),
               fParteForm->RootPath(), fParteForm->Caption()));
}

void TfMainForm::NotYet(const QString& aWhat) {
  WarningProc(QStringLiteral("%1 zatím není v této verzi programu k dispozici.").arg(aWhat));
}

void TfMainForm::ShowGallery(bool bNews) {
  if (!fParteForm) return;
  const QString caption = fParteForm->Caption();
  TfPrintMarket gallery(
      this,
      [this](const QString& aFile) {
        // The design comes without personal data; what the user typed stays
        // only when asked to.
        return fParteForm->LoadFromFile(aFile, fParteForm->Commands().HasData());
      },
      bNews);
  gallery.exec();
  // The editor is brought forward only if the gallery opened something or the document's caption
  // changed.
  if (gallery.Opened() || fParteForm->Caption() != caption) {
    fParteForm->raise();
    fParteForm->activateWindow();
  }
}

void TfMainForm::StartUpdateCheck() {
  // Leftovers are removed from both the program folder and the data folder before a new check
  // starts.
  DeleteUpdateLeftovers(ProgramFolder());
  DeleteUpdateLeftovers(AppDataFolder());
  TUpdateOptions options;
  options.Base = WebServiceAddress();
  options.PublicKey = ReleasePublicKeySetting();
  options.Http.CaFile = WebServiceCaFile();
  fUpdateThread =
      std::make_unique<TWebUpdateThread>(options, [this](const TUpdateOutcome& aOutcome) {
        // The callback runs on the update thread; the queued call copies aOutcome and handles it
        // on the window's thread.
        QMetaObject::invokeMethod(
            this, [this, aOutcome] { UpdateOutcome(aOutcome); }, Qt::QueuedConnection);
      });
}

void TfMainForm::CheckForUpdate() {
  // The thread is created on first use; the flag lets the result report "no update" and errors.
  if (!fUpdateThread) StartUpdateCheck();
  fManualUpdateCheck = true;
  fUpdateThread->CheckNow();
}

void TfMainForm::UpdateOutcome(const TUpdateOutcome& aOutcome) {
  // std::exchange reads and resets the flag in one step, so only the result that follows a manual
  // check reports "no update" or errors.
  const bool manual = std::exchange(fManualUpdateCheck, false);
  switch (aOutcome.Kind) {
  case TUpdateOutcome::Installed:
    fUpdated = true;
    if (fParteForm)
      WarningProc(fParteForm->T(QStringLiteral("fParteForm.Updated"),
                                QStringLiteral("Program byl aktualizován na novou verzi a bude "
                                               "restartován.")));
    RestartProgram();
    break;
  case TUpdateOutcome::Available:
    WarningProc(aOutcome.Message);
    break;
  case TUpdateOutcome::NoUpdate:
    if (manual) WarningProc(QStringLiteral("Používáte nejnovější dostupnou verzi programu."));
    break;
  default:
    if (manual) WarningProc(aOutcome.Message);
    break;
  }
}

void TfMainForm::RestartProgram() {
  // The arguments without the program's own path are passed on unchanged.
  const QStringList args = QCoreApplication::arguments().mid(1);
  // The running file was moved aside by the installation: the new one starts.
  const QString program = InstalledProgramPath(QCoreApplication::applicationFilePath());
  if (!QProcess::startDetached(program, args, QFileInfo(program).absolutePath())) {
    WarningProc(QStringLiteral("Program se nepodařilo znovu spustit, spusťte jej prosím ručně."));
    return;
  }
  // Set only after a successful start, so the close question is skipped only when the new instance
  // is running.
  fSkipCloseQuestion = true;
  QTimer::singleShot(200, qApp, [] { QApplication::exit(0); });
}

void TfMainForm::ShowImageBrowser() {
  if (!fParteForm) return;
  SetImageBrowserSetup(fParteForm->Settings(), fParteForm->RootPath());
  // An existing browser is reused; only direct children are searched.
  auto* browser = findChild<TfImgBrowser*>(QString(), Qt::FindDirectChildrenOnly);
  if (!browser) {
    browser = new TfImgBrowser(this, true);
    // The Window flag makes the browser a separate top-level window that still belongs to the main
    // window; it is placed 30 px inside the main window's frame.
    browser->setWindowFlag(Qt::Window);
    browser->setGeometry(geometry().adjusted(30, 30, -30, -30));
    browser->BrowseFolder({fParteForm->Settings().ePathImages});
  }
  browser->show();
  browser->raise();
  browser->activateWindow();
}

void TfMainForm::CreateMenus() {
  QMenu* main = menuBar()->addMenu(QStringLiteral("Hlavní menu"));
  main->addAction(QStringLiteral("Nový soubor"), this, [this] { fParteForm->bNewClick(); });
  main->addAction(QStringLiteral("Načíst z disku"), this, [this] { fParteForm->bOpenClick(); });
  QMenu* recent = main->addMenu(QStringLiteral("Načíst předchozí soubor..."));
  QMenu* autos = main->addMenu(QStringLiteral("Načíst automatickou zálohu"));
  // Both lists are rebuilt each time the main menu opens, so they show the files as they are now.
  connect(main, &QMenu::aboutToShow, this, [this, recent, autos] {
    FillRecentMenu(recent, false);
    FillRecentMenu(autos, true);
  });
  QMenu* companion = main->addMenu(QStringLiteral("Navazující tisky"));
  companion->setObjectName(QStringLiteral("miNavazujiciTisky"));
  fParteForm->FillCompanionMenu(companion);
  main->addSeparator();
  // The editor's own save commands: every one labelled as a save keeps the data.
  main->addActions(fParteForm->SaveActions());
  main->addSeparator();
  // The proof for the family and their approval, beside the saves.
  fParteForm->AddApprovalCommands(main);
  main->addSeparator();
  miFullScreen =
      main->addAction(QStringLiteral("Na celý monitor"), this, [this] { ToggleFullScreen(); });
  miFullScreen->setCheckable(true);
  miFullScreen->setShortcut(QKeySequence(Qt::Key_F11));
  QAction* manual =
      main->addAction(QStringLiteral("Manuál"), this, [this] { fParteForm->miManualClick(); });
  manual->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1));
  QAction* browse =
      main->addAction(QStringLiteral("Prohledat obrázky"), this, [this] { ShowImageBrowser(); });
  browse->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
  main->addAction(QStringLiteral("Vytvořit nový obrázek"), this,
                  [this] { TfImgEditor::CreateNewImage(this); });
  main->addSeparator();
  QAction* quit = main->addAction(QStringLiteral("Zavřít program"), this, [this] { close(); });
  quit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));

  QMenu* katalog = menuBar()->addMenu(QStringLiteral("Katalog"));
  fParteForm->KatalogEditor()->FillMenu(katalog);

  // The editor's own menus, shared, so they always show its current state.
  menuBar()->addMenu(fParteForm->MainPopup());
  menuBar()->addMenu(fParteForm->PaperPopup());

  QMenu* other = menuBar()->addMenu(QStringLiteral("Ostatní"));
  CreateWebMenu(other);
  other->addAction(QStringLiteral("Galerie LUVENA"), this, [this] { ShowGallery(false); });
  other->addAction(QStringLiteral("Novinky v galerii"), this, [this] { ShowGallery(true); });
  other->addAction(QStringLiteral("Vyhledat aktualizaci programu"), this,
                   [this] { CheckForUpdate(); });
  other->addSeparator();
  other->addAction(QStringLiteral("O programu"), this, [this] { ShowAbout(this); });
}

void TfMainForm::FillRecentMenu(QMenu* aMenu, bool bAutoSaves) {
  aMenu->clear();
  QStringList files;
  if (bAutoSaves)
    files = ReadAutoFiles(fParteForm->Settings().ePathTemp);
  else
    ReadOldFiles(files, QStringLiteral("kaleno"));
  // At most the first 32 files are listed.
  for (int i = 0; i < files.size() && i < 32; ++i) {
    const QString file = files[i];
    QAction* a = aMenu->addAction(QFileInfo(file).fileName(), this, [this, file] {
      // Existence is checked again at click time, since the file may have gone since the menu was
      // filled.
      if (QFileInfo(file).isFile()) fParteForm->LoadFromFile(file, false);
    });
    a->setToolTip(file);
    if (file == fParteForm->CurrentFileName()) {
      QFont f = a->font();
      f.setBold(true);
      a->setFont(f);
    }
  }
  // An empty list leaves its submenu disabled rather than empty.
  aMenu->setEnabled(!files.isEmpty());
}

void TfMainForm::ToggleFullScreen() {
  fFullScreen = !fFullScreen;
  if (miFullScreen) miFullScreen->setChecked(fFullScreen);
  if (fFullScreen) {
    // The state and geometry are saved before full screen so that both can be restored when
    // leaving it.
    fPreFullScreenState = windowState();
    fPreFullScreenRect = geometry();
    setWindowState(windowState() | Qt::WindowFullScreen);
  } else {
    setWindowState(fPreFullScreenState & ~Qt::WindowFullScreen);
    // A maximised window sizes itself, so the saved rectangle is reapplied only when it was not
    // maximised.
    if (!(fPreFullScreenState & Qt::WindowMaximized)) setGeometry(fPreFullScreenRect);
  }
  if (fParteForm) fParteForm->LateRefresh(false);
}

bool TfMainForm::OpenDroppedFiles(const QStringList& aFiles) {
  // A drop is refused unless dragging is allowed, it holds exactly one file and the editor exists;
  // the path is trimmed before it is checked.
  if (!fAllowDragging || aFiles.size() != 1 || !fParteForm) return false;
  const QString file = aFiles.first().trimmed();
  if (!QFileInfo(file).isFile()) return false;
  try {
    return fParteForm->LoadFromFile(file, false);
  } catch (...) {
    DebugLogCurrentException(u"MainForm.Drop.EXCEPTION");
    return false;
  }
}

void TfMainForm::dragEnterEvent(QDragEnterEvent* aEvent) {
  // Any drag carrying URLs is accepted; the filtering happens at the drop, which keeps local files
  // only.
  if (aEvent->mimeData()->hasUrls()) aEvent->acceptProposedAction();
}

void TfMainForm::dropEvent(QDropEvent* aEvent) {
  QStringList files;
  for (const QUrl& url : aEvent->mimeData()->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  OpenDroppedFiles(files);
}

void TfMainForm::keyPressEvent(QKeyEvent* aEvent) {
  // Escape is used only to leave full screen; otherwise the key goes to the base class.
  if (aEvent->key() == Qt::Key_Escape && fFullScreen) {
    ToggleFullScreen();
    aEvent->accept();
    return;
  }
  QMainWindow::keyPressEvent(aEvent);
}

void TfMainForm::closeEvent(QCloseEvent* aEvent) {
  // The close is refused when the editor's ExitQuery says no, unless a restart set
  // fSkipCloseQuestion; FormClose runs before the close is accepted.
  if (fParteForm && !fSkipCloseQuestion && !fParteForm->ExitQuery()) {
    aEvent->ignore();
    return;
  }
  if (fParteForm) fParteForm->FormClose();
  aEvent->accept();
}
