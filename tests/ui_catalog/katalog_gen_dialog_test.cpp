// The dialog "Generování katalogu": the preview follows the source and the
// settings, "Generovat" appends the pages to the open catalogue, and the
// library editor's preview names the poem under a double click.
#include "ui/catalog/katalog_gen_dialog.h"

#include "catalog/kaleno_katalog.h"
#include "library/parte_library.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class KatalogGenDialogTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(fDir.isValid());
    qputenv("KALENO_DATA_DIR", fDir.filePath("data").toUtf8());
    qputenv("KALENO_CONFIG_DIR", fDir.filePath("config").toUtf8());
    ASSERT_FALSE(fLibrary.FileName().isEmpty());
    fKatalog.SetTempFolder(fDir.filePath("temp"));
    ASSERT_TRUE(fKatalog.AddPage()->LoadFromFile(
        QStringLiteral(KALENO_SOURCE_DIR "/data/Vzory/vzor01.kaleno")));
  }
  QTemporaryDir fDir;
  TParteLibrary fLibrary{QStringLiteral(KALENO_SOURCE_DIR "/data/Library.xml")};
  TKalenoKatalog fKatalog;
};

TEST_F(KatalogGenDialogTest, GenerateAppendsThePreviewedPagesAfterTheOldOnes) {
  const QByteArray old = fKatalog.PageNumber(1)->PageData();
  TfKatalogGen dialog(TKatalogGenSource::Poems, &fLibrary, &fKatalog, {}, {});
  dialog.Regenerate();
  const int pages = dialog.PreviewPageCount();
  ASSERT_GT(pages, 1);
  EXPECT_EQ(fKatalog.Count(), 1) << "the preview leaves the catalogue alone";
  EXPECT_TRUE(dialog.GenerateButton()->isEnabled());
  QTRY_COMPARE_WITH_TIMEOUT(dialog.PreviewsDone(), pages, 60000);

  // A setting changes the preview shortly afterwards.
  dialog.ColumnsBox()->setValue(1);
  EXPECT_FALSE(dialog.GenerateButton()->isEnabled());
  QTRY_VERIFY_WITH_TIMEOUT(dialog.GenerateButton()->isEnabled(), 5000);
  const int onePerRow = dialog.PreviewPageCount();
  EXPECT_GT(onePerRow, pages);

  dialog.GenerateButton()->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(fKatalog.Count(), 1 + onePerRow);
  EXPECT_EQ(dialog.Generated().FirstPage, 2);
  EXPECT_EQ(fKatalog.PageNumber(1)->PageData(), old);
  EXPECT_EQ(fKatalog.PageNumber(fKatalog.Count())->Caption(), QStringLiteral("Obsah"));
}

TEST_F(KatalogGenDialogTest, NothingToGenerateKeepsTheButtonOffAndTheManualIsASource) {
  TParteLibrary empty;
  TfKatalogGen dialog(TKatalogGenSource::Poems, &empty, &fKatalog, {}, {});
  dialog.Regenerate();
  EXPECT_EQ(dialog.PreviewPageCount(), 0);
  EXPECT_FALSE(dialog.GenerateButton()->isEnabled());
  EXPECT_FALSE(dialog.LastError().isEmpty());

  // The manual of a library without one comes from the manual the program carries.
  dialog.SourceBox()->setCurrentIndex(1);
  EXPECT_EQ(dialog.Source(), TKatalogGenSource::Manual);
  EXPECT_EQ(dialog.ColumnsBox()->value(), 2);
  dialog.Regenerate();
  EXPECT_GT(dialog.PreviewPageCount(), 0);
  EXPECT_TRUE(dialog.GenerateButton()->isEnabled());
  EXPECT_GT(empty.ManualCount(), 0);
}

TEST_F(KatalogGenDialogTest, LibraryPreviewHasNoGenerateAndNamesTheClickedPoem) {
  const TLibraryEntry* poems = fLibrary.GetItems(u"BASEN.VYBER");
  ASSERT_TRUE(poems);
  TfKatalogGen dialog(TKatalogGenSource::Poems, nullptr, nullptr, {}, {});
  dialog.SetPrepare([poems] { return PreparePoemItems(poems, false, true, false); });
  dialog.Regenerate();
  EXPECT_TRUE(dialog.GenerateButton()->isHidden());
  ASSERT_EQ(dialog.PreviewPageCount(), 2); // the men's poems and their contents
  // The first poem sits at the top left inside the margins.
  const TKatalGenSettings settings = dialog.Settings();
  EXPECT_EQ(dialog.ObjectAt(1, QPoint(settings.MarginLeft + 30, settings.MarginTop + 30)),
            QStringLiteral("poem:61"));
  EXPECT_TRUE(dialog.ObjectAt(1, QPoint(2000, 2900)).isEmpty());
}

} // namespace
