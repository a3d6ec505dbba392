// The family's approval recorded in the notice: it survives saving and
// opening, saving the same notice again keeps its version, and any change of
// a value or of the design shows it as changed since.
#include "notice/notice_approval.h"

#include "base/data_folders.h"
#include "document/kaleno_drawer.h"
#include "document/text_object.h"
#include "notice/document_commands.h"
#include "notice/notice_settings.h"
#include "notice/notice_values.h"

#include "../support/scripted_editor.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// AddDesign adds one text item showing the UDAJE.JMENO value. Set writes a value as a user edit
// and then calls NoteDataChanged on the commands. State compares the stored approval with the
// current ContentVersion.
struct TEditor : TScriptedEditor {
  using TScriptedEditor::TScriptedEditor;
  void AddDesign() {
    auto* text = painter.Add<TTextObject>();
    text->PrimaryCaption = QStringLiteral("%UDAJE.JMENO%");
    text->SetBounds(100, 200, 1500, 300);
  }
  void Set(QStringView aCode, const QString& aText) {
    values.SetText(*values.FindEditByCode(aCode), aText, TTextSource::User);
    commands->NoteDataChanged();
  }
  TApprovalState State() { return ApprovalStateOf(painter.fApproval, commands->ContentVersion()); }
};

class Approval : public ::testing::Test {
protected:
  // The data and config folders are pointed into the temporary folder, and ClearFolderCaches is
  // called so that lookups use these paths. TearDown unsets the variables and clears the caches
  // again, so later tests do not keep them.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    qputenv("KALENO_DATA_DIR", QFile::encodeName(dir.filePath("data")));
    qputenv("KALENO_CONFIG_DIR", QFile::encodeName(dir.filePath("config")));
    ClearFolderCaches();
    settings.ePathParte = dir.path();
    settings.ePathTemp = dir.filePath("auto");
  }
  void TearDown() override {
    qunsetenv("KALENO_DATA_DIR");
    qunsetenv("KALENO_CONFIG_DIR");
    ClearFolderCaches();
  }
  QTemporaryDir dir;
  TNoticeSettings settings;
};

TEST_F(Approval, SurvivesSaveAndReloadAndKeepsItsVersion) {
  TEditor editor(settings);
  editor.AddDesign();
  editor.Set(u"UDAJE.JMENO", QStringLiteral("Jan Novák"));
  editor.Set(u"POHREB.MISTO", QStringLiteral("v kostele sv. Jakuba"));
  EXPECT_EQ(editor.State(), TApprovalState::None);
  const QString before = editor.commands->ContentVersion();
  // The name is given with blanks around it and the time carries 300 ms. After reloading, By is
  // trimmed and At has whole seconds.
  editor.commands->RecordApproval(QStringLiteral(" Jana Nováková "),
                                  QDateTime(QDate(2026, 12, 12), QTime(14, 5, 7, 300)));
  // The record itself is not part of what was approved.
  EXPECT_EQ(editor.commands->ContentVersion(), before);
  EXPECT_EQ(editor.State(), TApprovalState::Approved);

  const QString file = dir.filePath("novak.kaleno");
  ASSERT_TRUE(editor.commands->SaveToFile(file, true, false));
  // Saved again: the values' random filler changes, the version does not.
  const QString copy = dir.filePath("kopie.kaleno");
  ASSERT_TRUE(editor.commands->SaveCopyToFile(copy, true, false));

  // Both the saved file and the copy must load with the same approver, time and version.
  for (const QString& f : {file, copy}) {
    TEditor other(settings);
    ASSERT_TRUE(other.commands->LoadFromFile(f, false));
    EXPECT_EQ(other.painter.fApproval.By, QStringLiteral("Jana Nováková"));
    EXPECT_EQ(other.painter.fApproval.At, QDateTime(QDate(2026, 12, 12), QTime(14, 5, 7)));
    EXPECT_EQ(other.commands->ContentVersion(), before);
    EXPECT_EQ(other.State(), TApprovalState::Approved);
    // The reader outside the editor agrees (kaleno-cli goes this way).
    TKalenoDrawer plain;
    ASSERT_TRUE(plain.LoadFromFile(f));
    EXPECT_EQ(OpenedNoticeVersion(plain, nullptr), before);
  }
}

TEST_F(Approval, AnyChangeOfValueOrDesignShowsAsChanged) {
  TEditor editor(settings);
  editor.AddDesign();
  editor.Set(u"UDAJE.JMENO", QStringLiteral("Jan Novák"));
  editor.commands->RecordApproval(QStringLiteral("Jana"), QDateTime::currentDateTime());
  ASSERT_EQ(editor.State(), TApprovalState::Approved);

  // Changing one letter makes the approval outdated, and restoring the letter makes it approved
  // again. The state therefore follows the content itself, not a count of edits.
  editor.Set(u"UDAJE.JMENO", QStringLiteral("Jan Nowák"));
  EXPECT_EQ(editor.State(), TApprovalState::Outdated);
  editor.Set(u"UDAJE.JMENO", QStringLiteral("Jan Novák"));
  EXPECT_EQ(editor.State(), TApprovalState::Approved) << "the approved text again";

  // Moving the first item by 10 counts as a change of design.
  editor.painter.DrawList()[0]->X += 10;
  EXPECT_EQ(editor.State(), TApprovalState::Outdated);

  // Saved and opened, the notice still shows it was changed after approval.
  const QString file = dir.filePath("zmena.kaleno");
  ASSERT_TRUE(editor.commands->SaveToFile(file, true, false));
  TEditor other(settings);
  ASSERT_TRUE(other.commands->LoadFromFile(file, false));
  EXPECT_EQ(other.State(), TApprovalState::Outdated);
  // The text shown for an outdated approval begins with "Změněno".
  EXPECT_TRUE(ApprovalStateText(other.painter.fApproval, other.State()).startsWith(u"Změněno"));
}

TEST_F(Approval, FilesWithoutARecordOrWithABrokenOneLoadUnapproved) {
  const QString file = dir.filePath("stary.kaleno");
  // Three cases are tried: no approval element, an empty approver with a non-numeric version, and
  // a time that cannot be read. Each file must still load with its one item and must not count as
  // approved.
  for (const QByteArray& approval :
       {QByteArray(), QByteArray("<Approval by=\"\" version=\"abc\"/>"),
        QByteArray("<Approval by=\"Jana\" at=\"nesmysl\" version=\"00\"/>")}) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<RuzozaIcon innerWidth=\"2100\" innerHeight=\"2970\">\r\n"
            "  <Item class=\"text\" X=\"10\" Y=\"10\" Width=\"100\" Height=\"50\"/>\r\n" +
            approval + "</RuzozaIcon>\r\n");
    f.close();
    TEditor editor(settings);
    ASSERT_TRUE(editor.commands->LoadFromFile(file, false)) << approval.constData();
    EXPECT_EQ(editor.painter.DrawList().Count(), 1);
    EXPECT_NE(editor.State(), TApprovalState::Approved) << approval.constData();
  }
  // A new notice starts without the previous one's approval.
  TEditor editor(settings);
  editor.AddDesign();
  editor.commands->RecordApproval(QStringLiteral("Jana"), QDateTime::currentDateTime());
  // Starting a new notice drops the approval recorded for the previous one.
  ASSERT_TRUE(editor.commands->StartNewNotice());
  EXPECT_EQ(editor.State(), TApprovalState::None);
}

} // namespace
