#include "base/content_install.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class ContentInstallTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(fRoot.isValid());
    fBundle = fRoot.path() + QStringLiteral("/bundle/");
    fData = fRoot.path() + QStringLiteral("/user data/");
  }

  static void Write(const QString& aFileName, const QByteArray& aBytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(aFileName).path()));
    QFile file(aFileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(aBytes), aBytes.size());
  }
  static QByteArray Read(const QString& aFileName) {
    QFile file(aFileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  TContentInstallReport Install() { return InstallBundledContent(fBundle, fData); }

  QTemporaryDir fRoot;
  QString fBundle;
  QString fData;
};

TEST_F(ContentInstallTest, FirstRunCopiesEverythingAndSecondRunTouchesNothing) {
  Write(fBundle + "Library.xml", "<ParteLibrary/>");
  Write(fBundle + "Images/Krize/kříž.png", QByteArray(300000, '\x7f'));
  Write(fBundle + "Web/index.html", "<html></html>");

  const TContentInstallReport first = Install();
  EXPECT_TRUE(first.Ok()) << first.Errors.join(u'\n').toStdString();
  EXPECT_EQ(first.Added, QStringList({"Images/Krize/kříž.png", "Library.xml", "Web/index.html"}));
  EXPECT_EQ(Read(fData + "Images/Krize/kříž.png"), QByteArray(300000, '\x7f'));
  EXPECT_TRUE(Read(fData + ContentManifestName()).contains("  Images/Krize/kříž.png\n"));
  EXPECT_TRUE(QDir(fData).entryList({"*.tmp", ".*"}, QDir::Files | QDir::Hidden).isEmpty())
      << "no temporary files are left behind";

  const TContentInstallReport second = Install();
  EXPECT_TRUE(second.Added.isEmpty() && second.Updated.isEmpty() && second.Kept.isEmpty());
}

// One bundle update against every state the user's copy can be in.
TEST_F(ContentInstallTest, UpdateRespectsWhatTheUserDid) {
  struct Case {
    const char* name;
    QByteArray bundledBefore; // empty: not in the first bundle
    QByteArray userCopy;      // what lies in the data folder before the update;
                              // "<missing>" for a deleted file
    QByteArray bundledAfter;
    QByteArray expected; // the data folder's copy after the update
    const char* outcome; // "added", "updated", "kept" or "" (nothing reported)
  };
  const Case cases[] = {
      {"untouched.txt", "v1", "v1", "v2", "v2", "updated"},
      {"edited.txt", "v1", "mine", "v2", "mine", "kept"},
      {"deleted.txt", "v1", "<missing>", "v2", "<missing>", "kept"},
      {"edited-same-bundle.txt", "v1", "mine", "v1", "mine", ""},
      {"new.txt", "", "<missing>", "fresh", "fresh", "added"},
      // Files that were in the data folder before the program knew them.
      {"users-own.txt", "", "own", "bundled", "own", "kept"},
      {"equal-to-bundle.txt", "", "same", "same", "same", ""},
  };
  Write(fBundle + "Library.xml", "<ParteLibrary/>");
  for (const Case& c : cases)
    if (!c.bundledBefore.isEmpty()) Write(fBundle + c.name, c.bundledBefore);
  ASSERT_TRUE(Install().Ok());

  for (const Case& c : cases) {
    if (c.userCopy == "<missing>")
      QFile::remove(fData + c.name);
    else
      Write(fData + c.name, c.userCopy);
    Write(fBundle + c.name, c.bundledAfter);
  }
  const TContentInstallReport report = Install();
  EXPECT_TRUE(report.Ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(fData + c.name), c.expected);
    const QString outcome = report.Added.contains(c.name)     ? "added"
                            : report.Updated.contains(c.name) ? "updated"
                            : report.Kept.contains(c.name)    ? "kept"
                                                              : "";
    EXPECT_EQ(outcome, QString::fromLatin1(c.outcome));
  }

  // A copy adopted because it equalled the bundle is updated like any other.
  Write(fBundle + "equal-to-bundle.txt", "same v2");
  EXPECT_EQ(Install().Updated, QStringList{"equal-to-bundle.txt"});
  EXPECT_EQ(Read(fData + "equal-to-bundle.txt"), "same v2");
}

TEST_F(ContentInstallTest, DamagedManifestNeverLeadsToOverwriting) {
  Write(fBundle + "Library.xml", "v1");
  ASSERT_TRUE(Install().Ok());
  Write(fData + ContentManifestName(), "garbage\n" + QByteArray(64, 'z') + "  Library.xml\n");
  Write(fBundle + "Library.xml", "v2");
  const TContentInstallReport report = Install();
  EXPECT_EQ(report.Kept, QStringList{"Library.xml"});
  EXPECT_EQ(Read(fData + "Library.xml"), "v1");
}

TEST_F(ContentInstallTest, AFileThatCannotBeWrittenDoesNotStopTheOthers) {
  Write(fBundle + "Library.xml", "lib");
  Write(fBundle + "blocked/a.txt", "a");
  Write(fBundle + "z.txt", "z");
  Write(fData + "blocked", "a file where the bundle has a folder");

  const TContentInstallReport report = Install();
  ASSERT_EQ(report.Errors.size(), 1);
  EXPECT_TRUE(report.Errors[0].startsWith("blocked/a.txt")) << report.Errors[0].toStdString();
  EXPECT_EQ(report.Added, QStringList({"Library.xml", "z.txt"}));
  EXPECT_EQ(Read(fData + "z.txt"), "z");

  // Once the obstacle is gone the next run completes the installation.
  QFile::remove(fData + "blocked");
  EXPECT_EQ(Install().Added, QStringList{"blocked/a.txt"});
}

TEST_F(ContentInstallTest, RefusesMissingBundleAndDataFolderInsideTheBundle) {
  EXPECT_THROW(Install(), std::runtime_error);
  Write(fBundle + "Library.xml", "lib");
  EXPECT_THROW(InstallBundledContent(fBundle, fBundle), std::runtime_error);
  EXPECT_THROW(InstallBundledContent(fBundle, fBundle + "inner"), std::runtime_error);
  EXPECT_FALSE(QFileInfo::exists(fBundle + ContentManifestName()));
}

TEST_F(ContentInstallTest, BundledFolderComesFromTheEnvironmentOrTheSourceTree) {
  const QByteArray saved = qgetenv("KALENO_CONTENT_DIR");
  qputenv("KALENO_CONTENT_DIR", QFile::encodeName(fBundle));
  EXPECT_EQ(BundledContentFolder(), QString()) << "a named folder that does not exist";
  Write(fBundle + "Library.xml", "lib");
  EXPECT_EQ(BundledContentFolder(), fBundle);
  qunsetenv("KALENO_CONTENT_DIR");
  // The test program runs from the build folder below the source tree.
  EXPECT_EQ(QFileInfo(BundledContentFolder()).canonicalFilePath(),
            QFileInfo(QStringLiteral(KALENO_SOURCE_DIR "/data")).canonicalFilePath());
  if (!saved.isNull()) qputenv("KALENO_CONTENT_DIR", saved);
}

} // namespace

// A document may name a bundled picture only when every installation holds the
// very same bytes under that name; anything the user made or changed travels.
TEST_F(ContentInstallTest, BundledFileIsTheUnchangedBundledContentOnly) {
  Write(fBundle + "Library.xml", "<ParteLibrary/>");
  Write(fBundle + "Images/Krize/kříž.png", "cross");
  Write(fBundle + "Images/anděl.png", "angel");
  ASSERT_TRUE(Install().Ok());
  Write(fData + "Images/anděl.png", "the user's own angel");
  Write(fData + "Images/Import/foto (1).png", "a photograph");
  Write(fRoot.path() + "/elsewhere/kříž.png", "cross");

  struct Case {
    QString path;
    bool bundled;
  } cases[] = {
      {fBundle + "Images/Krize/kříž.png", true},
      {fData + "Images/Krize/kříž.png", true},
      {fData + "Images/anděl.png", false},           // changed by the user
      {fData + "Images/Import/foto (1).png", false}, // never bundled
      {fRoot.path() + "/elsewhere/kříž.png", false}, // same bytes, another place
      {fData + "Images/Krize/chybí.png", false},
      {fData + ContentManifestName(), false},
      {QString(), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsBundledContentFile(c.path, fBundle, fData), c.bundled) << c.path.toStdString();

  // Without the bundle at hand, the manifest's record of the installed copy decides.
  EXPECT_TRUE(IsBundledContentFile(fData + "Images/Krize/kříž.png", QString(), fData));
  EXPECT_FALSE(IsBundledContentFile(fData + "Images/anděl.png", QString(), fData));
}
