// TfParteForm: the one-shot timers, the update bracket and the refresh cycle.
#include "base/debug_log.h"
#include "document/kaleno_drawer.h"
#include "notice/document_commands.h"
#include "ui/editor/paper_view.h"
#include "ui/editor/parte_form.h"
#include "ui/editor/value_field_widget.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QLayout>
#include <QMenu>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>

namespace {
// LateRefresh runs a refresh at once only if more than this many milliseconds have passed since
// the last refresh finished. Otherwise it waits kLateRefreshDelayMs, so a burst of requests ends
// in one refresh.
constexpr qint64 kRefreshQuietMs = 64;
constexpr int kLateRefreshDelayMs = 4;

// Each entry point below returns early while the application is closing down, so no timer work or
// layout change reaches a form that is being torn down.
bool Terminating() {
  return QCoreApplication::closingDown();
}
} // namespace

// Qt parents the timer to the form, so it is deleted with the form. The work is also kept in
// fTimers, so CloseTimers and processTimers can run it directly instead of waiting for the
// timeout.
QTimer* TfParteForm::AddTimer(const char* aName, int aInterval, std::function<void()> aWork) {
  auto* timer = new QTimer(this);
  timer->setObjectName(QString::fromLatin1(aName));
  timer->setSingleShot(true);
  timer->setInterval(aInterval);
  connect(timer, &QTimer::timeout, this, [this, timer, aWork] { RunTimer(timer, aWork); });
  fTimers.emplace_back(timer, std::move(aWork));
  return timer;
}

// The timer is stopped before the work runs, so a restart from inside aWork stays active.
// Exceptions are logged under the timer's name and never reach the event loop.
void TfParteForm::RunTimer(QTimer* aTimer, const std::function<void()>& aWork) {
  aTimer->stop();
  DebugLog(aTimer->objectName(), u"tick");
  try {
    aWork();
  } catch (...) {
    DebugLogCurrentException(aTimer->objectName() + QStringLiteral(".EXCEPTION"));
  }
}

void TfParteForm::CreateTimers() {
  // When this timer fires, the refresh is followed by popping one override cursor. LateRefresh's
  // immediate path calls DoRefresh alone and leaves the cursor stack untouched.
  tmrRefresh = AddTimer("tmrRefresh", 1, [this] {
    DoRefresh();
    QApplication::restoreOverrideCursor();
  });
  tmrStoring = AddTimer("tmrStoring", 1, [this] { StoreValues(); });
  tmrButtons = AddTimer("tmrButtons", 1, [this] {
    // Without a catalogue the catalogue buttons stay hidden.
    for (const char* n : {"bOpen", "bBrowse", "bPrintAndSave"})
      if (QAbstractButton* b = CommandButton(QString::fromLatin1(n))) b->setVisible(true);
  });
  tmrCheckProcBtns = AddTimer("tmrCheckProcBtns", 1, [this] { UpdateProcessButtons(); });
  tmrFocusLast = AddTimer("tmrFocusLast", 1, [this] {
    if (fLastActiveEditor && fLastActiveEditor->isVisible() && fLastActiveEditor->isEnabled())
      fLastActiveEditor->setFocus();
  });
  // tmrChanging restarts this timer on every change, so a quick run of changes is checked once, 50
  // ms after the last of them.
  tmrEditing = AddTimer("tmrEditing", 50, [this] { CheckDocumentChange(); });
  tmrChanging = AddTimer("tmrChanging", 1, [this] {
    if (QAbstractButton* b = CommandButton(u"bPrintAndSave"))
      b->setEnabled(fPainter && fPainter->DrawList().Count() > 0);
    tmrEditing->start();
    RequestEditingUpdate();
  });
  tmrNewKaleno = AddTimer("tmrNewKaleno", 750, [this] { fCommands->SetNewKalenoPending(false); });
  // While the mouse button is held, the timer re-arms itself instead of storing. A long drag
  // therefore gives one undo snapshot, taken at least 512 ms after release.
  tmrStoreUndo = AddTimer("tmrStoreUndo", 512, [this] {
    // A drag is one change: its state is taken once the button is up.
    if (fPainter && fPainter->MouseIsDown()) {
      tmrStoreUndo->start();
      return;
    }
    fCommands->StoreUndo();
    UpdateSaveState();
  });
  // The timer reschedules itself from AutoSaveDelayMs. A negative delay ends the cycle, and zero
  // is raised to 1 ms (0 gives 1, 3000 gives 3000).
  tmrAutoSave = AddTimer("tmrAutoSave", 1000, [this] {
    fCommands->AutoSaveIfDue();
    const int wait = fCommands->AutoSaveDelayMs();
    if (wait >= 0) tmrAutoSave->start(std::max(wait, 1));
  });
}

void TfParteForm::BeginUpdates() {
  if (Terminating()) return;
  // Only the outermost call records focus and freezes painting, and inner calls just count. For
  // example, PagerChange calling BuildValues moves the count 1, 2, 1, 0.
  if (++fUpdateCnt > 1) return;
  DebugLog(u"ParteForm", u"BeginUpdates");
  try {
    QWidget* active = QApplication::focusWidget();
    // Focus is remembered only when it lies inside the form. Otherwise the last field editor
    // stands in, so EndUpdates has a target.
    fLastActiveControl = active && isAncestorOf(active) ? active : fLastActiveEditor.data();
    setUpdatesEnabled(false);
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.BeginUpdtes.EXCEPTION");
  }
}

void TfParteForm::EndUpdates(bool bRestoreFocus) {
  if (Terminating()) return;
  // The count never goes below zero, so an unmatched EndUpdates still re-enables painting.
  if (fUpdateCnt > 0) --fUpdateCnt;
  if (fUpdateCnt > 0) return;
  DebugLog(u"ParteForm", u"EndUpdates");
  try {
    setUpdatesEnabled(true);
    if (layout()) layout()->activate();
    update();
    // A visible remembered control gets focus now. When no control was recorded, or it is the last
    // editor, tmrFocusLast tries again after the event loop runs and checks visibility and enabled
    // state then.
    if (bRestoreFocus) {
      if (fLastActiveEditor && (!fLastActiveControl || fLastActiveControl == fLastActiveEditor))
        tmrFocusLast->start();
      if (fLastActiveControl && fLastActiveControl->isVisible()) fLastActiveControl->setFocus();
    }
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.EndUpdtes.EXCEPTION");
  }
}

void TfParteForm::LateRefresh(bool bImminent) {
  // Calls from another thread are handed to the form's thread and wait there, so widgets and
  // timers are only touched on their own thread.
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(
        this, [this, bImminent] { LateRefresh(bImminent); }, Qt::BlockingQueuedConnection);
    return;
  }
  if (Terminating()) return;
  tmrButtons->start();
  tmrRefresh->stop();
  // An imminent request refreshes now, and so does one arriving 100 ms after the last refresh. One
  // arriving after 20 ms, or before any refresh, waits 4 ms, and each further request restarts
  // that wait.
  if (bImminent || (fRefreshed && fLastRefreshTick.elapsed() > kRefreshQuietMs)) {
    RunTimer(tmrRefresh, [this] { DoRefresh(); });
  } else {
    tmrRefresh->start(kLateRefreshDelayMs);
  }
}

void TfParteForm::DoRefresh() {
  if (Terminating() || !fPainter) return;
  // The page is read once, so every section below decides on the same page.
  const int page = Pager->currentIndex();
  try {
    fPainter->SetMouseItem(nullptr);
    ApplyBackPrintImage();
    CheckGridLook();
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.DoRefresh.EXCEPTION1");
  }
  // Each section has its own try, so a failure in one still lets the later sections and the
  // timestamp at the end run.
  try {
    tmrButtons->start();
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.DoRefresh.EXCEPTION2");
  }
  try {
    fPainter->BeginUpdate();
    fPainter->EndUpdate();
    LayoutPaper(false);
    if (AutoZoomDown()) AutoZoomStep();
    fPaperView->update();
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.DoRefresh.EXCEPTION3");
  }
  try {
    // The canvas is a preview on the data pages and editable elsewhere.
    fPainter->SetEditing(page != pgDesign && page != pgUdaje);
    if (page == pgDesign) UpdateBackgroundControls();
    AutoZoomForPage(page);
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.DoRefresh.EXCEPTION4");
  }
  try {
    if (page == pgEditor) RequestEditingUpdate();
    UpdateFastPanel();
    if (fChangeFrame <= 0) fChangeFrame = 1;
    if (fCommands && fCommands->NewKalenoPending()) tmrNewKaleno->start();
    if (FOnAfterRefresh) FOnAfterRefresh();
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.DoRefresh.EXCEPTION9");
  }
  fLastRefreshTick.start();
  fRefreshed = true;
}

// With bRun, each pending timer's work runs once before every timer is stopped and disconnected.
// Emptying fTimers leaves processTimers nothing to run afterwards.
void TfParteForm::CloseTimers(bool bRun) {
  DebugLog(u"ParteForm", u"CloseTimers");
  for (auto& [t, work] : fTimers) {
    if (bRun && t->isActive()) {
      t->stop();
      try {
        work();
      } catch (...) {
      }
    }
    t->stop();
    t->disconnect();
  }
  fTimers.clear();
}

void TfParteForm::processTimers() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  DebugLog(u"ParteForm", u"ProcessTimers");
  // Typed text that waits for its delayed change belongs to the state too.
  for (TValueFieldWidget* w : fBoxDesignControls) {
    try {
      w->CommitNow();
    } catch (...) {
    }
  }
  try {
    CommitEditingFields();
  } catch (...) {
  }
  // A timer's work may start another timer; those run in the same call.
  for (int round = 0; round < 4; ++round) {
    bool any = false;
    for (auto& [t, work] : fTimers) {
      if (!t->isActive()) continue;
      any = true;
      t->stop();
      try {
        work();
      } catch (...) {
      }
    }
    if (!any) break;
  }
  // The zoom animation is a chain of steps: the view arrives here too.
  for (int step = 0; step < 4000 && tmrAutoZoom && tmrAutoZoom->isActive(); ++step) {
    try {
      AutoZoomStep();
    } catch (...) {
      tmrAutoZoom->stop();
    }
  }
  QApplication::restoreOverrideCursor();
}

void TfParteForm::StoreValues() {
  // Nothing is stored while the update bracket is nested more than three deep.
  if (!fPainter || fUpdateCnt > 3) return;
  try {
    fValues.StoreValues();
    fPainter->UpdateTextObjects();
    fPainter->RequestFullRedraw();
    fPaperView->InvalidateAll();
    // Stored values change step completeness, so the process buttons are re-checked on the next
    // tick.
    tmrCheckProcBtns->start();
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.StoreValues.EXCEPTION");
  }
}
