// The process steps on the form: which panels a step shows, the step label,
// the completeness of the first step, and the pure rules behind them.
#include "ui_test_support.h"

#include "notice/document_commands.h"
#include "notice/notice_values.h"
#include "ui/editor/parte_form.h"
#include "ui/editor/process_steps.h"
#include "ui/editor/value_field_widget.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <thread>

TEST(ProcessSteps, LabelSecondLine) {
  struct TCase {
    QString Message;
    bool Complete;
    QString Hint, Expected;
  } cases[] = {
      {"", true, "hint", "  ..je OK"},
      {"", false, "úvodní báseň", "  ..úvodní báseň"},
      {"", false, "", "  ..ještě je potřeba doplnit"},
      {"Datum úmrtí\r\nVěk  a  jméno", false, "x", "  ..doplňte: Datum úmrtí, Věk a jméno"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ProcessLabelSecondLine(c.Message, c.Complete, c.Hint), c.Expected)
        << c.Message.toStdString();
  // Longer than 100 characters: the first 99, trimmed, and "..".
  const QString longMsg = QString(98, u'x') + QStringLiteral(" yyyyyyyy");
  EXPECT_EQ(ProcessLabelSecondLine(longMsg, false, {}),
            QStringLiteral("  ..doplňte: ") + QString(98, u'x') + "..");
}

TEST(ProcessSteps, PanelsOfSteps) {
  EXPECT_TRUE(PanelBelongsToStep(u"panVztah", 10));
  EXPECT_TRUE(PanelBelongsToStep(u"panVztah", 40));
  EXPECT_TRUE(PanelBelongsToStep(u"panDesignPozustali", 1));
  EXPECT_TRUE(PanelBelongsToStep(u"panDesignPozustali", 40));
  EXPECT_FALSE(PanelBelongsToStep(u"panPaty", 20)); // only through the picture cascade
  EXPECT_FALSE(PanelBelongsToStep(u"panBasen", 10));
  EXPECT_LT(StepPanelTop(40, u"panDesignPozustali"), StepPanelTop(40, u"panPozustali1"));
  EXPECT_EQ(StepPanelTop(30, u"panDesignRamecek"), -10000); // any other step
  // Every value panel has a name the step table can use.
  EXPECT_EQ(ValuePanelNames().size(), size_t(37));
  EXPECT_TRUE(PanelBelongsToStep(u"panFotografie", 20));
  EXPECT_LT(StepPanelTop(20, u"panFotografie"), StepPanelTop(20, u"panImage"));
  EXPECT_EQ(ProcessButtonColor(false, false), 0xFFC0C0C0u);
  EXPECT_EQ(ProcessButtonColor(true, true), 0xFF131313u);
}

TEST(EditorSteps, EachStepShowsItsOwnPanels) {
  TEditorSandbox box;
  TfParteForm form(nullptr, box.Root());
  form.resize(1300, 900);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.Commands().SetNewKalenoPending(false);
  ASSERT_TRUE(form.TakeOverDesign(box.Sample()));
  form.processTimers();

  // "Vzhled" at start: the design choosers, complete (the design has layers 1 and 2).
  EXPECT_TRUE(form.ProcessButton(1)->isChecked());
  EXPECT_TRUE(form.DataPanel(u"panDesignRamecek")->isVisible());
  EXPECT_FALSE(form.DataPanel(u"panOsobniUdaje")->isVisible());
  EXPECT_TRUE(form.StepComplete(1));

  QTest::mouseClick(form.ProcessButton(10), Qt::LeftButton);
  form.processTimers();
  EXPECT_TRUE(form.DataPanel(u"panOsobniUdaje")->isVisible());
  EXPECT_FALSE(form.DataPanel(u"panDesignRamecek")->isVisible());
  // The sample shows the name, so the step has fields and misses them.
  EXPECT_TRUE(form.StepHasFields(10));
  EXPECT_FALSE(form.StepComplete(10));
  EXPECT_TRUE(form.ProcessLabel()->text().contains(QStringLiteral("doplňte")));

  // A step whose panels the design does not use: its panels stay hidden and
  // the label shows the hint.
  QTest::mouseClick(form.ProcessButton(30), Qt::LeftButton);
  form.processTimers();
  EXPECT_FALSE(form.StepHasFields(30));
  EXPECT_FALSE(form.DataPanel(u"panUvodText")->isVisible());
  EXPECT_TRUE(
      form.ProcessLabel()->text().endsWith(QStringLiteral("  ..sdělení před jménem zesnulého")));

  // The data page shows every used panel, whatever step is pressed.
  form.SetActivePage(pgUdaje);
  form.processTimers();
  QCoreApplication::processEvents(); // the moved scroll box shows on the next turn
  EXPECT_TRUE(form.DataPanel(u"panOsobniUdaje")->isVisible());
  form.FormClose();
}

// With every step complete (bold, marked) the captions still fit their
// buttons, inside the buttons' frames, on a small and on a large screen; the
// window is no wider than the screen, so "Ukončit" and the whole page are on it.
TEST(EditorSteps, CompleteStepCaptionsFitTheirButtonsAndTheWindowFitsTheScreen) {
  for (const QSize screen : {QSize(1024, 700), QSize(1600, 1000), QSize(1920, 1080)}) {
    SCOPED_TRACE(std::to_string(screen.width()) + "x" + std::to_string(screen.height()));
    TEditorSandbox box;
    TfParteForm form(nullptr, box.Root());
    // The main window's menu bar and title take about 50 pixels of the screen.
    const QSize client = screen - QSize(0, 50);
    form.resize(client);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(form.LoadFromFile(box.Sample(), false)); // a filled sample: the steps complete
    form.processTimers();
    QTest::qWait(50);
    EXPECT_LE(form.minimumSizeHint().width(), screen.width());
    EXPECT_LE(form.width(), screen.width());
    int complete = 0;
    for (const TProcessStep& s : ProcessSteps()) {
      const QAbstractButton* b = form.ProcessButton(s.Step);
      ASSERT_NE(b, nullptr);
      complete += b->text().contains(u'✓');
      QFont bold = b->font();
      bold.setBold(true);
      const QString caption = b->text().section(u'\n', 0, 0);
      // The frame of the pressed button and a pixel of air on each side.
      EXPECT_LE(QFontMetrics(bold).horizontalAdvance(caption), b->width() - 4)
          << caption.toStdString() << " in " << b->width() << " px";
    }
    EXPECT_GE(complete, 3);
    const QWidget* exit = form.CommandButton(u"bExit");
    ASSERT_NE(exit, nullptr);
    EXPECT_LE(exit->mapTo(&form, QPoint(exit->width(), 0)).x(), form.width());
    // "auto" shows the whole page inside the visible part of the canvas.
    form.PageTarget(nullptr);
    for (int i = 0; i < 200; ++i) {
      form.processTimers();
      QTest::qWait(5);
    }
    auto* scBox = form.findChild<QWidget*>(QStringLiteral("scBox"));
    auto* paper = form.findChild<QWidget*>(QStringLiteral("panPaper"));
    ASSERT_TRUE(scBox && paper);
    const QRect visible(scBox->mapTo(&form, QPoint(0, 0)), scBox->size());
    const QRect page(paper->mapTo(&form, QPoint(0, 0)), paper->size());
    EXPECT_TRUE(form.rect().contains(visible)) << visible.right() << " > " << form.width();
    EXPECT_TRUE(visible.contains(page))
        << page.x() << "," << page.y() << " " << page.width() << "x" << page.height() << " in "
        << visible.x() << "," << visible.y() << " " << visible.width() << "x" << visible.height();
    form.FormClose();
  }
}

TEST(EditorSteps, UpdateBracketNestsAndLateRefreshWorksFromAnotherThread) {
  TEditorSandbox box;
  TfParteForm form(nullptr, box.Root());
  form.show();
  form.BeginUpdates();
  form.BeginUpdates();
  EXPECT_EQ(form.UpdateCount(), 2);
  EXPECT_FALSE(form.updatesEnabled());
  form.EndUpdates(false);
  EXPECT_FALSE(form.updatesEnabled());
  form.EndUpdates(false);
  EXPECT_TRUE(form.updatesEnabled());
  form.EndUpdates(false); // an extra end does not go below zero
  EXPECT_EQ(form.UpdateCount(), 0);

  int refreshes = 0;
  bool offThread = false;
  form.FOnAfterRefresh = [&] {
    ++refreshes;
    offThread = offThread || QThread::currentThread() != form.thread();
  };
  form.processTimers();
  refreshes = 0;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    form.LateRefresh(true);
    done = true;
  });
  // The worker waits for this thread, which must keep its event loop turning.
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  worker.join();
  EXPECT_GE(refreshes, 1);
  EXPECT_FALSE(offThread);
  form.FormClose();
}

TEST(EditorSteps, AFuneralBeforeTheDeathKeepsItsStepFromBeingComplete) {
  TEditorSandbox box;
  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  ASSERT_TRUE(form->LoadFromFile(box.BundledSample("vzor04.kaleno"), false));
  TNoticeValues& values = form->Values();
  const auto set = [&](const char16_t* aName, const QString& aText) {
    TValueField* f = values.FindEditorByName(aName);
    ASSERT_TRUE(f);
    values.SetText(*f, aText, TTextSource::User);
  };
  // The sample's own sentence gives way to one composed of the parts below.
  set(u"ePohrebText", QString());
  set(u"eDatUmrti", QStringLiteral("10.12.2026"));
  set(u"ePohrebUvod", QStringLiteral("Poslední rozloučení se bude konat"));
  // The date reaches the notice only through the chosen day of the ceremony.
  const auto funeral = [&](const QString& aDate, const QString& aDay) {
    set(u"ePohrebDatum", aDate);
    set(u"ePohrebDenKonani", aDay);
    form->processTimers();
    form->UpdateProcessButtons();
  };
  funeral(QStringLiteral("12.12.2026"), QStringLiteral("v sobotu dne 12. prosince 2026"));
  ASSERT_TRUE(form->StepComplete(50));
  funeral(QStringLiteral("05.12.2026"), QStringLiteral("v sobotu dne 5. prosince 2026"));
  EXPECT_TRUE(form->FieldWidget(u"ePohrebDatum")->Missing());
  EXPECT_FALSE(form->StepComplete(50));
}
