// Saving the library keeps the previous file as a backup, and a library file
// that could not be read is never replaced by what the program has in memory.

#include "library/parte_library.h"
#include "library_test_files.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A small library with one text of the user's.
void SaveUsersLibrary(const QString& aFileName) {
  TParteLibrary library;
  TLibraryEntry* entry = library.CreateNewItem(QStringLiteral("ZAVER.UVOD"));
  entry->Add(entry->AllText, QStringLiteral("Text, který si uživatel napsal sám"));
  library.SaveToFile(aFileName);
}

TEST(LibraryBackup, SavingKeepsThePreviousFileBesideIt) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Library.xml"));
  const QString backup = dir.filePath(QStringLiteral("Library.bak"));
  EXPECT_EQ(TParteLibrary::BackupFileName(path), backup);

  SaveUsersLibrary(path);
  EXPECT_FALSE(QFileInfo::exists(backup)) << "nothing to back up on the first save";
  const QByteArray first = ReadFile(path);

  TParteLibrary library(path);
  library.CreateNewItem(QStringLiteral("POHREB.MISTO"));
  library.SaveToFile(path);
  EXPECT_EQ(ReadFile(backup), first);
  TParteLibrary reread(path);
  EXPECT_EQ(reread.Count(), 2);
  TParteLibrary fromBackup(backup);
  EXPECT_EQ(fromBackup.Count(), 1);
}

TEST(LibraryBackup, AnUnreadableFileIsNeverSavedOver) {
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"broken XML", "<ParteLibrary><creation-date>2024-03-01 09:12:44:120</creation-date><Items>"},
      {"another root", "<Kaleno><creation-date>2024-03-01 09:12:44:120</creation-date></Kaleno>"},
      {"no creation date", "<ParteLibrary><Items><Entry Name=\"A\"/></Items></ParteLibrary>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Library.xml"));
    WriteFile(path, c.bytes);

    // Start-up: the library fails to load, then the editor seeds its fields.
    TParteLibrary library(path);
    EXPECT_FALSE(library.LastError().isEmpty());
    EXPECT_EQ(library.UnreadableFileName(), QFileInfo(path).absoluteFilePath());
    library.CreateNewItem(QStringLiteral("UDAJE.TITUL"));
    ASSERT_TRUE(library.Changed());
    EXPECT_THROW(library.SaveToFile(path), std::runtime_error);
    EXPECT_EQ(ReadFile(path), c.bytes);
    EXPECT_FALSE(QFileInfo::exists(TParteLibrary::BackupFileName(path)));

    // Another name is fine, and once the file reads again it can be saved.
    library.SaveToFile(dir.filePath(QStringLiteral("Rescue.xml")));
    SaveUsersLibrary(dir.filePath(QStringLiteral("Fixed.xml")));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("Fixed.xml")), path));
    ASSERT_TRUE(library.LoadFromFile(path));
    EXPECT_TRUE(library.UnreadableFileName().isEmpty());
    EXPECT_NO_THROW(library.SaveToFile(path));
  }
}

} // namespace
