// The " Editace " page driven through its real widgets: the property fields
// write to the selected items (and to the rendered sheet and the saved file),
// every change is one undo step, the add buttons place new items, and the
// quick-edit strip mirrors the big fields.
#include "ui_test_support.h"

#include "document/frame.h"
#include "document/kaleno_drawer.h"
#include "document/text_object.h"
#include "graphics/bitmap32.h"
#include "graphics/png_io.h"
#include "notice/document_commands.h"
#include "notice/notice_pictures.h"
#include "ui/controls/cis_buttons.h"
#include "ui/controls/nice_edit.h"
#include "ui/editor/fast_edit_panel.h"
#include "ui/editor/item_edit_panel.h"
#include "ui/editor/parte_form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QIcon>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr const char* kPropertyFields[] = {"eEditingX",
                                           "eEditingY",
                                           "eEditingHeight",
                                           "eEditingWidth",
                                           "eEditingColor",
                                           "eEditingAlpha",
                                           "eEditingName",
                                           "eEditingEditLayer",
                                           "eEditingPrimary",
                                           "eEditingSecondary",
                                           "eEditingPrimaryFont",
                                           "eEditingSecondaryFont",
                                           "eEditingInSize",
                                           "eEditingOutSize",
                                           "eEditingZOrder",
                                           "eEditingImageName",
                                           "eEditingAlignment",
                                           "eEditingPrimaryStyle",
                                           "eEditingSecondaryStyle",
                                           "eEditingAngle"};

class EditPage : public ::testing::Test {
protected:
  void SetUp() override {
    form = ShowEditor(box);
    ASSERT_TRUE(form);
    form->Commands().SetNewKalenoPending(false);
    ASSERT_TRUE(form->LoadFromFile(box.Sample(), false));
    form->SetActivePage(pgEditor);
    form->processTimers();
    ASSERT_TRUE(Drawer().Editing());
  }

  TKalenoDrawer& Drawer() { return *form->Painter(); }
  TNiceEdit* Field(const char* aName) {
    return form->EditPanel()->Field(QString::fromLatin1(aName));
  }

  // Replaces the text of a field as a user would, and lets its delayed change run.
  void Type(TNiceEdit* aField, const QString& aText) {
    aField->LineBox()->setFocus();
    aField->LineBox()->selectAll();
    QTest::keyClicks(aField->LineBox(), aText);
    QTest::qWait(300);
    form->processTimers();
  }

  // Chooses an item in "Aktuální prvek" as the user does.
  void Choose(TDrawObject* aItem) {
    TNiceEdit* list = Field("eEditingItem");
    const QString name = aItem->DisplayName().left(64);
    const int i = int(list->Items().indexOf(name));
    ASSERT_GT(i, 0) << name.toStdString();
    list->SetItemIndex(i);
    // The list reacts after its delay, later on a busy machine.
    const bool chosen = QTest::qWaitFor(
        [&] {
          form->processTimers();
          return Drawer().FirstSelected() == aItem;
        },
        10000);
    ASSERT_TRUE(chosen) << name.toStdString();
  }

  TDrawObject* FirstTextItem() {
    for (TDrawObject* item : Drawer().DrawList())
      if (item->ClassType() == TTextObject::StaticClass() &&
          item->LayerIndex == Drawer().EditingLayer() && !item->PrimaryCaption.isEmpty())
        return item;
    return nullptr;
  }

  // Reddish pixels of the rendered sheet (half size) inside the item's rectangle.
  int RedPixels(const TDrawObject& aItem) {
    TBitmap32 sheet;
    Drawer().InitOutputPrinting();
    Drawer().RenderSheetTo(sheet, Drawer().InnerWidth() / 2, clWhite32, true);
    Drawer().FinishOutputPrinting();
    const QRect r = QRect(int(aItem.X / 2), int(aItem.Y / 2), int(aItem.Width / 2) + 1,
                          int(aItem.Height / 2) + 1)
                        .intersected(QRect(0, 0, sheet.Width(), sheet.Height()));
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) {
        const TColor32 c = sheet.Pixel(x, y);
        if (RedComponent(c) > 150 && GreenComponent(c) < 90 && BlueComponent(c) < 90) ++count;
      }
    return count;
  }

  TEditorSandbox box;
  std::unique_ptr<TfParteForm> form;
};

TEST_F(EditPage, WithoutSelectionEveryFieldIsDisabledAndEmpty) {
  Choose(FirstTextItem());
  EXPECT_TRUE(Field("eEditingX")->isEnabled());
  EXPECT_FALSE(Field("eEditingPrimary")->DisplayText().isEmpty());

  Drawer().SelectNone();
  form->processTimers();
  for (const char* name : kPropertyFields) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Field(name)->isEnabled());
    EXPECT_TRUE(Field(name)->DisplayText().isEmpty());
  }
  EXPECT_EQ(Field("eEditingItem")->ItemIndex(), 0);
  EXPECT_FALSE(form->EditPanel()->DeleteButton()->isEnabled());
}

TEST_F(EditPage, TextAndColourReachSheetAndFileAndUndoOneStepEach) {
  TDrawObject* item = FirstTextItem();
  ASSERT_TRUE(item);
  const int index = Drawer().DrawList().IndexOf(item);
  const QString oldText = item->PrimaryCaption;
  const TColor32 oldColor = item->Color;
  Choose(item);
  EXPECT_EQ(Field("eEditingPrimary")->DisplayText(), oldText);
  const int before = RedPixels(*item);

  const int states = form->Commands().UndoStates().Count();
  Type(Field("eEditingPrimary"), QStringLiteral("Pokus Novak"));
  EXPECT_EQ(item->PrimaryCaption, QStringLiteral("Pokus Novak"));
  // Eleven keys, one change of the document.
  EXPECT_EQ(form->Commands().UndoStates().Count(), states + 1);

  // Saved right after typing, before the field's delay has passed: the save
  // takes the typed colour, and the delayed change does not count twice.
  TNiceEdit* color = Field("eEditingColor");
  color->LineBox()->setFocus();
  color->LineBox()->selectAll();
  QTest::keyClicks(color->LineBox(), QStringLiteral("255")); // $0000FF: red
  const QString file = box.Root() + QStringLiteral("upraveno.kaleno");
  ASSERT_TRUE(form->SaveToFile(file, true, false));
  EXPECT_EQ(item->Color, SetAlpha(0xFFFF0000u, AlphaComponent(oldColor)));
  QTest::qWait(300);
  form->processTimers();
  EXPECT_EQ(form->Commands().UndoStates().Count(), states + 2);
  EXPECT_GT(RedPixels(*item), before + 50);

  TKalenoDrawer reloaded;
  ASSERT_TRUE(reloaded.LoadFromFile(file));
  ASSERT_GT(reloaded.DrawList().Count(), index);
  EXPECT_EQ(reloaded.DrawList()[index]->PrimaryCaption, QStringLiteral("Pokus Novak"));
  EXPECT_EQ(reloaded.DrawList()[index]->Color, item->Color);

  form->bUndoClick();
  EXPECT_EQ(Drawer().DrawList()[index]->Color, oldColor);
  EXPECT_EQ(Drawer().DrawList()[index]->PrimaryCaption, QStringLiteral("Pokus Novak"));
  form->bUndoClick();
  EXPECT_EQ(Drawer().DrawList()[index]->PrimaryCaption, oldText);
}

TEST_F(EditPage, TypedValueGoesToTheItemsSelectedWhenTypingBegan) {
  std::vector<TDrawObject*> texts;
  for (TDrawObject* item : Drawer().DrawList())
    if (item->LayerIndex == Drawer().EditingLayer()) texts.push_back(item);
  ASSERT_GE(texts.size(), 2u);
  const double otherX = texts[1]->X;
  Choose(texts[0]);
  TNiceEdit* x = Field("eEditingX");
  x->LineBox()->setFocus();
  x->LineBox()->selectAll();
  QTest::keyClicks(x->LineBox(), QStringLiteral("321"));
  // Another item is chosen on the canvas before the delay has passed.
  Drawer().SelectNone();
  Drawer().ChangeSelection(texts[1]);
  QTest::qWait(300);
  form->processTimers();
  EXPECT_EQ(texts[0]->X, 321);
  EXPECT_EQ(texts[1]->X, otherX);
  EXPECT_EQ(Drawer().FirstSelected(), texts[1]);
}

TEST_F(EditPage, AddButtonsPlaceNewItemsAndDeleteAsks) {
  Drawer().SelectNone();
  form->processTimers();
  const int count = Drawer().DrawList().Count();
  QAbstractButton* addText = form->CommandButton(u"bAddText");
  ASSERT_TRUE(addText);

  // Nothing selected, the mouse never over the canvas: at 200, 200, opaque
  // black, with a text to write over in a box that holds it.
  QTest::mouseClick(addText, Qt::LeftButton);
  ASSERT_EQ(Drawer().DrawList().Count(), count + 1);
  TDrawObject* first = Drawer().FirstSelected();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->ClassType(), TTextObject::StaticClass());
  EXPECT_EQ(QPointF(first->X, first->Y), QPointF(200, 200));
  EXPECT_EQ(first->PrimaryCaption, QStringLiteral("Nový text"));
  EXPECT_GT(first->Width, first->Height);
  EXPECT_EQ(first->Color, clBlack32);
  EXPECT_EQ(first->LayerIndex, Drawer().EditingLayer());
  first->PrimaryCaption = QStringLiteral("kopie");

  // With a text item selected the new one copies it 10 right and down.
  QTest::mouseClick(addText, Qt::LeftButton);
  TDrawObject* copy = Drawer().FirstSelected();
  ASSERT_NE(copy, first);
  EXPECT_EQ(QPointF(copy->X, copy->Y), QPointF(210, 210));
  EXPECT_EQ(copy->PrimaryCaption, QStringLiteral("kopie"));

  // A line of another class keeps its own shape.
  QTest::mouseClick(form->CommandButton(u"bAddHorizontal"), Qt::LeftButton);
  TDrawObject* line = Drawer().FirstSelected();
  ASSERT_EQ(line->ClassType(), THorizontalLine::StaticClass());
  EXPECT_NE(QSizeF(line->Width, line->Height), QSizeF(100, 100));

  form->processTimers();
  QAbstractButton* del = form->CommandButton(u"bDelete");
  ASSERT_TRUE(del->isEnabled());
  box.YesNoAnswer = false;
  QTest::mouseClick(del, Qt::LeftButton);
  EXPECT_EQ(Drawer().DrawList().Count(), count + 3);
  box.YesNoAnswer = true;
  QTest::mouseClick(del, Qt::LeftButton);
  EXPECT_EQ(Drawer().DrawList().Count(), count + 2);
  EXPECT_EQ(box.Questions, 2);

  // On the background paper nothing is added; the layer list opens instead.
  Field("eEditingLayer")->SetText(QStringLiteral("0"));
  // The field reports its change after a quiet moment, later on a busy machine.
  for (int waited = 0; Drawer().EditingLayer() != 0 && waited < 5000; waited += 50) {
    QTest::qWait(50);
    form->processTimers();
  }
  ASSERT_EQ(Drawer().EditingLayer(), 0);
  QTest::mouseClick(addText, Qt::LeftButton);
  EXPECT_EQ(Drawer().DrawList().Count(), count + 2);
  EXPECT_TRUE(Field("eEditingLayer")->DroppedDown());
}

TEST_F(EditPage, QuickStripMirrorsTheSelectedItem) {
  form->SetFastPanelShown(true);
  TDrawObject* item = FirstTextItem();
  Choose(item);
  TFastEditPanel* strip = form->FastEditPanel();
  ASSERT_TRUE(strip->isVisible());
  EXPECT_EQ(strip->eFastInput1->DisplayText(), item->PrimaryCaption);
  EXPECT_FALSE(strip->eFastInput3->isVisible()); // a text item shows no picture name
  EXPECT_TRUE(
      strip->eFastInput1->Caption().contains(QString::asprintf("%.0fx%.0f | ", item->X, item->Y)));

  Type(strip->eFastColor, QStringLiteral("#00FF00")); // green
  EXPECT_EQ(item->Color & 0x00FFFFFFu, 0x0000FF00u);
  EXPECT_EQ(Field("eEditingColor")->DisplayText(), QStringLiteral("#00FF00"));

  form->SetFastPanelShown(false);
  EXPECT_FALSE(strip->isVisible());
}

TEST_F(EditPage, FontFieldFollowsItsStyleFieldAndTheFontDialog) {
  TDrawObject* item = FirstTextItem();
  Choose(item);
  TNiceEdit* style = Field("eEditingPrimaryStyle");
  TNiceEdit* font = Field("eEditingPrimaryFont");

  style->SetText(QStringLiteral("Titul"));
  QTest::qWait(300);
  form->processTimers();
  EXPECT_EQ(item->PrimaryFontStyle, QStringLiteral("Titul"));
  EXPECT_FALSE(font->isEnabled());
  EXPECT_EQ(font->DisplayText(), QStringLiteral("dle šablony"));

  style->SetText(QString());
  QTest::qWait(300);
  form->processTimers();
  EXPECT_TRUE(item->PrimaryFontStyle.isEmpty());
  ASSERT_TRUE(font->isEnabled());

  ItemEditDialogs().ChooseFont = [](QWidget*, const TFont& aFont) -> std::optional<TFont> {
    TFont chosen = aFont;
    chosen.Name = QStringLiteral("Liberation Serif");
    chosen.Size = 31;
    return chosen;
  };
  font->PressButton(font->CisButtons()[0]);
  ItemEditDialogs() = TItemEditDialogs();
  form->processTimers();
  EXPECT_EQ(item->PrimaryFont.Name, QStringLiteral("Liberation Serif"));
  EXPECT_EQ(item->PrimaryFont.Size, 31);
  EXPECT_EQ(font->DisplayText(), QStringLiteral("31 - Liberation Serif"));
}

TEST_F(EditPage, FieldsShowWholeNumbersTheColourAsSwatchAndHexAndTheItemsFont) {
  TDrawObject* item = FirstTextItem();
  ASSERT_TRUE(item);
  item->SetBounds(279.5, 100.25, 300.5, 60.75);
  item->Color = 0xFF701F2Fu;
  item->PrimaryFontStyle.clear();
  item->PrimaryFont.Name = QStringLiteral("Times New Roman");
  item->PrimaryFont.Size = 36;
  item->PrimaryFont.Style = fsBold | fsItalic;
  Choose(item);

  const struct {
    const char* Field;
    const char* Shown;
  } numbers[] = {{"eEditingX", "280"},
                 {"eEditingY", "100"},
                 {"eEditingWidth", "300"},
                 {"eEditingHeight", "61"}};
  for (const auto& n : numbers)
    EXPECT_EQ(Field(n.Field)->DisplayText(), QString::fromLatin1(n.Shown)) << n.Field;

  // The colour as #RRGGBB beside a swatch of it; #RRGGBB is taken when typed,
  // an unreadable colour changes nothing and the field tells how to write it.
  TNiceEdit* colour = Field("eEditingColor");
  EXPECT_EQ(colour->DisplayText(), QStringLiteral("#701F2F"));
  auto swatch = [&] {
    const QIcon icon = colour->ButtonByStyle(bsColor)->icon();
    return icon.isNull() ? QColor() : QColor(icon.pixmap(12, 12).toImage().pixel(6, 6));
  };
  EXPECT_EQ(swatch(), QColor(0x70, 0x1F, 0x2F));
  Type(colour, QStringLiteral("#102030"));
  EXPECT_EQ(item->Color, 0xFF102030u);
  EXPECT_EQ(swatch(), QColor(0x10, 0x20, 0x30));
  Type(colour, QStringLiteral("modra"));
  EXPECT_EQ(item->Color, 0xFF102030u);
  EXPECT_TRUE(colour->CaptionOptions().InnerCaption.contains(QStringLiteral("#RRGGBB")));

  // The font dialog opens on the item's face, style and size.
  QFont started;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget())) {
      started = dialog->currentFont();
      dialog->reject();
    }
  });
  poll.start(20);
  TNiceEdit* font = Field("eEditingPrimaryFont");
  ASSERT_TRUE(font->isEnabled());
  font->PressButton(font->CisButtons()[0]);
  poll.stop();
  EXPECT_EQ(started.family(), QFontInfo(QFont(QStringLiteral("Times New Roman"))).family());
  EXPECT_TRUE(started.bold());
  EXPECT_TRUE(started.italic());
  EXPECT_EQ(started.pointSize(), 36);
  EXPECT_EQ(item->PrimaryFont.Name, QStringLiteral("Times New Roman")); // cancelled
}

TEST_F(EditPage, DragOnTheCanvasIsOneUndoStep) {
  TDrawObject* item = FirstTextItem();
  Choose(item);
  QTest::qWait(600); // the click that opened the page is no edit
  const QPoint at = Drawer().DocumentToWindow(item->DrawRectangle()).center();
  const double x = item->X;
  const int states = form->Commands().UndoStates().Count();

  Drawer().MouseDown(TMouseButton::mbLeft, 0, at.x(), at.y());
  Drawer().MouseMove(0, at.x() + 30, at.y());
  QTest::qWait(100);
  form->processTimers(); // the state timer comes due while the button is held
  EXPECT_NE(item->X, x);
  EXPECT_EQ(form->Commands().UndoStates().Count(), states);
  Drawer().MouseMove(0, at.x() + 60, at.y());
  Drawer().MouseUp(TMouseButton::mbLeft, 0, at.x() + 60, at.y());
  form->processTimers();
  EXPECT_EQ(form->Commands().UndoStates().Count(), states + 1);
  EXPECT_EQ(Field("eEditingX")->DisplayText(), QString::number(item->X));
}

} // namespace

// A copy of a picture place made with "Obrázek" is the user's own item, and
// "ze souboru" on the picture field copies the file into the pictures folder,
// so the design keeps its picture after the original file is moved.
TEST_F(EditPage, PictureFromAFileIsCopiedInAndAHandAddedPictureIsNoPlace) {
  TDrawObject* symbol = FindImageObject(Drawer(), 1);
  ASSERT_TRUE(symbol);
  const QString symbolPicture = symbol->ImageName;
  Drawer().SetEditingLayer(symbol->LayerIndex);
  Drawer().SelectNone();
  Drawer().ChangeSelection(symbol);
  form->processTimers();
  QTest::mouseClick(form->CommandButton(u"bAddImage"), Qt::LeftButton);
  TDrawObject* logo = Drawer().FirstSelected();
  ASSERT_TRUE(logo);
  ASSERT_NE(logo, symbol);
  EXPECT_EQ(PictureSlotOf(*logo), 0);
  EXPECT_EQ(FindImageObject(Drawer(), 1), symbol);
  form->processTimers();

  auto* fromFile =
      Field("eEditingImageName")->findChild<TCisButton*>(QStringLiteral("bEditingImageFile"));
  ASSERT_TRUE(fromFile);
  EXPECT_EQ(fromFile->Hint(), QStringLiteral("ze souboru"));
  TBitmap32 pixels(6, 3);
  pixels.Clear(0xFF0000C0u);
  const QString outside = box.Root() + QStringLiteral("Firma/logo_firmy.png");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(outside).absolutePath()));
  ASSERT_TRUE(SavePNG(outside, pixels, true));
  box.OpenFileAnswer = outside;
  fromFile->click();
  form->processTimers();
  EXPECT_EQ(logo->ImageName, QStringLiteral("logo_firmy.png"));
  EXPECT_EQ(symbol->ImageName, symbolPicture);
  ASSERT_TRUE(QFile::remove(outside));
  EXPECT_FALSE(form->PictureFiles().GetImageFileName(logo->ImageName).isEmpty());

  // A path typed to a file outside the folders is taken the same way.
  const QString typed = box.Root() + QStringLiteral("Firma/podpis.png");
  ASSERT_TRUE(SavePNG(typed, pixels, true));
  Type(Field("eEditingImageName"), typed);
  EXPECT_EQ(logo->ImageName, QStringLiteral("podpis.png"));
  EXPECT_TRUE(QFileInfo(form->Settings().ePathImages + QStringLiteral("/podpis.png")).isFile());
}
