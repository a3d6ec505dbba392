// "Upravit obrázek": a picture item's picture goes through the image editor and
// comes back as a new file the item shows; the original file stays unchanged.
#include "ui_test_support.h"

#include "document/kaleno_drawer.h"
#include "graphics/bitmap32.h"
#include "graphics/png_io.h"
#include "ui/controls/nice_slider.h"
#include "ui/editor/parte_form.h"
#include "ui/imageeditor/img_editor.h"
#include "ui/imageeditor/layers_window.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs aWork on the image editor once it is shown (it runs modally).
void OnEditor(std::function<void(TfImgEditor&)> aWork) {
  QTimer::singleShot(0, [aWork] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* editor = dynamic_cast<TfImgEditor*>(w); editor && editor->isVisible()) {
        aWork(*editor);
        return;
      }
    ADD_FAILURE() << "no image editor";
  });
}

TEST(ImageEdit, EditedPictureGoesBackIntoTheNotice) {
  TEditorSandbox box;
  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  form->bNewClick();
  form->SetActivePage(pgEditor);
  form->processTimers();
  QImage red(40, 30, QImage::Format_ARGB32);
  red.fill(QColor(255, 0, 0));
  TDrawObject* item = form->PastePicture(red);
  ASSERT_NE(item, nullptr);
  const QString original = item->ImageName;
  form->Painter()->SelectNone();
  form->Painter()->ChangeSelection(item);
  form->popEditorPopup();
  QAction* edit = form->CanvasAction(u"miEditImage");
  ASSERT_TRUE(edit && edit->isEnabled());

  // Cancelling changes nothing.
  OnEditor([](TfImgEditor& e) { e.reject(); });
  edit->trigger();
  EXPECT_EQ(item->ImageName, original);

  OnEditor([](TfImgEditor& e) {
    e.FilterSlider(7)->SetValue(-100); // "Barevnost": grey
    e.ApplyFilters();
    // A layer and a line are the editor's own: "Uložit" returns the base only.
    e.LayersWindow(true)->OnRequestLayer(TImgDocument::lrAddLayer);
    e.Document().Current().Clear(clBlue32);
    e.Save();
  });
  edit->trigger();
  ASSERT_NE(item->ImageName, original);
  EXPECT_TRUE(item->ImageName.contains(QStringLiteral("EDIT")));
  TBitmap32 edited, before;
  ASSERT_TRUE(LoadPNG(item->ImageName, edited));
  ASSERT_TRUE(LoadPNG(original, before));
  EXPECT_EQ(edited.Pixel(5, 5), Color32(128, 128, 128));
  EXPECT_EQ(before.Pixel(5, 5), clRed32);
}

TEST(ImageEdit, FiltersWaitForApplyAndUndoTakesThemBack) {
  TestApp();
  TBitmap32 picture(30, 20);
  picture.Clear(Color32(200, 40, 40));
  TfImgEditor editor(nullptr);
  editor.show();
  editor.SetSource(&picture);
  EXPECT_EQ(editor.windowTitle(), QStringLiteral("Úprava obrázku | 30 x 20 | 100 %"));
  editor.FilterSlider(9)->SetValue(-255); // "Sytost": a white wash
  EXPECT_EQ(picture.Pixel(3, 3), Color32(200, 40, 40)) << "only the overlay shows it";
  editor.ApplyFilters();
  EXPECT_EQ(picture.Pixel(3, 3), clWhite32);
  EXPECT_EQ(editor.FilterSlider(9)->Value(), 0);
  editor.Undo();
  EXPECT_EQ(picture.Pixel(3, 3), Color32(200, 40, 40));
  editor.Redo();
  EXPECT_EQ(picture.Pixel(3, 3), clWhite32);
}

} // namespace
