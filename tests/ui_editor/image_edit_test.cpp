// "Upravit obrázek": a picture item's picture goes through the image editor at
// its full resolution and comes back as a new file the item shows; the
// original file stays unchanged. The editor's crop is an undo step, and
// closing it with unsaved edits asks.
#include "ui_test_support.h"

#include "../support/drawn_face.h"
#include "../support/oversized_png.h"

#include "base/data_folders.h"
#include "base/messages.h"
#include "document/kaleno_drawer.h"
#include "graphics/bitmap32.h"
#include "graphics/png_io.h"
#include "notice/notice_pictures.h"
#include "ui/controls/nice_buttons_panel.h"
#include "ui/controls/nice_slider.h"
#include "ui/editor/parte_form.h"
#include "ui/imagebrowser/img_view.h"
#include "ui/imageeditor/img_editor.h"
#include "ui/imageeditor/layers_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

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
  ASSERT_TRUE(LoadPNG(form->PictureFiles().GetImageFileName(item->ImageName), edited));
  ASSERT_TRUE(LoadPNG(form->PictureFiles().GetImageFileName(original), before));
  EXPECT_EQ(edited.Pixel(5, 5), Color32(128, 128, 128));
  EXPECT_EQ(before.Pixel(5, 5), clRed32);

  // The question about the visible layer was answered No above; answered Yes,
  // the layer goes into the picture the notice gets.
  int asked = 0;
  const TMessageHandlers saved = SetMessageHandlers({.Confirmation = [&](const QString&) {
    ++asked;
    return true;
  }});
  OnEditor([](TfImgEditor& e) {
    e.LayersWindow(true)->OnRequestLayer(TImgDocument::lrAddLayer);
    e.Document().Current().FillRect(QRect(0, 0, 10, 10), clBlue32);
    e.Save();
  });
  edit->trigger();
  SetMessageHandlers(saved);
  EXPECT_EQ(asked, 1);
  TBitmap32 merged;
  ASSERT_TRUE(LoadPNG(form->PictureFiles().GetImageFileName(item->ImageName), merged));
  EXPECT_EQ(merged.Pixel(5, 5), clBlue32);
  EXPECT_EQ(merged.Pixel(20, 20), Color32(128, 128, 128));
}

// The edited picture keeps its name's Czech letters and brackets and lies with
// the pictures, where the notice finds it by its file name.
TEST(ImageEdit, EditedPictureKeepsItsNameAndLiesWithThePictures) {
  TEditorSandbox box;
  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  form->bNewClick();
  form->SetActivePage(pgEditor);
  form->processTimers();
  const QString pictures = form->PictureFiles().GetImageSourcePath();
  ASSERT_FALSE(pictures.isEmpty());
  QDir().mkpath(pictures);
  const QString photo = QDir(pictures).filePath(QStringLiteral("foto babičky (1).png"));
  QImage picture(40, 30, QImage::Format_ARGB32);
  picture.fill(QColor(200, 40, 40));
  ASSERT_TRUE(picture.save(photo));
  ASSERT_TRUE(form->AddPictureFile(photo));
  TDrawObject* item = nullptr;
  for (TDrawObject* i : form->Painter()->DrawList())
    if (i->ImageName == QFileInfo(photo).fileName()) item = i;
  ASSERT_NE(item, nullptr);
  form->Painter()->SelectNone();
  form->Painter()->ChangeSelection(item);
  OnEditor([](TfImgEditor& e) {
    e.FilterSlider(7)->SetValue(-100);
    e.Save();
  });
  ASSERT_TRUE(form->EditItemImage());
  const QString name = item->ImageName;
  EXPECT_TRUE(name.startsWith(QStringLiteral("EDIT"))) << name.toStdString();
  EXPECT_TRUE(name.endsWith(QStringLiteral("_foto babičky (1).png"))) << name.toStdString();
  const QString file = form->PictureFiles().GetImageFileName(name);
  EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(photo).absolutePath());
  EXPECT_FALSE(QFileInfo::exists(DataFolder() + name)) << "not in the data folder's root";
  EXPECT_EQ(QImage(photo).pixelColor(5, 5), QColor(200, 40, 40)) << "the original stays";
}

// A photograph shown small on the canvas still reaches the editor with all its
// pixels, and a crop comes back at that resolution.
TEST(ImageEdit, LargePhotoIsEditedAtFullResolution) {
  TEditorSandbox box;
  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  form->bNewClick();
  form->SetActivePage(pgEditor);
  form->processTimers();
  QImage photo(1800, 2400, QImage::Format_ARGB32);
  photo.fill(QColor(30, 90, 160));
  for (int y = 600; y < 1800; ++y)
    for (int x = 450; x < 1350; ++x) photo.setPixel(x, y, qRgb(200, 40, 40));
  TDrawObject* item = form->PastePicture(photo);
  ASSERT_NE(item, nullptr);
  item->SetBounds(200, 200, 150, 200); // shown at a fraction of its size
  form->processTimers();
  form->Painter()->SelectNone();
  form->Painter()->ChangeSelection(item);
  form->popEditorPopup();
  QAction* edit = form->CanvasAction(u"miEditImage");
  ASSERT_TRUE(edit && edit->isEnabled());

  QSize seen;
  OnEditor([&](TfImgEditor& e) {
    seen = QSize(e.Document().SourceWidth(), e.Document().SourceHeight());
    e.Document().Selection().SetRectangle(QPointF(450, 600), QPointF(1350, 1800), false);
    e.Document().CropToSelection();
    e.Save();
  });
  edit->trigger();
  EXPECT_EQ(seen, QSize(1800, 2400));
  TBitmap32 edited;
  ASSERT_TRUE(LoadPNG(form->PictureFiles().GetImageFileName(item->ImageName), edited));
  EXPECT_GE(edited.Width(), 900);
  EXPECT_LE(edited.Width(), 901);
  EXPECT_GE(edited.Height(), 1200);
  EXPECT_EQ(edited.Pixel(5, 5), Color32(200, 40, 40));
  EXPECT_EQ(edited.Pixel(890, 1190), Color32(200, 40, 40));
}

// "Oříznout" says what it does, is undone like any step (the earlier steps
// too), and the program's only window asks before it closes with edits:
// "Storno" and closing the question keep it open, "Ne" closes; without edits
// it closes at once.
TEST(ImageEdit, CropIsUndoneAndClosingWithEditsAsks) {
  TEditorSandbox box;
  TestApp();
  const QString file = box.Root() + QStringLiteral("fotka.png");
  QImage photo(60, 40, QImage::Format_ARGB32);
  photo.fill(QColor(200, 40, 40));
  ASSERT_TRUE(photo.save(file));
  QStringList confirmations, questions;
  int answer = kAnswerCancel;
  const TMessageHandlers saved = SetMessageHandlers({.Confirmation =
                                                         [&](const QString& t) {
                                                           confirmations << t;
                                                           return true;
                                                         },
                                                     .YesNoCancel =
                                                         [&](const QString& t) {
                                                           questions << t;
                                                           return answer;
                                                         }});
  {
    TfImgEditor editor(nullptr);
    editor.SetStandalone();
    editor.show();
    ASSERT_TRUE(editor.LoadFile(file));
    editor.Save(); // "Zavřít" without edits
    EXPECT_FALSE(editor.isVisible());
    EXPECT_TRUE(questions.isEmpty());
  }
  TfImgEditor editor(nullptr);
  editor.SetStandalone();
  editor.show();
  ASSERT_TRUE(editor.LoadFile(file));
  editor.FilterSlider(7)->SetValue(-100); // "Barevnost": grey
  editor.ApplyFilters();
  editor.Document().Selection().SetRectangle(QPointF(10, 10), QPointF(30, 30), false);
  QAction* crop = nullptr;
  for (QAction* a : editor.findChildren<QAction*>())
    if (a->text() == QStringLiteral("Oříznout obrázek na výběr")) crop = a;
  ASSERT_NE(crop, nullptr);
  crop->trigger();
  ASSERT_EQ(confirmations.size(), 1);
  EXPECT_NE(confirmations[0], QStringLiteral("Opravdu?"));
  EXPECT_TRUE(confirmations[0].contains(QStringLiteral("Oříznout")));
  EXPECT_LT(editor.Document().SourceWidth(), 60);
  editor.Undo();
  EXPECT_EQ(editor.Document().SourceWidth(), 60);
  EXPECT_TRUE(editor.windowTitle().contains(QStringLiteral("60 x 40")))
      << editor.windowTitle().toStdString();
  EXPECT_NE(editor.Document().Source().Pixel(40, 30), Color32(200, 40, 40)) << "still grey";
  editor.Undo();
  EXPECT_EQ(editor.Document().Source().Pixel(40, 30), Color32(200, 40, 40));
  editor.Redo();

  EXPECT_TRUE(editor.HasUnsavedEdits());
  EXPECT_FALSE(editor.Save()); // "Zavřít", answered "Storno"
  EXPECT_TRUE(editor.isVisible());
  editor.close();
  EXPECT_TRUE(editor.isVisible());
  ASSERT_EQ(questions.size(), 2);
  EXPECT_TRUE(questions[0].contains(QStringLiteral("fotka.png"))) << questions[0].toStdString();
  answer = kAnswerNo;
  editor.close();
  EXPECT_FALSE(editor.isVisible());
  QImage after(file);
  EXPECT_EQ(after.pixelColor(40, 30), QColor(200, 40, 40)) << "the file is as it was";
  SetMessageHandlers(saved);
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

// A picture file dropped on the editor floats at the pointer; with the layers
// window open it gets a layer of its own, captioned with the file's name, and
// placing it leaves the base picture as it was.
TEST(ImageEdit, DroppedFileFloatsIntoANewLayer) {
  TestApp();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("kříž.png"));
  QImage cross(6, 4, QImage::Format_ARGB32);
  cross.fill(QColor(0, 0, 255));
  ASSERT_TRUE(cross.save(file));
  TBitmap32 picture(40, 30);
  picture.Clear(clWhite32);
  TfImgEditor editor(nullptr);
  editor.show();
  editor.SetSource(&picture);
  editor.LayersWindow(true);
  EXPECT_FALSE(editor.DropPicture(dir.filePath(QStringLiteral("není.png")), QPointF(5, 5)));
  EXPECT_EQ(editor.Document().LayerCount(), 0) << "a file that cannot be read adds nothing";
  ASSERT_TRUE(editor.DropPicture(file, QPointF(10, 10)));
  ASSERT_EQ(editor.Document().LayerCount(), 1);
  EXPECT_EQ(editor.Document().Layer(1).FCaption, QStringLiteral("kříž"));
  ASSERT_NE(editor.Document().Floating(), nullptr);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(&editor, &enter);
  EXPECT_EQ(editor.Document().Floating(), nullptr);
  EXPECT_EQ(editor.Document().Layer(1).Pixel(10, 10), Color32(0, 0, 255));
  EXPECT_EQ(picture.Pixel(10, 10), clWhite32);
}

// "Zkopírovat výběr do okna" shows the selection in a picture window of its
// own and leaves the picture whole (a copy takes nothing away); dragged back
// over the picture, the window's picture returns as a floating picture.
TEST(ImageEdit, CopyToWindowKeepsThePicture) {
  TestApp();
  TBitmap32 picture(20, 20);
  picture.Clear(Color32(10, 120, 30));
  TfImgEditor editor(nullptr);
  editor.show();
  editor.SetSource(&picture);
  editor.Document().Selection().SetRectangle(QPointF(2, 3), QPointF(9, 8), false);
  editor.CopyToWindow();
  TfImgView* view = editor.LastPictureWindow();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Picture().size(), QSize(7, 5));
  EXPECT_EQ(QColor(view->Picture().pixel(1, 1)), QColor(10, 120, 30));
  EXPECT_EQ(picture.Pixel(4, 4), Color32(10, 120, 30));
  EXPECT_EQ(editor.Document().Floating(), nullptr);

  auto* box = editor.findChild<QWidget*>(QStringLiteral("pbxPicture"));
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(view->OnDropBack);
  EXPECT_FALSE(view->OnDropBack(box->mapToGlobal(QPoint(-50, -50)), view->Picture()));
  EXPECT_TRUE(view->OnDropBack(box->mapToGlobal(QPoint(5, 5)), view->Picture()));
  ASSERT_NE(editor.Document().Floating(), nullptr);
  EXPECT_EQ(editor.Document().Floating()->Width(), 7);
  view->close();
}

// The palette's swatches set the brush colour; its first row is white and black.
TEST(ImageEdit, PaletteSwatchSetsTheColour) {
  TestApp();
  TBitmap32 picture(20, 20);
  picture.Clear(clWhite32);
  TfImgEditor editor(nullptr);
  editor.resize(900, 700);
  editor.show();
  editor.SetSource(&picture);
  auto* palette = editor.findChild<TNiceButtonsPanel*>(QStringLiteral("fPalette"));
  ASSERT_NE(palette, nullptr);
  palette->Rebuild();
  auto click = [&](int aId) {
    const QRect r = palette->FindButton(aId)->Rect;
    QTest::mouseClick(palette->viewport(), Qt::LeftButton, {}, r.center());
  };
  click(1);
  EXPECT_EQ(editor.Document().ColorRGB, clBlack32);
  click(9); // row 4, light
  const TColor32 light = editor.Document().ColorRGB;
  EXPECT_NE(light, clBlack32);
  EXPECT_GT(QColor::fromRgb(light).lightness(), 150);
  editor.FilterSlider(7)->SetValue(-100); // "Barevnost" -100: a grey palette
  click(9);
  const QColor grey = QColor::fromRgb(editor.Document().ColorRGB);
  EXPECT_EQ(grey.red(), grey.green());
  EXPECT_EQ(grey.green(), grey.blue());
}

// A narrow window folds the seven selection shapes into one button with "▼",
// which steps to the next shape; a wide one shows them all.
TEST(ImageEdit, NarrowToolBarFoldsTheSelectionShapes) {
  TestApp();
  TBitmap32 picture(40, 30);
  picture.Clear(clWhite32);
  TfImgEditor editor(nullptr);
  editor.show();
  editor.SetSource(&picture);
  auto* next = editor.findChild<QToolButton*>(QStringLiteral("bNextShape"));
  auto* compact = editor.findChild<QToolButton*>(QStringLiteral("bCreateSelection"));
  ASSERT_TRUE(next && compact);
  for (int width : {1800, 700}) {
    editor.resize(width, 600);
    QApplication::processEvents();
    editor.RelayoutToolBar();
    EXPECT_EQ(editor.CompactSelectionButtons(), width == 700) << width;
  }
  EXPECT_TRUE(next->isVisibleTo(&editor));
  next->click();
  next->click();
  EXPECT_EQ(editor.Tool(), TfImgEditor::itSelection);
  EXPECT_EQ(compact->text(), QStringLiteral("∆"));
  EXPECT_TRUE(compact->isChecked());
}

// Dragging a line point is one undo step once the line rests for 50 ms.
TEST(ImageEdit, DraggedLinePointIsOneUndoStep) {
  TestApp();
  TBitmap32 picture(200, 150);
  picture.Clear(clWhite32);
  TfImgEditor editor(nullptr);
  editor.resize(1000, 700);
  editor.show();
  editor.SetSource(&picture);
  editor.SetScaling(1);
  editor.SetTool(TfImgEditor::itLine, 1);
  auto* box = editor.findChild<QScrollArea*>(QStringLiteral("sbPicture"))->widget();
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(20, 20));
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(150, 100));
  QTest::qWait(120);
  const int before = editor.Document().UndoHistory().Count();
  QTest::mousePress(box, Qt::LeftButton, {}, QPoint(150, 100));
  for (int i = 1; i <= 20; ++i) {
    const QPointF at(150 + i, 100 + i / 2);
    QMouseEvent move(QEvent::MouseMove, at, box->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(box, &move);
  }
  QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(170, 110));
  QTest::qWait(120);
  EXPECT_EQ(editor.Document().UndoHistory().Count(), before + 1);
  ASSERT_EQ(editor.Document().Drawings().Count(), 1);
  // Points are kept as float fractions of the picture's size.
  auto point = [&] { return editor.Document().Drawings().Item(0)->GetWorldPoint(1); };
  EXPECT_LT(QLineF(point(), QPointF(170, 110)).length(), 0.01);
  editor.Undo();
  EXPECT_LT(QLineF(point(), QPointF(150, 100)).length(), 0.01);
}

// The preview is composed on the job queue and reaches the widget.
TEST(ImageEdit, PreviewArrivesFromTheBackground) {
  TestApp();
  TBitmap32 picture(300, 200);
  picture.Clear(Color32(30, 90, 200));
  TfImgEditor editor(nullptr);
  editor.resize(1000, 700);
  editor.show();
  editor.SetSource(&picture);
  editor.FilterSlider(0)->SetValue(255); // "Výplň barvou"
  const quint64 before = editor.PreviewTicket();
  for (int i = 0; i < 1000 && editor.PreviewTicket() == before; ++i) QTest::qWait(10);
  EXPECT_GT(editor.PreviewTicket(), before);
  // The preview of a tall picture takes only what the fifteen sliders leave
  // of the panel.
  TBitmap32 tall(200, 600);
  tall.Clear(Color32(30, 90, 200));
  editor.SetSource(&tall);
  const quint64 again = editor.PreviewTicket();
  editor.RequestPreview();
  for (int i = 0; i < 1000 && editor.PreviewTicket() == again; ++i) QTest::qWait(10);
  QApplication::processEvents();
  for (int i = 0; i < TfImgEditor::kFilterCount; ++i)
    EXPECT_GE(editor.FilterSlider(i)->height(), editor.FilterSlider(i)->sizeHint().height()) << i;
}

} // namespace

namespace {

// A picture with more pixels than the program takes is named with its size
// and offered reduced; declined, nothing is loaded and no second message comes.
TEST(ImageEdit, TooLargePictureIsNamedAndOfferedReduced) {
  TestApp();
  QTemporaryDir dir;
  const QString huge = dir.filePath(QStringLiteral("sken.png"));
  ASSERT_TRUE(WriteOversizedPng(huge));
  QStringList asked, warned;
  const TMessageHandlers saved =
      SetMessageHandlers({.Warning = [&](const QString& t) { warned << t; },
                          .Confirmation =
                              [&](const QString& t) {
                                asked << t;
                                return false;
                              }});
  TfImgEditor editor(nullptr);
  editor.SetStandalone();
  editor.show();
  EXPECT_FALSE(editor.LoadFile(huge));
  TBitmap32 picture(20, 20);
  picture.Clear(clWhite32);
  editor.SetSource(&picture);
  EXPECT_FALSE(editor.DropPicture(huge, QPointF(5, 5)));
  SetMessageHandlers(saved);
  ASSERT_EQ(asked.size(), 2);
  for (const QString& q : asked) {
    EXPECT_TRUE(q.contains(QStringLiteral("20\u00a0000 × 20\u00a0000"))) << q.toStdString();
    EXPECT_TRUE(q.contains(QStringLiteral("Zmenšit"))) << q.toStdString();
  }
  EXPECT_TRUE(warned.isEmpty());
  EXPECT_EQ(editor.Document().LayerCount(), 0);
}

// A photograph chosen "ze souboru" with more pixels than the program takes
// is named with its size, not taken silently into a blank frame.
TEST(ImageEdit, TooLargePhotographIsNotTakenSilently) {
  TEditorSandbox box;
  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  form->bNewClick();
  form->processTimers();
  const QString huge = box.Root() + QStringLiteral("Sken/babička.png");
  QDir().mkpath(QFileInfo(huge).absolutePath());
  ASSERT_TRUE(WriteOversizedPng(huge));
  box.OpenFileAnswer = huge;
  box.YesNoAnswer = false; // "Zmenšit?" declined
  const int questions = box.Questions;
  auto* fromFile = form->findChild<QToolButton*>(QStringLiteral("bFotoSoubor"));
  ASSERT_NE(fromFile, nullptr);
  fromFile->click();
  form->processTimers();
  EXPECT_EQ(box.Questions, questions + 1);
  const TDrawObject* photo = FindImageObject(*form->Painter(), NoticePhotoNumber);
  EXPECT_TRUE(!photo || photo->ImageName.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(form->Settings().ePathImages + QStringLiteral("/babička.png")));
}

// "Získat barvu z obrazovky" reads the screen, also another window's pixels.
TEST(ImageEdit, PickerTakesTheColourOfTheScreen) {
  TestApp();
  TBitmap32 picture(40, 30);
  picture.Clear(clWhite32);
  TfImgEditor editor(nullptr);
  editor.resize(900, 700);
  editor.show();
  editor.SetSource(&picture);
  QWidget other;
  other.setAutoFillBackground(true);
  QPalette green;
  green.setColor(QPalette::Window, QColor(20, 160, 60));
  other.setPalette(green);
  other.setGeometry(1000, 100, 120, 80);
  other.show();
  QApplication::processEvents();
  other.repaint();
  editor.SetTool(TfImgEditor::itPicker, 1);
  ASSERT_TRUE(editor.PickScreenColor(other.mapToGlobal(QPoint(60, 40))));
  EXPECT_EQ(editor.Document().ColorRGB, Color32(20, 160, 60));
  EXPECT_NE(editor.Tool(), TfImgEditor::itPicker) << "back to a brush";
}

// The undo and redo buttons never lie over "Sytost barvy - průhlednosti",
// however narrow the program's only window gets.
TEST(ImageEdit, ToolBarButtonsNeverOverlapTheAlphaSlider) {
  TestApp();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("fotka.png"));
  QImage photo(300, 200, QImage::Format_ARGB32);
  photo.fill(QColor(90, 90, 90));
  ASSERT_TRUE(photo.save(file));
  TfImgEditor editor(nullptr);
  editor.SetStandalone();
  editor.show();
  ASSERT_TRUE(editor.LoadFile(file));
  auto* alpha = editor.findChild<QWidget*>(QStringLiteral("nsAlpha"));
  ASSERT_NE(alpha, nullptr);
  for (int width : {1400, 1000, 800, 600}) {
    editor.resize(width, 700);
    QTest::qWait(80);
    editor.RelayoutToolBar();
    QApplication::processEvents();
    const QRect slider = alpha->geometry();
    for (const char* name : {"bUndo", "bRedo", "bColor", "bLoad", "bSaveToFile", "bSave"}) {
      auto* b = editor.findChild<QToolButton*>(QString::fromLatin1(name));
      ASSERT_NE(b, nullptr) << name;
      if (!b->isVisible()) continue;
      EXPECT_FALSE(b->geometry().intersects(slider))
          << name << " at width " << width << ": " << b->geometry().x() << " vs " << slider.x()
          << "+" << slider.width();
      EXPECT_LE(b->geometry().right(), editor.width()) << name << " at width " << width;
    }
  }
}

} // namespace

namespace {

// A gradient with a black scratch along y = 30 from x = 10 to 70.
TBitmap32 ScratchedGradient() {
  TBitmap32 picture(80, 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) picture.SetPixel(x, y, Color32(60 + 2 * x, 40 + 3 * y, 90));
  picture.FillRect(QRect(10, 29, 61, 3), clBlack32);
  return picture;
}

bool Healed(const TBitmap32& aPicture) {
  for (int x = 10; x <= 70; ++x) {
    const TColor32 c = aPicture.Pixel(x, 30);
    if (std::abs(int((c >> 16) & 0xFF) - (60 + 2 * x)) > 12 ||
        std::abs(int((c >> 8) & 0xFF) - 130) > 12)
      return false;
  }
  return true;
}

} // namespace

// The repair brush marks a scratch while it is dragged and, let go, fills the
// marks from the surroundings as one undo step; a selected spot is filled by
// the menu's "Vyplnit výběr z okolí".
TEST(ImageEdit, ScratchIsPaintedOverAndFilledFromItsSurroundings) {
  TestApp();
  TBitmap32 picture = ScratchedGradient();
  TfImgEditor editor(nullptr);
  editor.resize(1000, 700);
  editor.show();
  editor.SetSource(&picture);
  editor.SetScaling(1);
  auto* repair = editor.findChild<QToolButton*>(QStringLiteral("bRepairSmall"));
  ASSERT_NE(repair, nullptr);
  repair->click();
  ASSERT_EQ(editor.Tool(), TfImgEditor::itRepair);
  auto* box = editor.findChild<QScrollArea*>(QStringLiteral("sbPicture"))->widget();
  const int before = editor.Document().UndoHistory().Count();
  QTest::mousePress(box, Qt::LeftButton, {}, QPoint(9, 30));
  for (int x = 12; x <= 72; x += 6) {
    const QPointF at(x, 30);
    QMouseEvent move(QEvent::MouseMove, at, box->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(box, &move);
  }
  EXPECT_EQ(picture.Pixel(40, 30), clBlack32) << "nothing is filled while the stroke goes on";
  EXPECT_TRUE(editor.Document().HasRepairMarks());
  QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(72, 30));
  EXPECT_TRUE(Healed(picture));
  EXPECT_EQ(editor.Document().UndoHistory().Count(), before + 1);
  editor.Undo();
  EXPECT_EQ(picture.Pixel(40, 30), clBlack32);

  editor.Document().Selection().SetRectangle(QPointF(8, 26), QPointF(73, 34), false);
  QAction* fill = nullptr;
  for (QAction* a : editor.findChildren<QAction*>())
    if (a->text().startsWith(QStringLiteral("Vyplnit výběr z okolí"))) fill = a;
  ASSERT_NE(fill, nullptr);
  fill->trigger();
  EXPECT_TRUE(Healed(picture));
}

// "Oříznout na obličej": a group of three faces shows them to choose from; a
// click beside them keeps the choice open, a click on one crops round it to
// the frame's proportions at full resolution, and the undo brings the whole
// picture back with the cut selected.
TEST(ImageEdit, GroupPictureIsCroppedToTheFaceClicked) {
  TestApp();
  QImage image(1200, 600, QImage::Format_ARGB32);
  image.fill(QColor(110, 110, 110));
  {
    QPainter p(&image);
    for (const double x : {200.0, 600.0, 1000.0}) DrawFace(p, QPointF(x, 300), 160);
  }
  TBitmap32 picture;
  picture.AssignImage(image);
  TfImgEditor editor(nullptr);
  editor.resize(1000, 700);
  editor.show();
  editor.SetSource(&picture);
  editor.SetFrameAspect(0.5);
  auto* button = editor.findChild<QToolButton*>(QStringLiteral("bFaceCrop"));
  ASSERT_NE(button, nullptr);
  button->click();
  ASSERT_EQ(editor.FacesToChoose().size(), 3u);
  EXPECT_EQ(picture.Width(), 1200) << "nothing is cropped before the choice";
  // Numbered as they stand, left to right.
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(editor.FacesToChoose()[size_t(i)].center().x(), 200 + 400 * i, 40);
  EXPECT_FALSE(editor.ChooseFace(QPointF(400, 50)));
  ASSERT_EQ(editor.FacesToChoose().size(), 3u);
  ASSERT_TRUE(editor.ChooseFace(QPointF(1000, 300)));
  EXPECT_TRUE(editor.FacesToChoose().empty());
  EXPECT_NEAR(double(picture.Width()) / picture.Height(), 0.5, 0.01);
  // The face drawn at x = 1000 is in the middle of the cut (its skin there).
  EXPECT_EQ(picture.Pixel(picture.Width() / 2, picture.Height() * 42 / 100 + 10),
            Color32(225, 190, 165));
  editor.Undo();
  EXPECT_EQ(picture.Width(), 1200);
  EXPECT_TRUE(editor.Document().Selection().BoundsRect().contains(1000, 300));
}

// A picture without a face says so in Czech and stays as it was.
TEST(ImageEdit, PictureWithoutAFaceIsNotCropped) {
  TestApp();
  TBitmap32 picture(300, 200);
  picture.Clear(Color32(90, 140, 200));
  TfImgEditor editor(nullptr);
  editor.show();
  editor.SetSource(&picture);
  QString warned;
  const TMessageHandlers saved =
      SetMessageHandlers({.Warning = [&](const QString& aText) { warned = aText; }});
  EXPECT_FALSE(editor.CropToFace());
  SetMessageHandlers(saved);
  EXPECT_TRUE(warned.contains(QStringLiteral("obličej"))) << warned.toStdString();
  EXPECT_EQ(picture.Width(), 300);
}

// A right click on a filter slider takes its filter back to 0, on the brush's
// "Sytost barvy - průhlednosti" back to the 20 it starts with.
TEST(ImageEdit, RightClickResetsTheSliders) {
  TestApp();
  TBitmap32 picture(30, 20);
  picture.Clear(clWhite32);
  TfImgEditor editor(nullptr);
  editor.show();
  editor.SetSource(&picture);
  TNiceSlider* brightness = editor.FilterSlider(11);
  brightness->SetValue(120);
  ASSERT_EQ(editor.Document().Filters.Brightness, 120);
  QTest::mouseClick(brightness, Qt::RightButton, {}, QPoint(5, brightness->height() - 5));
  EXPECT_EQ(editor.Document().Filters.Brightness, 0);
  auto* alpha = editor.findChild<TNiceSlider*>(QStringLiteral("nsAlpha"));
  ASSERT_NE(alpha, nullptr);
  alpha->SetValue(200);
  ASSERT_EQ(editor.Document().BrushAlpha, 200);
  QTest::mouseClick(alpha, Qt::RightButton, {}, QPoint(5, alpha->height() - 5));
  EXPECT_EQ(editor.Document().BrushAlpha, 20);
}

// The menu's five "Sytost štětce" items set the brush's strength.
TEST(ImageEdit, BrushStrengthPresetsSetTheSlider) {
  TestApp();
  TBitmap32 picture(30, 20);
  picture.Clear(clWhite32);
  TfImgEditor editor(nullptr);
  editor.show();
  editor.SetSource(&picture);
  auto* menu = editor.findChild<QMenu*>(QStringLiteral("popMenu"));
  ASSERT_NE(menu, nullptr);
  const std::pair<const char*, int> presets[] = {{"Sytost štětce 1 %", 1},
                                                 {"Sytost štětce 10 %", 25},
                                                 {"Sytost štětce 33 %", 85},
                                                 {"Sytost štětce 75 %", 190},
                                                 {"Sytost štětce 100 %", 255}};
  for (const auto& [caption, value] : presets) {
    QAction* preset = nullptr;
    for (QAction* a : menu->actions())
      if (a->text() == QString::fromUtf8(caption)) preset = a;
    ASSERT_NE(preset, nullptr) << caption;
    preset->trigger();
    EXPECT_EQ(editor.Document().BrushAlpha, value) << caption;
    EXPECT_EQ(editor.findChild<TNiceSlider*>(QStringLiteral("nsAlpha"))->Value(), value);
  }
}

// The floating panel under a selection shows each caption whole.
TEST(ImageEdit, SelectionActionsShowTheirCaptionsWhole) {
  TestApp();
  TBitmap32 picture(400, 300);
  picture.Clear(clWhite32);
  TfImgEditor editor(nullptr);
  editor.resize(1000, 700);
  editor.show();
  editor.SetSource(&picture);
  editor.SetScaling(1);
  auto* box = editor.findChild<QScrollArea*>(QStringLiteral("sbPicture"))->widget();
  QTest::mousePress(box, Qt::LeftButton, {}, QPoint(20, 20));
  const QPointF to(120, 90);
  QMouseEvent move(QEvent::MouseMove, to, box->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(box, &move);
  QTest::mouseRelease(box, Qt::LeftButton, {}, to.toPoint());
  auto* actions = editor.findChild<TNiceButtonsPanel*>(QStringLiteral("fActions"));
  ASSERT_NE(actions, nullptr);
  QTRY_VERIFY(actions->isVisible());
  ASSERT_EQ(actions->Count(), 8);
  for (int i = 0; i < actions->Count(); ++i) {
    PNButton b = actions->GetButtonByIndex(i);
    const QString caption = actions->CaptionOf(b);
    EXPECT_GE(b->Rect.width(), actions->fontMetrics().horizontalAdvance(caption) + 6)
        << caption.toStdString();
  }
}
