// The two background pictures of step "Vzhled" on the form, the grid of the
// editing canvas, and archiving unused pictures from the editor's menu.
#include "ui_test_support.h"

#include "base/data_folders.h"
#include "document/kaleno_drawer.h"
#include "graphics/bitmap32.h"
#include "graphics/png_io.h"
#include "notice/canvas_grid.h"
#include "notice/document_commands.h"
#include "ui/controls/nice_edit.h"
#include "ui/editor/parte_form.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Creates the folder when needed and saves a single-colour PNG, returning the path so calls can be
// used inline. It uses EXPECT because a fatal ASSERT cannot be used in a function that returns a
// value.
QString WritePicture(const QString& aFile, int aWidth, int aHeight, TColor32 aColor) {
  QDir().mkpath(QFileInfo(aFile).absolutePath());
  TBitmap32 b(aWidth, aHeight);
  b.Clear(aColor);
  EXPECT_TRUE(SavePNG(aFile, b, false));
  return aFile;
}

// Share of the picture's pixels that are clearly blue.
double BlueShare(const TBitmap32& aPicture, QSize aSize) {
  // Only the top-left aSize area is scanned, so a caller can pass the window size for a larger
  // buffer. A pixel counts when its blue exceeds its red by more than 60, and the result is a
  // share between 0 and 1.
  int blue = 0;
  for (int y = 0; y < aSize.height(); ++y)
    for (int x = 0; x < aSize.width(); ++x) {
      const TColor32 c = aPicture.Pixel(x, y);
      if (int(BlueComponent(c)) - int(RedComponent(c)) > 60) ++blue;
    }
  return double(blue) / (aSize.width() * aSize.height());
}

struct TBackgroundForm : ::testing::Test {
  // Builds the form in the constructor. Its initializer uses box.Root(), which works only because
  // box is declared before form and is therefore constructed first.
  TBackgroundForm() : form(nullptr, box.Root()) {
    form.resize(1300, 900);
    form.show();
    // EXPECT is used rather than ASSERT because GoogleTest's fatal assertions cannot be used in a
    // constructor.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.Commands().SetNewKalenoPending(false);
    EXPECT_TRUE(form.TakeOverDesign(box.Sample()));
    form.processTimers();
  }
  // Looks the child up by object name and reports a missing name as a failure that includes the
  // name.
  template <class T> T* Child(const char* aName) {
    T* child = form.findChild<T*>(QString::fromLatin1(aName));
    EXPECT_NE(child, nullptr) << aName;
    return child;
  }
  TEditorSandbox box;
  TfParteForm form;
};

TEST_F(TBackgroundForm, ScreenOnlyPictureIsShownReducedAndNeverPrinted) {
  const QString file =
      WritePicture(box.Root() + QStringLiteral("podklad.png"), 1600, 1200, clBlue32);
  auto* field = Child<TNiceEdit>("eDesignBackground");
  auto* slider = Child<QSlider>("nsBackgroundTransparency");
  auto* label = Child<QLabel>("lbImageLoading");
  EXPECT_FALSE(slider->isVisible());
  field->SetText(file);
  // Loaded on a background job, handed back to the form's thread.
  QTRY_VERIFY_WITH_TIMEOUT(form.BackgroundImage() != nullptr, 5000);
  // 1200x900 keeps the file's 4:3 ratio at three quarters of its 1600x1200 size.
  EXPECT_EQ(form.BackgroundImage()->Size(), QSize(1200, 900));
  form.processTimers();
  EXPECT_EQ(label->text(), QStringLiteral("Průhlednost obrázku:"));
  EXPECT_TRUE(slider->isVisible());
  EXPECT_TRUE(slider->isEnabled());
  EXPECT_EQ(slider->value(), 100);

  TKalenoDrawer& drawer = *form.Painter();
  const QSize window(300, 424);
  TBitmap32 screen;
  drawer.RequestFullRedraw();
  // A 300x424 window matches the paper's ratio, since 2100:2970 scaled to 300 wide is about 424.
  // At least 30% of it must be blue.
  drawer.PaintFitted(screen, window, QRect());
  EXPECT_GT(BlueShare(screen, window), 0.3);

  TBitmap32 output;
  drawer.InitOutputPrinting();
  // The output is rendered between InitOutputPrinting and FinishOutputPrinting. No blue pixels in
  // it shows that this picture appears on screen only.
  ASSERT_TRUE(drawer.RenderSheetTo(output, 300, clWhite32, true));
  drawer.FinishOutputPrinting();
  EXPECT_EQ(BlueShare(output, output.Size()), 0.0);

  field->SetText(QString());
  // Waits for the field's delayed change to fire before the form's timers are run.
  QTest::qWait(300); // the field's delayed change
  form.processTimers();
  EXPECT_EQ(form.BackgroundImage(), nullptr);
  EXPECT_EQ(label->text(), QString());
}

TEST_F(TBackgroundForm, PrintUnderPictureTravelsWithTheDocument) {
  const QString file =
      WritePicture(box.Root() + QStringLiteral("Images/papir.png"), 40, 60, clRed32);
  auto* field = Child<TNiceEdit>("eDesignBackPrint");
  auto* slider = Child<QSlider>("nsBackPrintTransparency");
  // The slider is set before the file name, so the painter is expected to take alpha 60 together
  // with the picture.
  slider->setValue(60);
  field->SetText(file);
  QTest::qWait(300);
  form.processTimers();
  EXPECT_EQ(form.Painter()->fBackgroundImageName, file);
  EXPECT_EQ(form.Painter()->fBackgroundImageAlpha, 60);
  EXPECT_TRUE(slider->isVisible());
  EXPECT_EQ(Child<QLabel>("lbImageLoadingBackPrint")->text(),
            QStringLiteral("Sytost (průhlednost) obrázku:"));

  const QString saved = box.Root() + QStringLiteral("s_podkladem.kaleno");
  ASSERT_TRUE(form.SaveToFile(saved, true, false));
  // Loading the sample clears the field and the painter's name. This shows that the later reload
  // restores them from the saved file and not from leftover state.
  ASSERT_TRUE(form.LoadFromFile(box.Sample(), false));
  form.processTimers();
  EXPECT_EQ(field->Text(), QString());
  EXPECT_EQ(form.Painter()->fBackgroundImageName, QString());

  ASSERT_TRUE(form.LoadFromFile(saved, false));
  form.processTimers();
  EXPECT_EQ(field->Text(), file);
  EXPECT_EQ(slider->value(), 60);
  EXPECT_EQ(form.Painter()->fBackgroundImageAlpha, 60);
}

TEST_F(TBackgroundForm, GridFollowsTheSettingOnTheEditingPage) {
  TKalenoDrawer& drawer = *form.Painter();
  TBitmap32 window;
  // Counts pixels of the minor grid colour along row 2950 of the drawer's buffer, near the bottom
  // edge of the 2970-high sheet.
  auto minorLinePixels = [&] {
    int pixels = 0;
    const TBitmap32& buffer = drawer.Buffer();
    for (int x = 0; x < drawer.InnerWidth(); ++x)
      if (buffer.Pixel(x, 2950) == GridMinorColor) ++pixels;
    return pixels;
  };
  auto paint = [&] {
    form.processTimers();
    drawer.RequestFullRedraw();
    drawer.PaintFitted(window, QSize(1100, 1556), QRect());
    return minorLinePixels();
  };
  form.Settings().miShowGridChecked = true;
  // The grid setting is on, yet the data pages still draw no grid.
  EXPECT_EQ(paint(), 0) << "the data pages show a preview without a grid";

  form.SetActivePage(pgEditor);
  EXPECT_GT(paint(), 50);
  // On the editing page with the grid on, the drawer's grid width is 20; with the grid off it ends
  // at 5.
  EXPECT_EQ(drawer.fGridWidth, 20);
  // Zooming out only rescales the finished buffer; the next refresh notices
  // that the grid must now show the hundreds only.
  drawer.PaintFitted(window, QSize(600, 849), QRect());
  form.DoRefresh();
  drawer.PaintFitted(window, QSize(600, 849), QRect());
  EXPECT_EQ(minorLinePixels(), 0);

  form.Settings().miShowGridChecked = false;
  EXPECT_EQ(paint(), 0);
  EXPECT_EQ(drawer.fGridWidth, 5);
}

TEST_F(TBackgroundForm, UnusedPicturesGoToTheArchive) {
  const QString images = form.Settings().ePathImages;
  // Kříž_Trojlistý.PNG is expected to stay in the images folder, while the picture in the
  // subfolder stary is expected to move.
  WritePicture(images + QStringLiteral("/Kříž_Trojlistý.PNG"), 4, 4, clBlack32);
  WritePicture(images + QStringLiteral("/stary/nepouzity.jpg.png"), 4, 4, clBlack32);
  QAction* action = form.MainPopup()->findChild<QAction*>(QStringLiteral("miClearImagesFolder"));
  ASSERT_NE(action, nullptr);

  // Answering No to the first question ends the run after one question, with nothing moved.
  box.YesNoAnswer = false;
  action->trigger();
  EXPECT_EQ(box.Questions, 1);
  EXPECT_TRUE(QFileInfo::exists(images + QStringLiteral("/stary/nepouzity.jpg.png")));

  box.YesNoAnswer = true;
  action->trigger();
  // Questions keeps counting across runs: 1 from the declined run plus 2 now makes 3.
  EXPECT_EQ(box.Questions, 3); // the question and the count to confirm
  EXPECT_EQ(box.Warnings, 0);
  EXPECT_TRUE(QFileInfo::exists(images + QStringLiteral("/Kříž_Trojlistý.PNG")));
  EXPECT_FALSE(QFileInfo::exists(images + QStringLiteral("/stary/nepouzity.jpg.png")));
  const QStringList archives =
      QDir(DataFolder()).entryList({QStringLiteral("ARCHIV*")}, QDir::Dirs);
  // Exactly one ARCHIV* folder is created in the data folder. The file from the subfolder lands at
  // that folder's top level.
  ASSERT_EQ(archives.size(), 1);
  EXPECT_TRUE(QFileInfo::exists(DataFolder() + archives[0] + QStringLiteral("/nepouzity.jpg.png")));

  // A document that cannot be read stops the next run before anything moves.
  WritePicture(images + QStringLiteral("/dalsi.png"), 4, 4, clBlack32);
  QFile broken(box.Root() + QStringLiteral("Vzory/poskozeny.kaleno"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  // Writes a truncated XML fragment into the Vzory folder so the document cannot be read.
  broken.write("<RuzozaIcon><Item");
  broken.close();
  action->trigger();
  // One warning is raised, and dalsi.png stays in place.
  EXPECT_EQ(box.Warnings, 1);
  EXPECT_TRUE(QFileInfo::exists(images + QStringLiteral("/dalsi.png")));
}

} // namespace
