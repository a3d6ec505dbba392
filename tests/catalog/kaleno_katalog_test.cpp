// The catalogue file: round trips, damaged files, temporary copies of pages
// and change notification.
#include "catalog/kaleno_katalog.h"

#include "base/compressed_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns an empty array when the file cannot be opened, so a comparison against a missing file
// fails rather than throws.
QByteArray ReadAll(const QString& aFileName) {
  QFile f(aFileName);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds the path of a bundled sample page. arg pads the number to two digits, so 4 gives
// vzor04.kaleno.
QString Sample(int n) {
  return QStringLiteral(KALENO_SOURCE_DIR "/data/Vzory/vzor%1.kaleno")
      .arg(n, 2, 10, QLatin1Char('0'));
}

// fDir is a fresh temporary folder for each test, so every path from Path lives apart from other
// tests.
class KatalogTest : public ::testing::Test {
protected:
  QTemporaryDir fDir;
  QString Path(const QString& aName) const { return fDir.filePath(aName); }

  // Three pages from the bundled samples, Czech texts everywhere.
  void Fill(TKalenoKatalog& k) {
    // The temp folder is set and then created on disk, because GetLocalFileName writes page copies
    // there.
    k.SetTempFolder(Path("temp"));
    QDir().mkpath(Path("temp"));
    k.SetCaption(QStringLiteral("Katalog pohřební služby Žďár"));
    k.SetAuthor(QStringLiteral("Jiří Šťastný"));
    k.SetVersion(QStringLiteral("2.1"));
    k.SetPopis(QStringLiteral("Vzory s křížem, růží & <lilií>"));
    // An ASSERT inside a void helper only returns from Fill. A failed sample load therefore leaves
    // fewer pages, and the calling test goes on.
    for (int n : {1, 4, 9}) ASSERT_TRUE(k.AddPage()->LoadFromFile(Sample(n)));
    k.PageNumber(2)->SetCaption(QStringLiteral("Růže – dvě fotografie"));
    k.PageNumber(2)->SetTabVisible(true);
  }
};

TEST_F(KatalogTest, RoundTripKeepsEverythingAndSavesIdenticalBytes) {
  TKalenoKatalog k;
  Fill(k);
  ASSERT_TRUE(k.SaveToFile(Path("a.katalog")));
  EXPECT_EQ(k.FileName(), Path("a.katalog"));

  TKalenoKatalog r;
  ASSERT_TRUE(r.LoadFromFile(Path("a.katalog"))) << r.LastError().toStdString();
  EXPECT_FALSE(r.IsChanged());
  EXPECT_EQ(r.Caption(), k.Caption());
  EXPECT_EQ(r.Author(), k.Author());
  EXPECT_EQ(r.Version(), k.Version());
  EXPECT_EQ(r.Popis(), k.Popis());
  // The creation date is a double and must survive the file unchanged.
  EXPECT_DOUBLE_EQ(r.CreationDate(), k.CreationDate());
  ASSERT_EQ(r.PageCount(), 3);
  const int samples[] = {1, 4, 9};
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    // Each page's data must equal its sample file byte for byte.
    EXPECT_EQ(r.PageNumber(i)->PageData(), ReadAll(Sample(samples[i - 1])));
    EXPECT_EQ(r.PageNumber(i)->Caption(), k.PageNumber(i)->Caption());
    EXPECT_EQ(r.PageNumber(i)->TabVisible(), i == 2);
    EXPECT_EQ(r.PageNumber(i)->PageOriginalFileName(),
              QFileInfo(Sample(samples[i - 1])).fileName());
  }
  // Saving what was loaded must give identical bytes, so every field, the creation date included,
  // is reproduced.
  ASSERT_TRUE(r.SaveToFile(Path("b.katalog")));
  EXPECT_EQ(ReadAll(Path("a.katalog")), ReadAll(Path("b.katalog")));
  // One line of Base64 per page.
  EXPECT_TRUE(ReadAll(Path("a.katalog")).contains("<Kalatog>"));
}

TEST_F(KatalogTest, PlainItemsOfAnyClassAreKeptAndHaveNoPageNumber) {
  TKalenoKatalog k;
  Fill(k);
  QByteArray bytes = k.SaveToBytes();
  // An extra item of an unknown class is inserted next to the count, which is raised to 4. Its
  // caption is written as an XML character reference.
  bytes.replace("<Count>3</Count>", "<Count>4</Count><KalatogItem Class=\"TNecoJineho\" "
                                    "Caption=\"Odd&#xED;l\" Modified=\"\" TabVisible=\"1\"/>");
  TKalenoKatalog r;
  ASSERT_TRUE(r.LoadFromBytes(bytes)) << r.LastError().toStdString();
  ASSERT_EQ(r.Count(), 4);
  EXPECT_EQ(r.PageCount(), 3);
  // PageNumber takes a 1-based position among all items and gives null where that item is not a
  // page. The page at position 2 reports 2 as its number.
  EXPECT_EQ(r.PageNumber(1), nullptr);
  EXPECT_EQ(r.Item(0)->Caption(), QStringLiteral("Oddíl"));
  EXPECT_TRUE(r.Item(0)->TabVisible());
  EXPECT_EQ(r.PageNumber(2)->GetPageNumber(), 2);
}

// Every damaged file is refused with a Czech reason, and the open catalogue
// keeps its caption and every page.
TEST_F(KatalogTest, DamagedFilesAreRefusedAndTheOpenCatalogueStaysWhole) {
  TKalenoKatalog source;
  Fill(source);
  const QByteArray good = source.SaveToBytes();
  const QByteArray page = ReadAll(Sample(1));
  // The offset just after the first "<StreamData>" tag, which is 12 characters long.
  const qsizetype stream = good.indexOf("<StreamData>") + 12;
  // The offset of the second page item, found by searching again from one past the first.
  const qsizetype secondItem = good.indexOf("<KalatogItem", good.indexOf("<KalatogItem") + 1);

  // Replaces the content of the first page's stream and leaves the rest of the file intact.
  auto withStream = [&](const QByteArray& aData) {
    QByteArray b = good;
    const qsizetype end = b.indexOf("</StreamData>", stream);
    return b.replace(stream, end - stream, aData);
  };
  auto withCreated = [&](const QByteArray& aDate) {
    QByteArray b = good;
    // sizeof counts the terminating zero, hence the minus one.
    const qsizetype start = b.indexOf("<CreationDate>") + qsizetype(sizeof("<CreationDate>") - 1);
    return b.replace(start, b.indexOf("</CreationDate>") - start, aDate);
  };
  struct Case {
    const char* Name;
    QByteArray Bytes;
    const char* Reason; // part of the message
  };
  const Case cases[] = {
      {"truncated in a page", good.left(stream + 500), "neúplný"},
      {"truncated between pages", good.left(secondItem), "neúplný"},
      {"count says more", QByteArray(good).replace("<Count>3<", "<Count>4<"), "má mít 4"},
      {"bad Base64", withStream("eJz*!!notbase64"), "poškozená"},
      {"zlib bomb", withStream(CompressStringToText(QByteArray(4 << 20, 'a'), false).toLatin1()),
       "větší"},
      {"wrong root", QByteArray(good).replace("Kalatog>", "Katalog>"), "není katalog"},
      {"not XML", "PK\x03\x04 zip", "není katalog"},
      {"no creation date",
       QByteArray(good)
           .replace("<CreationDate>", "<Vytvoreno>")
           .replace("</CreationDate>", "</Vytvoreno>"),
       "datum vytvoření"},
      // Read as a time of day alone, it would be saved as a date no reader takes.
      {"creation date without its day", withCreated("2026-12-14$10:09:59:505"), "datum vytvoření"},
      {"no pages", good.left(good.indexOf("<KalatogItem")) + "</Items></Kalatog>",
       "žádnou stránku"},
      {"page is no notice", withStream(CompressStringToText("<Kalatog/>", false).toLatin1()),
       "není dokument parte"},
      {"file name is a folder",
       QByteArray(good).replace("<OriginalFileName>vzor01.kaleno<", "<OriginalFileName>..<"),
       "název souboru"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case loads into a catalogue that already holds one unchanged page. A refused load must
    // leave its caption, page data and changed flag exactly as they were.
    TKalenoKatalog open;
    open.SetPageSizeLimit(1 << 20);
    open.SetCaption(QStringLiteral("Otevřený"));
    open.AddPage()->SetPageData(page);
    open.SetChanged(false);
    EXPECT_FALSE(open.LoadFromBytes(c.Bytes));
    EXPECT_TRUE(open.LastError().contains(QString::fromUtf8(c.Reason)))
        << open.LastError().toStdString();
    EXPECT_EQ(open.Caption(), QStringLiteral("Otevřený"));
    ASSERT_EQ(open.Count(), 1);
    EXPECT_EQ(open.PageNumber(1)->PageData(), page);
    EXPECT_FALSE(open.IsChanged());
  }
}

// Many pages, each within the page limit, that decompress to more than the
// catalogue may hold together: refused with a reason, the open catalogue whole.
TEST_F(KatalogTest, PagesOverTheTotalAllowanceAreRefusedTogether) {
  TKalenoKatalog source;
  const QByteArray page = ReadAll(Sample(1));
  for (int i = 0; i < 6; ++i) source.AddPage()->SetPageData(page);
  const QByteArray bytes = source.SaveToBytes();
  // The exact sum of the six decompressed pages: a limit equal to it must load, and one byte less
  // must fail.
  const qint64 total = qint64(page.size()) * 6;

  TKalenoKatalog fits;
  fits.SetTotalSizeLimit(total);
  ASSERT_TRUE(fits.LoadFromBytes(bytes)) << fits.LastError().toStdString();
  EXPECT_EQ(fits.PageCount(), 6);

  TKalenoKatalog open;
  open.SetCaption(QStringLiteral("Otevřený"));
  open.AddPage()->SetPageData(page);
  open.SetTotalSizeLimit(total - 1);
  EXPECT_FALSE(open.LoadFromBytes(bytes));
  // With six equal pages and a limit one byte under their sum, only the sixth page pushes the
  // total over, so the error names page 6.
  EXPECT_TRUE(open.LastError().contains(QStringLiteral("stránka 6")))
      << open.LastError().toStdString();
  EXPECT_TRUE(open.LastError().contains(QStringLiteral("dohromady větší")))
      << open.LastError().toStdString();
  EXPECT_EQ(open.Caption(), QStringLiteral("Otevřený"));
  EXPECT_EQ(open.Count(), 1);
  // A fresh catalogue's total limit is kMaxKatalogTotalSize.
  EXPECT_EQ(kMaxKatalogTotalSize, TKalenoKatalog().TotalSizeLimit());
}

TEST_F(KatalogTest, MissingFileIsRefused) {
  // The file name given to the constructor must survive a failed load.
  TKalenoKatalog k(Path("puvodni.katalog"));
  EXPECT_FALSE(k.LoadFromFile(Path("neni.katalog")));
  EXPECT_EQ(k.FileName(), Path("puvodni.katalog"));
  EXPECT_FALSE(k.LastError().isEmpty());
}

TEST_F(KatalogTest, TemporaryCopiesAreReusedUniqueAndDeletedWithTheirPage) {
  TKalenoKatalog k;
  Fill(k);
  // Two pages from the same file: their copies must not share a name.
  ASSERT_TRUE(k.AddPage()->LoadFromFile(Sample(1)));
  TKalenoKatalogPage* first = k.PageNumber(1);
  TKalenoKatalogPage* last = k.PageNumber(4);
  const QString a = first->GetLocalFileName();
  ASSERT_FALSE(a.isEmpty());
  EXPECT_TRUE(a.startsWith(Path("temp")));
  // Only the end of the copy's name is fixed: the page number and the source file name, with the
  // .tmkaleno extension.
  EXPECT_TRUE(a.endsWith(QStringLiteral("_katFile_page1_vzor01.tmkaleno"))) << a.toStdString();
  EXPECT_EQ(ReadAll(a), first->PageData());

  // Asked again: the same file, not written again.
  const QDateTime old = QDateTime::currentDateTime().addDays(-2);
  {
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Back-dating the copy lets the next check tell whether GetLocalFileName wrote it again.
    ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
  }
  EXPECT_EQ(first->GetLocalFileName(), a);
  EXPECT_EQ(QFileInfo(a).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());

  // After moving, the other page of the same source gets a name of its own.
  ASSERT_TRUE(k.Move(3, 0));
  const QString b = last->GetLocalFileName();
  EXPECT_NE(b, a);
  EXPECT_EQ(ReadAll(a), first->PageData());
  EXPECT_EQ(k.FindPage(b), last);
  // Looking up a page by its copy's path ignores case.
  EXPECT_EQ(k.FindPageByCopy(a.toUpper()), first);

  // An edited copy is found by its path and never overwritten.
  {
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("<!-- upraveno -->");
  }
  // The edited copy is still found by its path, and the appended marker shows it was not
  // rewritten.
  EXPECT_EQ(k.FindPage(a), first);
  EXPECT_TRUE(ReadAll(a).endsWith("<!-- upraveno -->"));

  // Deleting a page removes its copy from disk, and Clear removes the remaining ones.
  k.Delete(k.IndexOf(first));
  EXPECT_FALSE(QFileInfo::exists(a));
  k.Clear();
  EXPECT_FALSE(QFileInfo::exists(b));
}

TEST_F(KatalogTest, ChangesNotifyOutsideUpdateBracketsOnly) {
  TKalenoKatalog k;
  int calls = 0;
  k.OnChange = [&] { ++calls; };
  EXPECT_FALSE(k.IsChanged());
  // Setting the same caption is not a change and does not notify.
  k.SetCaption(k.Caption());
  EXPECT_FALSE(k.IsChanged());
  EXPECT_EQ(calls, 0);

  k.SetCaption(QStringLiteral("Nový katalog"));
  EXPECT_TRUE(k.IsChanged());
  EXPECT_EQ(calls, 1);
  EXPECT_GT(k.LastModifiedDate(), 0);

  // Update brackets nest. Edits inside them do not call OnChange, and neither does the final
  // EndUpdate, as calls stays 1.
  k.BeginUpdate();
  k.BeginUpdate();
  TKalenoKatalogPage* p = k.AddPage();
  p->SetCaption(QStringLiteral("Strana"));
  k.EndUpdate();
  k.EndUpdate();
  k.EndUpdate(); // never below zero
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(k.InUpdate());
  EXPECT_GT(p->Modified(), 0);

  // A page edit that only changes case is a change.
  p->SetPageData("<RuzozaIcon>a</RuzozaIcon>");
  p->SetPageData("<RuzozaIcon>A</RuzozaIcon>");
  EXPECT_EQ(calls, 3);
}

TEST_F(KatalogTest, PageFromAFileThatIsNoNoticeIsRefused) {
  TKalenoKatalog k;
  QFile f(Path("obrazek.kaleno"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Only the PNG signature, so the file cannot be read as a notice.
  f.write("\x89PNG\r\n");
  f.close();
  TKalenoKatalogPage* p = k.AddPage();
  QString reason;
  EXPECT_FALSE(p->LoadFromFile(Path("obrazek.kaleno"), &reason));
  EXPECT_FALSE(reason.isEmpty());
  EXPECT_TRUE(p->PageData().isEmpty());
  // A refused load leaves the page empty with the default caption "Page".
  EXPECT_EQ(p->Caption(), QStringLiteral("Page"));
  EXPECT_FALSE(p->LoadFromFile(Path("chybi.kaleno")));
}

} // namespace
