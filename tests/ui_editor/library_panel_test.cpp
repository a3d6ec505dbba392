// The library panel "Knihovna textů": what a commit writes into the entry, the
// questions of the text buttons, and a text added for women that the editor's
// list offers at once. The help window on the editor's real widgets.

#include "library/parte_library.h"
#include "notice/notice_values.h"
#include "ui/editor/parte_form.h"
#include "ui/library/library_panel.h"
#include "ui/library/napoveda.h"
#include "ui/library/text_editor.h"
#include "ui/shell/kaleno_explorer.h"
#include "ui_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Keeps only the text of each keyed line and drops its key, so expectations compare the contents
// and order of a list.
QStringList Texts(const TKeyedLines& aLines) {
  QStringList texts;
  for (const TKeyedLine& line : aLines.Lines()) texts << line.Text;
  return texts;
}

// A panel over a small library; questions answered by Answer and counted.
struct TPanelFixture {
  // The library is declared before the panel, so the panel is destroyed first and never outlives
  // the library it was built on.
  TParteLibrary library;
  // committed counts calls to the Committed hook and questions counts YesNo calls; answer is what
  // every YesNo question returns.
  int committed = 0, questions = 0;
  bool answer = true;
  std::unique_ptr<TLibraryPanel> panel;
  TPanelFixture() {
    TestApp();
    // One text in each of the three lists, so every grid of this entry starts with one text row
    // plus the empty row for a new one.
    TLibraryEntry* e = library.CreateNewItem(QStringLiteral("ZAVER.UVOD"));
    e->Add(e->AllText, QStringLiteral("Společný"));
    e->Add(e->MenText, QStringLiteral("Pro muže"));
    e->Add(e->FemText, QStringLiteral("Pro ženy"));
    TLibraryEntry* poems = library.CreateNewItem(QStringLiteral("BASEN.VYBER"));
    // All four poems share key 9. The renumbering test later shows that keys are handed out again
    // from 0, starting with "<nic>".
    for (const char* t : {"<nic>", "První", "Druhá", "Třetí"})
      poems->Add(poems->AllText, QString::fromUtf8(t), 9);
    TLibraryPanelHooks hooks;
    hooks.YesNo = [this](const QString&) {
      ++questions;
      return answer;
    };
    hooks.Committed = [this] { ++committed; };
    // The hooks are moved into the panel, and their lambdas capture this, so the fixture must
    // outlive every question and commit.
    panel = std::make_unique<TLibraryPanel>(library, std::move(hooks));
    panel->resize(900, 700);
    panel->show();
  }
  QTableWidget* Grid(int i) { return panel->TextGrid(i); }
  // Setting the item's text stands in for the user editing the cell. The item must already exist,
  // since item() returns null past the last row.
  void Type(int aGrid, int aRow, const QString& aText) {
    panel->Pages()->setCurrentIndex(aGrid);
    Grid(aGrid)->setCurrentCell(aRow, 0);
    Grid(aGrid)->item(aRow, 0)->setText(aText);
  }
};

TEST(LibraryPanel, CommitWritesEachListFromItsRows) {
  TPanelFixture f;
  ASSERT_TRUE(f.panel->SelectEntry(QStringLiteral("ZAVER.UVOD")));
  // Grid 0 holds the texts for everybody, grid 1 the men's texts and grid 2 the women's texts,
  // matching AllText, MenText and FemText.
  EXPECT_EQ(f.panel->Pages()->currentIndex(), 1) << "the men's tab when it has texts";
  EXPECT_EQ(f.Grid(2)->rowCount(), 2) << "one text and the empty row for a new one";

  // Row 1 is the empty row after the only women's text, so typing here both marks the panel
  // pending and grows the grid by one row.
  f.Type(2, 1, QStringLiteral("Nový text pro ženy"));
  EXPECT_TRUE(f.panel->Pending());
  EXPECT_EQ(f.Grid(2)->rowCount(), 3) << "typing into the last row adds a new empty one";
  EXPECT_TRUE(f.panel->EntryHeading()->text().contains(u"* (uložit ihned)"));
  TLibraryEntry* e = f.library.GetItems(u"ZAVER.UVOD");
  EXPECT_EQ(e->FemText.Count(), 1) << "nothing reaches the library before the commit";

  f.Type(2, 2, QStringLiteral("Pro ženy"));               // the same text again
  // The typed text holds a backslash followed by r and n as plain characters. After the commit
  // AllText holds real CR LF, so the panel turns this escaped form into line breaks.
  f.Type(0, 1, QStringLiteral("Sloka\\r\\n\\r\\nsloka")); // a blank line inside a text
  // The empty row inserted here is gone after the commit, where AllText holds just two texts; rows
  // without text are dropped.
  f.Grid(0)->insertRow(1);                                // a row left empty
  f.panel->Commit();
  EXPECT_FALSE(f.panel->Pending());
  EXPECT_EQ(f.committed, 1);
  EXPECT_EQ(Texts(e->FemText),
            (QStringList{u"Pro ženy"_qs, u"Nový text pro ženy"_qs, u"Pro ženy"_qs}));
  EXPECT_EQ(Texts(e->AllText), (QStringList{u"Společný"_qs, u"Sloka\r\n\r\nsloka"_qs}));
  EXPECT_EQ(Texts(e->MenText), QStringList{u"Pro muže"_qs});
  // The commit changes only the library in memory, so saving the library to its file becomes
  // possible.
  EXPECT_TRUE(f.panel->Button(QStringLiteral("bSaveLibrary"))->isEnabled());

  // "zrušit změny" puts back what the entry held when it was chosen.
  f.Type(1, 0, QStringLiteral("Přepsáno"));
  // Besides undoing the uncommitted "Přepsáno", cancelling also lets go of the chosen entry.
  f.panel->CancelChanges();
  EXPECT_EQ(Texts(e->MenText), QStringList{u"Pro muže"_qs});
  EXPECT_EQ(f.panel->CurrentEntry(), nullptr);
}

TEST(LibraryPanel, DeletingAsksUntilTwoInARowThenNumbersStartAfterNic) {
  TPanelFixture f;
  ASSERT_TRUE(f.panel->SelectEntry(QStringLiteral("BASEN.VYBER")));
  f.panel->Pages()->setCurrentIndex(0);
  // Rows 3, 2 and 1 are deleted from the bottom, so the rows still to be deleted keep their
  // indices. answer stays true, so each asked deletion goes ahead.
  for (int i = 0; i < 3; ++i) {
    f.Grid(0)->setCurrentCell(3 - i, 0);
    f.panel->DeleteRow();
  }
  EXPECT_EQ(f.questions, 2) << "the third deletion in a row is not asked";
  EXPECT_EQ(Texts(f.library.GetItems(u"BASEN.VYBER")->AllText), QStringList{u"<nic>"_qs});

  TLibraryEntry* poems = f.library.GetItems(u"BASEN.VYBER");
  // Keys 40 and 41 leave gaps after "<nic>", so the renumbering below has something to close up.
  poems->Add(poems->AllText, QStringLiteral("Nová"), 40);
  poems->Add(poems->AllText, QStringLiteral("Další"), 41);
  f.panel->SelectEntry(QStringLiteral("BASEN.VYBER"));
  f.panel->Pages()->setCurrentIndex(0);
  f.questions = 0;
  f.panel->ReNumber();
  EXPECT_EQ(f.questions, 1) << "three rows renumbered: no second question";
  QList<int> keys;
  for (const TKeyedLine& l : poems->AllText.Lines()) keys << l.Key;
  // The keys are renumbered in row order, with "<nic>" keeping 0.
  EXPECT_EQ(keys, (QList<int>{0, 1, 2}));
}

TEST(LibraryPanel, PastingSeveralLinesOverwritesDownwardAndAddsRows) {
  TPanelFixture f;
  ASSERT_TRUE(f.panel->SelectEntry(QStringLiteral("BASEN.VYBER")));
  f.panel->Pages()->setCurrentIndex(0);
  QTableWidget* grid = f.Grid(0);
  // The BASEN.VYBER entry has only texts for everybody, so grid 0 shows its four texts plus one
  // empty row.
  ASSERT_EQ(grid->rowCount(), 5) << "four texts and the empty row";
  grid->setCurrentCell(2, 0);
  // Four lines, the last one closed by CR LF: the trailing line break makes no fifth row. From row
  // 2 the lines overwrite "Druhá" and "Třetí", fill the empty row 4 and add row 5, and a new empty
  // row 6 follows.
  QApplication::clipboard()->setText(QStringLiteral("Jedna\r\nDvě\r\nTři\r\nČtyři\r\n"));
  QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
  QStringList column;
  for (int r = 0; r < grid->rowCount(); ++r)
    column << (grid->item(r, 0) ? grid->item(r, 0)->text() : QString());
  EXPECT_EQ(column, (QStringList{u"<nic>"_qs, u"První"_qs, u"Jedna"_qs, u"Dvě"_qs, u"Tři"_qs,
                                 u"Čtyři"_qs, QString()}))
      << "overwritten from the selected row, rows added, one empty row kept";
  EXPECT_EQ(grid->currentRow(), 6) << "the row after the last line pasted";
  EXPECT_TRUE(f.panel->Pending());
  // Pasting marks the panel pending but writes nothing into the library; the entry holds the
  // pasted texts only after this commit.
  f.panel->Commit();
  EXPECT_EQ(
      Texts(f.library.GetItems(u"BASEN.VYBER")->AllText),
      (QStringList{u"<nic>"_qs, u"První"_qs, u"Jedna"_qs, u"Dvě"_qs, u"Tři"_qs, u"Čtyři"_qs}));

  // One line is left to the cell editor: nothing is overwritten by the panel.
  QApplication::clipboard()->setText(QStringLiteral("Jen jedna"));
  grid->setCurrentCell(1, 0);
  // With a single line on the clipboard, the panel leaves the paste to the cell editor. No cell
  // editor is open here, so the cell keeps its text.
  QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(grid->item(1, 0)->text(), QStringLiteral("První"));
}

// Answers the text editor the next time it opens: aText and OK, or cancel.
void AnswerTextEditor(const QString& aText, bool bOk, QString* aHeading = nullptr) {
  // The lambda captures by value, so aText and bOk outlive this function's return. aHeading must
  // still point to live storage when the timer fires.
  QTimer::singleShot(0, [=] {
    auto* dialog = qobject_cast<TfTextEditor*>(QApplication::activeModalWidget());
    // If no text editor is the active modal widget, the timer does nothing.
    if (!dialog) return;
    if (aHeading) *aHeading = dialog->Heading()->text();
    dialog->Box()->setPlainText(aText);
    bOk ? dialog->accept() : dialog->reject();
  });
}

TEST(LibraryPanel, APoemOfThePreviewIsEditedInTheTextEditor) {
  TPanelFixture f;
  TLibraryEntry* poems = f.library.GetItems(u"BASEN.VYBER");
  // AllText is replaced so the entry holds a single poem with key 7, whose text already uses CR
  // LF.
  poems->AllText = TKeyedLines();
  poems->AllText.Append(QStringLiteral("Sloka první\r\nverš"), 7);
  ASSERT_TRUE(f.panel->SelectEntry(QStringLiteral("BASEN.VYBER")));
  f.panel->Pages()->setCurrentIndex(0);

  QString heading;
  AnswerTextEditor(QStringLiteral("Sloka nová\nverš"), true, &heading);
  // The number "7" finds the poem with key 7, and the heading shows that key padded to three
  // digits. The editor's LF is stored as CR LF.
  EXPECT_TRUE(f.panel->genPoemEditing(QStringLiteral("7")));
  EXPECT_EQ(heading, QStringLiteral("  BASEN.VYBER 007"));
  EXPECT_EQ(poems->AllText.Text(0), QStringLiteral("Sloka nová\r\nverš"));
  EXPECT_EQ(poems->AllText.Key(0), 7);
  EXPECT_FALSE(f.panel->Pending()) << "written into the entry at once";

  const int commits = f.committed;
  AnswerTextEditor(QStringLiteral("zahozeno"), false);
  // "007" finds the same poem as "7". A cancel leaves the text as it was, returns false and calls
  // no commit hook.
  EXPECT_FALSE(f.panel->genPoemEditing(QStringLiteral("007")));
  EXPECT_EQ(poems->AllText.Text(0), QStringLiteral("Sloka nová\r\nverš"));
  EXPECT_EQ(f.committed, commits);
  EXPECT_FALSE(f.panel->genPoemEditing(QStringLiteral("8"))) << "no poem of that number";
}

TEST(LibraryPanel, AManualPageIsStoredFromItsDialogOnlyOnOk) {
  TPanelFixture f;
  // The page is created under mixed-case code, while the editing call below uses capitals and
  // still finds it.
  TManualEntry* page = f.library.CreateNewManual(QStringLiteral("panUdaje.eJmeno"), true);
  page->fCaption = QStringLiteral("Jméno");
  page->AllText = QStringList{u"Jméno zemřelého."_qs};
  f.library.CreateNewItem(QStringLiteral("MANUALS"));
  ASSERT_TRUE(f.panel->SelectEntry(QStringLiteral("MANUALS")));
  const struct {
    bool ok;
    const char* caption;
    bool changed;
  } cases[] = {{false, "Zahozený nadpis", false}, {true, "Jméno a příjmení", true}};
  for (const auto& c : cases) {
    QWidget* hosted = nullptr;
    // The callback takes the place of the dialog: it receives the hosted edit panel, types a
    // caption as the user would and returns the verdict.
    const bool changed = f.panel->genManualEditing(u"PANUDAJE.EJMENO"_qs, [&](QWidget* aPanel) {
      hosted = aPanel;
      f.panel->ManualCaption()->setText(QString::fromUtf8(c.caption));
      Q_EMIT f.panel->ManualCaption()->textEdited(f.panel->ManualCaption()->text());
      QTest::qWait(400); // longer than the edit delay: nothing may be stored meanwhile
      EXPECT_EQ(page->fCaption, QStringLiteral("Jméno")) << c.caption;
      return c.ok;
    });
    EXPECT_EQ(hosted, f.panel->ManualEditPanel());
    EXPECT_EQ(changed, c.changed) << c.caption;
    // Only OK stores the typed caption; a cancel leaves "Jméno", and in both cases the fields are
    // loaded back from the page.
    EXPECT_EQ(page->fCaption, c.ok ? QString::fromUtf8(c.caption) : QStringLiteral("Jméno"));
    EXPECT_EQ(f.panel->ManualCaption()->text(), page->fCaption) << "the fields show the page";
  }
  // A code with no manual page gives false without calling anything that stores a change.
  EXPECT_FALSE(f.panel->genManualEditing(u"nikde.neni"_qs, [](QWidget*) { return true; }));
}

TEST(LibraryPanel, ChangingTheLibraryFileSettingLoadsThatFile) {
  TEditorSandbox box;
  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  // Another library: the bundled one with one more text for everybody.
  TParteLibrary other(box.Root() + QStringLiteral("Library.xml"));
  TLibraryEntry* e = other.CreateNewItem(QStringLiteral("ZAVER.UVOD"));
  e->Add(e->AllText, QStringLiteral("Text z jiné knihovny"));
  const QString file = box.Root() + QStringLiteral("Jina.xml");
  other.SaveToFile(file);
  QFile junk(box.Root() + QStringLiteral("Rozbita.xml"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  // The XML is cut off in the middle of an element, so the library cannot read this file.
  junk.write("<ParteLibrary><nedokonceno");
  junk.close();

  QLineEdit* setting = nullptr;
  for (QLineEdit* edit : form->findChildren<QLineEdit*>())
    if (edit->text() == form->Settings().ePathLibrary) setting = edit;
  ASSERT_TRUE(setting);
  form->ToggleLibrary(true);
  TLibraryPanel* panel = form->LibraryPanel();
  ASSERT_TRUE(panel->SelectEntry(QStringLiteral("ZAVER.UVOD")));
  auto confirm = [&](const QString& aFile) {
    setting->setText(aFile);
    // editingFinished is emitted by hand, as when the user confirms the field; the short wait lets
    // the handler's queued work run.
    Q_EMIT setting->editingFinished();
    QTest::qWait(100);
  };

  const int warnings = box.Warnings;
  confirm(junk.fileName());
  EXPECT_EQ(box.Warnings, warnings + 1) << "a file that cannot be read is named to the user";
  EXPECT_NE(form->Library()->FileName(), junk.fileName()) << "the open library stays";

  confirm(file);
  // The new library is read in the background; a slow build needs more than a moment.
  EXPECT_TRUE(QTest::qWaitFor([&] { return form->Library()->FileName() == file; }, 10000));
  EXPECT_EQ(form->Library()->FileName(), file);
  EXPECT_EQ(panel->CurrentEntry(), nullptr) << "the shown entry was let go";
  EXPECT_TRUE(
      form->Values().FindEditorByName(u"eZaverUvod")->Items.contains(u"Text z jiné knihovny"_qs))
      << "the editor's lists offer the new library's texts";
  EXPECT_GT(form->Library()->ManualCount(), 10) << "the manual comes with it";
}

TEST(LibraryPanel, ATextForWomenIsOfferedByTheEditorAtOnce) {
  TEditorSandbox box;
  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  TNoticeValues& values = form->Values();
  TValueField& titul = *values.FindEditorByName(u"eTitul");
  // The women's text is committed while the title says she is a woman, so the list is expected to
  // offer it without any further refresh.
  values.SetItemIndex(titul, 1); // paní
  form->ToggleLibrary(true);
  TLibraryPanel* panel = form->LibraryPanel();
  ASSERT_TRUE(panel && panel->isVisible());
  ASSERT_TRUE(panel->SelectEntry(QStringLiteral("ZAVER.UVOD")));
  panel->Pages()->setCurrentIndex(2);
  QTableWidget* grid = panel->TextGrid(2);
  const int last = grid->rowCount() - 1;
  grid->setCurrentCell(last, 0);
  grid->item(last, 0)->setText(QStringLiteral("Děkujeme všem, kdo na ni vzpomenou"));
  panel->Commit();
  const TValueField& list = *values.FindEditorByName(u"eZaverUvod");
  EXPECT_TRUE(list.Items.contains(u"Děkujeme všem, kdo na ni vzpomenou"_qs));
  values.SetItemIndex(titul, 0); // pan: a man is not offered it
  // After switching to a man the lists are refreshed explicitly, and the women's text then
  // disappears from the offer.
  values.RefreshLibraryTexts(true, true);
  EXPECT_FALSE(values.FindEditorByName(u"eZaverUvod")
                   ->Items.contains(u"Děkujeme všem, kdo na ni vzpomenou"_qs));
}

TEST(LibraryPanel, ItsTabCaptionsAreWholeBesideTheEditorOnASmallScreen) {
  for (const QSize screen : {QSize(1280, 720), QSize(1920, 1080)}) {
    SCOPED_TRACE(std::to_string(screen.width()) + "x" + std::to_string(screen.height()));
    TEditorSandbox box;
    // The window's title and the desktop's bar take about 50 pixels.
    const QSize client = screen - QSize(0, 50);
    auto form = ShowEditor(box, false, client);
    ASSERT_TRUE(form);
    form->ToggleLibrary(true);
    TLibraryPanel* panel = form->LibraryPanel();
    // The longest captions: an entry with many texts, and the dictionary.
    for (const char* entry : {"POZUST01.VZTAH2", "TRANSLATION"}) {
      SCOPED_TRACE(entry);
      ASSERT_TRUE(panel->SelectEntry(QString::fromLatin1(entry)));
      const QTabBar* bar = panel->Pages()->tabBar();
      // The new captions widen the panel through a chain of posted layout
      // requests; on a busy machine they take a while.
      const bool settled = QTest::qWaitFor(
          [&] {
            // Tabs are laid out from left to right, so the last visible tab is the only one whose
            // right edge needs checking. Without any visible tab the wait ends at once.
            for (int i = bar->count() - 1; i >= 0; --i)
              if (bar->isTabVisible(i)) return bar->tabRect(i).right() <= bar->width();
            return true;
          },
          3000);
      EXPECT_TRUE(settled);
      for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i)) continue;
        // A tab narrower than its text's pixel width would show the caption cut off.
        EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i)))
            << bar->tabText(i).toStdString();
        EXPECT_LE(bar->tabRect(i).right(), bar->width()) << bar->tabText(i).toStdString();
      }
      const QWidget* pages = panel->Pages();
      // The right edge of the pages is mapped into panel coordinates, so the tab widget must end
      // within the panel.
      EXPECT_LE(pages->mapTo(panel, QPoint(pages->width(), 0)).x(), panel->width());
      EXPECT_LE(form->width(), client.width());
    }
    // The form is closed before the next screen size, so each pass starts with a fresh sandbox and
    // form.
    form->FormClose();
  }
}

TEST(Napoveda, ShowsThePageOfTheControlUnderThePointer) {
  TEditorSandbox box;
  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  form->SetNapovedaOn(true);
  TfNapoveda* help = form->Napoveda();
  ASSERT_TRUE(help);
  QAbstractButton* udaje = form->findChild<QAbstractButton*>(QStringLiteral("bProcessUdaje"));
  ASSERT_TRUE(udaje);
  const QPoint at = udaje->mapToGlobal(udaje->rect().center());
  QTest::mouseMove(udaje, udaje->rect().center());
  // The pointer is moved onto the button and the box is then asked for help at the same global
  // point, so the control is picked from that position.
  help->ShowHelpAt(at);
  help->Rebuild();
  EXPECT_EQ(help->NapovedaControl(), udaje);
  const auto blocks = help->Blocks();
  // Each block pairs a caption with its text.
  ASSERT_GE(blocks.size(), 2) << "the first-minute note, then the page";
  EXPECT_TRUE(blocks[1].first.contains(u"Údaje")) << blocks[1].first.toStdString();
  EXPECT_GE(blocks[1].second.size(), 150);
  EXPECT_TRUE(help->isVisible());
  EXPECT_TRUE(help->Footer().contains(u"poslední aktualizace"));

  // A control without a page gets one empty page, once.
  TParteLibrary& library = *form->Library();
  QWidget* save = form->findChild<QWidget*>(QStringLiteral("bSaveAs"));
  ASSERT_TRUE(save);
  // Asking twice for a control without a page must not file a second empty page.
  for (int i = 0; i < 2; ++i) {
    help->ShowHelpAt(save->mapToGlobal(save->rect().center()));
    help->Rebuild();
  }
  QList<TManualEntry*> pages;
  library.ReadManuals(u"panTop.bSaveAs", pages, false);
  ASSERT_EQ(pages.size(), 1);
  EXPECT_TRUE(pages[0]->AllText.isEmpty());
  EXPECT_EQ(help->Blocks().size(), 1) << "only the note: the empty text makes no block";

  form->SetNapovedaOn(false);
  EXPECT_FALSE(help->isVisible());
}

TEST(Napoveda, FollowsTheControlsOfAModalDialog) {
  TEditorSandbox box;
  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  form->SetNapovedaOn(true);
  TfNapoveda* help = form->Napoveda();
  TManualEntry* page = form->Library()->CreateNewManual(QStringLiteral("fZkouska.bZkouska"), true);
  page->fCaption = QStringLiteral("Zkouška");
  page->AllText = QStringList{u"Tlačítko zkušebního okna."_qs};
  // A small dialog keeps the box in the main window under it; a tall one holds it.
  for (const int height : {300, 700}) {
    QDialog dialog(form.get());
    dialog.setObjectName(QStringLiteral("fZkouska"));
    auto* button = new QPushButton(QStringLiteral("Zkouška"), &dialog);
    button->setObjectName(QStringLiteral("bZkouska"));
    (new QVBoxLayout(&dialog))->addWidget(button);
    dialog.resize(500, height);
    QWidget* holder = nullptr;
    QRect shown;
    QList<QPair<QString, QString>> blocks;
    // The 50 ms timer fires inside dialog.exec(), so holder, blocks and the shown rectangle are
    // recorded while the dialog is still open.
    QTimer::singleShot(50, [&] {
      help->SetNapovedaControl(button);
      help->Rebuild();
      holder = help->parentWidget();
      blocks = help->Blocks();
      if (help->isVisible()) shown = QRect(help->mapToGlobal(QPoint(0, 0)), help->size());
      dialog.accept();
    });
    dialog.exec();
    ASSERT_FALSE(blocks.isEmpty()) << height;
    EXPECT_EQ(blocks[0].first, QStringLiteral("Zkouška")) << "no main-window note in a dialog";
    ASSERT_FALSE(shown.isEmpty()) << height;
    // Heights 300 and 700 lie on either side of 600, and only the tall dialog takes the box in.
    if (height < 600) {
      EXPECT_EQ(holder, form->window());
      EXPECT_GT(shown.top(), dialog.geometry().bottom()) << "under the dialog";
    } else {
      EXPECT_EQ(holder, &dialog);
    }
    EXPECT_EQ(help->parentWidget(), form->window()) << "back home when the dialog closed";
  }
}

TEST(Napoveda, FollowsThePointerOverTheFileManagerAndComesBack) {
  TEditorSandbox box;
  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  form->SetNapovedaOn(true);
  TfNapoveda* help = form->Napoveda();
  ASSERT_TRUE(help);
  // The QPointer turns null if the help box is deleted, which would happen if it were still a
  // child of the file manager when that is destroyed.
  QPointer<TfNapoveda> alive(help);
  {
    TfKalenoExplorer explorer(WorkingFolders(box.Root(), box.Root(), box.Root(), box.Root()),
                              form->window());
    // The file manager is inset inside the editor's window, so a box drawn inside it is easy to
    // tell from one drawn in the main window.
    explorer.setGeometry(form->window()->geometry().adjusted(32, 96, -32, -96));
    explorer.setModal(true);
    explorer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&explorer));
    QWidget* grid = explorer.FilesGrid();
    help->ShowHelpAt(grid->mapToGlobal(grid->rect().center()));
    help->Rebuild();
    EXPECT_EQ(help->NapovedaControl(), grid);
    EXPECT_EQ(help->parentWidget(), &explorer) << "drawn inside the file manager";
    EXPECT_TRUE(help->isVisible());
    ASSERT_FALSE(help->Blocks().isEmpty());
    EXPECT_EQ(help->Blocks().first().first, u"Seznam souborů"_qs);
    // QRect's right and bottom are inclusive, so the rectangle is widened by one pixel to accept a
    // box that touches the window's edge.
    const QRect inside = explorer.rect().adjusted(0, 0, 1, 1);
    EXPECT_TRUE(inside.contains(help->geometry())) << "the box stays inside the window";
    explorer.hide();
    // The box moves home when the file manager is hidden, before that window is destroyed at the
    // end of the block.
    EXPECT_EQ(help->parentWidget(), form->window()) << "home before the window goes";
  }
  ASSERT_TRUE(alive) << "the box outlives the file manager";
  QWidget* udaje = form->findChild<QAbstractButton*>(QStringLiteral("bProcessUdaje"));
  ASSERT_TRUE(udaje);
  help->ShowHelpAt(udaje->mapToGlobal(udaje->rect().center()));
  help->Rebuild();
  EXPECT_TRUE(help->isVisible());
  form->SetNapovedaOn(false);
}

TEST(Napoveda, BlockKindsFollowTheCaption) {
  const struct {
    const char* caption;
    const char* kind;
  } cases[] = {{"POZOR", "pozor"},
               {"Seznamy:", "list"},
               {"Víte, že!", "faq"},
               {"doporučení", "hint"},
               {"Obyčejný", ""}};
  // In these cases the caption equal to the second argument gives "hint", and a plain caption
  // gives an empty kind.
  for (const auto& c : cases)
    EXPECT_EQ(TfNapoveda::BlockKind(QString::fromUtf8(c.caption), u"doporučení"_qs),
              QString::fromUtf8(c.kind))
        << c.caption;
}

} // namespace
