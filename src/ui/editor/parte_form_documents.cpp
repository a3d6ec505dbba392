// TfParteForm: the document commands on the form. The file logic (backups,
// automatic saves, undo states, recent files, the close question) lives in
// TDocumentCommands; this file wires it to the form's dialogs, buttons and
// refresh.
#include "base/debug_log.h"
#include "document/kaleno_drawer.h"
#include "notice/document_commands.h"
#include "notice/notice_pictures.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/katalog_editor.h"
#include "ui/editor/new_document_dialog.h"
#include "ui/editor/paper_view.h"
#include "ui/editor/parte_form.h"
#include "ui/editor/value_field_widget.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QTimer>

#include <algorithm>
#include <tuple>

namespace {

// "Soubor Kaleno (*.kaleno)|*.kaleno|Všechny soubory (*.*)|*.*" as a Qt filter.
QString QtFilter(const QString& aFilter) {
  const QStringList parts = aFilter.split(u'|');
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString caption = parts[i];
    const qsizetype paren = caption.indexOf(u'(');
    if (paren >= 0) caption = caption.left(paren).trimmed();
    QString pattern = parts[i + 1];
    pattern.replace(QStringLiteral("*.*"), QStringLiteral("*"));
    out << QStringLiteral("%1 (%2)").arg(caption, pattern.replace(u';', u' '));
  }
  return out.join(QStringLiteral(";;"));
}

QString StartPath(const TFileDialogRequest& aRequest) {
  if (aRequest.FileName.isEmpty()) return aRequest.Folder;
  return QDir(aRequest.Folder).filePath(aRequest.FileName);
}

// Lets Ctrl+Z and Ctrl+Y in a value field reach the editor's undo instead of
// the field's own: a typed value is one step of the notice's undo list.
class TUndoKeyHook : public QObject {
public:
  explicit TUndoKeyHook(QObject* aParent) : QObject(aParent) {
    setObjectName(TfParteForm::kEventHookName);
  }

protected:
  bool eventFilter(QObject*, QEvent* aEvent) override {
    if (aEvent->type() != QEvent::ShortcutOverride) return false;
    auto* key = static_cast<QKeyEvent*>(aEvent);
    const QKeySequence pressed(key->keyCombination());
    for (const QKeySequence& undo :
         {QKeySequence(QKeySequence::Undo), QKeySequence(QKeySequence::Redo),
          QKeySequence(Qt::CTRL | Qt::Key_Y)})
      if (pressed.matches(undo) == QKeySequence::ExactMatch) {
        aEvent->ignore(); // not the field's: the editor's short-cut takes it
        return true;
      }
    return false;
  }
};

// Shortens the file label again whenever the top bar changes width.
class TFileLabelHook : public QObject {
public:
  TFileLabelHook(QObject* aParent, std::function<void()> aOnResize)
      : QObject(aParent), fOnResize(std::move(aOnResize)) {
    setObjectName(TfParteForm::kEventHookName);
  }

protected:
  bool eventFilter(QObject*, QEvent* aEvent) override {
    if (aEvent->type() == QEvent::Resize) fOnResize();
    return false;
  }

private:
  std::function<void()> fOnResize;
};

} // namespace

void TfParteForm::InitCommands() {
  panTop->installEventFilter(new TFileLabelHook(this, [this] {
    if (fCommands) ShowFileLabel();
  }));
  auto* undoKeys = new TUndoKeyHook(this);
  for (TValueFieldWidget* w : fBoxDesignControls)
    for (QWidget* child : w->findChildren<QWidget*>()) child->installEventFilter(undoKeys);
  fCommands = std::make_unique<TDocumentCommands>(*fPainter, fValues, fSettings);
  TDocumentCommands::THooks& h = fCommands->Hooks;
  h.T = [this](const QString& k, const QString& d) { return T(k, d); };
  h.AskYesNoCancel = [](const QString& q) { return EditorYesNoCancel(q); };
  h.AskYesNo = [](const QString& q) { return EditorYesNo(q); };
  h.ShowMessage = [](const QString& m) { EditorWarning(m); };
  h.AskText = [this](const QString& q, const QString& d) { return EditorInputText(this, q, d); };
  h.ShowStatus = [this](const QString& aNote) { ShowNote(aNote); };
  h.TemplateSaved = [this](const QString&) { UpdateDesignChoosers(); };
  h.ChooseSaveFile = [this](const TFileDialogRequest& r) {
    // The commands add the extension and ask before replacing a file.
    return EditorSaveFile(this, QStringLiteral("Uložit"), StartPath(r), QtFilter(r.Filter));
  };
  h.ChooseOpenFile = [this](const TFileDialogRequest& r) {
    const auto& f = EditorDialogs().OpenFile;
    return f ? f(this, QStringLiteral("Načíst starý ze souboru"), StartPath(r), QtFilter(r.Filter))
             : QString();
  };
  h.SetWaitCursor = [](bool bBusy) {
    if (bBusy)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
  };
  h.SaveSettings = [this] {
    fSettings.DoSaveRegistry(RegistryOptionsName(fRootPath, QStringLiteral("kaleno")));
  };
  h.AfterLoad = [this] {
    ClearDesignChoosers();
    AfterDocumentChange();
    ShowWholePaper();
    NoteMissingPictures();
  };
  h.AfterTakeOver = [this] {
    // Another design: the layers recorded before are no longer its layers.
    fValues.ClearDesignChoices();
    ClearDesignChoosers();
    AfterDocumentChange();
    ShowWholePaper();
  };
  h.AfterNew = [this] { AfterDocumentChange(); };
  h.AfterUndo = [this] { AfterDocumentChange(); };
  h.AddPicture = [this](const QString& aFile) { return AddPictureFile(aFile); };
  h.FileChanged = [this] { UpdateFileName(); };
  h.StateChanged = [this] { UpdateSaveState(); };
  AddLibraryExitCheck();
}

void TfParteForm::AfterDocumentChange() {
  BeginUpdates();
  try {
    LoadBackgroundFields();
    BuildValues();
    StoreValues();
    // The document may bring another paper (a landscape sample into an
    // upright editor): the sheet and the designs offered follow it.
    LayoutPaper(true);
    UpdateDesignChoosers();
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.AfterDocumentChange.EXCEPTION");
  }
  EndUpdates(false);
  fPaperView->InvalidateAll();
  tmrCheckProcBtns->start();
  UpdateSaveState();
  LateRefresh(false);
}

void TfParteForm::NoteMissingPictures() {
  QStringList names;
  for (const TMissingPicture& m : MissingPictures(*fPainter, fPictureFiles))
    if (!names.contains(m.Name)) names << m.Name;
  if (names.isEmpty()) return;
  ShowNote(T(QStringLiteral("LoadFromFile.PicturesNotFound"),
             QStringLiteral("Nenalezené obrázky: %1 (najdete je v kroku Obrázek)"))
               .arg(names.join(QStringLiteral(", "))));
}

void TfParteForm::ShowWholePaper() {
  // The zoom and the place aimed at belonged to the previous document (or
  // its paper): the new one starts whole in view.
  fAutoZoom.Stop();
  tmrAutoZoom->stop();
  PageTarget(nullptr);
  SetPageZoom(100);
  LayoutPaper(true);
}

void TfParteForm::ClearDesignChoosers() {
  // A new or another document's layers come from no file of these lists.
  for (QComboBox* c : {eDesignVrstvaRamecek, eDesignVrstvaStyl, eDesignVrstvaPozustali})
    if (c) c->setCurrentIndex(c->count() > 0 ? 0 : -1);
}

QString TfParteForm::CurrentFileName() const {
  return fCommands ? fCommands->FileName() : QString();
}

bool TfParteForm::SaveEnabled() const {
  return fCommands && fCommands->CanSave();
}

void TfParteForm::UpdateSaveState() {
  if (!fCommands) return;
  const bool canSave = fCommands->CanSave();
  if (QAbstractButton* b = CommandButton(u"bSave")) b->setEnabled(canSave);
  if (QAbstractButton* b = CommandButton(u"bPrintAndSave")) b->setEnabled(canSave);
  // Every undo control shows the same state: the buttons, the menu items
  // "Krok zpět"/"Krok vpřed" and their keys.
  for (const auto& [button, action, can] :
       {std::tuple{u"bUndo", u"miUndo", fCommands->CanUndo()},
        std::tuple{u"bRedo", u"miRedo", fCommands->CanRedo()}}) {
    if (QAbstractButton* b = CommandButton(button)) b->setEnabled(can);
    if (QAction* a = CanvasAction(action)) a->setEnabled(can);
  }
  ShowFileLabel();
  RequestApprovalState();
}

QString TfParteForm::FileLabelText() const {
  // In a catalogue the notice shown is a page's temporary copy: the label
  // names the catalogue and the page instead.
  if (fKatalogEditor)
    if (QString katalog = fKatalogEditor->DocumentLabel(); !katalog.isEmpty()) return katalog;
  // A companion print names the notice it was made from beside its own name.
  if (const auto source = CompanionSource())
    return fCommands->FileLabel() + QStringLiteral(" - ") + CompanionSourceLabel(*source);
  return fCommands->FileLabel();
}

void TfParteForm::ShowFileLabel() {
  // A long name is shortened in the middle to the room the top bar leaves
  // (at most kFileLabelWidth), so the bar keeps "Ukončit" and the window fits
  // a 1024 px screen; the whole name is the tooltip.
  const QString label = FileLabelText();
  int room = kFileLabelWidth;
  if (panTop && panTop->layout() && panTop->width() > 0) {
    const int others = panTop->layout()->minimumSize().width() - lbCurrentFileName->minimumWidth();
    const int padding =
        lbCurrentFileName->sizeHint().width() -
        lbCurrentFileName->fontMetrics().horizontalAdvance(lbCurrentFileName->text());
    room = std::clamp(panTop->width() - others - std::max(0, padding), kFileLabelMinWidth / 2,
                      kFileLabelWidth);
  }
  lbCurrentFileName->setText(
      lbCurrentFileName->fontMetrics().elidedText(label, Qt::ElideMiddle, room));
  lbCurrentFileName->setToolTip(label);
}

void TfParteForm::UpdateFileName() {
  if (!fCommands) return;
  const QString base = T(QStringLiteral("fParteForm.Caption"), QStringLiteral("Kaleno"));
  fCaption = fKatalogEditor && fKatalogEditor->IsOpen()
                 ? base + QStringLiteral(" - ") + FileLabelText()
                 : fCommands->FormCaption(base);
  if (const QString companion = CompanionCaption(); !companion.isEmpty())
    fCaption += QStringLiteral(" - ") + companion;
  ShowCompanionState();
  ShowFileLabel();
  setWindowTitle(fCaption);
  UpdateSaveState();
  CloudDocumentChanged();
  if (FOnFileChange) FOnFileChange();
}

void TfParteForm::DataChanged() {
  if (!fCommands) return;
  fCommands->NoteDataChanged();
  UpdateSaveState();
  tmrStoreUndo->start();
  if (!tmrAutoSave->isActive()) {
    const int wait = fCommands->AutoSaveDelayMs();
    tmrAutoSave->start(std::max(wait, 1));
  }
}

void TfParteForm::CheckDocumentChange() {
  if (!fCommands) return;
  const TChangeCheck check = fCommands->CheckDocumentChange();
  if (check.NewChange) {
    BuildValues();
    fPaperView->InvalidateAll();
  }
  if (check.StoreUndoRequested) tmrStoreUndo->start();
  UpdateSaveState();
}

bool TfParteForm::LoadFromFile(const QString& aFileName, bool bAskRestoreValues) {
  processTimers();
  return fCommands->LoadFromFile(aFileName, bAskRestoreValues);
}

bool TfParteForm::SaveToFile(const QString& aFileName, bool aData, bool aAll) {
  processTimers();
  return fCommands->SaveToFile(aFileName, aData, aAll);
}

bool TfParteForm::TakeOverDesign(const QString& aFileName) {
  processTimers();
  const bool ok = fCommands->TakeOverDesign(aFileName);
  PagerChange(nullptr);
  return ok;
}

QString TfParteForm::SaveEmergencyCopy() {
  try {
    for (TValueFieldWidget* w : fBoxDesignControls) w->CommitNow();
    return fCommands->AutoSaveNow();
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.SaveEmergencyCopy.EXCEPTION");
    return QString();
  }
}

bool TfParteForm::CloseQuery() {
  processTimers();
  return fCommands->CloseQuery();
}

bool TfParteForm::ExitQuery() {
  processTimers();
  return fCommands->ExitQuery();
}

void TfParteForm::AutoSaveLater() {
  if (!fCommands || !tmrAutoSave) return;
  fCommands->NoteAutoSaveNeeded();
  if (!tmrAutoSave->isActive()) tmrAutoSave->start(std::max(fCommands->AutoSaveDelayMs(), 1));
}

void TfParteForm::FormClose() {
  CloseTimers(false);
  fCommands->FormClose();
}

void TfParteForm::bNewClick() {
  processTimers();
  if (!fCommands->StartNewNotice()) return;
  AfterDocumentChange();
  ShowWholePaper();
  ShowNewDocumentDialog();
}

void TfParteForm::ShowNewDocumentDialog() {
  int result = TfNew::Ok;
  if (QWidget* panel = DataPanel(u"panOsobniUdaje"); panel && EditorDialogs().NewDocument) {
    TfNew dialog(this, panel);
    if (TValueFieldWidget* name = FieldWidget(u"eJmeno"))
      name->Editor()->setFocus(Qt::OtherFocusReason);
    result = EditorDialogs().NewDocument(dialog);
    // Typing that still waits for its delayed change belongs to the notice.
    for (TValueFieldWidget* w : fBoxDesignControls) w->CommitNow();
  }
  StoreValues();
  PagerChange(nullptr);
  LateRefresh(false);
  if (result == TfNew::FromSample)
    if (QAbstractButton* b = CommandButton(u"bDocuments")) b->click();
}

void TfParteForm::bLoadDesignClick(TDesignSource aSource) {
  const QString caption = QStringLiteral("Převzít design");
  QString file;
  switch (aSource) {
  case TDesignSource::Samples:
    file = EditorChooseSample(this, caption, fSettings.ePathVzory, fSettings.ePathTemplate,
                              Pictures());
    break;
  case TDesignSource::Templates:
    file = EditorChooseSample(this, caption, fSettings.ePathTemplate, QString(), Pictures());
    break;
  case TDesignSource::File:
    file = EditorOpenFile(this, caption, fSettings.ePathParte);
    break;
  }
  if (!file.trimmed().isEmpty()) TakeOverDesign(file);
}

void TfParteForm::bOpenClick() {
  processTimers();
  fCommands->Open();
}

void TfParteForm::bSaveClick() {
  processTimers();
  fCommands->Save();
  UpdateSaveState();
}

void TfParteForm::miSaveAsNoticeClick() {
  processTimers();
  fCommands->SaveAs();
  UpdateSaveState();
}

void TfParteForm::miSaveWithPicturesClick() {
  processTimers();
  fCommands->SaveWithPictures();
  UpdateSaveState();
}

void TfParteForm::bSaveAsClick() {
  processTimers();
  fCommands->SaveAsTemplate();
  UpdateSaveState();
}

void TfParteForm::bExitClick() {
  if (FOnExit) FOnExit();
}

void TfParteForm::bUndoClick() {
  processTimers();
  fCommands->Undo();
}

void TfParteForm::bRedoClick() {
  processTimers();
  fCommands->Redo();
}

void TfParteForm::miClearClick(bool bAsk) {
  processTimers();
  if (fCommands->ClearData(bAsk ? TClearRequest::User : TClearRequest::Program))
    AfterDocumentChange();
}

void TfParteForm::SetValueByName(const QString& aCode, const QString& aValue) {
  fValues.SetValueByName(aCode, aValue);
}
