// The settings page's storage code field on the real editor: a typed code is
// taken, stored owner-only and switches the synchronisation on; the field
// never shows the code; an invalid code is refused with a note; the codes
// used before are offered, masked, and choosing one takes it again.
#include "ui_test_support.h"

#include "base/settings_store.h"
#include "notice/cloud_link.h"
#include "notice/notice_settings.h"
#include "ui/editor/parte_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

void TypeCode(QLineEdit* aEdit, const QString& aText) {
  aEdit->setFocus();
  aEdit->selectAll();
  QTest::keyClick(aEdit, Qt::Key_Delete);
  QTest::keyClicks(aEdit, aText);
  QTest::keyClick(aEdit, Qt::Key_Return);
}

TEST(CloudSettingsField, ACodeTypedInIsStoredOwnerOnlyAndStartsTheSynchronisation) {
  TEditorSandbox box;
  // A service that answers nothing, so that no pass reaches the network.
  qputenv("KALENO_WEB_SERVICE", "https://127.0.0.1:1/");
  auto form = ShowEditor(box, true);
  ASSERT_TRUE(form);
  QLineEdit* field = form->CloudCodeEdit();
  ASSERT_TRUE(field);
  EXPECT_FALSE(form->CloudCodeHistoryButton()->isEnabled()); // no code used yet
  const QString section = RegistryOptionsName(box.Root(), "kaleno");

  const QString code = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01";
  TypeCode(field, code);
  EXPECT_EQ(field->text(), QString(code.size(), QChar(0x2022)));
  EXPECT_EQ(form->Settings().eCloudCode, code);
  EXPECT_TRUE(TCloudLink::Instance().Active());
  EXPECT_EQ(TCloudLink::Instance().Config().Server, "https://127.0.0.1:1/cloud/");
  {
    TSettingsStore store;
    EXPECT_EQ(store.ReadString(section, "eCloudCode.InnerText", ""), code);
    namespace fs = std::filesystem;
    EXPECT_EQ(fs::status(store.FileName().toStdString()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
  }

  // An invalid code leaves the stored one and says why.
  TypeCode(field, "kratky.kod");
  EXPECT_EQ(form->Settings().eCloudCode, code);
  EXPECT_FALSE(form->CloudSettingsNote()->isHidden()); // on the settings page, not shown now

  // A second code; the first is offered again, masked, and taken back by a click.
  const QString second = "zyxwvutsrqponmlkjihgfedcba99";
  TypeCode(field, second);
  EXPECT_TRUE(form->CloudSettingsNote()->isHidden());
  QMenu* history = form->CloudCodeHistoryButton()->menu();
  ASSERT_EQ(history->actions().size(), 2);
  EXPECT_EQ(history->actions()[0]->text(), "zyxw...");
  EXPECT_EQ(history->actions()[1]->text(), "ABCD...");
  history->actions()[1]->trigger();
  EXPECT_EQ(form->Settings().eCloudCode, code);
  EXPECT_EQ(TCloudLink::Instance().Config().Code, code);

  // Clearing the field switches the synchronisation off.
  TypeCode(field, "");
  EXPECT_FALSE(TCloudLink::Instance().Active());
  qunsetenv("KALENO_WEB_SERVICE");
}

} // namespace
