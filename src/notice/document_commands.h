// TDocumentCommands: the notice editor's commands on its one document - new,
// open, save, save as template, save with pictures, copies for other uses,
// taking over a design, clearing the data, the close question, automatic
// saves with crash recovery, backups, the recent-files list and undo/redo -
// without any widget. The editor form owns one, wires THooks to its dialogs
// and refresh code, and routes its buttons and menu items here:
//
//   "Nový" -> StartNewNotice()       "Načíst starý ze souboru" -> Open()
//   an empty sheet (the program's own use) -> NewDocument()
//   "Uložit" -> Save()               "Uložit jako..." -> SaveAs()
//   "Uložit i s obrázky" -> SaveWithPictures()
//   "Uložit jako šablonu (bez údajů)" -> SaveAsTemplate()
//   "Převzít design" (a chosen file) -> TakeOverDesign(file)
//   "Vymazat údaje, nechat design" -> ClearData(TClearRequest::User)
//   "Undo"/"Redo" -> Undo()/Redo()   recent/automatic-save menus -> LoadFromFile(file, false)
//   window close -> CloseQuery(), then FormClose() once the window really closes
//   the drawer's editing report (after the editor's 50 ms timer) -> CheckDocumentChange()
//   a value field's delayed change -> NoteDataChanged(), then AutoSaveIfDue()
//   start-up, once the editor shows -> OfferRecovery()
//   closing the program -> ExitQuery() (the whole program's checks, then CloseQuery)
//
// What it promises:
// - A file that cannot be read, or is no notice document, is refused with
//   "Soubor se nepodařilo načíst!", its name and the reason, and the open
//   notice stays untouched.
// - A save writes beside the target and renames over it, after copying the
//   previous file to its backup; a failed save leaves the previous file and
//   its backup, keeps the unsaved state and tells the user. Only a
//   successful save clears the unsaved state.
// - Every command labelled as a save of the notice writes it with its data.
//   "Uložit" writes straight into the notice's own file; a notice without one
//   (new, recovered, or opened from the samples or templates) asks for a name.
// - Copies for other uses (SaveCopyToFile, templates) never rename the open
//   document nor clear its unsaved state. A template is the design alone: no
//   data, no photograph of the deceased, the description the user gives it;
//   afterwards the user is told so and, when the notice's data are in no file,
//   asked whether to save the notice too.
// - A notice whose data or changes are in no file can always be saved
//   (CanSave), also after a design was opened keeping the entered data.
// - The close question discards changes only on an explicit "Ne"; closing the
//   dialog or any other answer cancels.
// - Automatic saves hold the encoded field values, follow canvas edits and
//   value changes, and stay listed after a clean close; after a crash the
//   next start offers them. In catalogue mode the automatic save is the
//   whole catalogue with the edited page in it.
// - A recovered document keeps its own file (the one its automatic save
//   records), stays unsaved, and its automatic saves of the crashed session
//   go once recovered ("Ano") or declined ("Ne"); closing the question keeps
//   them for "Načíst automatickou zálohu".
// - A save dialog never proposes an existing file other than the notice's own.
// - Change detection compares SHA-1 fingerprints of the written document;
//   the undo list keeps at most 100 states. A state holds the drawn document
//   and the data of the value fields, so undo takes back a typed value too.
// Everything runs on the user-interface thread.
#pragma once

#include "notice/autosave.h"
#include "notice/undo_states.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class TCustomRuzozaDrawer;
class TNoticeSettings;
class TNoticeValues;

// Results of the program's question dialog.
enum TDialogResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrYes = 6, mrNo = 7 };
enum class TCloseAnswer { Save, Discard, Cancel };
// "Ano" (mrYes, mrOk) saves, "Ne" (mrNo) discards, anything else cancels.
TCloseAnswer CloseAnswerFromDialog(int aResult);

// The current notice as the question "keep the current data?" names it: the
// title with the name ("pan Josef Dvořák"), then the date of death ("datum
// úmrtí 28.11.2026"), joined with ", ". Blank parts are left out, and a title
// without a name says nothing, so it is left out too; empty when nothing is left.
QString CurrentNoticeSummary(QStringView aTitle, QStringView aName, QStringView aDeath);

// What a file dialog is asked to show.
struct TFileDialogRequest {
  QString Folder;   // start folder
  QString FileName; // proposed name (no folder), may be empty
  QString Filter;   // "Soubor Kaleno (*.kaleno)|*.kaleno|Všechny soubory (*.*)|*.*"
  QString DefaultSuffix = QStringLiteral("kaleno");
};

// Something else that may hold unsaved changes at closing (the catalogue, the
// text library); asked about before the document.
struct TCloseCheck {
  std::function<bool()> Modified;
  QString QuestionKey, QuestionDefault;
  std::function<bool()> Save;      // true when it is saved afterwards
  std::function<void()> MarkSaved; // "Ne": counts as saved
};

// The automatic save of an open catalogue: the whole catalogue and its file.
struct TKatalogAutoSave {
  QByteArray Bytes;
  QString FileName;
};

enum class TClearRequest { Program, User, Timer };

// What CheckDocumentChange found.
struct TChangeCheck {
  bool NewChange = false;          // rebuild the data panels, redraw, restart the change timers
  bool StoreUndoRequested = false; // (re)start the editor's undo timer (512 ms)
  bool AutoSaved = false;
};

class TDocumentCommands {
public:
  struct THooks {
    std::function<QString(const QString& aKey, const QString& aDefault)> T;
    // The three-way question; returns a TDialogResult.
    std::function<int(const QString& aQuestion)> AskYesNoCancel;
    std::function<bool(const QString& aQuestion)> AskYesNo;
    std::function<void(const QString& aMessage)> ShowMessage;
    // A line of text (the template's description); nullopt when cancelled.
    std::function<std::optional<QString>(const QString& aQuestion, const QString& aDefault)>
        AskText;
    // A short note for the status line.
    std::function<void(const QString& aNote)> ShowStatus;
    // After a template was written (the design lists offer it at once).
    std::function<void(const QString& aFileName)> TemplateSaved;
    // Return the chosen path, or empty when the user cancelled.
    std::function<QString(const TFileDialogRequest&)> ChooseSaveFile;
    std::function<QString(const TFileDialogRequest&)> ChooseOpenFile;
    std::function<void(bool bBusy)> SetWaitCursor;
    std::function<void()> SaveSettings; // the close question writes the settings first
    // Before the drawer writes the document: put the font styles into it.
    std::function<void()> BeforeWrite;
    // After a document was loaded into the drawer (values already decoded):
    // paper size, print background, font styles, data panels, storing values.
    std::function<void()> AfterLoad;
    // After a design was taken over (the data stay): the same without values.
    std::function<void()> AfterTakeOver;
    // After a new, empty document: font styles reset and stored, redraw.
    std::function<void()> AfterNew;
    // After an undo state was loaded: font styles read, redraw.
    std::function<void()> AfterUndo;
    std::function<void()> FileChanged;  // the document's file or name changed
    std::function<void()> StateChanged; // unsaved state, undo/redo, label or caption changed
    // Catalogue mode (optional): whether a catalogue is open, opening a
    // ".katalog" file, writing the edited page back; adding a picture file.
    std::function<bool()> KatalogOpen;
    std::function<bool(const QString&)> OpenKatalog;
    std::function<bool()> SaveKatalogPage;
    // Whether a page of the catalogue is in the editor: a document opened
    // now replaces that page's content as one undo step (the page stays the
    // document, its file name too); told afterwards with the opened file,
    // and after every undo or redo.
    std::function<bool()> KatalogPageOpen;
    std::function<void(const QString& aFileName)> KatalogPageReplaced;
    std::function<void()> KatalogPageUndone;
    std::function<bool(const QString&)> AddPicture;
    // Catalogue mode's automatic save (empty bytes: none) and the opening of
    // a catalogue from an automatic save as unsaved work of aKatalogFile
    // (empty: a catalogue without a file yet).
    std::function<TKatalogAutoSave()> KatalogAutoSave;
    std::function<bool(const QString& aAutoSaveFile, const QString& aKatalogFile)> RecoverKatalog;
  };

  TDocumentCommands(TCustomRuzozaDrawer& aPainter, TNoticeValues& aValues,
                    const TNoticeSettings& aSettings);
  ~TDocumentCommands();
  TDocumentCommands(const TDocumentCommands&) = delete;
  TDocumentCommands& operator=(const TDocumentCommands&) = delete;

  THooks Hooks;
  // Asked by every close question (another document replaces this one too).
  std::vector<TCloseCheck> CloseChecks;
  // Asked only when the program closes (the text library), before CloseChecks.
  std::vector<TCloseCheck> ExitChecks;

  // -- state --
  const QString& FileName() const { return fFileName; } // empty for a new document
  QString FileLabel() const;                            // lbCurrentFileName
  QString FormCaption(const QString& aBaseCaption) const;
  bool Modified() const { return fDataChanged || fCanvasChanged; }
  // "Uložit" enabled: unsaved changes, or data that are in no file.
  bool CanSave() const;
  // The notice has a file of its own (not a sample, a template or an automatic save).
  bool HasOwnFile() const;
  // Any value field holds data (the pictures and design choosers do not count).
  bool HasData() const;
  void SetModified(bool aModified);
  bool NewKalenoPending() const { return fNewKalenoPending; }
  void SetNewKalenoPending(bool aPending) { fNewKalenoPending = aPending; }
  const QString& SaveDialogFileName() const { return fSaveDialogFileName; }
  const QString& SaveDialogFolder() const { return fSaveDialogFolder; }
  const QString& OpenDialogFolder() const { return fOpenDialogFolder; }
  // Tests fix the clock; an invalid time means the real one.
  void SetNow(const QDateTime& aNow) { fFixedNow = aNow; }

  // -- documents --
  // Opens a notice (a catalogue or a picture through the hooks). With
  // bAskRestoreValues the user may keep the current data; closing that
  // question gives the command up with nothing changed. An automatic save
  // or backup file is opened as an unsaved document without a file name.
  bool LoadFromFile(const QString& aFileName, bool bAskRestoreValues);
  // Writes the document (aData: with the field values; aAll: with the
  // pictures) and makes aFileName the document's file. False on failure.
  bool SaveToFile(const QString& aFileName, bool aData, bool aAll);
  // Writes a copy for another use; the open document's name, unsaved state
  // and the recent files stay as they are.
  bool SaveCopyToFile(const QString& aFileName, bool aData, bool aAll);
  // A copy with the data that carries inside itself the pictures aEmbed picks
  // (a catalogue page, handed on whole); otherwise as SaveCopyToFile.
  bool SaveSelfContainedCopy(const QString& aFileName,
                             const std::function<bool(const QString& aImageName)>& aEmbed);
  // The same document as bytes; empty when it cannot be written.
  QByteArray SelfContainedBytes(const std::function<bool(const QString& aImageName)>& aEmbed);
  // A self-contained copy (pictures embedded) for the gallery, holding no
  // person's data: birth numbers, identity documents and the orderer left
  // out, names, dates, survivors, places and the photograph replaced by
  // sample values (notice/gallery_sample.h). aReplaced gets what was
  // replaced, in words for the user. The open document stays as it is.
  bool SaveGalleryCopy(const QString& aFileName, QString* aError = nullptr,
                       QStringList* aReplaced = nullptr);
  // A caption for the gallery that names no person: the design the notice
  // was made of ("Parte - Modrý rámeček"), else "Parte".
  QString GalleryCaption() const;
  // The document as written into files, with or without the encoded values.
  QByteArray DocumentBytes(bool aData);
  // The version of the notice's content as a save would write it
  // (notice_approval.h), and the family's approval recorded against it. The
  // record is part of the document: it is saved, kept in undo states, and a
  // new notice or cleared data start without one.
  QString ContentVersion();
  void RecordApproval(const QString& aBy, const QDateTime& aAt);

  bool Save();
  bool SaveAs();
  bool SaveWithPictures();
  bool SaveAsTemplate();
  bool Open();
  bool NewDocument();
  // A document made by the program from the open notice (a companion print)
  // takes its place as a new notice: no file name, unsaved, its stored values
  // in the fields. The caller has asked the close question. False when the
  // bytes hold no document (the open notice stays).
  bool OpenCreatedDocument(const QByteArray& aBytes, const QString& aLabel);
  // "Nový": after the close question, the next notice starts in the current
  // design with nothing of the previous one: every value field empty (the
  // title back to "pan"), no photograph of the deceased, no undo history, no
  // file name; the layers keep the designs recorded for them. The editor
  // refreshes itself afterwards. False when the user refused the close question.
  bool StartNewNotice();
  bool TakeOverDesign(const QString& aFileName);
  bool ClearData(TClearRequest aRequest);
  // The default name "yyyy-mm-dd-<month>-<name>" (no extension, no folder,
  // Czech letters without diacritics, nothing that could name a folder).
  QString DefaultSaveName() const;

  // -- closing --
  bool CloseQuery();
  // The program closes: ExitChecks, then CloseQuery. False when the user
  // cancelled or a save failed.
  bool ExitQuery();
  // The window closes: this session's automatic saves go, temporary files are cleared.
  void FormClose();

  // -- changes and automatic saves --
  QByteArray Fingerprint();
  TChangeCheck CheckDocumentChange();
  // A value field was changed by the user.
  void NoteDataChanged();
  // Something the automatic save holds changed outside the notice (the
  // catalogue): the next AutoSaveIfDue writes.
  void NoteAutoSaveNeeded() { fAutoSavePending = true; }
  // Writes the automatic save when something changed since the last one and
  // a minute has passed (at once after a load, a save or an undo state).
  bool AutoSaveIfDue();
  // Milliseconds until AutoSaveIfDue would write; -1 when nothing is pending.
  int AutoSaveDelayMs();
  // Writes the automatic save now (the emergency copy); its path or empty.
  QString AutoSaveNow();
  TAutoSaveSession& AutoSaveSession() { return fAutoSave; }
  // At start: offers the newest automatic save of a crashed session (a
  // notice or a catalogue) with the three-way question; true when it was
  // loaded. "Ano" and "Ne" delete that document's automatic saves of the
  // crashed sessions (after a new one of the recovered work is written).
  bool OfferRecovery();

  // -- undo --
  void StoreUndo();
  void ClearUndo();
  bool GotoUndo(int aIndex);
  bool Undo();
  bool Redo();
  bool CanUndo() const { return fUndo.CanUndo(); }
  bool CanRedo() const { return fUndo.CanRedo(); }
  const TUndoStates& UndoStates() const { return fUndo; }
  bool Undoing() const { return fUndoing; }

private:
  enum class TLoadKind { Document, Recovered };
  QString T(const QString& aKey, const QString& aDefault) const;
  QDateTime Now() const;
  bool Ask(const QString& aQuestion) const;
  void Message(const QString& aMessage) const;
  // The message that a document could not be loaded: the file and why.
  void LoadFailedMessage(const QString& aFileName, const QString& aReason) const;
  void Changed() const;
  // Reads a notice document and tries it on a drawer of its own; tells the
  // user when that fails.
  bool ReadNotice(const QString& aFileName, QByteArray& aBytes);
  // aOwnFile: the file a recovered notice belongs to (empty: none).
  bool LoadNotice(const QByteArray& aBytes, const QString& aFileName, bool bAskRestoreValues,
                  TLoadKind aKind, const QString& aOwnFile = QString());
  // Opens an automatic save or backup copy: a notice, or a catalogue through the hook.
  bool LoadRecovered(const QString& aFileName);
  // The file an automatic save records, when it is a file of the user's
  // (not a temporary copy of the program's); empty otherwise.
  QString RecordedOwnFile(const QString& aAutoSaveFile) const;
  bool RunCloseChecks(const std::vector<TCloseCheck>& aChecks);
  // aName (no extension) or, when that file exists in aFolder and is not the
  // notice's own, the first free "aName-2", "aName-3"...
  QString FreeSaveName(const QString& aFolder, const QString& aName) const;
  // Names the values of the loaded document that could not be read.
  void NoteUnreadableValues() const;
  // The close question; aDiscarded (optional) is set when "Ne" dropped the changes.
  bool CloseQuery(bool* aDiscarded);
  bool WriteFile(const QString& aFileName, bool aData, bool aAll, QString& aError);
  bool WriteTemplate(const QString& aFileName, const QString& aDescription, QString& aError);
  bool SaveAsNotice(const QString& aName, bool aAll);
  QString ChooseSaveFile(const QString& aFolder, const QString& aName, const QString& aFilter,
                         const QString& aConfirmKey, const QString& aConfirmDefault);
  void TakeReference();
  bool IsSampleFolder(const QString& aFolder) const;

  TCustomRuzozaDrawer& fPainter;
  TNoticeValues& fValues;
  const TNoticeSettings& fSettings;

  QString fFileName;
  QString fSaveDialogFileName, fSaveDialogFolder, fOpenDialogFolder;
  bool fDataChanged = false;
  bool fCanvasChanged = false;
  QByteArray fCurrentPainterXML; // fingerprint of the saved or loaded state
  QByteArray fLastPainterXML;    // fingerprint at the last processed change
  bool fEditingInitilized = false;
  bool fNewKalenoPending = true;
  QDateTime fLastAutoSaveTime; // invalid: the next change is saved at once
  bool fAutoSavePending = false;
  TAutoSaveSession fAutoSave;
  TUndoStates fUndo;
  bool fUndoing = false;
  QDateTime fFixedNow;
};
