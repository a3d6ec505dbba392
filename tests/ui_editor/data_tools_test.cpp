// The tools over the notice's data on the form: "Znova slož větu", random test
// data, the order of the process buttons, the zoom buttons' hints, and the
// folders the editor creates and gathers at start.
#include "ui_test_support.h"

#include "base/settings_store.h"
#include "library/parte_library.h"
#include "notice/notice_pictures.h"
#include "notice/notice_values.h"
#include "ui/editor/parte_form.h"
#include "ui/editor/process_steps.h"
#include "ui/editor/value_field_widget.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Looks a value field up by its editor name and returns a reference to the form's own field, so
// the tests read and change the live value; the name must exist in the notice.
TValueField& Field(TfParteForm& aForm, const char* aName) {
  TValueField* f = aForm.Values().FindEditorByName(QString::fromLatin1(aName));
  Q_ASSERT(f);
  return *f;
}

// For a move the event's acting button is NoButton and aButtons carries the held ones; press and
// release act with the left button. The global point is derived from the local one so both agree.
// sendEvent delivers at once, so the widget has handled the event before the next call.
void SendMouse(QWidget* aWidget, QEvent::Type aType, QPoint aLocal, Qt::MouseButtons aButtons) {
  const QPointF global = aWidget->mapToGlobal(QPointF(aLocal));
  QMouseEvent e(aType, QPointF(aLocal), global,
                aType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, aButtons,
                Qt::NoModifier);
  QApplication::sendEvent(aWidget, &e);
}

// Reads the object names of the widgets in the process strip's layout in layout order, skipping
// items without a widget such as spacers; without the strip the list stays empty.
QStringList ButtonOrder(TfParteForm& aForm) {
  auto* strip = aForm.findChild<QWidget*>(QStringLiteral("panProcessButtons"));
  QStringList names;
  for (int i = 0; strip && i < strip->layout()->count(); ++i)
    if (QWidget* w = strip->layout()->itemAt(i)->widget()) names << w->objectName();
  return names;
}

} // namespace

TEST(EditorDataTools, RecomposeDiscardsTheHandMadeSentenceAndTakesTheCurrentValues) {
  TEditorSandbox box;
  auto form = ShowEditor(box, true);
  ASSERT_TRUE(form);
  form->SetActivePage(pgUdaje);
  // This is the button of the first of the four composed sentences; the other three are only
  // checked for existence at the end.
  auto* button = form->findChild<QPushButton*>(QStringLiteral("bOznameniAuto"));
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->isEnabled()); // nothing typed by hand yet
  // Typed by hand into the sentence.
  TValueFieldWidget* sentence = form->FieldWidget(u"eOznameni");
  // The text goes straight into the editor and CommitNow pushes it into the value field, so the
  // field holds it without a focus change or timer.
  static_cast<QPlainTextEdit*>(sentence->Editor())->setPlainText(QStringLiteral("Vlastní věta"));
  sentence->CommitNow();
  TValueField& oznameni = Field(*form, "eOznameni");
  EXPECT_EQ(oznameni.Text, QStringLiteral("Vlastní věta"));
  EXPECT_TRUE(button->isEnabled());
  // The parts change afterwards (a date, a chosen sentence): the hand-made text stays.
  form->Values().SetText(Field(*form, "eOznameni1"), QStringLiteral("Dnes zemřel"),
                         TTextSource::User);
  EXPECT_EQ(oznameni.Text, QStringLiteral("Vlastní věta"));
  // The click drops the hand-made text and composes the sentence again from its parts, so it now
  // begins with the changed part; Tag returns to 0 and the button is disabled again, as before any
  // hand editing.
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(oznameni.Text.startsWith(QStringLiteral("Dnes zemřel")))
      << oznameni.Text.toStdString();
  EXPECT_EQ(oznameni.Tag, 0);
  EXPECT_FALSE(button->isEnabled());
  EXPECT_EQ(form->FieldWidget(u"eOznameni")->ShownText(), oznameni.Text);
  // The four composed sentences each have their button.
  for (const char* name : {"bPohrebDetailneAuto", "bUvodDetailneAuto", "bZaverDetailneAuto"})
    EXPECT_NE(form->findChild<QPushButton*>(QString::fromLatin1(name)), nullptr) << name;
}

TEST(EditorDataTools, RandomDataFromTheMenuAndFromTheButtonThatAsksFirst) {
  TEditorSandbox box;
  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  auto* menu = form->MainPopup()->findChild<QAction*>(QStringLiteral("miFillRandomData"));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->text(), QStringLiteral("Vyplnit náhodné údaje"));
  // The menu entry fills the fields without asking: Questions is 1 only after the first button
  // click below.
  menu->trigger();
  const QString name = Field(*form, "eJmeno").Text;
  EXPECT_FALSE(name.isEmpty());
  EXPECT_FALSE(Field(*form, "eDatUmrti").Text.isEmpty());
  EXPECT_FALSE(Field(*form, "ePoz1Jmeno").Text.isEmpty());
  EXPECT_EQ(form->FieldWidget(u"eJmeno")->ShownText(), name);
  // After filling from the menu the design page is active with the "Údaje" step pressed.
  EXPECT_EQ(form->ActivePage(), int(pgDesign));
  EXPECT_TRUE(form->ProcessButton(10)->isChecked()); // "Údaje"

  auto* button = form->findChild<QPushButton*>(QStringLiteral("bRandomContent"));
  ASSERT_NE(button, nullptr);
  // With "Ne" the question is asked and counted, but no field changes.
  box.YesNoAnswer = false;
  button->click();
  EXPECT_EQ(box.Questions, 1);
  EXPECT_EQ(Field(*form, "eJmeno").Text, name); // "Ne" changes nothing
  box.YesNoAnswer = true;
  // Three fields are compared together, so one random value repeating by chance is less likely to
  // make the check fail.
  const QString before = name + Field(*form, "eDatNarozeni").Text + Field(*form, "eDatUmrti").Text;
  button->click();
  EXPECT_NE(Field(*form, "eJmeno").Text + Field(*form, "eDatNarozeni").Text +
                Field(*form, "eDatUmrti").Text,
            before);
  // Filling from the button leaves the editor page active, unlike the menu entry.
  EXPECT_EQ(form->ActivePage(), int(pgEditor));
}

TEST(EditorDataTools, ProcessButtonOrderFromStoredPositions) {
  // With every stored left 0 the order is the designed one, 0 to kProcessStepCount-1. The entries
  // of lefts match names by position, while the returned numbers index ProcessSteps().
  const auto& names = TNoticeSettings::ProcessButtonNames();
  std::array<int, kProcessStepCount> lefts{};
  std::vector<int> designed;
  for (int i = 0; i < kProcessStepCount; ++i) designed.push_back(i);
  EXPECT_EQ(ProcessButtonOrder(names, lefts), designed); // nothing stored
  // "Závěr" stored leftmost, the others keep their designed places.
  for (size_t n = 0; n < names.size(); ++n)
    if (qstrcmp(names[n], "bProcessOthers") == 0) lefts[n] = 1;
  // Only bProcessOthers has a stored left of 1, so it comes first and the designed first button,
  // bProcessRam, follows it.
  const std::vector<int> order = ProcessButtonOrder(names, lefts);
  EXPECT_EQ(QString::fromLatin1(ProcessSteps()[size_t(order.front())].Name),
            QStringLiteral("bProcessOthers"));
  EXPECT_EQ(QString::fromLatin1(ProcessSteps()[size_t(order[1])].Name),
            QStringLiteral("bProcessRam"));
}

TEST(EditorDataTools, ReorderedProcessButtonsAreStoredAndComeBackAtTheNextStart) {
  TEditorSandbox box;
  {
    auto form = ShowEditor(box);
    ASSERT_TRUE(form);
    const QStringList designed = ButtonOrder(*form);
    ASSERT_EQ(designed.size(), kProcessStepCount);
    EXPECT_EQ(designed.front(), QStringLiteral("bProcessRam"));
    auto* order = form->MainPopup()->findChild<QAction*>(QStringLiteral("miProcessOrder"));
    ASSERT_NE(order, nullptr);
    auto* last = form->findChild<QToolButton*>(QStringLiteral("bProcessOthers"));
    // Reordering works only in the mode this entry switches on; the test checks the entry is
    // checked before dragging.
    order->trigger();
    ASSERT_TRUE(order->isChecked());
    const QPoint grab(last->width() / 2, last->height() / 2);
    // The button is grabbed at its centre and moved left in 20 steps of 40 pixels, up to 800
    // pixels, which is past the left end of the strip; the release point does not matter for the
    // new place.
    SendMouse(last, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    for (int step = 1; step <= 20; ++step)
      SendMouse(last, QEvent::MouseMove, grab - QPoint(step * 40, 0), Qt::LeftButton);
    SendMouse(last, QEvent::MouseButtonRelease, grab, Qt::NoButton);
    // The press and release around the drag must not toggle the step button.
    EXPECT_FALSE(last->isChecked()); // grabbing is no click
    QStringList expected = designed;
    expected.move(expected.indexOf(QStringLiteral("bProcessOthers")), 0);
    EXPECT_EQ(ButtonOrder(*form), expected);
    order->trigger(); // the mode ends
    EXPECT_FALSE(order->isChecked());
    // The process menu follows the buttons.
    QTest::qWait(20);
    // After a short wait the buttons are updated again, and the first menu entry must now be
    // "Závěr", the step of bProcessOthers.
    form->UpdateProcessButtons();
    const QList<QAction*> items = form->MainPopup()->actions();
    EXPECT_TRUE(items.front()->text().endsWith(QStringLiteral("Závěr")))
        << items.front()->text().toStdString();
    form->FormClose();
  }
  // The first form was closed when its block ended; a new editor on the same sandbox reads the
  // stored positions and puts bProcessOthers first.
  auto again = ShowEditor(box);
  ASSERT_TRUE(again);
  EXPECT_EQ(ButtonOrder(*again).front(), QStringLiteral("bProcessOthers"));
}

TEST(EditorDataTools, ZoomButtonsExplainThemselvesInCzech) {
  TEditorSandbox box;
  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  for (const char* name : {"bZoom100", "bZoom50", "bZoomMinus", "bZoomPlus", "bZoomCurrent",
                           "bZoomOriginal", "bZoomAuto"}) {
    auto* b = form->findChild<QToolButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    // Each hint must say more than eight characters and must not refer to another version.
    EXPECT_GT(b->toolTip().size(), 8) << name;
    EXPECT_FALSE(b->toolTip().contains(QStringLiteral("další verzi"))) << name;
  }
}

TEST(EditorDataTools, FoldersAreCreatedAndOtherInstallationsLendTheirPictureFolders) {
  TEditorSandbox box;
  // Another installation of this user keeps its pictures elsewhere.
  const QString otherImages = box.Root() + QStringLiteral("JinaInstalace/Obrazky");
  ASSERT_TRUE(QDir().mkpath(otherImages));
  QImage picture(8, 8, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(otherImages + QStringLiteral("/zvlastni_kvet.png")));
  {
    TSettingsStore ini;
    ini.WriteString(QStringLiteral("JINA_Options"), QStringLiteral("ePathImages.InnerText"),
                    otherImages);
    // A section whose folder is the root "/x/" is written as well; the test expects it to be left
    // out.
    ini.WriteString(QStringLiteral("KOREN_Options"), QStringLiteral("ePathImages.InnerText"),
                    QStringLiteral("/x/")); // a root: not used
    ASSERT_TRUE(ini.Sync());
  }
  TfParteForm form(nullptr, box.Root());
  const TNoticeSettings& s = form.Settings();
  // Constructing the form creates every working folder that is missing.
  for (const QString& folder :
       {s.ePathParte, s.ePathTemplate, s.ePathVzory, s.ePathKatalogy, s.ePathImages, s.ePathTemp})
    EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
  // Other installations are gathered after the form starts, so the test waits up to 100 times 50
  // ms, 5 seconds, and expects only the JINA folder, not the root.
  for (int i = 0; i < 100 && form.AlterPaths().fAlterFilePaths.isEmpty(); ++i) QTest::qWait(50);
  EXPECT_EQ(form.AlterPaths().fAlterFilePaths.size(), 1);
  // The picture is found by file name alone through the borrowed folder.
  EXPECT_FALSE(form.PictureFiles().GetImageFileName(QStringLiteral("zvlastni_kvet.png")).isEmpty());
  form.FormClose();
}

TEST(EditorDataTools, InterfaceTextsComeFromTheLibraryWhichLearnsTheirDefaults) {
  TEditorSandbox box;
  {
    // The translations are saved to Library.xml before the form is built, so the form reads them
    // while it builds its interface.
    TParteLibrary library(box.Root() + QStringLiteral("Library.xml"));
    library.SetTranslation(QStringLiteral("bPrint.Caption"), QStringLiteral("Vytisknout parte"));
    library.SetTranslation(QStringLiteral("bOznameniAuto.Caption"), QStringLiteral("Složit znovu"));
    library.SetTranslation(QStringLiteral("miFillRandomData.Caption"),
                           QStringLiteral("Náhodné údaje pro zkoušku"));
    library.SetTranslation(QStringLiteral("eDatUmrti.Caption"), QStringLiteral("Zemřel(a) dne"));
    library.SaveToFile(library.FileName());
  }
  TfParteForm form(nullptr, box.Root());
  struct TCase {
    const char* Name;
    QString Shown;
  } cases[] = {
      {"bPrint", QStringLiteral("Vytisknout parte")},
      {"bOznameniAuto", QStringLiteral("Složit znovu")},
      {"bNew", QStringLiteral("Nový")}, // no translation: the Czech default
  };
  // bNew has no translation and must show its Czech default.
  for (const TCase& c : cases) {
    auto* b = form.findChild<QAbstractButton*>(QString::fromLatin1(c.Name));
    ASSERT_NE(b, nullptr) << c.Name;
    EXPECT_EQ(b->text(), c.Shown) << c.Name;
  }
  EXPECT_EQ(form.MainPopup()->findChild<QAction*>(QStringLiteral("miFillRandomData"))->text(),
            QStringLiteral("Náhodné údaje pro zkoušku"));
  EXPECT_EQ(form.Values().FindEditorByName(u"eDatUmrti")->Caption, QStringLiteral("Zemřel(a) dne"));
  // What the interface shows is recorded as the default of its key.
  TParteLibrary& library = *form.Library();
  // The form records what it shows as the default of each key; for lbCurrentFileName the key
  // itself comes back, so no default was recorded for that passing text.
  EXPECT_EQ(library.GetDefTranslation(QStringLiteral("bNew.Caption")), QStringLiteral("Nový"));
  EXPECT_EQ(library.GetDefTranslation(QStringLiteral("bDocuments.Hint")),
            QStringLiteral("Převzít design z jiného souboru, údaje zůstanou"));
  EXPECT_EQ(library.GetDefTranslation(QStringLiteral("fMainForm.Caption")),
            QStringLiteral("KALENO"));
  EXPECT_EQ(library.GetDefTranslation(QStringLiteral("lbCurrentFileName.Caption")),
            QStringLiteral("lbCurrentFileName.Caption")); // a passing text is no default
  form.FormClose();
}
