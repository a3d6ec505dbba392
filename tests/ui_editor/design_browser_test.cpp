// The design browser in the editor: "Vybrat s náhledy..." beside the frame
// chooser shows only frame designs, and the design picked there becomes the
// notice's frame layer.
#include "ui_test_support.h"

#include "document/draw_object.h"
#include "document/kaleno_drawer.h"
#include "notice/document_commands.h"
#include "ui/browser/fbrowser.h"
#include "ui/controls/nice_cells.h"
#include "ui/editor/parte_form.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(DesignBrowserInEditor, FrameDesignPickedWithPicturesBecomesTheFrameLayer) {
  TEditorSandbox box;
  // The bundled templates are copied into the sandbox with their subfolders, so the browser finds
  // the frame designs there.
  const QString from = QStringLiteral(KALENO_SOURCE_DIR "/data/Template");
  QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    const QString to = box.Root() + QStringLiteral("Template") + file.mid(from.size());
    QDir().mkpath(QFileInfo(to).path());
    QFile::copy(file, to);
  }
  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  form->Commands().SetNewKalenoPending(false);
  ASSERT_TRUE(form->LoadFromFile(box.Sample(), false));
  form->processTimers();

  auto* browse = form->findChild<QPushButton*>(QStringLiteral("eDesignVrstvaRamecekBrowse"));
  ASSERT_NE(browse, nullptr);
  QStringList shown;
  QString picked;
  // browse->click() blocks while the modal browser runs, so the picking is queued to run inside
  // its event loop; a failed ASSERT here only leaves the lambda, and the check after the click
  // catches that.
  QTimer::singleShot(0, [&] {
    auto* b = qobject_cast<TFBrowser*>(QApplication::activeModalWidget());
    ASSERT_NE(b, nullptr);
    shown = b->Files();
    const qsizetype at =
        shown.indexOf(QRegularExpression(QStringLiteral(".*/Rámeček s vavřínem\\.kaleno$")));
    ASSERT_GE(at, 0);
    picked = shown[at];
    TNiceCells* cells = b->Cells();
    // The cells are laid out first so the cell for that index exists before it is selected; Return
    // accepts the selection and closes the browser.
    cells->Relayout();
    cells->SetSelectedCell(cells->GetCell(int(at)));
    QTest::keyClick(cells, Qt::Key_Return);
  });
  browse->click();
  form->processTimers();
  ASSERT_FALSE(shown.isEmpty());
  // Every offered file name contains "Rámeček", so only frame designs are shown.
  for (const QString& f : shown)
    EXPECT_TRUE(f.contains(QStringLiteral("Rámeček"))) << f.toStdString();

  // The frame layer now is the picked design's frame layer.
  TKalenoDrawer design;
  ASSERT_TRUE(design.LoadFromFile(picked));
  int want = 0, have = 0;
  // Layer 1 is counted in the picked file and on the form; the counts must match, and there must
  // be at least one.
  for (const TDrawObject* i : design.DrawList()) want += i->LayerIndex == 1;
  for (const TDrawObject* i : form->Painter()->DrawList()) have += i->LayerIndex == 1;
  EXPECT_GT(want, 0);
  EXPECT_EQ(have, want);
  EXPECT_EQ(form->findChild<QComboBox*>(QStringLiteral("eDesignVrstvaRamecek"))->currentText(),
            QStringLiteral("Rámeček s vavřínem"));
}

} // namespace
