// "Tisk katalogu" in the catalogue editor: the button opens the print
// dialog, and a page double-clicked there is the page the editor opens.
#include "ui_test_support.h"

#include "catalog/kaleno_katalog.h"
#include "ui/catalog/katalog_print_dialog.h"
#include "ui/controls/nice_cells.h"
#include "ui/editor/katalog_editor.h"
#include "ui/editor/parte_form.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The editor's current page number is the only proof that the double click reached it, so the test
// first pins that page to 1.
TEST(KatalogPrintInEditor, DoubleClickedPreviewOpensItsPage) {
  TEditorSandbox box;
  // The catalogue is written into the sandbox root, so the editor opens its own copy and not the
  // bundled sample pages.
  const QString file = box.Root() + QStringLiteral("vzory.katalog");
  {
    TKalenoKatalog k;
    // The pages are padded to two digits: n=3 reads vzor03.kaleno. The block ends before the
    // editor starts, so the catalogue object is gone by then.
    for (int n : {1, 2, 3, 4}) {
      ASSERT_TRUE(
          k.AddPage()->LoadFromFile(QStringLiteral(KALENO_SOURCE_DIR "/data/Vzory/vzor%1.kaleno")
                                        .arg(n, 2, 10, QLatin1Char('0'))));
    }
    ASSERT_TRUE(k.SaveToFile(file));
  }
  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  TKatalogEditor& ke = *form->KatalogEditor();
  ASSERT_TRUE(form->LoadFromFile(file, false));
  ke.ChooseTab(1);
  ASSERT_EQ(ke.CurrentPageNumber(), 1);

  QPushButton* print = nullptr;
  for (QPushButton* b : form->findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("Tisk katalogu")) print = b;
  ASSERT_NE(print, nullptr);
  ASSERT_TRUE(print->isEnabled());

  bool shown = false;
  // The print dialog runs modally, so click() does not return until it closes. The checks
  // therefore run from a zero-delay timer that fires inside the dialog's own event loop.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TfKatalogPrint*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    shown = true;
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Tisk katalogu"));
    // Booklet order: the third cell holds page 2.
    dialog->ModeBox()->setCurrentIndex(3);
    QTest::qWait(120);
    TNiceCells* cells = dialog->Cells();
    cells->Relayout();
    ASSERT_EQ(dialog->PageInCell(2), 2);
    cells->SetSelectedCell(cells->GetCell(2));
    QTest::mouseDClick(cells->viewport(), Qt::LeftButton, {}, cells->GetCell(2)->Position.center());
  });
  print->click();
  // An ASSERT inside the lambda leaves only the lambda, so this flag is what fails the test when
  // no print dialog was found.
  EXPECT_TRUE(shown);
  EXPECT_EQ(ke.CurrentPageNumber(), 2);
}

} // namespace
