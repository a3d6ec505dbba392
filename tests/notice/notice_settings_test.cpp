// Editor settings in the per-user store: surviving a restart, defaults for bad
// values, the owner-only file, the secret cloud code, the installation
// sections, alternative folders and the translation function.
#include "notice/notice_settings.h"

#include "base/settings_store.h"
#include "library/parte_library.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fixture that gives each test an empty temporary folder as the settings location, so that stores
// made in the test read and write a file under dir.
class NoticeSettings : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    qputenv("KALENO_CONFIG_DIR", dir.path().toUtf8());
  }
  // Cleared again so that no later test inherits the temporary folder.
  void TearDown() override { qunsetenv("KALENO_CONFIG_DIR"); }
  QTemporaryDir dir;
  const QString section =
      RegistryOptionsName(QStringLiteral("/opt/kaleno/"), QStringLiteral("kaleno"));
};

TEST_F(NoticeSettings, SurviveARestartInAnOwnerOnlyFile) {
  TNoticeSettings saved;
  saved.SetDefaults(QStringLiteral("/srv/parte"));
  EXPECT_EQ(saved.ePathParte, "/srv/parte/Parte");
  EXPECT_EQ(saved.ePathLibrary, "/srv/parte/Library.xml");
  saved.ePathImages = QStringLiteral("/home/u/Obrázky");
  saved.eCloudCode = QStringLiteral("tajny-kod-123");
  saved.bNapovedaDown = true;
  // Seven values, compared as a whole list after reloading.
  saved.fProcessButtonLefts = {7, 6, 5, 4, 3, 2, 1};
  ASSERT_TRUE(saved.DoSaveRegistry(section));

  TNoticeSettings loaded;
  ASSERT_TRUE(loaded.DoLoadRegistry(section));
  EXPECT_EQ(loaded.ePathImages, saved.ePathImages);
  EXPECT_EQ(loaded.ePathVzory, "/srv/parte/Vzory");
  EXPECT_EQ(loaded.eCloudCode, "tajny-kod-123");
  EXPECT_TRUE(loaded.bNapovedaDown);
  EXPECT_EQ(loaded.fProcessButtonLefts, saved.fProcessButtonLefts);

  const QString file = TSettingsStore().FileName();
  ASSERT_TRUE(file.startsWith(dir.path())) << qPrintable(file);
  // Every group and other bit; the file may carry none of them, only owner rights.
  const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                          QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::WriteOther | QFileDevice::ExeOther;
  EXPECT_TRUE(QFile::permissions(file).testFlag(QFileDevice::ReadOwner));
  EXPECT_EQ(QFile::permissions(file) & others, QFileDevice::Permissions());

  // A masked code shown by a widget never replaces the stored one.
  loaded.eCloudCode = loaded.MaskedCloudCode();
  EXPECT_EQ(loaded.eCloudCode, QString(13, QChar(0x2022)));
  ASSERT_TRUE(loaded.DoSaveRegistry(section));
  TNoticeSettings again;
  again.DoLoadRegistry(section);
  EXPECT_EQ(again.eCloudCode, "tajny-kod-123");
}

// Saved notices go to "Parte"; an installation that already keeps them in
// the old folder "Varar" goes on using it.
TEST_F(NoticeSettings, NoticesFolderIsParteAndAnOldVararFolderIsKept) {
  const QString root = dir.filePath(QStringLiteral("koren"));
  // The root must exist because SetDefaults looks for existing subfolders. There are three cases:
  // with neither folder present, Parte is used; with only Varar present, Varar is used; with both
  // present, Parte is used.
  QDir().mkpath(root);
  TNoticeSettings fresh;
  fresh.SetDefaults(root);
  EXPECT_EQ(fresh.ePathParte, root + QStringLiteral("/Parte"));
  QDir().mkpath(root + QStringLiteral("/Varar"));
  TNoticeSettings old;
  old.SetDefaults(root);
  EXPECT_EQ(old.ePathParte, root + QStringLiteral("/Varar"));
  QDir().mkpath(root + QStringLiteral("/Parte"));
  TNoticeSettings both;
  both.SetDefaults(root);
  EXPECT_EQ(both.ePathParte, root + QStringLiteral("/Parte"));
}

// Keys are the field name plus a suffix; "bProcessUdaje.Left" feeds slot 1 of fProcessButtonLefts.
TEST_F(NoticeSettings, WrongTypesAndBrokenFilesFallBackToDefaults) {
  {
    // The braces end the store's life before the settings are read back.
    TSettingsStore store;
    store.WriteString(section, QStringLiteral("bNapoveda.Down"), QStringLiteral("možná"));
    store.WriteString(section, QStringLiteral("bProcessUdaje.Left"), QStringLiteral("vlevo"));
    store.WriteString(section, QStringLiteral("ePathParte.InnerText"),
                      QStringLiteral("/data/parte"));
  }
  TNoticeSettings s;
  s.SetDefaults(QStringLiteral("/r"));
  s.bNapovedaDown = true;
  s.fProcessButtonLefts[1] = 55;
  s.DoLoadRegistry(section);
  // "možná" is not a boolean and "vlevo" is not a number, so the preset values stay unchanged,
  // while the well-formed path is still read.
  EXPECT_TRUE(s.bNapovedaDown);
  EXPECT_EQ(s.fProcessButtonLefts[1], 55);
  EXPECT_EQ(s.ePathParte, "/data/parte");

  // The whole file is replaced by 22 bytes that do not form valid settings; loading must keep the
  // default path.
  QFile file(TSettingsStore().FileName());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write("\xff\xfe[\x01\x02garbage\n=====\n[[[", 22);
  file.close();
  TNoticeSettings fromBroken;
  fromBroken.SetDefaults(QStringLiteral("/r"));
  fromBroken.DoLoadRegistry(section);
  EXPECT_EQ(fromBroken.ePathParte, "/r/Parte");
}

TEST_F(NoticeSettings, InstallationsHaveOwnSectionsAndShareFolders) {
  const QString other =
      RegistryOptionsName(QStringLiteral("/home/u/kaleno/"), QStringLiteral("kaleno"));
  // Two installation folders give two separate sections in the same file.
  EXPECT_NE(section, other);
  EXPECT_TRUE(section.endsWith(QStringLiteral("_Options")));
  EXPECT_EQ(section, RegistryOptionsName(QStringLiteral("/opt/kaleno/"), QStringLiteral("kaleno")));

  const QString pictures = dir.path() + QStringLiteral("/obrazky");
  const QString documents = dir.path() + QStringLiteral("/parte");
  QDir().mkpath(pictures);
  QDir().mkpath(documents);
  {
    TSettingsStore store;
    store.WriteString(section, QStringLiteral("ePathImages.InnerText"), pictures);
    store.WriteString(section, QStringLiteral("ePathParte.InnerText"), documents);
    // The other section holds an image path and a documents folder that was never created; neither
    // is expected among the results.
    store.WriteString(other, QStringLiteral("ePathImages.InnerText"), QStringLiteral("C:\\"));
    store.WriteString(other, QStringLiteral("ePathParte.InnerText"),
                      dir.path() + QStringLiteral("/chybi"));
  }
  // The folders of every section are gathered from one fresh store.
  const TAlterPaths paths = TNoticeSettings::ReadAlterPaths(TSettingsStore());
  EXPECT_EQ(paths.fAlterFilePaths, QStringList{pictures});
  EXPECT_EQ(paths.fAlterKalenosPaths, QStringList{documents});
}

TEST_F(NoticeSettings, CloudCodeNeverReachesTheDebugLog) {
  const QString old = QDir::currentPath();
  // debug.log is a relative name, so the working directory is moved into the temporary folder, and
  // an empty log is created there before saving and loading.
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  QFile log(QStringLiteral("debug.log"));
  ASSERT_TRUE(log.open(QIODevice::WriteOnly));
  log.close();
  TNoticeSettings s;
  s.SetDefaults(QStringLiteral("/r"));
  s.eCloudCode = QStringLiteral("supertajne");
  s.DoSaveRegistry(section);
  s.DoLoadRegistry(section);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QByteArray text = log.readAll();
  // The old directory is restored before any expectation can fail.
  QDir::setCurrent(old);
  // Path values are logged as "name = value" lines, while the cloud code must not appear in the
  // log at all.
  EXPECT_TRUE(text.contains("ePathParte = /r/Parte"));
  EXPECT_FALSE(text.contains("supertajne"));
}

// An empty key returns the default and records nothing. A named key returns its default and stores
// it as the library's default translation. A translation set later wins over that default. A
// translator without a library simply returns the default.
TEST(Translator, TranslatesAndLearnsDefaults) {
  TParteLibrary library;
  TTranslator translator(&library);
  EXPECT_EQ(translator.T(QString(), QStringLiteral("výchozí")), "výchozí");
  EXPECT_TRUE(library.DefaultTranslations().isEmpty());
  EXPECT_EQ(translator.T(QStringLiteral("Muz.titul"), QStringLiteral("pan")), "pan");
  EXPECT_EQ(library.GetDefTranslation(QStringLiteral("Muz.titul")), "pan");
  library.SetTranslation(QStringLiteral("Muz.titul"), QStringLiteral("Herr"));
  EXPECT_EQ(translator.T(QStringLiteral("Muz.titul"), QStringLiteral("pan")), "Herr");
  EXPECT_EQ(TTranslator().T(QStringLiteral("x"), QStringLiteral("y")), "y");
}

} // namespace
