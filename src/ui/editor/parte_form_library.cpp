// TfParteForm: the text library at start. The manual comes from its working
// copy when that is newer than the library; every value field gets its entry,
// seeded with the items the field is designed with; a library that changed on
// the way is saved at once. Manual pages the user edits are saved into the
// working copy a second after the last edit.
#include "ui/editor/parte_form.h"

#include "base/data_folders.h"
#include "base/debug_log.h"
#include "graphics/shell_open.h"
#include "library/library_exports.h"
#include "library/manual_startup.h"
#include "library/parte_library.h"
#include "notice/notice_values.h"
#include "ui/catalog/katalog_gen_dialog.h"
#include "ui/editor/canvas_edit_dialogs.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/katalog_editor.h"
#include "ui/editor/value_field_widget.h"
#include "ui/library/control_names.h"
#include "ui/library/library_panel.h"
#include "ui/library/napoveda.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

QString TfParteForm::LastManualFile() const {
  // The working copy's path is derived from the root path alone, so every caller within the same
  // form gets the same file.
  return LastManualFileName(fRootPath);
}

void TfParteForm::InitLibrary() {
  // The built-in manual is extracted before the library is loaded. A load error is only logged;
  // the library object is kept and used regardless.
  ExtractBuiltInManualInto(fRootPath);
  fLibrary = std::make_unique<TParteLibrary>(fSettings.ePathLibrary);
  if (!fLibrary->LastError().isEmpty()) DebugLog(u"ParteLibrary", fLibrary->LastError());
  UpdateManualsFromLast(*fLibrary, LastManualFile());
  DebugLogFmt(u"ParteLibrary", QStringLiteral("ParteLibrary loaded %1"), fSettings.ePathLibrary);
  // "%caption%" headings of the manual read the caption of the control itself.
  fLibrary->SetCaptionResolver(
      [this](const QString& aName) { return FindControlCaption(window(), aName); });
  // Value field widgets report their field's caption; any other control gives an empty string.
  SetControlCaptionHook([](const QWidget* aControl) {
    if (const auto* field = qobject_cast<const TValueFieldWidget*>(aControl))
      return field->Field().Caption;
    return QString();
  });
  // Single-shot at 1000 ms. Calling start() while it runs restarts the countdown, so a burst of
  // edits ends in one save.
  tmrManualSave = new QTimer(this);
  tmrManualSave->setObjectName(QStringLiteral("tmrManualSave"));
  tmrManualSave->setSingleShot(true);
  tmrManualSave->setInterval(1000);
  connect(tmrManualSave, &QTimer::timeout, this, [this] {
    DebugLog(u"tmrManualSave", u"tick");
    if (fLibrary) SaveLastManual(*fLibrary, LastManualFile());
  });
}

void TfParteForm::ManualEdited() {
  // Guarded because the timer exists only once InitLibrary has run.
  if (tmrManualSave) tmrManualSave->start();
}

void TfParteForm::SeedLibraryEntries() {
  std::vector<TEntrySeed> seeds;
  // Fields with a blank code are skipped. Each seed carries the field's code and its design items.
  for (const TValueField& field : fValues.Fields())
    if (!field.Code().trimmed().isEmpty()) seeds.push_back({field.Code(), field.Items});
  // A failure while seeding is logged, so start-up or a reload goes on with the library as it is.
  try {
    ::SeedLibraryEntries(*fLibrary, seeds);
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.SeedLibraryEntries.EXCEPTION");
  }
}

void TfParteForm::SaveLibraryAtStart() {
  // The library panel lists the translation table and the manual as topics.
  fLibrary->CreateNewItem(QStringLiteral("MANUALS"));
  fLibrary->CreateNewItem(QStringLiteral("TRANSLATION"));
  // The file is written only when the library reports a change, which may come from seeding or
  // from the two items above. A failed save is logged, and the panel's save button is refreshed
  // either way.
  if (!fLibrary->Changed()) return;
  try {
    fLibrary->SaveToFile(fSettings.ePathLibrary);
    DebugLogFmt(u"ParteLibrary", QStringLiteral("ParteLibrary saved %1"), fSettings.ePathLibrary);
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.SaveLibraryAtStart.EXCEPTION");
  }
  if (fLibraryPanel) fLibraryPanel->UpdateSaveButton();
}

void TfParteForm::AddLibraryExitCheck() {
  fCommands->ExitChecks.push_back(
      {[this] {
         // Unsaved data is reported when the library changed or the panel still holds edits it has
         // not committed.
         return fLibrary && (fLibrary->Changed() || (fLibraryPanel && fLibraryPanel->Pending()));
       },
       QStringLiteral("FormClose.ConfirmLibrary"),
       QStringLiteral("Knihovna textů není uložená, chcete změny uložit?"),
       [this] {
         const QString file =
             fLibrary->FileName().isEmpty() ? fSettings.ePathLibrary : fLibrary->FileName();
         return fLibraryPanel && fLibraryPanel->SaveLibrary(file);
       },
       {}});
}

void TfParteForm::CreateLibraryPanel(QSplitter* aSplit) {
  FOnOpenExport = [](const QString& aFile) { ShellOpen(aFile); };
  TLibraryPanelHooks hooks;
  hooks.T = [this](const QString& k, const QString& d) { return T(k, d); };
  hooks.YesNo = [](const QString& q) { return EditorYesNo(q); };
  hooks.Message = [](const QString& m) { EditorWarning(m); };
  hooks.SaveFile = [](QWidget* p, const QString& c, const QString& s, const QString& f) {
    return EditorSaveFile(p, c, s, f);
  };
  hooks.OpenFile = [](QWidget* p, const QString& c, const QString& s, const QString& f) {
    const auto& open = EditorDialogs().OpenFile;
    // Falls back to the plain Qt file dialog when no open-file hook is registered.
    return open ? open(p, c, s, f) : QFileDialog::getOpenFileName(p, c, s, f);
  };
  hooks.InputText = [](QWidget* p, const QString& q, const QString& d) {
    return EditorInputText(p, q, d);
  };
  hooks.Committed = [this] {
    // The drop-down lists offer what the library now holds, for the current sex.
    fValues.RefreshLibraryTexts(fValues.DeceasedSex() == 0, true);
    // A commit also restarts the storing timer, on top of refreshing the lists.
    tmrStoring->start();
  };
  hooks.TranslationsChanged = [this] { TranslateProgram(); };
  hooks.ManualEdited = [this] { ManualEdited(); };
  hooks.CloseRequested = [this] { ToggleLibrary(false); };
  hooks.HelpControl = [this](QWidget* aGrid) {
    if (fNapoveda && fNapoveda->IsOn()) fNapoveda->SetNapovedaControl(aGrid);
  };
  hooks.OpenExport = [this](const QString& aFile) {
    if (FOnOpenExport) FOnOpenExport(aFile);
  };
  hooks.PreviewPoems = [this](bool bAll, bool bMen, bool bFem) {
    const TLibraryEntry* poems = fLibraryPanel->CurrentEntry();
    if (!poems) return;
    QString missed;
    TfKatalogGen::PreviewPoems(*poems, bAll, bMen, bFem, Pictures(), this,
                               [this, &missed](const QString& aObjectName) {
                                 // Only the digits of the object name are kept; for example
                                 // "edPoem12" gives "12". A name without digits declines the edit.
                                 QString digits;
                                 for (const QChar c : aObjectName)
                                   if (c.isDigit()) digits += c;
                                 if (digits.isEmpty()) return false;
                                 // missed holds the digits until focusing succeeds. A poem that
                                 // could not be focused is tried once more after the preview
                                 // closes.
                                 missed = digits;
                                 if (!fLibraryPanel->FocusPoemEditing(digits)) return false;
                                 missed.clear();
                                 return fLibraryPanel->genPoemEditing(digits);
                               });
    // A poem that could not be edited in place is at least chosen in the panel.
    if (!missed.isEmpty()) fLibraryPanel->FocusPoemEditing(missed);
  };
  hooks.PreviewManual = [this](bool bAllowEmptyItems) {
    QString missed;
    TfKatalogGen::PreviewManual(
        *fLibrary, bAllowEmptyItems, Pictures(), this, [this, &missed](const QString& aCode) {
          if (aCode.trimmed().isEmpty()) return false;
          // missed is cleared only once the dialog is about to open. If genManualEditing never
          // calls back, the code is still set after the preview.
          missed = aCode;
          // The page in the panel's edit fields, in a dialog over the preview.
          const bool changed =
              fLibraryPanel->genManualEditing(aCode, [this, &aCode, &missed](QWidget* aPanel) {
                TPanelHostDialog dialog(this, aPanel, aPanel->toolTip(), aPanel->toolTip(),
                                        aCode.trimmed());
                dialog.setObjectName(QStringLiteral("fManualEdit"));
                // Room for a page's text even when the panel beside the paper is narrow.
                dialog.resize(std::max(dialog.width(), 640), dialog.height());
                missed.clear();
                return dialog.exec() == QDialog::Accepted;
              });
          return changed;
        });
    // For a page not edited in the dialog, the library panel is shown, switched to "MANUALS" if
    // needed and focused on that page.
    if (missed.isEmpty()) return;
    ToggleLibrary(true);
    const TLibraryEntry* shown = fLibraryPanel->CurrentEntry();
    if (!shown || shown->Name.trimmed() != u"MANUALS")
      fLibraryPanel->SelectEntry(QStringLiteral("MANUALS"));
    fLibraryPanel->FocusManualEditing(missed);
  };
  hooks.ReloadLibrary = [this](const QString& aFile) {
    // An existing file is test-loaded into a separate object first. Only std::exception is caught
    // here; any other exception leaves this hook.
    const bool exists = QFileInfo::exists(aFile);
    if (exists) {
      // A file that cannot be read leaves the open library as it is.
      TParteLibrary probe;
      bool readable = false;
      try {
        readable = probe.LoadFromFile(aFile);
      } catch (const std::exception&) {
        readable = false;
      }
      if (!readable) {
        DebugLog(u"ParteLibrary", probe.LastError());
        EditorWarning(QStringLiteral("Soubor %1 nelze načíst jako knihovnu textů; zůstává "
                                     "otevřená dosavadní knihovna.")
                          .arg(aFile));
        return;
      }
    }
    // The panel releases its current entry before the library's content is replaced. A path that
    // does not exist clears the library instead of loading.
    fLibraryPanel->ReleaseEntry();
    if (exists)
      fLibrary->LoadFromFile(aFile);
    else
      fLibrary->Clear();
    // Then the start-up steps run again in the same order: manual from the working copy, seeding,
    // the save at start, translation, lists and help.
    UpdateManualsFromLast(*fLibrary, LastManualFile());
    DebugLogFmt(u"ParteLibrary", QStringLiteral("ParteLibrary loaded %1"), aFile);
    SeedLibraryEntries();
    SaveLibraryAtStart();
    TranslateProgram();
    fValues.RefreshLibraryTexts(fValues.DeceasedSex() == 0, true);
    fLibraryPanel->RefreshLists();
    if (fNapoveda && fNapoveda->IsOn()) fNapoveda->Rebuild();
    LateRefresh(true);
  };
  hooks.DataFolder = DataFolder();
  fLibraryPanel = new TLibraryPanel(*fLibrary, std::move(hooks), aSplit);
  // No fixed minimum: the panel asks for the width its tab captions need
  // (the tab bar does not shorten them), and the splitter keeps it.
  aSplit->insertWidget(1, fLibraryPanel);
  // With stretch factor 0 the panel does not grow when the splitter gets more room; the other
  // parts take it.
  aSplit->setStretchFactor(1, 0);
  fLibraryPanel->hide();
  // The help comes back as it was left; it needs the window it is drawn in.
  QTimer::singleShot(0, this, [this] {
    if (fSettings.bNapovedaDown) SetNapovedaOn(true);
  });

  // "Knihovna textů" among the tools above the paper.
  if (QWidget* tools = findChild<QWidget*>(QStringLiteral("panEditTools"));
      tools && tools->layout()) {
    auto* b = new QToolButton(tools);
    b->setObjectName(QStringLiteral("bLibrary"));
    b->setText(QStringLiteral("Knihovna textů"));
    b->setToolTip(QStringLiteral("Úpravy předdefinovaných textů, překladu a manuálu"));
    b->setCheckable(true);
    connect(b, &QToolButton::clicked, this, [this, b] { ToggleLibrary(b->isChecked()); });
    tools->layout()->addWidget(b);
  }
  // Each menu entry is a name, a UTF-8 caption and an action. Each action's own copy of the
  // function runs inside try/catch, so an exception is only logged.
  popMainPopup->addSeparator();
  const struct {
    const char* Name;
    const char* Caption;
    std::function<void(TfParteForm*)> Run;
  } kItems[] = {
      {"miLibrary", "Zobrazit/schovat knihovnu textů",
       [](TfParteForm* f) { f->ToggleLibrary(!f->fLibraryPanel->isVisible()); }},
      {"miShowTranslation", "Zobrazit překlad programu v knihovně",
       [](TfParteForm* f) {
         f->ToggleLibrary(true);
         f->fLibraryPanel->SelectEntry(QStringLiteral("TRANSLATION"));
       }},
      {"miExportTranslation", "Exportovat knihovnu pro překlad",
       [](TfParteForm* f) { f->miExportTranslationClick(); }},
      {"miImportTranslation", "Importovat překlad knihovny",
       [](TfParteForm* f) { f->miImportTranslationClick(); }},
      {"miManual", "Manuál", [](TfParteForm* f) { f->miManualClick(); }},
  };
  for (const auto& item : kItems) {
    QAction* a = popMainPopup->addAction(QString::fromUtf8(item.Caption));
    a->setObjectName(QString::fromLatin1(item.Name));
    connect(a, &QAction::triggered, this, [this, run = item.Run] {
      try {
        run(this);
      } catch (...) {
        DebugLogCurrentException(u"ParteForm.LibraryMenu.EXCEPTION");
      }
    });
  }
}

void TfParteForm::ToggleLibrary(bool bShow) {
  // While a catalogue is open the panel stays hidden.
  if (bShow && KatalogEditor() && KatalogEditor()->IsOpen()) bShow = false;
  const bool wasShown = fLibraryPanel->isVisible();
  fLibraryPanel->setVisible(bShow);
  if (bShow && !wasShown) {
    // The panel takes half the paper's room, up to 600 px, but at least the
    // width its captions need; never the window's width.
    if (auto* split = qobject_cast<QSplitter*>(fLibraryPanel->parentWidget())) {
      QList<int> sizes = split->sizes();
      const int at = split->indexOf(fLibraryPanel);
      if (at >= 0 && at + 1 < sizes.size()) {
        // For example, panel 0 and paper 1000 with a needed width of 300 give min(max(300, 500),
        // 1000) = 500 each. A room of 1600 with 700 needed gives 700, not the 600 cap. A room of
        // 400 with 500 needed gives the panel 400 and the paper 0.
        const int room = sizes[at] + sizes[at + 1];
        const int needed = fLibraryPanel->minimumSizeHint().width();
        sizes[at] = std::min(std::max(needed, std::min(room / 2, 600)), room);
        sizes[at + 1] = std::max(0, room - sizes[at]);
        split->setSizes(sizes);
      }
    }
  }
  // The lists are refreshed on every show, also when the panel was already visible.
  if (bShow) fLibraryPanel->RefreshLists();
  if (auto* b = findChild<QToolButton*>(QStringLiteral("bLibrary"))) b->setChecked(bShow);
}

void TfParteForm::SetNapovedaOn(bool bOn) {
  // The setting and the button follow every call. The help window is created lazily on the first
  // switch-on, over the top-level window, and is kept afterwards.
  fSettings.bNapovedaDown = bOn;
  if (auto* b = CommandButton(u"bNapoveda")) b->setChecked(bOn);
  if (bOn && !fNapoveda)
    fNapoveda = new TfNapoveda(window(), *fLibrary,
                               [this](const QString& k, const QString& d) { return T(k, d); });
  if (fNapoveda) fNapoveda->SetOn(bOn);
}

void TfParteForm::miExportTranslationClick() {
  // Writes translations.html in the data folder and opens it through FOnOpenExport when set. Only
  // std::exception is caught and reported.
  const QString file = DataFile(u"translations.html");
  try {
    WriteExportFile(file, ExportForTranslation(*fLibrary));
    if (FOnOpenExport) FOnOpenExport(file);
  } catch (const std::exception& e) {
    DebugLog(u"ParteForm.ExportTranslation.EXCEPTION", QString::fromUtf8(e.what()));
    EditorWarning(QStringLiteral("Překlad nelze uložit do souboru %1.").arg(file));
  }
}

void TfParteForm::miImportTranslationClick() {
  const QString file = DataFile(u"translations.html");
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) {
    EditorWarning(QStringLiteral("Soubor s překladem %1 nelze otevřít.").arg(file));
    return;
  }
  // Reads at most one byte beyond kMaxTranslationPage, so a larger file reaches ImportTranslation
  // longer than that limit rather than in full.
  const TTranslationImport result = ImportTranslation(*fLibrary, in.read(kMaxTranslationPage + 1));
  if (result.Ok) {
    TranslateProgram();
    fValues.RefreshLibraryTexts(fValues.DeceasedSex() == 0, true);
    if (fLibraryPanel->isVisible()) fLibraryPanel->RefreshLists();
    // A successful import also schedules the save of the manual's working copy. The result's
    // message is shown in either case.
    ManualEdited();
  }
  ShowNote(result.Message());
}

void TfParteForm::miManualClick() {
  // Exports the library's manual as HTML, passing false to the panel.
  fLibraryPanel->ExportHtmlManual(false);
}
