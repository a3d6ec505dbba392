// The catalogue pictures panel on the real widgets: a catalogue page with
// three picture places takes five chosen files (the page's fields first, a
// new page for the rest), the fields are emptied again, and without a page
// being edited the user is told to choose one.
#include "ui_test_support.h"

#include "catalog/kaleno_katalog.h"
#include "document/image_object.h"
#include "document/kaleno_drawer.h"
#include "notice/document_commands.h"
#include "notice/katalog_images.h"
#include "notice/stored_value.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/katalog_editor.h"
#include "ui/editor/parte_form.h"
#include "ui/editor/value_field_widget.h"

#include <QBuffer>
#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

#include "../support/katalog_page_slots.h"

namespace {

// A catalogue whose only page is a bundled sample with picture places for
// the catalogue pictures 1 to 3.
void WriteKatalog(const QString& aFile) {
  TKalenoDrawer drawer;
  ASSERT_TRUE(drawer.LoadFromFile(QStringLiteral(KALENO_SOURCE_DIR "/data/Vzory/vzor01.kaleno")));
  for (int n = 1; n <= 3; ++n) {
    auto* item = drawer.Add<TImageObject>();
    item->ImageName = u'%' + KatalogImageCode(n) + u'%';
    item->LayerIndex = 3;
    item->SetBounds(100 + 400 * n, 200, 300, 300);
  }
  QByteArray data;
  QBuffer out(&data);
  out.open(QIODevice::WriteOnly);
  drawer.SaveAllToStream(out);
  TKalenoKatalog k;
  TKalenoKatalogPage* page = k.AddPage();
  page->SetCaption(QStringLiteral("Fotografie"));
  page->SetPageData(data);
  page->SetTabVisible(true);
  ASSERT_TRUE(k.SaveToFile(aFile));
}

QPushButton* Button(TfParteForm& aForm, const char* aName) {
  return aForm.findChild<QPushButton*>(QString::fromLatin1(aName));
}

} // namespace

TEST(KatalogImagesPanel, FilesFillThePageAndFurtherPages) {
  TEditorSandbox box;
  const QString file = box.Root() + QStringLiteral("foto.katalog");
  WriteKatalog(file);
  QStringList pictures;
  for (int n = 1; n <= 5; ++n) {
    pictures << box.Root() + QStringLiteral("obr%1.png").arg(n);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(pictures.last()));
  }
  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  TKatalogEditor& ke = *form->KatalogEditor();
  ASSERT_TRUE(ke.OpenKatalog(file));

  // On the settings tab there is no page to fill.
  ASSERT_TRUE(Button(*form, "bKatalogImagesFromFiles"));
  QString warning;
  EditorDialogs().Warning = [&warning](const QString& aText) { warning = aText; };
  EXPECT_FALSE(form->InsertKatalogImages(pictures));
  EXPECT_EQ(warning, QStringLiteral("Musíte mít zvolenou stránku katalogu."));

  ke.ChooseTab(1);
  ASSERT_EQ(ke.CurrentPageNumber(), 1);
  std::vector<TValueFieldWidget*> fields;
  for (int n = 1; n <= 29; ++n) fields.push_back(form->FieldWidget(KatalogImageField(n)));
  ASSERT_TRUE(fields[0] && fields[28]);
  // The panel shows with its buttons on a catalogue page only.
  QWidget* panel = form->findChild<QWidget*>(QStringLiteral("panKatalogImages"));
  ASSERT_TRUE(panel);
  form->BuildValues();
  EXPECT_FALSE(panel->isHidden());
  EXPECT_TRUE(Button(*form, "bKatalogImagesSearch")->isVisibleTo(panel));
  // Only the places the design has are offered.
  EXPECT_FALSE(fields[2]->isHidden());
  EXPECT_TRUE(fields[3]->isHidden());

  // The dialog's list repeats a file and names one that is gone.
  EditorDialogs().OpenFiles = [&](QWidget*, const QString&, const QString&,
                                  const QString& aFilter) {
    EXPECT_TRUE(aFilter.startsWith(QStringLiteral("*.png,*.jpg,*.bmp")));
    return QStringList{
        pictures[0], pictures[1], pictures[0], box.Root() + QStringLiteral("pryc.png"),
        pictures[2], pictures[3], pictures[4]};
  };
  QStringList asked;
  EditorDialogs().YesNo = [&asked](const QString& aText) {
    asked << aText;
    return true;
  };
  Button(*form, "bKatalogImagesFromFiles")->click();
  EXPECT_EQ(asked, QStringList{QStringLiteral(
                       "Chcete vytvářet další stránky pro 5 obrázků podle aktuální?")});
  for (int n = 0; n < 3; ++n) EXPECT_EQ(fields[size_t(n)]->Field().Text, pictures[n]);
  ASSERT_EQ(ke.Katalog()->PageCount(), 2);
  EXPECT_TRUE(ke.Unsaved());
  EXPECT_EQ(KatalogSlotValues(ke.Katalog()->PageNumber(1)->PageData(), 3),
            (QStringList{pictures[0], pictures[1], pictures[2]}));
  EXPECT_EQ(KatalogSlotValues(ke.Katalog()->PageNumber(2)->PageData(), 3),
            (QStringList{pictures[3], pictures[4], QString()}));
  EXPECT_EQ(ke.Katalog()->PageNumber(2)->Caption(), QStringLiteral("Fotografie"));

  // The same five from the image browser: no field is empty now, and
  // answering No twice inserts nothing.
  EditorDialogs().ChooseImages = [&](QWidget*, const QStringList&) { return pictures; };
  asked.clear();
  EditorDialogs().YesNo = [&asked](const QString& aText) {
    asked << aText;
    return false;
  };
  Button(*form, "bKatalogImagesSearch")->click();
  EXPECT_EQ(asked.size(), 1); // no empty field: nothing to fill on this page
  EXPECT_EQ(ke.Katalog()->PageCount(), 2);

  Button(*form, "bKatalogImagesClear")->click();
  for (int n = 0; n < 3; ++n) EXPECT_TRUE(fields[size_t(n)]->Field().Text.isEmpty());
  ke.ChooseTab(TKatalogEditor::kSettingsTabId);
  EXPECT_EQ(KatalogSlotValues(ke.Katalog()->PageNumber(1)->PageData(), 3),
            QStringList(3, QString()));
  box.YesNoCancelAnswer = mrNo; // the new page is not kept
  ASSERT_TRUE(ke.CloseKatalog());
  form->BuildValues();
  EXPECT_TRUE(panel->isHidden());
}
