// A whole editing session on the real editor, driven like a user: the bundled
// sample opened as from the command line, an item clicked, dragged and resized
// on the canvas, two more picked with Shift and Ctrl, the three aligned from
// the canvas menu, a style chosen on " Editace ", the file saved and read back,
// and "Krok zpět" walking back through every change.
//
// With KALENO_TEST_SHOTS set to a folder, the form is grabbed into a PNG after
// each step for a person to look at.
#include "ui_test_support.h"

#include "document/content_flow.h"
#include "document/kaleno_drawer.h"
#include "notice/document_commands.h"
#include "ui/controls/nice_edit.h"
#include "ui/editor/item_edit_panel.h"
#include "ui/editor/paper_view.h"
#include "ui/editor/parte_form.h"
#include "ui/shell/main_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

// What the session changes of an item, as read from a drawer.
struct TGeometry {
  double X = 0, Y = 0, Width = 0, Height = 0;
  QString Style;
  bool operator==(const TGeometry&) const = default;
};

std::ostream& operator<<(std::ostream& aOut, const TGeometry& aG) {
  return aOut << aG.X << ',' << aG.Y << ' ' << aG.Width << 'x' << aG.Height << " style \""
              << aG.Style.toStdString() << '"';
}

// An item's name without the marks of a flowing item ("~jmeno" is "jmeno").
QString Unmarked(QString aName) {
  while (aName.startsWith(FlowItemMark)) aName.remove(0, 1);
  return aName;
}

TDrawObject* ItemNamed(TCustomRuzozaDrawer& aDrawer, const QString& aName) {
  for (TDrawObject* item : aDrawer.DrawList())
    if (Unmarked(item->Name) == Unmarked(aName)) return item;
  return nullptr;
}

// The three items' geometry by name; undo rebuilds the items, so they are
// looked up again every time.
using TSnapshot = std::map<QString, TGeometry>;
TSnapshot Snapshot(TCustomRuzozaDrawer& aDrawer, const QStringList& aNames) {
  TSnapshot result;
  for (const QString& name : aNames)
    if (const TDrawObject* item = ItemNamed(aDrawer, name))
      result[name] = {item->X, item->Y, item->Width, item->Height, item->PrimaryFontStyle};
  return result;
}

class EditingSession : public ::testing::Test {
protected:
  void SetUp() override {
    form = std::make_unique<TfParteForm>(nullptr, box.Root());
    form->resize(1300, 900);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    view = form->PaperView();
  }

  TKalenoDrawer& Drawer() { return *form->Painter(); }

  void Mouse(QEvent::Type aType, QPoint aPos, Qt::MouseButton aButton, Qt::MouseButtons aButtons,
             Qt::KeyboardModifiers aModifiers = Qt::NoModifier) {
    QMouseEvent e(aType, QPointF(aPos), QPointF(view->mapToGlobal(aPos)), aButton, aButtons,
                  aModifiers);
    QApplication::sendEvent(view, &e);
  }
  // The drawer ignores a click that follows a handled one too closely.
  void Pause() {
    QTest::qWait(260);
    form->processTimers();
  }
  void Click(QPoint aAt, Qt::KeyboardModifiers aModifiers = Qt::NoModifier) {
    Mouse(QEvent::MouseMove, aAt, Qt::NoButton, Qt::NoButton, aModifiers);
    Mouse(QEvent::MouseButtonPress, aAt, Qt::LeftButton, Qt::LeftButton, aModifiers);
    Mouse(QEvent::MouseButtonRelease, aAt, Qt::LeftButton, Qt::NoButton, aModifiers);
    Pause();
  }
  void Drag(QPoint aFrom, QPoint aTo) {
    Mouse(QEvent::MouseMove, aFrom, Qt::NoButton, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, aFrom, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 6; ++i) {
      QTest::qWait(5);
      Mouse(QEvent::MouseMove, aFrom + (aTo - aFrom) * i / 6, Qt::NoButton, Qt::LeftButton);
    }
    Mouse(QEvent::MouseButtonRelease, aTo, Qt::LeftButton, Qt::NoButton);
    // The undo state of a drag is taken after its timer.
    QTest::qWait(600);
    form->processTimers();
  }
  QPoint CentreOf(const QString& aName) {
    return Drawer().DocumentToWindow(ItemNamed(Drawer(), aName)->DrawRectangle()).center();
  }

  void Shot(const char* aName) {
    const QString folder = qEnvironmentVariable("KALENO_TEST_SHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    form->grab().save(QDir(folder).filePath(QString::fromLatin1(aName) + QStringLiteral(".png")));
  }

  TEditorSandbox box;
  std::unique_ptr<TfParteForm> form;
  TPaperView* view = nullptr;
};

} // namespace

TEST_F(EditingSession, EditsReachTheSavedFileAndUndoWalksBackOneChangeAtATime) {
  const QStringList names = {QStringLiteral("jmeno"), QStringLiteral("data"),
                             QStringLiteral("oznameni")};
  // As the program does with a file named on its command line.
  ASSERT_TRUE(form->LoadFromFile(box.Sample(), false));
  form->SetActivePage(pgEditor);
  form->LateRefresh(true);
  form->processTimers();
  ASSERT_TRUE(Drawer().Editing());
  QTest::qWait(600); // switching to editing ignores clicks for a moment
  QAction* undo = form->CanvasAction(u"miUndo");
  std::vector<TSnapshot> states = {Snapshot(Drawer(), names)};
  ASSERT_EQ(states[0].size(), 3u);
  const TGeometry original = states[0].at(names[0]);
  const double scale = view->width() / double(Drawer().InnerWidth()); // pixels per unit

  // A click selects the item; its handles show.
  Click(CentreOf(names[0]));
  ASSERT_EQ(Drawer().SelectionCount(), 1);
  ASSERT_EQ(Unmarked(Drawer().FirstSelected()->Name), names[0]);
  EXPECT_FALSE(form->SaveEnabled());
  Shot("1-selected");

  // Dragging it moves it (within the grid) and is the first undo step.
  Drag(CentreOf(names[0]), CentreOf(names[0]) + QPoint(36, -24));
  const TGeometry moved = Snapshot(Drawer(), names).at(names[0]);
  EXPECT_NEAR((moved.X - original.X) * scale, 36, 4);
  EXPECT_NEAR((moved.Y - original.Y) * scale, -24, 4);
  EXPECT_EQ(moved.Width, original.Width);
  EXPECT_TRUE(form->SaveEnabled());
  EXPECT_TRUE(undo->isEnabled());
  states.push_back(Snapshot(Drawer(), names));
  Shot("2-moved");

  // Dragging its right edge makes it wider; the left edge stays.
  const QRect shown = Drawer().DocumentToWindow(Drawer().FirstSelected()->DrawRectangle());
  const QPoint edge(shown.right() - 2, shown.center().y());
  Drag(edge, edge + QPoint(-30, 0));
  const TGeometry resized = Snapshot(Drawer(), names).at(names[0]);
  EXPECT_EQ(resized.X, moved.X);
  EXPECT_EQ(resized.Y, moved.Y);
  EXPECT_NEAR((moved.Width - resized.Width) * scale, 30, 4);
  EXPECT_EQ(resized.Height, moved.Height);
  states.push_back(Snapshot(Drawer(), names));
  Shot("3-resized");

  // Shift and Ctrl add the other two; "Zarovnat vlevo" takes the leftmost X.
  Click(CentreOf(names[1]), Qt::ShiftModifier);
  Click(CentreOf(names[2]), Qt::ControlModifier);
  ASSERT_EQ(Drawer().SelectionCount(), 3);
  EXPECT_EQ(Unmarked(Drawer().FirstSelected()->Name), names[0]);
  form->popEditorPopup();
  QAction* alignLeft = form->CanvasAction(u"miAlignLeft");
  ASSERT_TRUE(alignLeft->isEnabled());
  alignLeft->trigger();
  form->processTimers();
  const TSnapshot aligned = Snapshot(Drawer(), names);
  double leftmost = 1e9;
  for (const auto& [name, g] : states.back()) leftmost = std::min(leftmost, g.X);
  for (const auto& [name, g] : aligned) {
    EXPECT_EQ(g.X, leftmost) << name.toStdString();
    EXPECT_EQ(g.Y, states.back().at(name).Y) << name.toStdString();
  }
  states.push_back(aligned);
  Shot("4-aligned");

  // The first item alone, then its style from " Použitý styl textu".
  const QPoint empty = Drawer().DocumentToWindow(QRect(40, 40, 1, 1)).topLeft();
  Click(empty);
  ASSERT_EQ(Drawer().SelectionCount(), 0);
  Click(CentreOf(names[0]));
  ASSERT_EQ(Drawer().SelectionCount(), 1);
  form->processTimers();
  TNiceEdit* style = form->EditPanel()->Field(u"eEditingPrimaryStyle");
  // A style other than its own, so that choosing it is a change.
  const int titul = int(style->Items().indexOf(QStringLiteral("Titul")));
  ASSERT_GT(titul, 0);
  style->SetItemIndex(titul);
  QTest::qWait(300);
  form->processTimers();
  QTest::qWait(600);
  form->processTimers();
  EXPECT_EQ(ItemNamed(Drawer(), names[0])->PrimaryFontStyle, QStringLiteral("Titul"));
  states.push_back(Snapshot(Drawer(), names));
  Shot("5-styled");

  // Saved and read back into a drawer of its own: every change is in the file.
  const QString saved = box.Root() + QStringLiteral("upraveno.kaleno");
  box.SaveFileAnswer = saved;
  form->bSaveClick();
  EXPECT_FALSE(form->SaveEnabled());
  TKalenoDrawer reread;
  ASSERT_TRUE(reread.LoadFromFile(saved));
  EXPECT_EQ(Snapshot(reread, names), states.back());

  // "Krok zpět" walks back one change per step: style, align, resize, move.
  for (size_t i = states.size() - 1; i > 0; --i) {
    form->popEditorPopup();
    ASSERT_TRUE(undo->isEnabled()) << "step " << i;
    undo->trigger();
    form->processTimers();
    EXPECT_EQ(Snapshot(Drawer(), names), states[i - 1]) << "back to step " << i - 1;
  }
  Shot("6-undone");
  form->popEditorPopup();
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_EQ(Snapshot(Drawer(), names).at(names[0]), original);
}

// The first edit after the program starts, with or without a file, or after
// "Převzít design" is an undo step of its own and makes the document unsaved.
TEST(EditingSessionStart, TheFirstEditIsAnUndoStepAndEnablesSaving) {
  enum TStart { NoFile, WithFile, TakeOver };
  for (const TStart start : {NoFile, WithFile, TakeOver}) {
    SCOPED_TRACE(start);
    TEditorSandbox box;
    const QString other = box.Root() + QStringLiteral("Vzory/vzor02.kaleno");
    ASSERT_TRUE(QFile::copy(QStringLiteral(KALENO_SOURCE_DIR "/data/Vzory/vzor02.kaleno"), other));
    TfMainForm main(start == NoFile ? QStringList() : QStringList{box.Sample()}, box.Root());
    main.fSkipCloseQuestion = true;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    TfParteForm& form = *main.Editor();
    QTest::qWait(100);
    form.processTimers();
    EXPECT_FALSE(form.SaveEnabled());
    const int sampleItems = form.Painter()->DrawList().Count();
    if (start == TakeOver) {
      box.OpenFileAnswer = other; // "Dokument": another design, the data stay
      form.CommandButton(u"bDocuments")->click();
      form.processTimers();
      ASSERT_NE(form.Painter()->DrawList().Count(), sampleItems);
    }
    const int designItems = form.Painter()->DrawList().Count();
    const QAbstractButton* undo = form.CommandButton(u"bUndo");
    form.SetActivePage(pgEditor);
    form.processTimers();

    TDrawObject* item = nullptr;
    for (TDrawObject* i : form.Painter()->DrawList())
      if (i->LayerIndex == 2 && !item) item = i;
    ASSERT_NE(item, nullptr);
    const QString name = item->Name;
    const double x = item->X;
    form.Painter()->SelectNone();
    form.Painter()->ChangeSelection(item);
    form.popEditorPopup();
    form.CanvasAction(u"miMoveRight")->trigger();
    QTest::qWait(600);
    form.processTimers();
    EXPECT_EQ(ItemNamed(*form.Painter(), name)->X, x + 4);
    EXPECT_TRUE(form.SaveEnabled());
    ASSERT_TRUE(undo->isEnabled());

    form.bUndoClick();
    form.processTimers();
    EXPECT_EQ(form.Painter()->DrawList().Count(), designItems);
    EXPECT_EQ(ItemNamed(*form.Painter(), name)->X, x);
    if (start == TakeOver) {
      // One more step goes back to the design before the take-over.
      ASSERT_TRUE(undo->isEnabled());
      form.bUndoClick();
      form.processTimers();
      EXPECT_EQ(form.Painter()->DrawList().Count(), sampleItems);
    }
    EXPECT_FALSE(undo->isEnabled());
  }
}
