// The manual the program carries, its working copy "last.manual.xml" at start,
// the entries seeded for the value fields, and the working copy that failed to
// load, which is never saved over.

#include "library/manual_startup.h"
#include "library/parte_library.h"
#include "library_test_files.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// setFileTime needs an open file, so the file is opened read-write, which leaves its content
// untouched.
void SetTime(const QString& aPath, const QDateTime& aTime) {
  QFile file(aPath);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(aTime, QFileDevice::FileModificationTime));
}

// A manual file of aCount pages "p1".."pN".
void WriteManual(const QString& aPath, int aCount, const QString& aCaption) {
  TParteLibrary library;
  // Every page gets the same caption, which the tests read back to tell the copy's pages apart.
  for (int i = 1; i <= aCount; ++i)
    library.CreateNewManual(QStringLiteral("p%1").arg(i), true)->fCaption = aCaption;
  library.SaveManualsToFile(aPath);
}

TEST(ManualStartup, TheBuiltInManualIsTheBundledOne) {
  QTemporaryDir dir;
  // The working copy's path in the given directory ends in last.manual.xml.
  const QString target = LastManualFileName(dir.path());
  EXPECT_EQ(QFileInfo(target).fileName(), u"last.manual.xml"_qs);
  const QDateTime program = QDateTime::currentDateTime().addDays(-1);

  // Returns true only when it writes the file. The program time lies a day back, so the freshly
  // written copy counts as newer and is kept on the second call.
  ASSERT_TRUE(ExtractBuiltInManual(target, program)) << "missing: written";
  EXPECT_EQ(ReadFile(target),
            ReadFile(QStringLiteral(KALENO_SOURCE_DIR "/data/manual/manual.xml")));
  EXPECT_FALSE(ExtractBuiltInManual(target, program)) << "newer than the program: kept";

  WriteFile(target, "<Kaleno>edited</Kaleno>");
  SetTime(target, program.addSecs(-60));
  EXPECT_TRUE(ExtractBuiltInManual(target, program)) << "older than the program: replaced";
  TParteLibrary library;
  // Reading a0000 back shows the edited text was replaced by the bundled manual.
  ASSERT_TRUE(library.LoadManualsFromFile(target));
  ASSERT_NE(library.GetManuals(u"a0000"), nullptr);
}

TEST(ManualStartup, TheWorkingCopyReplacesTheManualWhenNewerOrWhenTheLibraryHasFewPages) {
  QTemporaryDir dir;
  const QString libraryFile = dir.filePath(QStringLiteral("Library.xml"));
  const QString last = dir.filePath(QStringLiteral("last.manual.xml"));
  {
    TParteLibrary library;
    // The library file holds twelve pages, so in the copy-older case too few pages cannot be the
    // reason to replace them.
    for (int i = 0; i < 12; ++i) library.CreateNewManual(QStringLiteral("lib%1").arg(i), true);
    library.SaveToFile(libraryFile);
  }
  WriteManual(last, 3, QStringLiteral("z kopie"));
  const QDateTime now = QDateTime::currentDateTime();
  const struct {
    const char* what;
    int lastAge; // seconds before the library file's time
    bool replaced;
  } cases[] = {{"copy older, library has 12 pages", 60, false}, {"copy newer", -60, true}};
  // Each case sets both file times again and reloads the library from its file. The replacement is
  // not saved, so every case starts from the twelve pages.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetTime(libraryFile, now);
    SetTime(last, now.addSecs(-c.lastAge));
    TParteLibrary library(libraryFile);
    EXPECT_EQ(UpdateManualsFromLast(library, last), c.replaced);
    EXPECT_EQ(library.ManualCount(), c.replaced ? 3 : 12);
    EXPECT_EQ(library.Changed(), c.replaced) << "replaced pages are saved with the library";
  }

  // With no pages at all the copy is taken even though it is not newer, while a missing copy
  // replaces nothing.
  TParteLibrary few; // no file, no pages
  EXPECT_TRUE(UpdateManualsFromLast(few, last));
  EXPECT_EQ(few.GetManuals(u"p2")->Caption(), u"z kopie"_qs);
  EXPECT_FALSE(UpdateManualsFromLast(few, dir.filePath(QStringLiteral("missing.xml"))));
}

TEST(ManualStartup, ABrokenWorkingCopyKeepsThePagesAndIsNotSavedOver) {
  QTemporaryDir dir;
  const QString last = dir.filePath(QStringLiteral("last.manual.xml"));
  WriteFile(last, "<Kaleno><Manuals><Manual ComponentName=\"x\"");
  TParteLibrary library;
  library.CreateNewManual(QStringLiteral("own"), true)->AllText << QStringLiteral("vlastní text");
  // The cut-off copy fails to load, and the one own page stays. The path now counts as unreadable:
  // saving pages there throws, SaveLastManual reports false without throwing, and the bytes stay
  // as written.
  EXPECT_FALSE(UpdateManualsFromLast(library, last));
  ASSERT_EQ(library.ManualCount(), 1);
  EXPECT_THROW(library.SaveManualsToFile(last), std::runtime_error);
  EXPECT_FALSE(SaveLastManual(library, last));
  EXPECT_EQ(ReadFile(last), QByteArray("<Kaleno><Manuals><Manual ComponentName=\"x\""));
  // Another file is written as usual; once the copy reads again it may be replaced.
  EXPECT_TRUE(SaveLastManual(library, dir.filePath(QStringLiteral("other.xml"))));
  WriteManual(last, 1, QStringLiteral("opraveno"));
  // A successful load of the rewritten copy lifts the refusal.
  ASSERT_TRUE(library.LoadManualsFromFile(last));
  EXPECT_TRUE(SaveLastManual(library, last));
}

TEST(ManualStartup, SeedingCreatesOnlyMissingEntries) {
  TParteLibrary library;
  TLibraryEntry* own = library.CreateNewItem(QStringLiteral("UDAJE.TITUL"));
  own->Add(own->AllText, QStringLiteral("pan inženýr"));
  const std::vector<TEntrySeed> seeds = {
      {QStringLiteral("UDAJE.TITUL"), {QStringLiteral("pan"), QStringLiteral("paní")}},
      {QStringLiteral("ZAVER.UVOD"), {}},
      {QStringLiteral("KATALOG.IMAGE01"), {}},
      {QStringLiteral("  "), {}},
      {QStringLiteral("OBJ.VZTAH"), {QStringLiteral("syn"), QStringLiteral("SYN")}}};
  // Two entries are created, ZAVER.UVOD and OBJ.VZTAH. UDAJE.TITUL already exists and keeps only
  // its own text, and the KATALOG name and the blank name create nothing. SYN repeats syn ignoring
  // case, so only syn is seeded.
  EXPECT_EQ(SeedLibraryEntries(library, seeds), 2);
  EXPECT_EQ(Texts(library.GetItems(u"UDAJE.TITUL")->AllText), QStringList{u"pan inženýr"_qs});
  ASSERT_NE(library.GetItems(u"ZAVER.UVOD"), nullptr);
  EXPECT_EQ(library.GetItems(u"KATALOG.IMAGE01"), nullptr);
  EXPECT_EQ(Texts(library.GetItems(u"OBJ.VZTAH")->AllText), QStringList{u"syn"_qs});
  EXPECT_EQ(SeedLibraryEntries(library, seeds), 0) << "a second start changes nothing";
}

} // namespace
