// The computer search: symbolic-link loops, folders that cannot be read or
// vanish, pseudo file systems, the order of the start folders, cancelling.
#include "notice/picture_search.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

struct TSearchFixture : ::testing::Test {
  QString Path(const QString& aRelative) const { return QDir(dir.path()).filePath(aRelative); }
  void Touch(const QString& aRelative) {
    QDir().mkpath(QFileInfo(Path(aRelative)).absolutePath());
    QFile f(Path(aRelative));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QStringList Names(const QStringList& aFiles) const {
    QStringList names;
    // Strips the temporary folder and its separator and sorts the result, so the order of
    // discovery does not affect the comparison.
    for (const QString& f : aFiles) names << f.mid(dir.path().size() + 1);
    names.sort();
    return names;
  }
  static void RunOut(TPictureSearch& aSearch) {
    // Step returns true while work remains; the cap of 100000 rounds keeps a search that never
    // ends from hanging the test.
    for (int i = 0; i < 100000 && aSearch.Step(50); ++i) {
    }
  }
  QTemporaryDir dir;
};

TEST_F(TSearchFixture, LinkLoopsAreNotFollowedAndUnreadableFoldersSkipped) {
  // Matching ignores case and accents, so "RUZE" is expected to find "Růže.JPG". The ".txt" file,
  // the hidden folder's file and every file reached only through a link are all expected to be
  // left out.
  Touch("root/a/Růže.JPG");
  Touch("root/a/b/ruze-2.png");
  Touch("root/a/b/ruze.txt");
  Touch("root/a/.skryte/ruze.png");
  Touch("root/zamceno/ruze3.png");
  Touch("root/zmizi/ruze4.png");
  Touch("elsewhere/ruze5.png");
  // A loop back to the root, a link to another tree, a linked file.
  ASSERT_TRUE(QFile::link(Path("root"), Path("root/a/b/loop")));
  ASSERT_TRUE(QFile::link(Path("elsewhere"), Path("root/link")));
  ASSERT_TRUE(QFile::link(Path("elsewhere/ruze5.png"), Path("root/a/ruze-link.png")));
  // Clearing all permissions makes the folder unreadable to any user except root.
  QFile::setPermissions(Path("root/zamceno"), QFileDevice::Permissions());

  TPictureSearch search(QStringLiteral("RUZE"), {}, {Path("root")});
  ASSERT_TRUE(search.Step(0)) << "reads the root, queues its subfolders";
  ASSERT_TRUE(QDir(Path("root/zmizi")).removeRecursively()); // vanishes while queued
  RunOut(search);
  // Permissions are restored so the temporary folder can be deleted.
  QFile::setPermissions(Path("root/zamceno"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

  QStringList want = {QStringLiteral("root/a/Růže.JPG"), QStringLiteral("root/a/b/ruze-2.png")};
  if (::geteuid() == 0) want << QStringLiteral("root/zamceno/ruze3.png"); // root reads anything
  want.sort();
  EXPECT_EQ(Names(search.Found()), want);
  // The vanished folder always counts as unreadable; for a user other than root, the locked folder
  // counts as well.
  EXPECT_GE(search.FoldersUnreadable(), ::geteuid() == 0 ? 1 : 2);
  EXPECT_FALSE(search.Running());
}

TEST_F(TSearchFixture, StartFoldersFirstEachFolderOnceAndCancel) {
  Touch("root/z/ruze1.png");
  Touch("root/a/ruze2.png");
  Touch("root/m/ruze3.png");
  // The start folder is searched first and not again under the root.
  TPictureSearch search(QStringLiteral("ruze"), {Path("root/z")}, {Path("root"), Path("root/")});
  RunOut(search);
  EXPECT_EQ(Names(search.Found()),
            (QStringList{QStringLiteral("root/a/ruze2.png"), QStringLiteral("root/m/ruze3.png"),
                         QStringLiteral("root/z/ruze1.png")}));
  // The start folder is searched first, so its match is the first one found.
  EXPECT_TRUE(search.Found().first().endsWith(QStringLiteral("z/ruze1.png")));
  // Three folders hold matches here, and three picture folders are reported.
  EXPECT_EQ(search.PictureFolders().size(), 3);

  TPictureSearch cancelled(QStringLiteral("ruze"), {}, {Path("root")});
  cancelled.Step(0);
  // Only the root was read before the cancel, and every match lies in a subfolder, so nothing was
  // found.
  cancelled.Cancel();
  EXPECT_FALSE(cancelled.Step(1000));
  EXPECT_TRUE(cancelled.Found().isEmpty());
}

TEST(PictureSearch, PseudoFileSystemsAreNeverEntered) {
  for (const char* f : {"/proc", "/proc/1/", "/sys/", "/dev/shm", "/run/user/0"})
    EXPECT_TRUE(TPictureSearch::IsPseudoPath(QString::fromLatin1(f))) << f;
  for (const char* f : {"/", "/home/u/", "/procurement/", "/srv/run/"})
    EXPECT_FALSE(TPictureSearch::IsPseudoPath(QString::fromLatin1(f))) << f;
  const QStringList roots = TPictureSearch::ComputerRoots();
  EXPECT_FALSE(roots.isEmpty());
  for (const QString& r : roots) EXPECT_FALSE(TPictureSearch::IsPseudoPath(r)) << r.toStdString();
  // A search whose only start folder is pseudo has nothing to read and is not running from the
  // start.
  TPictureSearch search(QStringLiteral("xyz"), {}, {QStringLiteral("/proc")});
  EXPECT_FALSE(search.Running());
}

} // namespace
