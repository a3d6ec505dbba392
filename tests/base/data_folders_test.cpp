/*
 * Tests the data-folder helpers: where the folder lies according to KALENO_DATA_DIR, its creation
 * with owner-only permissions and its caching, Temp file paths that keep only a bare file name,
 * creation of nested folders, file size and date queries, and generated unique names. The fixture
 * saves the variable, points it at a folder that does not exist yet and clears the folder caches
 * both before and after each test. A change of the variable takes effect only after
 * ClearFolderCaches, so no test inherits another test's folder.
 */
#include "base/data_folders.h"
#include "base/unique_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

// Points the data folder at a fresh, not yet existing folder.
class DataFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(fRoot.isValid());
    // A null result means the variable was unset, and TearDown uses that to choose between
    // unsetting and restoring it.
    fSaved = qgetenv("KALENO_DATA_DIR");
    fData = fRoot.path() + QStringLiteral("/user/Kaleno");
    qputenv("KALENO_DATA_DIR", fData.toLocal8Bit());
    // Without this, DataFolder could return a folder cached by an earlier test instead of fData.
    ClearFolderCaches();
  }
  void TearDown() override {
    if (fSaved.isNull())
      qunsetenv("KALENO_DATA_DIR");
    else
      qputenv("KALENO_DATA_DIR", fSaved);
    ClearFolderCaches();
  }

  QTemporaryDir fRoot;
  QString fData;
  QByteArray fSaved;
};

} // namespace

TEST_F(DataFolderTest, DataFolderIsCreatedPrivateAndCached) {
  const QString folder = DataFolder();
  EXPECT_EQ(folder, fData + u'/');
  EXPECT_TRUE(QFileInfo(folder).isDir());
  // The group and other bits, masked together, must leave no permission: only the owner may read
  // or write the folder.
  EXPECT_EQ(QFileInfo(fData).permissions() &
                (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
            QFile::Permissions());
  EXPECT_EQ(DataFile(u"Vzory/a.kaleno"), folder + QStringLiteral("Vzory/a.kaleno"));
  EXPECT_EQ(AppDataFolder(), folder);

  qputenv("KALENO_DATA_DIR", (fRoot.path() + QStringLiteral("/other")).toLocal8Bit());
  // The variable changed but the caches were not cleared, so the first answer stands, which shows
  // that DataFolder is cached.
  EXPECT_EQ(DataFolder(), folder);
}

TEST_F(DataFolderTest, TempFileKeepsOnlyTheFileName) {
  const QString temp = DataFolder() + QStringLiteral("Temp/");
  // Both backslash and slash count as separators. ".." and "" leave no name and yield the Temp
  // folder itself, so "../../escape" cannot point outside Temp.
  const struct {
    const char* arg;
    QString expected;
  } cases[] = {
      {"C:\\x\\y\\obrazek.png", temp + QStringLiteral("obrazek.png")},
      {"/srv/a/ruze-384x256.png", temp + QStringLiteral("ruze-384x256.png")},
      {"plain.txt", temp + QStringLiteral("plain.txt")},
      {"../../escape", temp + QStringLiteral("escape")},
      {"..", temp},
      {"", temp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    EXPECT_EQ(TempFile(QString::fromUtf8(c.arg)), c.expected);
  }
  // TempFile creates the Temp folder as it goes.
  EXPECT_TRUE(QFileInfo(temp).isDir());
}

TEST_F(DataFolderTest, TempFileFailsWhenTheFolderCannotBeMade) {
  // A plain file named Temp takes the folder's place, so Temp cannot be created and TempFile
  // throws instead of returning a path.
  QFile blocker(DataFolder() + QStringLiteral("Temp"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_THROW(TempFile(u"x.png"), std::runtime_error);
}

TEST_F(DataFolderTest, ForceFoldersCreatesEachLevel) {
  const QString base = fRoot.path();
  // Mixed separators are accepted and every missing level is created; a second call on the
  // existing path with a trailing slash also succeeds.
  EXPECT_TRUE(ForceFolders(QString(base + QStringLiteral("\\a\\b/c"))));
  EXPECT_TRUE(QFileInfo(base + QStringLiteral("/a/b/c")).isDir());
  EXPECT_TRUE(ForceFolders(QString(base + QStringLiteral("/a/b/c/"))));

  QFile file(base + QStringLiteral("/a/file"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("12345");
  file.close();
  // No folder can be made below a regular file, and an empty path fails as well.
  EXPECT_FALSE(ForceFolders(QString(base + QStringLiteral("/a/file/sub"))));
  EXPECT_FALSE(ForceFolders(u""));
  EXPECT_EQ(AppDataSubfolder(u"Zalohy"), DataFolder() + QStringLiteral("Zalohy/"));
  EXPECT_TRUE(QFileInfo(DataFolder() + QStringLiteral("Zalohy")).isDir());

  EXPECT_EQ(FileSizeOf(file.fileName()), 5);
  // A missing path and a folder both report size 0.
  EXPECT_EQ(FileSizeOf(base + QStringLiteral("/missing")), 0);
  EXPECT_EQ(FileSizeOf(base), 0);
  const QDateTime missing = FileDateOf(base + QStringLiteral("/missing"));
  // A missing file reports a date about one year before now, with a tolerance of one day.
  EXPECT_NEAR(double(missing.daysTo(QDateTime::currentDateTime())), 365.0, 1.0);
  EXPECT_LE(FileDateOf(file.fileName()).secsTo(QDateTime::currentDateTime()), 60);
}

TEST_F(DataFolderTest, UniqueTempFileNames) {
  const QString folder = AppDataFolder();
  // Generated names are 17 digits followed by at least 3 more, then ".tmp", so at least 20 digits
  // in all.
  const QRegularExpression generated(QStringLiteral("^\\d{17}\\d{3,}\\.tmp$"));
  std::set<QString> seen;
  for (int i = 0; i < 50; ++i) {
    const QString name = UniqueTempFileName();
    ASSERT_TRUE(name.startsWith(folder)) << name.toStdString();
    EXPECT_TRUE(generated.match(name.mid(folder.size())).hasMatch()) << name.toStdString();
    EXPECT_TRUE(seen.insert(name).second) << "repeated " << name.toStdString();
  }
  // Given a path, only its file name is kept, placed in the app data folder; "/tmp/.." leaves no
  // name, so a generated name is used.
  EXPECT_EQ(UniqueTempFileName(u"C:\\Dokumenty\\zaloha.kaleno"),
            folder + QStringLiteral("zaloha.kaleno"));
  EXPECT_TRUE(generated.match(UniqueTempFileName(u"/tmp/..").mid(folder.size())).hasMatch());
}

TEST(UniqueNames, GuidTexts) {
  const QString name = UniqueName();
  // UniqueName is 32 uppercase hex digits; NewGUIDString is the same kind of value in braced,
  // hyphenated form.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(name).hasMatch());
  EXPECT_NE(name, UniqueName());
  EXPECT_TRUE(
      QRegularExpression(
          QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"))
          .match(NewGUIDString())
          .hasMatch());
}

TEST(UniqueNames, InstanceNamesMapBack) {
  const QString first = UniqueInstanceName(QStringLiteral("fImgEditor"));
  // The name wraps a counter of at least three digits. Each call advances it, so if this call
  // yields fUNQ007fImgEditor, the next call with an empty name yields UNQ008.
  const auto match = QRegularExpression(QStringLiteral("^fUNQ(\\d{3,})fImgEditor$")).match(first);
  ASSERT_TRUE(match.hasMatch()) << first.toStdString();
  const int counter = match.captured(1).toInt();
  EXPECT_EQ(UniqueInstanceName(QString()),
            QStringLiteral("UNQ%1").arg(counter + 1, 3, 10, QLatin1Char('0')));
  // The prefix is stripped back off, and a name that never carried it comes back unchanged.
  EXPECT_EQ(OriginalInstanceName(first), QStringLiteral("fImgEditor"));
  EXPECT_EQ(OriginalInstanceName(QStringLiteral("fParteForm")), QStringLiteral("fParteForm"));
}
