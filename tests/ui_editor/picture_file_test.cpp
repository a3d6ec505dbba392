// A picture file opened or dropped onto the editor becomes a picture item of
// the notice (taken into the pictures folder), as one undo step; where it
// cannot, the user is told why in Czech.
#include "ui_test_support.h"

#include "document/draw_object.h"
#include "document/image_object.h"
#include "document/kaleno_drawer.h"
#include "notice/document_commands.h"
#include "ui/editor/parte_form.h"
#include "ui/shell/main_form.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

int Pictures(TKalenoDrawer& aDrawer, const QString& aName) {
  int n = 0;
  for (const TDrawObject* item : aDrawer.DrawList())
    n += item->ClassType() == TImageObject::StaticClass() && item->ImageName == aName;
  return n;
}

} // namespace

TEST(PictureFile, OpenedOrDroppedItBecomesAPictureOfTheNotice) {
  TEditorSandbox box;
  QDir().mkpath(box.Root() + QStringLiteral("dovoz"));
  const QString file = box.Root() + QStringLiteral("dovoz/kriz.png");
  QImage image(200, 100, QImage::Format_ARGB32);
  image.fill(Qt::darkGray);
  ASSERT_TRUE(image.save(file));

  TfMainForm main(QStringList{box.Sample()}, box.Root());
  main.fSkipCloseQuestion = true;
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  TfParteForm& form = *main.Editor();
  form.processTimers();
  ASSERT_EQ(form.ActivePage(), pgDesign);
  const int items = form.Painter()->DrawList().Count();

  // Dropped onto the window: a new picture item, 1000 units wide, in the
  // picture's proportions, on the editing page.
  ASSERT_TRUE(main.OpenDroppedFiles({file}));
  form.processTimers();
  EXPECT_EQ(form.ActivePage(), pgEditor);
  ASSERT_EQ(form.Painter()->DrawList().Count(), items + 1);
  ASSERT_EQ(Pictures(*form.Painter(), QStringLiteral("kriz.png")), 1);
  const TDrawObject* item = nullptr;
  for (const TDrawObject* i : form.Painter()->DrawList())
    if (i->ImageName == QStringLiteral("kriz.png")) item = i;
  ASSERT_TRUE(item);
  EXPECT_EQ(item->LayerIndex, form.Painter()->EditingLayer());
  EXPECT_EQ(QRectF(item->X, item->Y, item->Width, item->Height), QRectF(200, 200, 1000, 500));
  EXPECT_TRUE(QFile::exists(QDir(form.Settings().ePathImages).filePath(QStringLiteral("kriz.png"))))
      << "the notice does not depend on where the file was";
  QTest::qWait(600);
  form.processTimers();
  EXPECT_TRUE(form.SaveEnabled());
  form.bUndoClick();
  form.processTimers();
  EXPECT_EQ(form.Painter()->DrawList().Count(), items) << "one undo step";

  // On the background paper: not added, the user is told to choose a layer.
  form.Painter()->SetEditingLayer(0);
  EXPECT_FALSE(form.LoadFromFile(file, false));
  EXPECT_EQ(form.Painter()->DrawList().Count(), items);
  EXPECT_TRUE(form.findChild<QLabel*>(QStringLiteral("lbPosition"))
                  ->text()
                  .contains(QStringLiteral("papíru v pozadí")));

  // A file that is no picture: a Czech warning, nothing added.
  form.Painter()->SetEditingLayer(3);
  const QString broken = box.Root() + QStringLiteral("dovoz/rozbity.jpg");
  QFile f(broken);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("toto není obrázek");
  f.close();
  const int warnings = box.Warnings;
  EXPECT_FALSE(form.LoadFromFile(broken, false));
  EXPECT_EQ(box.Warnings, warnings + 1);
  EXPECT_EQ(form.Painter()->DrawList().Count(), items);
}
