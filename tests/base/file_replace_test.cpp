// Replacing a file by another: a failing copy keeps the old file and leaves
// no temporary file beside it.
#include "base/file_replace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A failing ASSERT here returns only from this helper; the calling test goes on.
void Write(const QString& aFile, const QByteArray& aData) {
  QFile f(aFile);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(aData);
}

QByteArray Read(const QString& aFile) {
  QFile f(aFile);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(FileReplace, CopiesTheNewContentOverTheTarget) {
  QTemporaryDir dir;
  const QString target = dir.filePath("vzor.kaleno"), source = dir.filePath("novy.kaleno");
  Write(target, "old");
  // 3 << 20 is 3,145,728 bytes, large enough that the copy takes more than one block.
  Write(source, QByteArray(3 << 20, 'n')); // several blocks
  QString error;
  ASSERT_TRUE(ReplaceFileWith(target, source, &error)) << error.toStdString();
  EXPECT_EQ(Read(target), QByteArray(3 << 20, 'n'));
  EXPECT_EQ(Read(source).size(), 3 << 20) << "the source stays";
  // Only the target and the source remain, so the copy left no temporary file behind.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST(FileReplace, AFailingCopyKeepsTheOldFile) {
  QTemporaryDir dir;
  const QString target = dir.filePath("vzor.kaleno");
  Write(target, "old");
  QDir(dir.path()).mkdir("slozka");
  Write(dir.filePath("readonly.kaleno"), "ro");
  // Read permission for the owner only, so the "read-only target" case below cannot be written.
  QFile::setPermissions(dir.filePath("readonly.kaleno"), QFileDevice::ReadOwner);
  const struct {
    const char* what;
    QString target, source;
  } cases[] = {
      {"missing source", target, dir.filePath("missing.kaleno")},
      {"source is a folder", target, dir.filePath("slozka")},
      {"source is the target", target, target},
      {"read-only target", dir.filePath("readonly.kaleno"), target},
  };
  for (const auto& c : cases) {
    const QByteArray before = Read(c.target);
    QString error;
    EXPECT_FALSE(ReplaceFileWith(c.target, c.source, &error)) << c.what;
    EXPECT_FALSE(error.isEmpty()) << c.what;
    // Whatever the failure, the target keeps the bytes it had before the call.
    EXPECT_EQ(Read(c.target), before) << c.what;
  }
  // Hidden files are counted too, so a temporary file with a leading dot would also show up; the
  // two expected files are vzor.kaleno and readonly.kaleno.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
      << QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
}

} // namespace
