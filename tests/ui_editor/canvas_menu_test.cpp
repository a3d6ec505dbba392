// The canvas menu of the editor, its clipboard, the double-click on an item
// and the font styles page, driven through the form's own actions.
#include "ui_test_support.h"

#include "base/data_folders.h"
#include "document/image_object.h"
#include "document/item_arrangement.h"
#include "document/kaleno_drawer.h"
#include "document/text_object.h"
#include "graphics/bitmap32.h"
#include "notice/document_commands.h"
#include "ui/controls/nice_edit.h"
#include "ui/editor/canvas_edit_dialogs.h"
#include "ui/editor/font_styles_page.h"
#include "ui/editor/item_edit_panel.h"
#include "ui/editor/paper_view.h"
#include "ui/editor/parte_form.h"
#include "ui/editor/value_field_widget.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// An editor on the page " Editace " with an empty document.
std::unique_ptr<TfParteForm> EditingForm(TEditorSandbox& aBox) {
  auto form = ShowEditor(aBox);
  EXPECT_TRUE(form);
  // Starting a new document and switching to the item editing page puts the drawer into editing
  // mode; the timers are run so the deferred page switch has taken effect before Editing() is
  // checked.
  form->bNewClick(); // a new document: the first undo state
  form->SetActivePage(pgEditor);
  form->processTimers();
  EXPECT_TRUE(form->Painter()->Editing());
  return form;
}

// Adds a 600×120 text item at the given place. The selection is cleared before and after, so the
// new item ends up unselected and each test chooses its selection explicitly with Select.
TDrawObject* AddText(TfParteForm& aForm, double aX, double aY, const QString& aText) {
  TKalenoDrawer& d = *aForm.Painter();
  d.SelectNone();
  TDrawObject* item = AddClassedItem(d, TTextObject::StaticClass());
  item->SetBounds(aX, aY, 600, 120);
  item->PrimaryCaption = aText;
  d.SelectNone();
  return item;
}

// Selects exactly the given items in the given order; the align test relies on this order, since
// the first item passed becomes the first selected.
void Select(TfParteForm& aForm, std::initializer_list<TDrawObject*> aItems) {
  aForm.Painter()->SelectNone();
  for (TDrawObject* item : aItems) aForm.Painter()->ChangeSelection(item);
}

// The ASSERT only leaves this helper, not the calling test, so a missing action is reported and
// the test then goes on.
void Trigger(TfParteForm& aForm, const char* aAction) {
  QAction* a = aForm.CanvasAction(QString::fromLatin1(aAction));
  ASSERT_NE(a, nullptr) << aAction;
  a->trigger();
}

// Renders the whole sheet on white into a local bitmap. The image is copied out so it can be
// compared after the bitmap is gone.
QImage Sheet(TfParteForm& aForm) {
  TBitmap32 sheet;
  aForm.Painter()->RenderSheetTo(sheet, 420, clWhite32, true);
  return sheet.Image().copy();
}

} // namespace

// Each row of the table gives an action's enabled state with 0, 1 and 2 items selected; the loop
// builds each selection in turn and refreshes the menu before checking every row.
TEST(CanvasMenu, ItemsAreEnabledByTheSelection) {
  TEditorSandbox box;
  auto form = EditingForm(box);
  TDrawObject* a = AddText(*form, 100, 100, QStringLiteral("A"));
  TDrawObject* b = AddText(*form, 100, 400, QStringLiteral("B"));

  struct TCase {
    const char* Action;
    bool None, One, Two; // enabled with 0, 1, 2 selected items
  } const kCases[] = {{"miSelections", false, true, true},   {"miMoveItems", false, true, true},
                      {"miCenter", false, true, true},       {"miUngroup", false, true, true},
                      {"miClipCopy", false, true, true},     {"miGroup", false, false, true},
                      {"miAlignTops", false, false, true},   {"miClipPaste", true, true, true},
                      {"miClipRemove", true, true, true},    {"miShowGrid", true, true, true},
                      {"miScanPicture", false, false, false}};
  const std::vector<std::vector<TDrawObject*>> selections = {{}, {a}, {a, b}};
  for (size_t n = 0; n < selections.size(); ++n) {
    form->Painter()->SelectNone();
    for (TDrawObject* item : selections[n]) form->Painter()->ChangeSelection(item);
    // The menu's enabled states are refreshed here, as they would be before the popup is shown, so
    // the checks read the state for this selection.
    form->popEditorPopup();
    for (const TCase& c : kCases) {
      // n indexes the selections above, so n picks the None, One or Two column of the row.
      const bool expected = n == 0 ? c.None : n == 1 ? c.One : c.Two;
      EXPECT_EQ(form->CanvasAction(QString::fromLatin1(c.Action))->isEnabled(), expected)
          << c.Action << " with " << n << " selected";
    }
  }
  // Undo follows its button: nothing done yet, nothing to undo.
  EXPECT_FALSE(form->CanvasAction(u"miUndo")->isEnabled());

  // On a data page the canvas is a preview: no editing command is offered,
  // the display toggles stay.
  form->SetActivePage(pgUdaje);
  // The timers are run so the data page is active before the menu is refreshed.
  form->processTimers();
  form->popEditorPopup();
  EXPECT_FALSE(form->CanvasAction(u"miClipPaste")->isEnabled());
  EXPECT_FALSE(form->CanvasAction(u"miCenter")->isEnabled());
  EXPECT_TRUE(form->CanvasAction(u"miShowBorders")->isEnabled());
  // A short-cut does what the menu would offer and nothing more.
  const double x = b->X;
  // The selection is still {a, b}, but miCenter was just disabled, and QAction::trigger does
  // nothing on a disabled action, so b must stay where it was.
  Trigger(*form, "miCenter");
  EXPECT_EQ(b->X, x);
}

TEST(CanvasMenu, KeysWorkWhileTheCanvasHasTheFocus) {
  TEditorSandbox box;
  auto form = EditingForm(box);
  TDrawObject* a = AddText(*form, 100, 100, QStringLiteral("A"));
  TDrawObject* b = AddText(*form, 300, 400, QStringLiteral("B"));
  Select(*form, {a});
  // Key clicks reach the view only when the window is active, so the test waits for activation
  // before sending keys.
  form->activateWindow();
  QWidget* view = form->PaperView();
  view->setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

  QTest::keyClick(view, Qt::Key_C); // "Vycentrovat": one item goes to the paper's middle
  // With one item selected, "C" puts the item's horizontal centre on half of the inner width.
  EXPECT_DOUBLE_EQ(a->X + a->Width / 2, form->Painter()->InnerWidth() / 2.0);
  // Plain arrows nudge by the small step, Ctrl by the larger one (the pauses
  // keep the steps from counting as a held key).
  const double x = a->X, y = a->Y;
  // The pauses keep consecutive key clicks from being taken as a held, repeating key, so each
  // press moves by exactly one step.
  QTest::qWait(200);
  QTest::keyClick(view, Qt::Key_Right);
  EXPECT_DOUBLE_EQ(a->X, x + KeyNudgeStep);
  QTest::qWait(200);
  QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(a->Y, y + KeyLargeStep);
  // A field keeps its own arrows.
  TNiceEdit* name = form->EditPanel()->Field(u"eEditingName");
  // With the focus in the name field, Left moves the text cursor, not the item; a keeps the X it
  // had after the earlier Right.
  name->LineBox()->setFocus();
  QTest::qWait(200);
  QTest::keyClick(name->LineBox(), Qt::Key_Left);
  EXPECT_DOUBLE_EQ(a->X, x + KeyNudgeStep);

  // A group moves and centres as one piece.
  a->SetBounds(100, 100, 600, 120);
  b->SetBounds(300, 400, 600, 120);
  Select(*form, {a, b});
  Trigger(*form, "miGroup");
  form->processTimers();
  view->setFocus();
  QTest::keyClick(view, Qt::Key_C);
  EXPECT_DOUBLE_EQ(a->X, 650); // the group's extent 100..900 centred on 1050
  EXPECT_DOUBLE_EQ(b->X, 850);
  QTest::qWait(200);
  QTest::keyClick(view, Qt::Key_Up);
  EXPECT_DOUBLE_EQ(a->Y, 100 - KeyNudgeStep);
  EXPECT_DOUBLE_EQ(b->Y, 400 - KeyNudgeStep);

  // Undo keeps the selection of the items that are still there.
  form->processTimers();
  form->bUndoClick();
  form->processTimers();
  const TDrawList& items = form->Painter()->DrawList();
  ASSERT_EQ(items.Count(), 2);
  EXPECT_TRUE(form->Painter()->Selected(items[0]));
  EXPECT_TRUE(form->Painter()->Selected(items[1]));
}

TEST(CanvasMenu, AlignTopsFollowsTheFirstSelectedItemAndIsOneUndoStep) {
  TEditorSandbox box;
  auto form = EditingForm(box);
  TDrawObject* low = AddText(*form, 100, 900, QStringLiteral("dole"));
  TDrawObject* high = AddText(*form, 800, 200, QStringLiteral("nahoře"));
  TDrawObject* middle = AddText(*form, 1400, 500, QStringLiteral("uprostřed"));
  form->processTimers();
  // The number of undo states is taken after the timers have settled, so the align can be checked
  // to add exactly one state.
  const int states = form->Commands().UndoStates().Count();

  Select(*form, {low, high, middle});
  // low is selected first, so every top goes to low's 900, not to the highest or the lowest item.
  Trigger(*form, "miAlignTops");
  EXPECT_EQ(low->Y, 900);
  EXPECT_EQ(high->Y, 900);
  EXPECT_EQ(middle->Y, 900);

  form->processTimers();
  EXPECT_EQ(form->Commands().UndoStates().Count(), states + 1);
  form->bUndoClick();
  std::vector<double> ys;
  for (const TDrawObject* item : form->Painter()->DrawList()) ys.push_back(item->Y);
  // The draw list keeps the order in which items were added, so after the single undo the Ys read
  // 900, 200 and 500 again.
  EXPECT_EQ(ys, (std::vector<double>{900, 200, 500}));
}

TEST(CanvasMenu, DistributeContentSpreadsTheFlowItemsInOneUndoStep) {
  TEditorSandbox box;
  auto form = EditingForm(box);
  TDrawObject* top = AddText(*form, 300, 300, QStringLiteral("Oznámení"));
  TDrawObject* middle = AddText(*form, 300, 500, QStringLiteral("Jan Novák"));
  TDrawObject* bottom = AddText(*form, 300, 1500, QStringLiteral("Děkujeme"));
  TDrawObject* fixed = AddText(*form, 300, 1700, QStringLiteral("Pata"));
  // The "~" prefix marks the three texts as flowing items; "Pata" keeps its plain name, so the
  // distribution leaves it in place and keeps the flow above it.
  for (TDrawObject* item : {top, middle, bottom}) item->Name = QStringLiteral("~text");
  form->processTimers();
  const int states = form->Commands().UndoStates().Count();

  // The page's button does what the menu command does.
  auto* button = form->findChild<QAbstractButton*>(QStringLiteral("bDistributeContent"));
  ASSERT_NE(button, nullptr);
  button->click();
  // Equal gaps, above the footer that does not flow.
  EXPECT_NE(bottom->Y, 1500);
  // Equal gaps between consecutive flow items, within 1 unit for rounding; bottom must move away
  // from 1500 and end above the footer at 1700.
  EXPECT_NEAR(middle->Y - top->GetBottom(), bottom->Y - middle->GetBottom(), 1);
  EXPECT_LT(bottom->GetBottom(), fixed->Y);
  EXPECT_EQ(fixed->Y, 1700);

  form->processTimers();
  EXPECT_EQ(form->Commands().UndoStates().Count(), states + 1);
  form->bUndoClick();
  std::vector<double> ys;
  for (const TDrawObject* item : form->Painter()->DrawList()) ys.push_back(item->Y);
  // One undo restores all four original Ys, the footer's included, in the order the items were
  // added.
  EXPECT_EQ(ys, (std::vector<double>{300, 500, 1500, 1700}));
}

TEST(CanvasMenu, CopiedItemsPasteThroughTheClipboardIntoThisAndAnotherEditor) {
  TEditorSandbox box;
  auto first = EditingForm(box);
  TDrawObject* a = AddText(*first, 100, 100, QStringLiteral("Jan Novák"));
  TDrawObject* b = AddText(*first, 100, 300, QStringLiteral("Marie Nováková"));
  Select(*first, {a, b});
  Trigger(*first, "miClipCopy");
  // The copied items travel as clipboard text with this marker, which is how another editor reads
  // them back.
  EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("RuzozaClipboard")));

  auto positions = [](TfParteForm& aForm) {
    std::vector<std::pair<double, double>> out;
    for (const TDrawObject* item : aForm.Painter()->DrawList()) out.emplace_back(item->X, item->Y);
    return out;
  };
  // In the same editor the originals' place is taken: 20 further, then 40.
  Trigger(*first, "miClipPaste");
  Trigger(*first, "miClipPaste");
  const auto pasted = positions(*first);
  ASSERT_EQ(pasted.size(), 6u);
  EXPECT_EQ(pasted[2], std::make_pair(120.0, 120.0));
  EXPECT_EQ(pasted[3], std::make_pair(120.0, 320.0));
  EXPECT_EQ(pasted[4], std::make_pair(140.0, 140.0));
  EXPECT_EQ(pasted[5], std::make_pair(140.0, 340.0));
  EXPECT_EQ(first->Painter()->SelectionCount(), 2);
  EXPECT_EQ(first->Painter()->FirstSelected()->PrimaryCaption, QStringLiteral("Jan Novák"));

  // Another editor gets them in place, a second paste 20 further.
  auto second = EditingForm(box);
  Trigger(*second, "miClipPaste");
  Trigger(*second, "miClipPaste");
  const auto other = positions(*second);
  ASSERT_EQ(other.size(), 4u);
  EXPECT_EQ(other[0], std::make_pair(100.0, 100.0));
  EXPECT_EQ(other[2], std::make_pair(120.0, 120.0));
  EXPECT_EQ(second->Painter()->DrawList().Last()->PrimaryCaption, QStringLiteral("Marie Nováková"));

  // Cut takes them out of the first editor; one undo brings them back.
  first->processTimers();
  Select(*first, {a, b});
  Trigger(*first, "miClipRemove");
  EXPECT_EQ(first->Painter()->DrawList().Count(), 4);
  first->processTimers();
  first->bUndoClick();
  EXPECT_EQ(first->Painter()->DrawList().Count(), 6);
}

TEST(CanvasMenu, PastedPictureBecomesAPictureItemOfItsOwnProportions) {
  TEditorSandbox box;
  auto form = EditingForm(box);
  // A 400×300 picture pasted into the editor becomes an image item 1000 wide and 1000·300/400 =
  // 750 high, keeping the picture's 4:3 proportions.
  QImage picture(400, 300, QImage::Format_ARGB32);
  picture.fill(QColor(200, 30, 30));
  QGuiApplication::clipboard()->setImage(picture);

  Trigger(*form, "miClipPaste");
  ASSERT_EQ(form->Painter()->DrawList().Count(), 1);
  const TDrawObject* item = form->Painter()->DrawList().First();
  EXPECT_TRUE(item->ClassType() == TImageObject::StaticClass());
  EXPECT_EQ(item->X, 200);
  EXPECT_EQ(item->Width, 1000);
  EXPECT_EQ(item->Height, 750);
  EXPECT_TRUE(item->ImageName.endsWith(QStringLiteral("_ClipBoard.png")));
  // Its file lies with the pictures, found by its name, not in the data
  // folder's root.
  const QString file = form->PictureFiles().GetImageFileName(item->ImageName);
  EXPECT_TRUE(QFileInfo(file).isFile()) << item->ImageName.toStdString();
  EXPECT_EQ(QFileInfo(file).absolutePath(),
            QFileInfo(form->PictureFiles().GetImageSourcePath() + u'/').absolutePath());
  EXPECT_FALSE(QFileInfo::exists(DataFolder() + QFileInfo(file).fileName()));

  // A second picture within the same second keeps its own file.
  Trigger(*form, "miClipPaste");
  ASSERT_EQ(form->Painter()->DrawList().Count(), 2);
  EXPECT_NE(form->Painter()->DrawList().Last()->ImageName, item->ImageName);

  // In the background layer nothing is added.
  form->Painter()->SetEditingLayer(0);
  Trigger(*form, "miClipPaste");
  EXPECT_EQ(form->Painter()->DrawList().Count(), 2);
}

TEST(CanvasMenu, DoubleClickSelectsThenOpensThePanelOfThePlaceholder) {
  TEditorSandbox box;
  auto form = EditingForm(box);
  TDrawObject* name = AddText(*form, 300, 300, QStringLiteral("%UDAJE.JMENO%"));
  // The point (500, 350) lies inside the placeholder text, which spans 300..900 by 300..420.
  const QPoint at(500, 350);
  QWidget* panel = form->DataPanel(u"panOsobniUdaje");
  QWidget* home = panel->parentWidget();

  // The first double-click on an unselected item only selects it and stays on the editing page.
  form->PaperDoubleClick(at, Qt::NoModifier);
  EXPECT_EQ(form->ActivePage(), pgEditor);
  EXPECT_TRUE(form->Painter()->Selected(name));

  bool hosted = false;
  // The second double-click blocks in the modal panel dialog, so this zero-delay timer runs inside
  // the dialog's event loop. It records whether the panel was moved into the dialog, sets a value
  // and cancels the dialog.
  QTimer::singleShot(0, [&] {
    auto* dialog = dynamic_cast<TPanelHostDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    hosted = dialog->Panel() == panel && panel->parentWidget() == dialog;
    form->SetValueByName(QStringLiteral("UDAJE.JMENO"), QStringLiteral("Josef Dvořák"));
    dialog->reject();
  });
  form->PaperDoubleClick(at, Qt::NoModifier);
  EXPECT_TRUE(hosted);
  // After the dialog closes, the panel must be back in its original parent, and the value set
  // inside the cancelled dialog must not have been kept.
  EXPECT_EQ(panel->parentWidget(), home);
  // "Storno" keeps the value as it was.
  EXPECT_EQ(form->FieldWidget(u"eJmeno")->Field().Text, QString());

  // Plain text is edited in the text editor; its answer goes to the item.
  TDrawObject* plain = AddText(*form, 300, 1200, QStringLiteral("Děkujeme"));
  const QPoint on(500, 1250);
  // This double-click selects the plain text; the next one opens the text editor, whose answer is
  // filled in and accepted by the timer below.
  form->PaperDoubleClick(on, Qt::NoModifier);
  QTimer::singleShot(0, [] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog || dialog->objectName() != QStringLiteral("fTextEditor")) return;
    auto* text = dialog->findChild<QPlainTextEdit*>(QStringLiteral("eText"));
    text->setPlainText(QStringLiteral("Děkujeme všem\nza projevy soustrasti"));
    static_cast<QDialog*>(dialog)->accept();
  });
  form->PaperDoubleClick(on, Qt::NoModifier);
  // The two lines typed in the editor come back into the caption joined by "\r\n".
  EXPECT_EQ(plain->PrimaryCaption, QStringLiteral("Děkujeme všem\r\nza projevy soustrasti"));
  // With Ctrl held the second double-click only selects.
  bool opened = false;
  // The guard cancels and flags any modal dialog that appears during the Ctrl double-click; the
  // caption must also stay as it was.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      opened = true;
      dialog->reject();
    }
  });
  guard.start(0);
  form->PaperDoubleClick(on, Qt::ControlModifier);
  EXPECT_FALSE(opened);
  EXPECT_EQ(plain->PrimaryCaption, QStringLiteral("Děkujeme všem\r\nza projevy soustrasti"));
}

TEST(FontStylesPage, AStyleChangeRedrawsItsItemsAndUndoBringsItBack) {
  TEditorSandbox box;
  auto form = EditingForm(box);
  TDrawObject* notice = AddText(*form, 100, 100, QStringLiteral("Hluboce zarmouceni"));
  notice->PrimaryFontStyle = QStringLiteral("Oznameni");
  TDrawObject* title = AddText(*form, 100, 600, QStringLiteral("paní"));
  title->PrimaryFontStyle = QStringLiteral("Titul");
  form->processTimers();
  TFontStylesPage* page = form->FontStylesPage();
  // The style and a render of the sheet are copied before the change, so undo can be checked
  // against both.
  const TFont before = *form->Painter()->GetFontStyle(QStringLiteral("Oznameni"));
  const QImage sheet = Sheet(*form);

  // Replacing FChooseFont skips the font dialog; every edited style comes back 40 in size and
  // bold.
  page->FChooseFont = [](QWidget*, const TFont& aFont) {
    TFont font = aFont;
    font.Size = 40;
    font.Style = fsBold;
    return std::optional<TFont>(font);
  };
  form->SetActivePage(pgStyl);
  // Clicking a style's label on the styles page edits only that style; Titul must keep its old
  // size while the sheet changes.
  QTest::mouseClick(page->StyleLabel(QStringLiteral("Oznameni")), Qt::LeftButton);
  EXPECT_EQ(form->Painter()->GetFontStyle(QStringLiteral("Oznameni"))->Size, 40);
  EXPECT_EQ(form->Painter()->GetFontStyle(QStringLiteral("Titul"))->Size, before.Size);
  EXPECT_NE(Sheet(*form), sheet);

  // The selection fades the styles it does not use.
  Select(*form, {notice});
  // With only the Oznameni item selected, styles it does not use are drawn at kFadedAlpha;
  // clearing the selection restores full alpha.
  EXPECT_EQ(page->StyleAlpha(QStringLiteral("Oznameni")), 255);
  EXPECT_EQ(page->StyleAlpha(QStringLiteral("Titul")), TFontStylesPage::kFadedAlpha);
  form->Painter()->SelectNone();
  EXPECT_EQ(page->StyleAlpha(QStringLiteral("Titul")), 255);

  // The timers are run so the style edit is recorded; one undo must restore the drawer's style,
  // the page's copy of it and the rendered sheet.
  form->processTimers();
  form->bUndoClick();
  EXPECT_EQ(*form->Painter()->GetFontStyle(QStringLiteral("Oznameni")), before);
  EXPECT_EQ(*page->StyleFont(QStringLiteral("Oznameni")), before);
  EXPECT_EQ(Sheet(*form), sheet);

  // "Nastavit font" gives every style one face; sizes and emphasis stay.
  page->FChooseFont = [](QWidget*, const TFont& aFont) {
    TFont font = aFont;
    font.Name = QStringLiteral("Arial");
    return std::optional<TFont>(font);
  };
  page->ChangeFontButton()->click();
  const TFont* name = form->Painter()->GetFontStyle(QStringLiteral("JmenoPrijmeni"));
  EXPECT_EQ(name->Name, QStringLiteral("Arial"));
  EXPECT_EQ(name->Size, 36);
  EXPECT_TRUE(form->Painter()->GetFontStyle(QStringLiteral("Titul"))->HasStyle(fsBold));
}
