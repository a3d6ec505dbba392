// The editor's document commands without widgets: saving with backups,
// refusing broken files, copies that leave the document alone, the close
// question, change detection, undo, automatic saves and recovery.
#include "notice/document_commands.h"

#include "base/content_install.h"
#include "base/data_folders.h"
#include "document/image_object.h"
#include "document/item_arrangement.h"
#include "document/kaleno_drawer.h"
#include "document/text_object.h"
#include "graphics/bitmap32.h"
#include "notice/autosave.h"
#include "notice/notice_settings.h"
#include "notice/notice_values.h"
#include "notice/recent_files.h"
#include "notice/stored_value.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file and an empty file read
// the same; comparisons against earlier content depend on the file really being there.
QByteArray ReadBytes(const QString& aFile) {
  QFile f(aFile);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates an existing file. A failed ASSERT here leaves only this helper, not the
// calling test, so that test goes on without the file.
void WriteBytes(const QString& aFile, const QByteArray& aBytes) {
  QFile f(aFile);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(aBytes);
}

// One editor: a drawer with a design, its values and the commands, with
// scripted answers for every dialog.
struct TEditor {
  // The drawer holds the design; values is tied to it in the constructor before the commands take
  // both.
  TKalenoDrawer painter;
  TNoticeValues values;
  std::unique_ptr<TDocumentCommands> commands;
  // Scripted answers to three-way questions, used front first; once the queue is empty every such
  // question answers mrCancel.
  std::deque<int> threeWay;
  // Scripted yes/no answers; an empty queue answers false.
  std::deque<bool> yesNo;
  // Returned by every save dialog whatever it proposes; an empty string is how a dialog cancels
  // here.
  QString saveTarget;
  // Every question and message text is recorded in order, including questions answered by default,
  // so tests can count them.
  QStringList questions, messages;

  // SetPainter comes first so the values already point at the drawer when the commands are built
  // on both; the dialog hooks are replaced afterwards.
  explicit TEditor(const TNoticeSettings& aSettings) {
    values.SetPainter(&painter);
    commands = std::make_unique<TDocumentCommands>(painter, values, aSettings);
    TDocumentCommands::THooks& h = commands->Hooks;
    h.AskYesNoCancel = [this](const QString& q) {
      questions << q;
      if (threeWay.empty()) return int(mrCancel);
      const int r = threeWay.front();
      threeWay.pop_front();
      return r;
    };
    h.AskYesNo = [this](const QString& q) {
      questions << q;
      if (yesNo.empty()) return false;
      const bool r = yesNo.front();
      yesNo.pop_front();
      return r;
    };
    h.ShowMessage = [this](const QString& m) { messages << m; };
    // The request is ignored, so the proposed folder and name never affect what is returned.
    h.ChooseSaveFile = [this](const TFileDialogRequest&) { return saveTarget; };
  }
  // One text item whose caption is the placeholder for the same field SetName and Name use by
  // code, so the design shows the typed name.
  void AddDesign() {
    auto* text = painter.Add<TTextObject>();
    text->PrimaryCaption = QStringLiteral("%UDAJE.JMENO%");
    text->SetBounds(100, 200, 1500, 300);
  }
  void SetName(const QString& aName) {
    // Relies on a field with this code existing. NoteDataChanged follows so the commands see the
    // user's edit, which is what makes Modified and the automatic-save timer react.
    values.SetText(*values.FindEditByCode(u"UDAJE.JMENO"), aName, TTextSource::User);
    commands->NoteDataChanged();
  }
  QString Name() { return values.FindEditByCode(u"UDAJE.JMENO")->Text; }
};

class DocumentCommands : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Data and config folders point into the per-test directory. ClearFolderCaches comes after the
    // variables are set so the next lookup reads the new locations and not ones cached by an
    // earlier test.
    qputenv("KALENO_DATA_DIR", QFile::encodeName(Path("data")));
    qputenv("KALENO_CONFIG_DIR", QFile::encodeName(Path("config")));
    ClearFolderCaches();
    settings.ePathParte = Path("Varar");
    settings.ePathVzory = Path("Vzory");
    settings.ePathTemplate = Path("Template");
    // The automatic-save folder is set but not created here, unlike the three document folders
    // below.
    settings.ePathTemp = Path("auto");
    for (const QString& f : {settings.ePathParte, settings.ePathVzory, settings.ePathTemplate})
      QDir().mkpath(f);
  }
  void TearDown() override {
    // The caches are cleared again so the next test cannot reach folders of this test's directory,
    // which is deleted with the fixture.
    qunsetenv("KALENO_DATA_DIR");
    qunsetenv("KALENO_CONFIG_DIR");
    ClearFolderCaches();
  }
  QString Path(const QString& aName) const { return dir.filePath(aName); }
  // The recent-files list lives in the per-test config folder, so it starts empty in each test.
  QStringList Recent() const {
    QStringList files;
    ReadOldFiles(files, QString());
    return files;
  }
  // Only names of *.autosave files are returned; callers put TempFolder() in front by plain
  // concatenation, so that folder is expected to end with a separator.
  QStringList Backups() const {
    return QDir(TempFolder()).entryList({QStringLiteral("*.autosave")}, QDir::Files);
  }

  // Every path the tests use lies inside this directory, which is removed when the fixture goes.
  QTemporaryDir dir;
  TNoticeSettings settings;
};

// With no earlier file the first save makes no backup; the second save copies the previous bytes
// aside before writing.
TEST_F(DocumentCommands, SaveKeepsABackupOfThePreviousFileAndReopensTheValues) {
  TEditor editor(settings);
  editor.AddDesign();
  editor.SetName(QStringLiteral("Jan Novák"));
  const QString file = settings.ePathParte + QStringLiteral("/novak.kaleno");
  ASSERT_TRUE(editor.commands->SaveToFile(file, true, false));
  EXPECT_FALSE(editor.commands->Modified());
  EXPECT_EQ(editor.commands->FileName(), file);
  EXPECT_EQ(Recent().value(0), file);
  EXPECT_TRUE(Backups().isEmpty());
  // After saving, the drawer holds no stored variables; they exist only while the file is written.
  EXPECT_TRUE(editor.painter.FStoredVariables.isEmpty());
  // Kept to check the backup taken by the next save holds exactly these bytes.
  const QByteArray first = ReadBytes(file);

  editor.SetName(QStringLiteral("Jana Nováková"));
  ASSERT_TRUE(editor.commands->SaveToFile(file, true, false));
  const QStringList backups = Backups();
  ASSERT_EQ(backups.size(), 1);
  // The backup name is the saved file's name, a dash, fourteen digits and the automatic-save
  // extension.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^novak\\.kaleno-\\d{14}\\.autosave$"))
                  .match(backups.first())
                  .hasMatch())
      << qPrintable(backups.first());
  EXPECT_EQ(ReadBytes(TempFolder() + backups.first()), first);

  // A second editor with its own state reads the file, so the check covers the written bytes and
  // not leftovers in memory.
  TEditor other(settings);
  ASSERT_TRUE(other.commands->LoadFromFile(file, false));
  EXPECT_EQ(other.Name(), "Jana Nováková");
  EXPECT_EQ(other.painter.DrawList().Count(), 1);
  EXPECT_FALSE(other.commands->Modified());
  EXPECT_FALSE(other.commands->NewKalenoPending());
}

// The file is made read-only for its owner so the write fails; the backup count of one shows the
// backup is taken before the write is tried.
TEST_F(DocumentCommands, AFailedSaveLeavesThePreviousFileItsBackupAndTheUnsavedState) {
  TEditor editor(settings);
  editor.AddDesign();
  const QString file = settings.ePathParte + QStringLiteral("/zamceny.kaleno");
  WriteBytes(file, "<RuzozaIcon/>");
  QFile::setPermissions(file, QFileDevice::ReadOwner);
  editor.SetName(QStringLiteral("Jan Novák"));

  EXPECT_FALSE(editor.commands->SaveToFile(file, true, false));
  EXPECT_EQ(ReadBytes(file), "<RuzozaIcon/>");
  ASSERT_EQ(Backups().size(), 1);
  EXPECT_EQ(editor.messages.size(), 1);
  EXPECT_TRUE(editor.commands->Modified());
  // The document keeps no file name, because the failed target never became its file.
  EXPECT_TRUE(editor.commands->FileName().isEmpty());
  EXPECT_TRUE(Recent().isEmpty());
  EXPECT_TRUE(editor.painter.FStoredVariables.isEmpty());
}

// The expected reason tells apart files that are not notices at all, a notice cut short, and a
// file that does not exist.
TEST_F(DocumentCommands, BrokenOrForeignFilesAreRefusedAndTheNoticeStaysUntouched) {
  const struct {
    const char* name;
    QByteArray content;
    const char* reason;
  } cases[] = {
      {"garbage.kaleno", QByteArray("\x89PNG\r\n\x1a\n\0\0binary", 16),
       "Soubor není dokument parte programu Kaleno."},
      {"cut.kaleno", "<RuzozaIcon innerWidth=\"2100\"><Item class=\"text\" ",
       "Soubor je poškozený."},
      {"library.kaleno", "<?xml version=\"1.0\"?><!-- x --><ParteLibrary><Item/></ParteLibrary>",
       "Soubor není dokument parte programu Kaleno."},
      {"empty.kaleno", "", "Soubor není dokument parte programu Kaleno."},
      {"missing.kaleno", QByteArray(), "Soubor neexistuje."},
  };
  // The notice is saved and then edited again, so the fingerprint below also covers the unsaved
  // edit that a refused load must keep.
  TEditor editor(settings);
  editor.AddDesign();
  const QString file = settings.ePathParte + QStringLiteral("/dobry.kaleno");
  editor.SetName(QStringLiteral("Jan Novák"));
  ASSERT_TRUE(editor.commands->SaveToFile(file, true, false));
  editor.SetName(QStringLiteral("Jan Novák ml."));
  const QByteArray before = editor.commands->Fingerprint();

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Broken files lie in the test directory's root, away from the notices folder; the missing
    // case writes nothing.
    const QString path = Path(QString::fromLatin1(c.name));
    if (QString::fromLatin1(c.name) != u"missing.kaleno") WriteBytes(path, c.content);
    editor.messages.clear();
    // The close question comes first; "Ne" lets the load go on to the file.
    editor.threeWay = {mrNo};
    // Set on every round so each load meets the close question and the mrNo answer is used up each
    // time.
    editor.commands->SetModified(true);
    EXPECT_FALSE(editor.commands->LoadFromFile(path, false));
    // The user learns which file failed and why.
    EXPECT_EQ(editor.messages, QStringList{QStringLiteral("Soubor se nepodařilo načíst!\r\n\r\n") +
                                           QString::fromLatin1(c.name) + QStringLiteral("\r\n") +
                                           QString::fromUtf8(c.reason)});
    // Fingerprint, file name, typed name and item count together show the refused load touched
    // neither design, data nor file.
    EXPECT_EQ(editor.commands->Fingerprint(), before);
    EXPECT_EQ(editor.commands->FileName(), file);
    EXPECT_EQ(editor.Name(), "Jan Novák ml.");
    EXPECT_EQ(editor.painter.DrawList().Count(), 1);
  }
}

TEST_F(DocumentCommands, CopiesAndTemplatesLeaveTheOpenDocumentAlone) {
  TEditor editor(settings);
  editor.AddDesign();
  const QString file = settings.ePathParte + QStringLiteral("/novak.kaleno");
  editor.SetName(QStringLiteral("Jan Novák"));
  ASSERT_TRUE(editor.commands->SaveToFile(file, true, false));
  editor.SetName(QStringLiteral("Jan Novák st."));
  const QStringList recent = Recent();

  // The copy goes to a folder created here under the data directory; its name is used as given.
  const QString copy = Path("data/Temp/0123456789ABCDEF.kaleno");
  QDir().mkpath(Path("data/Temp"));
  ASSERT_TRUE(editor.commands->SaveCopyToFile(copy, true, true));
  // The copy carries the data block, yet the open document keeps its own file, unsaved state and
  // recent list.
  EXPECT_TRUE(ReadBytes(copy).contains("<Store>"));
  EXPECT_EQ(editor.commands->FileName(), file);
  EXPECT_TRUE(editor.commands->Modified());
  EXPECT_EQ(Recent(), recent);

  // The chosen name has no extension; the template is expected under the same name with the notice
  // extension added.
  editor.saveTarget = settings.ePathTemplate + QStringLiteral("/vzor");
  ASSERT_TRUE(editor.commands->SaveAsTemplate());
  const QString tpl = settings.ePathTemplate + QStringLiteral("/vzor.kaleno");
  ASSERT_TRUE(QFileInfo::exists(tpl));
  // The empty yesNo queue answers no to saving the notice as well, so FileName and Modified stay
  // as before.
  EXPECT_FALSE(ReadBytes(tpl).contains("<Store>")) << "a template carries no data";
  EXPECT_EQ(editor.commands->FileName(), file);
  EXPECT_TRUE(editor.commands->Modified());
}

// mrYes and mrOk save when a file is chosen; mrYes with a cancelled dialog keeps the editor open.
// Only mrNo closes without saving, and every other value, 42 included, keeps it open.
TEST_F(DocumentCommands, TheCloseQuestionDiscardsOnlyOnAnExplicitNo) {
  const struct {
    int answer;
    bool chooseFile;
    bool allowed;
    bool modifiedAfter;
  } cases[] = {
      {mrYes, true, true, false},    {mrOk, true, true, false},      {mrYes, false, false, true},
      {mrNo, false, true, false},    {mrCancel, false, false, true}, {mrNone, false, false, true},
      {mrAbort, false, false, true}, {42, false, false, true},
  };
  // Numbers the chosen files so each saving case writes a file of its own.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // A fresh editor per case, so each asks exactly one question.
    TEditor editor(settings);
    editor.AddDesign();
    editor.SetName(QStringLiteral("Jan Novák"));
    editor.threeWay = {c.answer};
    if (c.chooseFile) editor.saveTarget = settings.ePathParte + QStringLiteral("/z%1").arg(++n);
    EXPECT_EQ(editor.commands->CloseQuery(), c.allowed);
    EXPECT_EQ(editor.commands->Modified(), c.modifiedAfter);
    EXPECT_EQ(editor.questions.size(), 1);
  }

  // Another unsaved thing is asked about first; cancelling there stops the checks.
  TEditor editor(settings);
  editor.SetName(QStringLiteral("Jan Novák"));
  bool libraryModified = true;
  // The entry gives, in order, whether the other thing is unsaved, a key, the question, a save
  // that fails and a discard that clears the flag.
  editor.commands->CloseChecks.push_back({[&] { return libraryModified; },
                                          QStringLiteral("FormClose.ConfirmLibrary"),
                                          QStringLiteral("Knihovna není uložená"),
                                          [] { return false; }, [&] { libraryModified = false; }});
  // 0 is not an explicit no, so the library question stops everything and the document question is
  // never reached.
  editor.threeWay = {0};
  EXPECT_FALSE(editor.commands->CloseQuery());
  EXPECT_EQ(editor.questions, QStringList{"Knihovna není uložená"});
  // The first mrNo discards the library through its discard function, the second discards the
  // document, and only then may it close.
  editor.threeWay = {mrNo, mrNo};
  EXPECT_TRUE(editor.commands->CloseQuery());
  EXPECT_FALSE(libraryModified);
  EXPECT_FALSE(editor.commands->Modified());
}

TEST_F(DocumentCommands, ChangesAreDetectedByContentAndUndoRestoresTheDesign) {
  TEditor editor(settings);
  editor.AddDesign();
  // NewDocument clears the design added just before and becomes the state the undo list starts
  // from.
  ASSERT_TRUE(editor.commands->NewDocument());
  EXPECT_EQ(editor.painter.DrawList().Count(), 0);
  editor.AddDesign();
  // The first check after adding reports the change and asks for an undo state; a second check
  // with nothing new reports none.
  TChangeCheck check = editor.commands->CheckDocumentChange();
  EXPECT_TRUE(check.NewChange);
  EXPECT_TRUE(check.StoreUndoRequested);
  EXPECT_TRUE(editor.commands->Modified());
  EXPECT_FALSE(editor.commands->CheckDocumentChange().NewChange) << "nothing new since";
  editor.commands->StoreUndo();

  TDrawObject* item = editor.painter.DrawList().Items(0);
  item->PrimaryCaption = QStringLiteral("Změna");
  ASSERT_TRUE(editor.commands->CheckDocumentChange().NewChange);
  editor.commands->StoreUndo();
  // Three states: the empty new document, the added item, and the changed caption.
  ASSERT_EQ(editor.commands->UndoStates().Count(), 3);

  // Undo steps back one state at a time: first to the placeholder caption, then to the empty list,
  // where Modified is false again and a further Undo fails.
  ASSERT_TRUE(editor.commands->Undo());
  EXPECT_EQ(editor.painter.DrawList().Items(0)->PrimaryCaption, "%UDAJE.JMENO%");
  EXPECT_TRUE(editor.commands->CanRedo());
  ASSERT_TRUE(editor.commands->Undo());
  EXPECT_EQ(editor.painter.DrawList().Count(), 0);
  EXPECT_FALSE(editor.commands->Modified()) << "back at the state of the new document";
  EXPECT_FALSE(editor.commands->CheckDocumentChange().NewChange);
  EXPECT_FALSE(editor.commands->Undo());
  // Redo returns to the added item, which differs from the new document, so Modified is set again.
  ASSERT_TRUE(editor.commands->Redo());
  EXPECT_EQ(editor.painter.DrawList().Count(), 1);
  EXPECT_TRUE(editor.commands->Modified());
}

TEST_F(DocumentCommands, UndoKeepsTheSelectionOfItemsThatAreStillThere) {
  TEditor editor(settings);
  editor.painter.SetEditing(true);
  editor.painter.SetEditingLayer(2);
  // Three items stacked 300 apart in height, on the layer being edited.
  for (int i = 0; i < 3; ++i) {
    auto* item = editor.painter.Add<TTextObject>(true);
    item->SetBounds(100, 100 + 300 * i, 500, 200);
    item->LayerIndex = 2;
  }
  // The first check only records the reference; the StoreUndo after it stores the starting state
  // of three items.
  editor.commands->CheckDocumentChange(); // the first look only takes the state in
  editor.commands->StoreUndo();
  auto item = [&](int i) { return editor.painter.DrawList().Items(i); };
  // Lists the indices of the selected items as digits, e.g. "1" when only the second item is
  // selected.
  auto selected = [&] {
    QString result;
    for (int i = 0; i < editor.painter.DrawList().Count(); ++i)
      if (editor.painter.Selected(item(i))) result += QString::number(i);
    return result;
  };

  // Moved, then undone: the same item stays selected, back in its place.
  editor.painter.ChangeSelection(item(1));
  // X goes from 100 to 140; undo brings back 100 and redo 140, with the same item still selected
  // both times.
  item(1)->Move(40, 0);
  ASSERT_TRUE(editor.commands->CheckDocumentChange().NewChange);
  editor.commands->StoreUndo();
  ASSERT_TRUE(editor.commands->Undo());
  EXPECT_EQ(selected(), "1");
  EXPECT_DOUBLE_EQ(item(1)->X, 100);
  ASSERT_TRUE(editor.commands->Redo());
  EXPECT_EQ(selected(), "1");
  EXPECT_DOUBLE_EQ(item(1)->X, 140);

  // The first item deleted, the last one selected: undoing the deletion keeps
  // the last one, which is now third again.
  editor.painter.SelectNone();
  editor.painter.Delete(item(0));
  ASSERT_TRUE(editor.commands->CheckDocumentChange().NewChange);
  editor.commands->StoreUndo();
  // Selected after StoreUndo: the selection is read when undoing, not from the stored state. Index
  // 1 is the item that started third, so after the deleted item returns it is index 2.
  editor.painter.ChangeSelection(item(1));
  ASSERT_TRUE(editor.commands->Undo());
  EXPECT_EQ(selected(), "2");

  // An added item undone: it is gone, nothing else gets selected.
  editor.painter.SelectNone();
  // The item is added by class, not through Add, and after undo nothing may be selected in its
  // place.
  auto* added = AddClassedItem(editor.painter, TTextObject::StaticClass());
  ASSERT_NE(added, nullptr);
  ASSERT_TRUE(editor.commands->CheckDocumentChange().NewChange);
  editor.commands->StoreUndo();
  ASSERT_TRUE(editor.commands->Undo());
  EXPECT_EQ(selected(), "");
}

TEST_F(DocumentCommands, UndoKeepsThePicturesALoadedDocumentEmbeds) {
  TEditor editor(settings);
  // A document from the test data folder that embeds pictures in its picture store.
  ASSERT_TRUE(editor.commands->LoadFromFile(KALENO_TEST_DATA "/documents/pictures.kaleno", false));
  const int pictures = editor.painter.FPictureStore.Count();
  ASSERT_GT(pictures, 0);
  editor.painter.DrawList().Items(0)->Name = QStringLiteral("posunuto");
  ASSERT_TRUE(editor.commands->CheckDocumentChange().NewChange);
  editor.commands->StoreUndo();
  // Undo must bring back the stored pictures with the design; back at the loaded state, the
  // document counts as unmodified.
  ASSERT_TRUE(editor.commands->Undo());
  EXPECT_EQ(editor.painter.FPictureStore.Count(), pictures);
  EXPECT_FALSE(editor.commands->Modified());
}

// With a cap of 3 and states a, b, c: Goto(0) gives a; storing d there drops b and c, leaving a,
// d. Storing e, f, g gives a, d, e, f, g, cut from the front to e, f, g, so index 0 is e.
TEST(UndoStates, KeepsAtMostTheCapAndDropsUndoneStatesOnANewChange) {
  TUndoStates undo(3);
  for (const char* s : {"a", "b", "c"}) EXPECT_TRUE(undo.Store(s));
  EXPECT_FALSE(undo.Store("c")) << "same content as the current state";
  ASSERT_NE(undo.Goto(0), nullptr);
  EXPECT_TRUE(undo.CanRedo());
  EXPECT_FALSE(undo.CanUndo());
  // Goto out of range gives nullptr and leaves the index at 0.
  EXPECT_EQ(undo.Goto(3), nullptr);
  EXPECT_EQ(undo.Index(), 0);
  EXPECT_TRUE(undo.Store("d"));
  EXPECT_EQ(undo.Count(), 2);
  EXPECT_FALSE(undo.CanRedo());
  for (const char* s : {"e", "f", "g"}) undo.Store(s);
  EXPECT_EQ(undo.Count(), 3);
  EXPECT_EQ(*undo.Goto(0), "e");
}

TEST_F(DocumentCommands, AutomaticSavesHoldTheTypedDataAndAreOfferedAfterACrash) {
  QString autoFile;
  {
    TEditor crashed(settings);
    crashed.AddDesign();
    crashed.commands->CheckDocumentChange(); // the editor's first check takes the reference
    crashed.SetName(QStringLiteral("Marie Svobodová"));
    // A delay of 0 means a save is due now; after it, -1 means nothing is waiting.
    EXPECT_EQ(crashed.commands->AutoSaveDelayMs(), 0);
    ASSERT_TRUE(crashed.commands->AutoSaveIfDue());
    EXPECT_EQ(crashed.commands->AutoSaveDelayMs(), -1);
    ASSERT_EQ(crashed.commands->AutoSaveSession().Files().size(), 1);
    autoFile = crashed.commands->AutoSaveSession().Files().first();
    EXPECT_TRUE(IsAutoSaveFileName(QFileInfo(autoFile).fileName())) << qPrintable(autoFile);
    // A canvas edit within the minute waits for it.
    crashed.commands->SetNow(QDateTime::currentDateTime());
    // A save made just now restarts the wait, so the canvas edit leaves more than 50000 ms to go
    // and is not saved at once.
    crashed.commands->AutoSaveNow();
    crashed.painter.DrawList().Items(0)->PrimaryCaption = QStringLiteral("x");
    EXPECT_FALSE(crashed.commands->CheckDocumentChange().AutoSaved);
    EXPECT_GT(crashed.commands->AutoSaveDelayMs(), 50000);
    // The editor goes away without closing: as after a kill.
  }
  // The editor was destroyed without FormClose, so its automatic save is still on disk.
  ASSERT_TRUE(QFileInfo::exists(autoFile));

  TEditor next(settings);
  // mrYes answers the recovery question and loads the saved data.
  next.threeWay = {mrYes};
  ASSERT_TRUE(next.commands->OfferRecovery());
  ASSERT_FALSE(next.questions.isEmpty());
  EXPECT_TRUE(next.questions.first().contains(QStringLiteral("dosud neuložený dokument")) &&
              !next.questions.first().contains(QStringLiteral("autosave"), Qt::CaseInsensitive))
      << "a notice never saved is not named by its automatic save's file: "
      << qPrintable(next.questions.first());
  EXPECT_EQ(next.Name(), "Marie Svobodová");
  EXPECT_TRUE(next.commands->FileName().isEmpty()) << "never saved back into the automatic save";
  EXPECT_TRUE(next.commands->Modified());
  EXPECT_FALSE(next.commands->OfferRecovery()) << "offered once";

  // A clean close after "Ne" keeps the session's own automatic saves in the
  // menu, so a mistaken answer can be undone, but offers nothing at the next start.
  next.threeWay = {mrNo};
  // The recovered work is saved automatically at once, as this session's own file.
  ASSERT_EQ(next.commands->AutoSaveSession().Files().size(), 1) << "the recovered work at once";
  const QString own = next.commands->AutoSaveSession().Files().value(0);
  ASSERT_TRUE(QFileInfo::exists(own));
  // mrNo answers the close question; after FormClose the file still appears in the menu list but
  // counts as no orphan to offer.
  ASSERT_TRUE(next.commands->CloseQuery());
  next.commands->FormClose();
  EXPECT_TRUE(ReadAutoFiles(settings.ePathTemp).contains(own));
  EXPECT_TRUE(TAutoSaveSession::TakeOrphanedAutoSaves(settings.ePathTemp).isEmpty());
}

// A notice saved under a name of its own, edited and killed: the recovered
// notice is that file's unsaved work, and "Uložit" writes it there.
TEST_F(DocumentCommands, ARecoveredNoticeKeepsItsOwnFile) {
  // The notice has a name of its own before it crashes, so its automatic save records that file.
  const QString own = settings.ePathParte + QStringLiteral("/horni tisk.kaleno");
  QString autoFile;
  {
    TEditor crashed(settings);
    crashed.AddDesign();
    crashed.SetName(QStringLiteral("Jan Novák"));
    ASSERT_TRUE(crashed.commands->SaveToFile(own, true, false));
    crashed.SetName(QStringLiteral("Jan Novák st."));
    // A fixed clock, so the automatic save is due.
    crashed.commands->SetNow(QDateTime(QDate(2025, 6, 10), QTime(14, 30)));
    ASSERT_TRUE(crashed.commands->AutoSaveIfDue());
    autoFile = crashed.commands->AutoSaveSession().Files().value(0);
  }
  // The automatic save records the document's file with the path cleaned.
  EXPECT_EQ(AutoSaveDocumentFile(autoFile), QDir::cleanPath(own));

  TEditor next(settings);
  next.threeWay = {mrYes};
  int dialogs = 0;
  // Counts save dialogs and cancels each one; Save must still succeed without one.
  next.commands->Hooks.ChooseSaveFile = [&](const TFileDialogRequest&) {
    ++dialogs;
    return QString();
  };
  ASSERT_TRUE(next.commands->OfferRecovery());
  ASSERT_EQ(next.questions.size(), 1);
  EXPECT_TRUE(next.questions.first().contains(u"horni tisk.kaleno")) << "names the notice's file";
  EXPECT_EQ(next.Name(), "Jan Novák st.");
  EXPECT_EQ(next.commands->FileName(), QDir::cleanPath(own));
  EXPECT_EQ(next.commands->FileLabel(), "horni tisk.kaleno");
  EXPECT_TRUE(next.commands->Modified());
  // Recovery deletes the automatic save it loaded.
  EXPECT_FALSE(QFileInfo::exists(autoFile)) << "the recovered automatic save goes";
  ASSERT_TRUE(next.commands->Save());
  EXPECT_EQ(dialogs, 0) << "written into its own file without asking";
  TEditor reader(settings);
  ASSERT_TRUE(reader.commands->LoadFromFile(own, false));
  EXPECT_EQ(reader.Name(), "Jan Novák st.");
}

// "Ano" recovers, "Ne" declines, closing the question decides nothing: the
// first two delete the document's automatic saves of the crashed session
// (not another document's), the last keeps them for the menu.
TEST_F(DocumentCommands, RecoveredOrDeclinedAutomaticSavesGoAndAClosedQuestionKeepsThem) {
  // mrYes loads and mrNo declines; both delete this notice's automatic saves. mrCancel decides
  // nothing and keeps them.
  const QDateTime at(QDate(2025, 6, 10), QTime(14, 30));
  const struct {
    int answer;
    bool loaded, kept;
  } cases[] = {{mrYes, true, false}, {mrNo, false, false}, {mrCancel, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // Each case starts with an empty automatic-save folder.
    QDir(settings.ePathTemp).removeRecursively();
    QString other, older, newest;
    // A session killed before (a second program running at the time): an
    // older state of the same new notice.
    {
      TAutoSaveSession before(settings.ePathTemp);
      // An hour before the crashed session, with no document file, so it is an older state of the
      // same new notice.
      older = before.Write("<RuzozaIcon/>", QString(), at.addSecs(-3600));
      ASSERT_FALSE(older.isEmpty());
    }
    {
      TEditor crashed(settings);
      crashed.AddDesign();
      crashed.commands->SetNow(at);
      crashed.SetName(QStringLiteral("Bohumil Hrabě"));
      ASSERT_TRUE(crashed.commands->SaveToFile(settings.ePathParte + "/hrabe.kaleno", true, false));
      crashed.SetName(QStringLiteral("Bohumil Hrabě ml."));
      // The automatic save of the saved notice, recorded under that notice's file.
      other = crashed.commands->AutoSaveNow();
      // mrNo answers the question about saving the previous notice before a new one starts.
      crashed.threeWay = {mrNo}; // the previous notice stays as it was saved
      ASSERT_TRUE(crashed.commands->StartNewNotice());
      crashed.SetName(QStringLiteral("Marie Svobodová"));
      crashed.commands->SetNow(at.addSecs(60));
      const QString first = crashed.commands->AutoSaveNow();
      crashed.SetName(QStringLiteral("Marie Svobodová roz. Nová"));
      crashed.commands->SetNow(at.addSecs(120));
      // Saves a minute apart for the new notice rewrite one file; the session lists one file per
      // document.
      newest = crashed.commands->AutoSaveNow();
      // One file per document, written over: a session piles up nothing.
      EXPECT_EQ(newest, first);
      ASSERT_EQ(crashed.commands->AutoSaveSession().Files(), (QStringList{other, newest}));
    }
    TEditor next(settings);
    next.threeWay = {c.answer};
    EXPECT_EQ(next.commands->OfferRecovery(), c.loaded);
    EXPECT_EQ(next.Name(), c.loaded ? "Marie Svobodová roz. Nová" : "");
    EXPECT_TRUE(next.commands->FileName().isEmpty()) << "a new notice has no file";
    // Both automatic saves of the new notice go or stay together; the saved notice's one always
    // stays and stays listed.
    EXPECT_EQ(QFileInfo::exists(newest), c.kept);
    EXPECT_EQ(QFileInfo::exists(older), c.kept);
    EXPECT_TRUE(QFileInfo::exists(other)) << "another document's automatic save stays";
    EXPECT_TRUE(ReadAutoFiles(settings.ePathTemp).contains(other));
  }
}

// An automatic save from before the record (or of a notice without a file)
// is recovered without a file, and the save then proposes no file of
// another notice.
TEST_F(DocumentCommands, ASaveNeverProposesAnotherNoticesFile) {
  {
    TEditor crashed(settings);
    crashed.AddDesign();
    crashed.SetName(QStringLiteral("Jan Novák"));
    // An automatic save written with no document file, as by a notice never saved.
    TAutoSaveSession old(settings.ePathTemp);
    ASSERT_FALSE(
        old.Write(crashed.commands->DocumentBytes(true), QString(), QDateTime::currentDateTime())
            .isEmpty());
  }
  TEditor next(settings);
  next.threeWay = {mrYes};
  ASSERT_TRUE(next.commands->OfferRecovery());
  EXPECT_TRUE(next.commands->FileName().isEmpty());
  // Another notice of the same person, saved today under the default name.
  const QString taken = next.commands->DefaultSaveName();
  for (const QString& name : {taken, taken + QStringLiteral("-2")})
    WriteBytes(settings.ePathParte + u'/' + name + QStringLiteral(".kaleno"), "<RuzozaIcon/>");
  QStringList proposed;
  next.commands->Hooks.ChooseSaveFile = [&](const TFileDialogRequest& r) {
    proposed << r.FileName;
    return QString();
  };
  // Both dialogs cancel. Save proposes the next free name; SaveWithPictures proposes the default
  // name behind its own prefix.
  EXPECT_FALSE(next.commands->Save());
  EXPECT_FALSE(next.commands->SaveWithPictures());
  EXPECT_EQ(proposed, (QStringList{taken + QStringLiteral("-3"), "PRENOS " + taken}));

  // The notice's own file is proposed again by "Uložit jako...".
  const QString own = settings.ePathParte + u'/' + taken + QStringLiteral("-3.kaleno");
  // Once saved under its own name, SaveAs proposes exactly that file name with its extension.
  ASSERT_TRUE(next.commands->SaveToFile(own, true, false));
  proposed.clear();
  next.commands->SaveAs();
  EXPECT_EQ(proposed, QStringList{taken + QStringLiteral("-3.kaleno")});
}

// The text library is asked about only when the program closes, not when
// another notice replaces this one; closing the question cancels closing.
TEST_F(DocumentCommands, TheProgramsExitChecksAskOnlyWhenTheProgramCloses) {
  const struct {
    int answer;
    bool saves, closes;
  } cases[] = {{mrCancel, false, false}, {mrNo, false, true}, {mrYes, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    TEditor editor(settings);
    int saved = 0;
    // Always unsaved; the save function counts its calls and always succeeds; the discard part is
    // left empty.
    editor.commands->ExitChecks.push_back({[] { return true; },
                                           QStringLiteral("Library.Close"),
                                           QStringLiteral("Knihovna textů není uložená"),
                                           [&] { return ++saved > 0; },
                                           {}});
    // CloseQuery never consults ExitChecks, so nothing is asked here.
    EXPECT_TRUE(editor.commands->CloseQuery());
    EXPECT_TRUE(editor.questions.isEmpty());
    editor.threeWay = {c.answer};
    // mrCancel keeps the program open; mrNo closes without saving; mrYes saves once, then closes.
    EXPECT_EQ(editor.commands->ExitQuery(), c.closes);
    ASSERT_EQ(editor.questions.size(), 1);
    EXPECT_EQ(editor.questions.first(), "Knihovna textů není uložená");
    EXPECT_EQ(saved, c.saves ? 1 : 0);
  }
}

TEST_F(DocumentCommands, ASampleIsNeverTheDefaultSaveTarget) {
  TEditor editor(settings);
  editor.AddDesign();
  const QString sample = settings.ePathVzory + QStringLiteral("/vzor1.kaleno");
  // The sample is written into the samples folder and then opened from there.
  ASSERT_TRUE(editor.commands->SaveCopyToFile(sample, false, false));
  ASSERT_TRUE(editor.commands->LoadFromFile(sample, false));
  // An opened sample proposes the notices folder and no file name, so saving cannot land on the
  // sample.
  EXPECT_EQ(editor.commands->SaveDialogFolder(), settings.ePathParte);
  EXPECT_TRUE(editor.commands->SaveDialogFileName().isEmpty());
  // Opening a notice afterwards looks where the notices are, not among the samples.
  QString openFolder;
  editor.commands->Hooks.ChooseOpenFile = [&](const TFileDialogRequest& r) {
    openFolder = r.Folder;
    return QString();
  };
  editor.commands->Open();
  EXPECT_EQ(openFolder, settings.ePathParte);
}

// Each save command, read back: the notice commands keep the data, the
// template keeps the design alone and says so.
TEST_F(DocumentCommands, EverySaveCommandWritesWhatItsLabelPromises) {
  // Each label is paired with its command through a member pointer, called below on a fresh
  // editor.
  enum TKind { Notice, WithPictures, Template };
  const struct {
    const char* label;
    bool (TDocumentCommands::*command)();
    TKind kind;
  } cases[] = {
      {"Uložit", &TDocumentCommands::Save, Notice},
      {"Uložit jako...", &TDocumentCommands::SaveAs, Notice},
      {"Uložit i s obrázky", &TDocumentCommands::SaveWithPictures, WithPictures},
      {"Uložit jako šablonu (bez údajů)", &TDocumentCommands::SaveAsTemplate, Template},
  };
  // Gives each case its own file.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TEditor editor(settings);
    editor.AddDesign();
    auto* photo = editor.painter.Add<TImageObject>();
    photo->Name = QStringLiteral("foto");
    photo->ImageName = QStringLiteral("fotka-pana-dvoraka.png");
    editor.painter.FDescription = QStringLiteral("Vzor parte – Josef Dvořák");
    editor.SetName(QStringLiteral("Bohumil Hrabě"));
    QStringList notes;
    editor.commands->Hooks.ShowStatus = [&](const QString& aNote) { notes << aNote; };
    // The template's description comes from this answer and replaces the notice's own description.
    editor.commands->Hooks.AskText = [](const QString&, const QString&) {
      return std::optional<QString>(QStringLiteral("Pohřební služba Klid – oválný rámeček"));
    };
    editor.yesNo = {false}; // not the notice too, after the template
    // Templates go to the templates folder, everything else to the notices folder.
    const QString file = (c.kind == Template ? settings.ePathTemplate : settings.ePathParte) +
                         QStringLiteral("/soubor%1.kaleno").arg(++n);
    editor.saveTarget = file;
    ASSERT_TRUE((editor.commands.get()->*c.command)());

    TEditor reader(settings);
    ASSERT_TRUE(reader.commands->LoadFromFile(file, false));
    // The photograph is found by item name, since its image name differs between kinds.
    const TDrawObject* readPhoto = nullptr;
    for (const TDrawObject* item : reader.painter.DrawList())
      if (item->Name == u"foto") readPhoto = item;
    ASSERT_NE(readPhoto, nullptr);
    if (c.kind == Template) {
      EXPECT_EQ(reader.Name(), "") << "a template carries no data";
      EXPECT_EQ(readPhoto->ImageName, "") << "nor the photograph of the deceased";
      EXPECT_EQ(reader.painter.FDescription, "Pohřební služba Klid – oválný rámeček");
      ASSERT_EQ(notes.size(), 1);
      EXPECT_TRUE(notes.first().contains(u"bez osobních údajů"));
      // The open notice keeps its photograph, its data and its unsaved state.
      EXPECT_EQ(photo->ImageName, "fotka-pana-dvoraka.png");
      EXPECT_EQ(editor.painter.FDescription, "Vzor parte – Josef Dvořák");
      EXPECT_TRUE(editor.commands->FileName().isEmpty());
      // The notice stays unsaved after the template, so it can still be saved.
      EXPECT_TRUE(editor.commands->CanSave());
      EXPECT_EQ(editor.questions.size(), 1) << "asked whether to save the notice too";
    } else {
      EXPECT_EQ(reader.Name(), "Bohumil Hrabě");
      EXPECT_EQ(readPhoto->ImageName, "fotka-pana-dvoraka.png");
      EXPECT_EQ(editor.commands->FileName(), file);
      // A notice command gives the notice that file, so there is nothing left to save.
      EXPECT_FALSE(editor.commands->CanSave());
    }
  }
}

// A template is handed on: it carries the pictures the design needs except the
// bundled ones, which every installation has; a notice made from it shows
// the stamp once the stamp's file is gone.
TEST_F(DocumentCommands, ATemplateCarriesItsPicturesButTheBundledOnes) {
  const QString stamp = Path("data/Images/razitko.png");
  // Joined without a separator, so the bundled folder ends with one.
  const QString bundled = BundledContentFolder() + QStringLiteral("Images/Krize/kriz_latinsky.png");
  ASSERT_TRUE(QFileInfo(bundled).isFile()) << bundled.toStdString();
  ASSERT_TRUE(QDir().mkpath(QFileInfo(stamp).absolutePath()));
  // 30 by 20 pixels of colour (200, 30, 40); as ARGB with full alpha that is 0xFFC81E28, the value
  // checked at the end.
  QImage pixels(30, 20, QImage::Format_ARGB32);
  pixels.fill(QColor(200, 30, 40));
  ASSERT_TRUE(pixels.save(stamp));

  TEditor editor(settings);
  editor.AddDesign();
  const QHash<QString, QString> files{{QStringLiteral("razitko.png"), stamp},
                                      {QStringLiteral("kriz_latinsky.png"), bundled}};
  // Supplies pixels by image name from the files above; other names stay empty.
  editor.painter.FOnImageBuffer = [&](TCustomRuzozaDrawer*, TDrawObject*, const QString& aName,
                                      TBitmap32& aBitmap) {
    if (files.contains(aName)) aBitmap.AssignImage(QImage(files.value(aName)));
  };
  for (const char* name : {"razitko.png", "kriz_latinsky.png"}) {
    auto* picture = editor.painter.Add<TImageObject>();
    picture->ImageName = QString::fromLatin1(name);
    picture->SetBounds(100, 600, 300, 200);
  }
  editor.saveTarget = settings.ePathTemplate + QStringLiteral("/firemni.kaleno");
  ASSERT_TRUE(editor.commands->SaveAsTemplate());
  // Once the stamp's file is gone, the opened template can show the stamp only from its own
  // picture store.
  ASSERT_TRUE(QFile::remove(stamp));

  TKalenoDrawer opened;
  ASSERT_TRUE(opened.LoadFromFile(editor.saveTarget));
  EXPECT_GE(opened.FPictureStore.IndexOf(u"razitko.png"), 0) << "the stamp goes with it";
  EXPECT_LT(opened.FPictureStore.IndexOf(u"kriz_latinsky.png"), 0) << "the bundled cross does not";
  TBitmap32 shown;
  ASSERT_TRUE(opened.GetImageBuffer(QStringLiteral("razitko.png"), shown));
  ASSERT_EQ(shown.Size(), QSize(30, 20));
  EXPECT_EQ(shown.Pixel(5, 5), 0xFFC81E28u);
}

TEST_F(DocumentCommands, SavingATemplateCanSaveTheUnsavedNoticeToo) {
  TEditor editor(settings);
  editor.AddDesign();
  editor.SetName(QStringLiteral("Bohumil Hrabě"));
  editor.saveTarget = settings.ePathTemplate + QStringLiteral("/firemni.kaleno");
  // Template dialogs return the target; the notice dialog must propose the notices folder and is
  // answered with the proposed name there.
  editor.commands->Hooks.ChooseSaveFile = [&](const TFileDialogRequest& r) {
    // The notice is offered under its own default name in the notices folder.
    if (r.Folder == settings.ePathTemplate) return editor.saveTarget;
    EXPECT_EQ(r.Folder, settings.ePathParte);
    return r.Folder + u'/' + r.FileName;
  };
  // Yes to saving the notice as well after the template.
  editor.yesNo = {true};
  ASSERT_TRUE(editor.commands->SaveAsTemplate());
  // The notice now has its own file under the notices folder and nothing left to save.
  ASSERT_FALSE(editor.commands->FileName().isEmpty());
  EXPECT_TRUE(editor.commands->FileName().startsWith(settings.ePathParte));
  EXPECT_FALSE(editor.commands->CanSave());
  TEditor reader(settings);
  ASSERT_TRUE(reader.commands->LoadFromFile(editor.commands->FileName(), false));
  EXPECT_EQ(reader.Name(), "Bohumil Hrabě");

  // Cancelling the description writes nothing.
  const QString other = settings.ePathTemplate + QStringLiteral("/jina.kaleno");
  editor.saveTarget = other;
  // An empty optional cancels the description question, so SaveAsTemplate fails and writes no
  // file.
  editor.commands->Hooks.AskText = [](const QString&, const QString&) {
    return std::optional<QString>();
  };
  EXPECT_FALSE(editor.commands->SaveAsTemplate());
  EXPECT_FALSE(QFileInfo::exists(other));
}

// "Uložit" writes into the notice's own file without asking; a notice whose
// data are in no file can always be saved.
TEST_F(DocumentCommands, SaveIsDirectForOwnFilesAndAlwaysPossibleForUnsavedData) {
  TEditor editor(settings);
  editor.AddDesign();
  editor.SetName(QStringLiteral("Bohumil Hrabě"));
  const QString own = settings.ePathParte + QStringLiteral("/hrabe.kaleno");
  ASSERT_TRUE(editor.commands->SaveToFile(own, true, false));
  editor.SetName(QStringLiteral("Bohumil Hrabě st."));
  // Save must not open a dialog for a notice that already has its own file.
  editor.saveTarget.clear(); // a dialog would cancel
  ASSERT_TRUE(editor.commands->Save());
  TEditor reader(settings);
  ASSERT_TRUE(reader.commands->LoadFromFile(own, false));
  EXPECT_EQ(reader.Name(), "Bohumil Hrabě st.");

  // A sample opened keeping the entered data: those data are in no file.
  const QString sample = settings.ePathVzory + QStringLiteral("/vzor1.kaleno");
  TEditor designer(settings);
  designer.AddDesign();
  ASSERT_TRUE(designer.commands->SaveCopyToFile(sample, false, false));
  // reader is unmodified, so only the keep-data question is asked, and mrYes keeps the typed name
  // in the sample's design.
  reader.threeWay = {mrYes}; // keep the current data
  ASSERT_TRUE(reader.commands->LoadFromFile(sample, true));
  EXPECT_EQ(reader.Name(), "Bohumil Hrabě st.");
  EXPECT_TRUE(reader.commands->CanSave());
  EXPECT_TRUE(reader.commands->Modified()) << "closing must ask about the kept data";
  // Without data a sample is just a design: nothing to save.
  TEditor fresh(settings);
  // Opened without keeping data, the sample is only a design and CanSave is false.
  ASSERT_TRUE(fresh.commands->LoadFromFile(sample, false));
  EXPECT_FALSE(fresh.commands->CanSave());
  // Saving the kept data asks for a name among the notices, never over the sample.
  reader.saveTarget = settings.ePathParte + QStringLiteral("/hrabe2.kaleno");
  // The kept data have no file, so Save asks for one and adopts the chosen name.
  ASSERT_TRUE(reader.commands->Save());
  EXPECT_EQ(reader.commands->FileName(), reader.saveTarget);
  EXPECT_FALSE(reader.commands->CanSave());
}

TEST_F(DocumentCommands, ASaveNameWithADotKeepsTheNoticeExtension) {
  TEditor editor(settings);
  editor.AddDesign();
  editor.SetName(QStringLiteral("Ing. Jan Novák"));
  // The first name has a dot but no extension; the second has the extension in capitals. Either
  // must end in the extension exactly once.
  for (const char* chosen : {"Ing. Jan Novák", "Ing. Jan Novák.KALENO"}) {
    SCOPED_TRACE(chosen);
    editor.saveTarget = settings.ePathParte + u'/' + QString::fromUtf8(chosen);
    // A yes is queued for each round, answering whatever yes/no question SaveAs asks.
    editor.yesNo = {true};
    ASSERT_TRUE(editor.commands->SaveAs());
    EXPECT_TRUE(editor.commands->FileName().endsWith(u".kaleno", Qt::CaseInsensitive))
        << qPrintable(editor.commands->FileName());
    EXPECT_FALSE(editor.commands->FileName().endsWith(u".kaleno.kaleno", Qt::CaseInsensitive));
  }
}

TEST_F(DocumentCommands, TheDefaultSaveNameNeverLeadsIntoAnotherFolder) {
  TEditor editor(settings);
  editor.commands->SetNow(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
  // With no name, a fixed placeholder takes its place after the date and month words.
  editor.SetName(QString());
  EXPECT_EQ(editor.commands->DefaultSaveName(), "2024-03-05-brezen-Beze-Jmena");
  // Outer spaces are dropped, diacritics removed, and each space or slash becomes a dash, so the
  // dot-dot parts stay inside one file name.
  editor.SetName(QStringLiteral("  Jiří Černý/../../etc "));
  EXPECT_EQ(editor.commands->DefaultSaveName(), "2024-03-05-brezen-Jiri-Cerny-..-..-etc");
}

// Names are trimmed with inner runs of spaces collapsed; a title comes only with a name, and the
// death date is added after a comma.
TEST(CurrentNoticeSummary, NamesTheNoticeWithoutDanglingParts) {
  const struct {
    const char16_t *Title, *Name, *Death, *Expected;
  } cases[] = {
      {u"pan", u"", u"", u""}, // a title alone says nothing
      {u"pan", u"Josef Dvořák", u"", u"pan Josef Dvořák"},
      {u"", u"Josef Dvořák", u"28.11.2026", u"Josef Dvořák, datum úmrtí 28.11.2026"},
      {u"pan", u" ", u"28.11.2026", u"datum úmrtí 28.11.2026"},
      {u" paní ", u" Marie  Nováková ", u"", u"paní Marie Nováková"},
      {u"", u"", u"", u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CurrentNoticeSummary(c.Title, c.Name, c.Death), QString::fromUtf16(c.Expected))
        << QString::fromUtf16(c.Name).toStdString();
}

TEST_F(DocumentCommands, TheKeepDataQuestionNamesTheNoticeAndComesOnlyWithData) {
  TEditor source(settings);
  source.AddDesign();
  source.SetName(QStringLiteral("Josef Dvořák"));
  const QString sample = settings.ePathVzory + QStringLiteral("/vzor1.kaleno");
  // The sample is saved with its data, so opening it brings a name along.
  ASSERT_TRUE(source.commands->SaveCopyToFile(sample, true, false));

  // A new notice holds only its title: nothing to keep, nothing asked.
  TEditor fresh(settings);
  // Nothing was typed, so no keep-data question is asked and the sample's own name shows.
  ASSERT_TRUE(fresh.commands->LoadFromFile(sample, true));
  EXPECT_TRUE(fresh.questions.isEmpty()) << qPrintable(fresh.questions.join(u'|'));
  EXPECT_EQ(fresh.Name(), "Josef Dvořák");

  TEditor typed(settings);
  typed.SetName(QStringLiteral("Jan Novák"));
  // First answer: the close question; second: the keep-data question.
  typed.threeWay = {mrNo,   // the typed data need not be saved first...
                    mrYes}; // ...but stay in the opened design
  ASSERT_TRUE(typed.commands->LoadFromFile(sample, true));
  ASSERT_EQ(typed.questions.size(), 2);
  // The question ends, after a blank line, with the notice summary; the title appears though only
  // the name was typed, so the title field has a value of its own.
  EXPECT_EQ(typed.questions.back(),
            QStringLiteral("Chcete ponechat současné údaje?\r\n\r\npan Jan Novák"));
  EXPECT_EQ(typed.Name(), "Jan Novák");
}

// Escape (or closing the dialog) on "Chcete ponechat současné údaje?" gives
// the whole command up: the notice, its data and its unsaved state stay,
// even after "Ne" to saving it first.
TEST_F(DocumentCommands, ClosingTheKeepDataQuestionGivesUpOpeningTheSample) {
  TEditor source(settings);
  source.AddDesign();
  source.SetName(QStringLiteral("Josef Dvořák"));
  const QString sample = settings.ePathVzory + QStringLiteral("/vzor1.kaleno");
  ASSERT_TRUE(source.commands->SaveCopyToFile(sample, true, false));

  TEditor typed(settings);
  typed.AddDesign();
  // A second item makes the drawn design differ from the sample's, so the fingerprint can show the
  // design was not replaced.
  typed.painter.Add<TTextObject>()->SetBounds(100, 900, 1500, 1000);
  typed.SetName(QStringLiteral("Jan Novák"));
  const QByteArray before = typed.commands->Fingerprint(); // the design as drawn
  ASSERT_TRUE(typed.commands->Modified());
  // mrNo skips saving first; mrCancel closes the keep-data question and gives up the whole load.
  typed.threeWay = {mrNo, mrCancel};
  EXPECT_FALSE(typed.commands->LoadFromFile(sample, true));
  EXPECT_EQ(typed.questions.size(), 2);
  EXPECT_EQ(typed.Name(), "Jan Novák");
  EXPECT_EQ(typed.commands->Fingerprint(), before);
  EXPECT_TRUE(typed.commands->FileName().isEmpty());
  EXPECT_TRUE(typed.commands->Modified()) << "closing must still ask about the notice";
}

} // namespace

TEST_F(DocumentCommands, AValueThatCannotBeReadIsNamedAndKeptAsItWas) {
  TEditor writer(settings);
  writer.AddDesign();
  writer.SetName(QStringLiteral("Božena Vrbová"));
  const QString file = settings.ePathParte + QStringLiteral("/vrbova.kaleno");
  ASSERT_TRUE(writer.commands->SaveToFile(file, true, false));
  // A poem far longer than any notice holds (the reader refuses it), as a damaged
  // or hostile file would carry it.
  TKalenoDrawer damaged;
  ASSERT_TRUE(damaged.LoadFromFile(file));
  // 300000 characters in the stored-value encoding, added under a key for which the reader refuses
  // such a length.
  const QString huge = EncodeStoredValue(QString(300'000, u'x'));
  damaged.FStoredVariables << QStringLiteral("eBasen=") + huge;
  damaged.SaveToFile(file);

  TEditor reader(settings);
  // The load still succeeds with the readable values; one message names the value that could not
  // be read.
  ASSERT_TRUE(reader.commands->LoadFromFile(file, false));
  EXPECT_EQ(reader.Name(), "Božena Vrbová");
  ASSERT_EQ(reader.messages.size(), 1);
  EXPECT_TRUE(reader.messages[0].contains(QStringLiteral("nepodařilo přečíst")));
  EXPECT_TRUE(reader.messages[0].contains(QStringLiteral("Báseň")));
  // Saved again, the unread value is still there for a later program to read.
  ASSERT_TRUE(reader.commands->SaveToFile(file, true, false));
  TKalenoDrawer reread;
  ASSERT_TRUE(reread.LoadFromFile(file));
  const QStringList poem =
      reread.FStoredVariables.filter(QRegularExpression(QStringLiteral("^eBasen=")));
  ASSERT_EQ(poem.size(), 1);
  EXPECT_GT(poem[0].size(), 1000);
}

TEST_F(DocumentCommands, AGalleryCopyHoldsSampleValuesInPlaceOfEveryPersonsData) {
  TEditor editor(settings);
  // The sample dates follow the clock; fixed, they cannot meet the notice's own.
  editor.commands->SetNow(QDateTime(QDate(2027, 5, 20), QTime(9, 0)));
  editor.AddDesign();
  auto* own = editor.painter.Add<TTextObject>();
  own->PrimaryCaption = QStringLiteral("Navždy s námi, Libuše Horáková");
  own->SetBounds(100, 600, 1500, 300);
  auto* photo = editor.painter.Add<TImageObject>();
  photo->Name = QStringLiteral("foto");
  photo->LayerIndex = 3;
  photo->ImageName = QStringLiteral("Horakova_foto.jpg");
  photo->SetBounds(600, 900, 400, 500);
  // Fails the test when the field does not exist, then sets the text as a user edit.
  const auto set = [&](const char16_t* aName, const QString& aText) {
    TValueField* f = editor.values.FindEditorByName(aName);
    ASSERT_TRUE(f) << QString::fromUtf16(aName).toStdString();
    editor.values.SetText(*f, aText, TTextSource::User);
  };
  set(u"eTitul", QStringLiteral("paní"));
  set(u"eJmeno", QStringLiteral("Libuše Horáková"));
  set(u"eDatNarozeni", QStringLiteral("03.07.1931"));
  set(u"eDatUmrti", QStringLiteral("09.12.2026"));
  set(u"ePohrebDatum", QStringLiteral("18.12.2026"));
  set(u"ePohrebCas", QStringLiteral("10:30"));
  set(u"ePohrebMisto", QStringLiteral("v kostele sv. Mikuláše ve Znojmě"));
  set(u"ePoz1Vztah", QStringLiteral("dcera"));
  set(u"ePoz1Jmeno", QStringLiteral("Alžběta s rodinou"));
  set(u"ePoz2Vztah", QStringLiteral("vnoučata"));
  set(u"ePoz2Jmeno", QStringLiteral("Kryštof a Bohdana"));
  set(u"ePartnerJmeno", QStringLiteral("Vratislav Horák"));
  set(u"eFotografie", QStringLiteral("Horakova_foto.jpg"));
  set(u"eJmenoPribeh",
      QStringLiteral("Libuše Horáková nás opustila 9. prosince 2026 ve věku 95 let, "
                     "rozloučení v 10.30 hodin."));
  // An approval is recorded so the check below can show the copy drops it while the open notice
  // keeps it.
  editor.commands->RecordApproval(QStringLiteral("Alžběta Horáková"), QDateTime::currentDateTime());

  QStringList replaced;
  const QString out = Path("galerie.kaleno");
  // The out-parameter collects the groups of data that were replaced; each group listed below must
  // be among them.
  ASSERT_TRUE(editor.commands->SaveGalleryCopy(out, nullptr, &replaced));
  for (const char* what : {"jméno zesnulého", "data a časy", "jména pozůstalých", "místa",
                           "jména rodičů a manžela/ky", "fotografie"})
    EXPECT_TRUE(replaced.contains(QString::fromUtf8(what))) << what;
  // The open notice keeps its own data.
  EXPECT_EQ(editor.Name(), "Libuše Horáková");
  EXPECT_EQ(photo->ImageName, "Horakova_foto.jpg");
  EXPECT_FALSE(editor.painter.fApproval.Empty());

  TEditor sent(settings);
  ASSERT_TRUE(sent.commands->LoadFromFile(out, false));
  // Collects every text the copy carries: description, each field, captions and image names, so a
  // personal fragment anywhere would be found.
  QStringList texts{sent.painter.FDescription};
  for (const TValueField& f : sent.values.Fields()) texts << f.Text;
  for (const TDrawObject* item : sent.painter.DrawList())
    texts << item->PrimaryCaption << item->SecondaryCaption << item->ImageName;
  const QString all = texts.join(u'\n');
  for (const char* personal :
       {"Horák", "Libuš", "Alžbět", "Kryštof", "Bohdan", "Vratislav", "Mikuláš", "Znojm", "1931",
        "09.12.2026", "9. prosince", "18.12.2026", "10:30", "10.30", "Horakova_foto", "95 let"})
    EXPECT_FALSE(all.contains(QString::fromUtf8(personal))) << personal;
  // The sample values stand where the person's data were; the title and the number of items stay
  // as in the notice.
  EXPECT_EQ(sent.Name(), "Marie Dvořáková");
  EXPECT_EQ(sent.values.FindEditorByName(u"eTitul")->Text, "paní");
  EXPECT_EQ(sent.values.FindEditorByName(u"ePoz1Jmeno")->Text, "Jana");
  EXPECT_EQ(sent.values.FindEditorByName(u"ePoz2Jmeno")->Text, "Tomáš, Eliška a Štěpán");
  EXPECT_FALSE(sent.values.FindEditorByName(u"eVek")->Text.isEmpty());
  // A sentence typed by hand keeps its words around the sample values.
  EXPECT_TRUE(sent.values.FindEditorByName(u"eJmenoPribeh")
                  ->Text.startsWith(QStringLiteral("Marie Dvořáková nás opustila ")));
  EXPECT_TRUE(all.contains(QStringLiteral("Navždy s námi, Marie Dvořáková")));
  EXPECT_TRUE(sent.painter.fApproval.Empty());
  ASSERT_EQ(sent.painter.DrawList().Count(), editor.painter.DrawList().Count());
}
