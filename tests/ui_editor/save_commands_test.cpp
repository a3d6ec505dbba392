// Every command of the program that writes the notice, run as a user runs it
// (the top bar's buttons, the main window's menu, the editor's menu) and the
// written file read back: a command labelled as a save of the notice keeps
// the data, a template keeps the design alone, an export holds the picture.
#include "ui_test_support.h"

#include "document/image_object.h"
#include "document/kaleno_drawer.h"
#include "notice/document_commands.h"
#include "notice/notice_values.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/paper_view.h"
#include "ui/editor/parte_form.h"
#include "ui/shell/main_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString NameInFile(const QString& aFile) {
  TKalenoDrawer drawer;
  if (!drawer.LoadFromFile(aFile)) return QStringLiteral("<nečitelný soubor>");
  TNoticeValues values;
  values.SetPainter(&drawer);
  values.LoadStoredValues(drawer.FStoredVariables);
  return values.FindEditByCode(u"UDAJE.JMENO")->Text;
}

QByteArray Head(const QString& aFile, int aBytes) {
  QFile f(aFile);
  return f.open(QIODevice::ReadOnly) ? f.read(aBytes) : QByteArray();
}

// The actions of a menu and its submenus whose text begins with "Uložit".
void SaveActionsOf(QMenu* aMenu, QList<QAction*>& aOut) {
  for (QAction* a : aMenu->actions()) {
    if (a->menu())
      SaveActionsOf(a->menu(), aOut);
    else if (a->text().startsWith(u"Uložit") && a->isEnabled() &&
             a->objectName() != u"miSaveToMarketplace") // offers to the gallery, writes no file
      aOut << a;
  }
}

TEST(SaveCommands, EachCommandWritesWhatItsLabelPromises) {
  TEditorSandbox box;
  QDir().mkpath(box.Root() + QStringLiteral("Parte"));
  TfMainForm main(QStringList{box.Sample()}, box.Root());
  main.fSkipCloseQuestion = true;
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  TfParteForm& form = *main.Editor();
  form.FOnPrintDialog = [](QPrinter&) { return false; };
  form.processTimers();

  // Both menus offer the notice saves and the template save, each once.
  QMenu* mainMenu = nullptr;
  for (QAction* a : main.menuBar()->actions())
    if (a->text() == u"Hlavní menu") mainMenu = a->menu();
  ASSERT_NE(mainMenu, nullptr);
  for (QMenu* menu : {mainMenu, form.MainPopup()}) {
    QStringList texts;
    for (QAction* a : menu->actions()) texts << a->text();
    for (const char* caption : {"Uložit", "Uložit jako...", "Uložit i s obrázky...",
                                "Uložit jako šablonu (bez údajů)..."})
      EXPECT_EQ(texts.count(QString::fromUtf8(caption)), 1) << caption;
    EXPECT_FALSE(texts.contains(u"Uložit do souboru"));
  }

  struct TCommand {
    QString Label;
    std::function<void()> Run;
  };
  std::vector<TCommand> commands;
  for (const char* name : {"bSave", "bPrintAndSave", "bSaveAs"}) {
    QAbstractButton* b = form.CommandButton(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    commands.push_back({QStringLiteral("tlačítko ") + b->text(), [b] { b->click(); }});
  }
  QList<QAction*> actions;
  for (QAction* a : main.menuBar()->actions())
    if (a->menu()) SaveActionsOf(a->menu(), actions);
  for (QAction* a : actions)
    commands.push_back({QStringLiteral("menu ") + a->text(), [a] { a->trigger(); }});
  // The exports of the top bar's "Export" go through the same check.
  QAbstractButton* exportButton = form.CommandButton(u"bExport");
  ASSERT_NE(exportButton, nullptr);
  ASSERT_NE(static_cast<QPushButton*>(exportButton)->menu(), nullptr);
  for (QAction* a : static_cast<QPushButton*>(exportButton)->menu()->actions()) {
    if (a->isSeparator()) continue;
    QString label = QStringLiteral("Export ") + a->text();
    label.replace(QStringLiteral("JPEG"), QStringLiteral("JPG"));
    commands.push_back({label, [a] { a->trigger(); }});
  }
  ASSERT_GE(commands.size(), size_t(13));

  int n = 0;
  for (const TCommand& c : commands) {
    SCOPED_TRACE(c.Label.toStdString());
    const QString name = QStringLiteral("Bohumil Hrabě %1").arg(++n);
    TypeInto(form, "eJmeno", name);
    form.processTimers();
    const QString before = form.CurrentFileName();
    box.SaveFileAnswer = box.Root() + QStringLiteral("Parte/soubor%1").arg(n);
    c.Run();
    form.processTimers();
    const bool png = c.Label.contains(u"PNG"), pdf = c.Label.contains(u"PDF"),
               jpg = c.Label.contains(u"JPG");
    QString written = box.SaveFileAnswer + QString::fromLatin1(png   ? ".png"
                                                               : pdf ? ".pdf"
                                                               : jpg ? ".jpg"
                                                                     : ".kaleno");
    if (!QFileInfo::exists(written)) written = form.CurrentFileName(); // straight into its file
    ASSERT_TRUE(QFileInfo::exists(written)) << "nothing written";
    // The status line names what was written (the template: what was left out).
    const QLabel* status = form.findChild<QLabel*>(QStringLiteral("lbPosition"));
    ASSERT_NE(status, nullptr);
    if (c.Label.contains(u"šablon"))
      EXPECT_TRUE(status->text().contains(u"bez osobních údajů")) << status->text().toStdString();
    else
      EXPECT_TRUE(status->text().contains(QFileInfo(written).fileName()))
          << status->text().toStdString();
    if (jpg) {
      EXPECT_EQ(Head(written, 3), QByteArray("\xFF\xD8\xFF"));
      EXPECT_EQ(QImage(written).width(), c.Label.contains(u"celý arch") ? 2100 : 1050);
    } else if (png) {
      EXPECT_EQ(Head(written, 4), QByteArray("\x89PNG"));
    } else if (pdf) {
      EXPECT_EQ(Head(written, 4), QByteArray("%PDF"));
    } else if (c.Label.contains(u"šablon")) {
      EXPECT_EQ(NameInFile(written), "") << "a template holds no data";
      EXPECT_EQ(form.CurrentFileName(), before) << "the notice keeps its own file";
    } else {
      EXPECT_EQ(NameInFile(written), name);
      EXPECT_EQ(form.CurrentFileName(), written);
      EXPECT_FALSE(form.SaveEnabled());
    }
  }
}

// A design opened with "Ze vzoru" keeping the entered data: those data are in
// no file, so "Uložit" stays available and the close question asks.
TEST(SaveCommands, DataKeptOverAnotherDesignCanBeSaved) {
  TEditorSandbox box;
  auto form = ShowEditor(box);
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->LoadFromFile(box.Sample(), false));
  form->processTimers();
  EXPECT_FALSE(form->SaveEnabled());
  TypeInto(*form, "eJmeno", QStringLiteral("Květoslav Šimůnek"));
  // The close question: do not save, go on; then keep the current data.
  QStringList asked;
  EditorDialogs().YesNoCancel = [&](const QString& aQuestion) {
    asked << aQuestion;
    return int(asked.size() == 1 ? mrNo : mrYes);
  };
  ASSERT_TRUE(form->LoadFromFile(box.Sample(), true));
  ASSERT_EQ(asked.size(), 2);
  EXPECT_TRUE(asked[1].startsWith(QStringLiteral("Chcete ponechat současné údaje?")));
  EXPECT_EQ(form->Values().FindEditByCode(u"UDAJE.JMENO")->Text,
            QStringLiteral("Květoslav Šimůnek"));
  form->processTimers();
  EXPECT_TRUE(form->SaveEnabled());
  EXPECT_TRUE(form->CommandButton(u"bSave")->isEnabled());
}

// A landscape notice opened into an upright sheet is shown landscape at once,
// not stretched into the upright panel until the window is resized.
TEST(SaveCommands, AnOpenedNoticeIsShownOnItsOwnPaper) {
  TEditorSandbox box;
  const QString wide = box.BundledSample(QStringLiteral("vzor05.kaleno"));
  ASSERT_TRUE(QFileInfo::exists(wide));
  auto form = ShowEditor(box);
  ASSERT_NE(form, nullptr);
  for (const QString& file : {wide, box.Sample()}) {
    SCOPED_TRACE(file.toStdString());
    form->SetPageZoom(30); // close up on a part of the previous notice
    ASSERT_TRUE(form->LoadFromFile(file, false));
    form->processTimers();
    EXPECT_EQ(form->PageZoom(), 100) << "the opened notice is shown whole";
    const QSize shown = form->PaperView()->size();
    const double paper = double(form->Painter()->InnerWidth()) / form->Painter()->InnerHeight();
    EXPECT_NEAR(double(shown.width()) / shown.height(), paper, 0.02);
  }
}

// A notice whose photograph was deleted says so when it is opened.
TEST(SaveCommands, OpeningNamesThePicturesThatAreGone) {
  TEditorSandbox box;
  TKalenoDrawer design;
  ASSERT_TRUE(design.LoadFromFile(box.Sample()));
  TDrawObject* photo = design.Add(TImageObject::StaticClass());
  photo->Name = QStringLiteral("foto");
  photo->LayerIndex = 3;
  photo->ImageName = QStringLiteral("smazana-fotka-dedecka.png");
  photo->SetBounds(100, 100, 320, 400);
  const QString file = box.Root() + QStringLiteral("dedecek.kaleno");
  design.SaveToFile(file);
  auto form = ShowEditor(box);
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->LoadFromFile(file, false));
  form->processTimers();
  const QLabel* status = form->findChild<QLabel*>(QStringLiteral("lbPosition"));
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(status->text().contains(u"smazana-fotka-dedecka.png"))
      << status->text().toStdString();
}

} // namespace
