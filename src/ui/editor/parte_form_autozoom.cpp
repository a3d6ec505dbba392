// TfParteForm: automatic zoom that follows the field being edited, the click
// on a drawn item that leads to its field, the magnifier over the canvas and
// client mode.
#include "base/debug_log.h"
#include "document/draw_object.h"
#include "document/kaleno_drawer.h"
#include "notice/notice_pictures.h"
#include "ui/editor/magnifier_overlay.h"
#include "ui/editor/paper_view.h"
#include "ui/editor/parte_form.h"
#include "ui/editor/process_steps.h"
#include "ui/editor/value_field_widget.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCursor>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Hands the events of one widget to a function; true from it eats the event.
class TEventHook : public QObject {
public:
  // Parented to the watched object, so the hook is deleted together with it. The shared object
  // name marks these hooks among that object's children.
  TEventHook(QObject* aWatched, std::function<bool(QEvent*)> aHook)
      : QObject(aWatched), fHook(std::move(aHook)) {
    setObjectName(TfParteForm::kEventHookName);
    aWatched->installEventFilter(this);
  }

protected:
  // An exception from the hook is logged and the event passes on uneaten, so it never leaves the
  // event filter.
  bool eventFilter(QObject*, QEvent* aEvent) override {
    try {
      return fHook(aEvent);
    } catch (...) {
      DebugLogCurrentException(u"ParteForm.EventHook.EXCEPTION");
      return false;
    }
  }

private:
  std::function<bool(QEvent*)> fHook;
};

bool DebugRun() {
  // The relative name is resolved against the current working directory, so debug mode follows a
  // debug.log file placed there.
  return QFileInfo::exists(QStringLiteral("debug.log"));
}

} // namespace

void TfParteForm::InitAutoZoom() {
  // tmrAutoTarget waits before a new target is computed, tmrAutoZoom drives the animation one step
  // at a time, and tmrHideZoomWindow delays hiding the magnifier, using the numbers passed to
  // AddTimer.
  tmrAutoTarget = AddTimer("tmrAutoTarget", 1000, [this] { ComputeAutoTarget(); });
  tmrAutoZoom = AddTimer("tmrAutoZoom", 1, [this] { AutoZoomStep(); });
  tmrHideZoomWindow = AddTimer("tmrHideZoomWindow", 100, [this] {
    if (fZoomCanvas) fZoomCanvas->hide();
  });
  // The animation measures time in milliseconds from this clock through elapsed().
  fAnimateClock.start();
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  // With no screen found, a width of 0 is passed to InitialZoomWindowWidth.
  fZoomWindowWidth = InitialZoomWindowWidth(s ? s->geometry().width() : 0);

  miZoomWindow = new QAction(QStringLiteral("Zobrazovat lupu"), this);
  miZoomWindow->setObjectName(QStringLiteral("miZoomWindow"));
  miZoomWindow->setCheckable(true);
  miZoomWindow->setShortcut(QKeySequence(Qt::Key_F1));
  miZoomWindow->setShortcutContext(Qt::WindowShortcut);
  addAction(miZoomWindow);
  connect(miZoomWindow, &QAction::toggled, this, [this](bool bOn) { ToggleZoomWindow(bOn); });

  // Canvas events go to AutoZoomPainterEvent, which can eat wheel events; the hooks below always
  // return false.
  new TEventHook(fPaperView, [this](QEvent* e) { return AutoZoomPainterEvent(e); });
  // A click on a data panel, or on the step label, shows the whole paper.
  for (TPanel& p : fPanels)
    new TEventHook(p.Frame, [this](QEvent* e) {
      // The click still reaches the panel; the hook only drops the target, so the next computation
      // shows the whole sheet.
      if (e->type() == QEvent::MouseButtonPress) PageTarget(nullptr);
      return false;
    });
  new TEventHook(lbProcess, [this](QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress) {
      PageTarget(nullptr);
      // The step label also recomputes at once instead of waiting for tmrAutoTarget.
      ComputeAutoTarget();
    }
    return false;
  });

  if (auto* b = findChild<QToolButton*>(QStringLiteral("bZoomAuto")))
    connect(b, &QToolButton::clicked, this, [this, b] {
      // Acts only when the click turned the button on. Resetting Tag to 0 clears the mark left by
      // AutoZoomForPage, and the target and first step run immediately.
      if (!b->isChecked()) return;
      b->setProperty("Tag", 0);
      ComputeAutoTarget();
      AutoZoomStep();
    });
  bKlient = findChild<QToolButton*>(QStringLiteral("bKlient"));
  if (bKlient) {
    bKlient->setCheckable(true);
    bKlient->setEnabled(true);
    bKlient->setToolTip(QStringLiteral("Celé okno pro náhled dokumentu"));
    connect(bKlient, &QToolButton::clicked, this, [this](bool bDown) { bKlientClick(bDown); });
  }
  if (auto* b = findChild<QToolButton*>(QStringLiteral("bDesign"))) {
    // Drops any earlier clicked connections from this form to the button, so a click runs only
    // bDesignClick.
    disconnect(b, &QToolButton::clicked, this, nullptr);
    connect(b, &QToolButton::clicked, this, [this] { bDesignClick(); });
  }
}

// Item pointers may outlive their items, so liveness is tested by address in DrawList without
// dereferencing; the cost is linear in the list length.
bool TfParteForm::ItemAlive(const TDrawObject* aItem) const {
  if (!aItem || !fPainter) return false;
  for (const TDrawObject* item : fPainter->DrawList())
    if (item == aItem) return true;
  return false;
}

TDrawObject* TfParteForm::MouseFocusedItem() const {
  return ItemAlive(fMouseFocusedItem) ? fMouseFocusedItem : nullptr;
}

QRect TfParteForm::AutoZoomDestination() const {
  return fAutoZoom.DestRect();
}

// ---- the target --------------------------------------------------------------------------

bool TfParteForm::PageTarget(TDrawObject* aItem) {
  try {
    // A null item means the whole paper. The computation waits for tmrAutoTarget, and only while
    // the auto button is enabled. Restarting the timer means quick focus changes lead to one
    // computation after the last.
    fAutoItem = nullptr;
    tmrAutoTarget->stop();
    fAutoItem = aItem;
    if (fPainter) fPainter->SetOtherFocusedItem(aItem);
    QToolButton* b = bZoomAuto;
    if (b && b->isEnabled()) tmrAutoTarget->start();
  } catch (...) {
    DebugLogCurrentException(u"PageTarget.EXCEPTION");
  }
  return aItem != nullptr;
}

// An empty code aims at the whole paper, while an unknown code returns false and changes nothing.
// aForced computes the target at once instead of after the delay.
bool TfParteForm::PageTarget(const QString& aTextVariant, bool aForced) {
  TDrawObject* item = nullptr;
  try {
    const QString code = aTextVariant.trimmed();
    item = code.isEmpty() ? nullptr : fValues.FindItemForCode(code);
    // A code that nothing shows leaves the view where it is.
    if (!item && !code.isEmpty()) return false;
  } catch (...) {
    DebugLogCurrentException(u"PageTarget.EXCEPTION");
    return false;
  }
  PageTarget(item);
  if (aForced) ComputeAutoTarget();
  return item != nullptr;
}

void TfParteForm::ComputeAutoTarget() {
  tmrAutoTarget->stop();
  if (!fPainter || !ScrollBox()) return;
  std::optional<QRect> itemRect;
  // A dead target is dropped here, so the computation gets no item rectangle and aims at the whole
  // paper.
  if (ItemAlive(fAutoItem))
    itemRect = fAutoItem->DrawRectangle(0, 0);
  else
    fAutoItem = nullptr;
  const QSize paper(GetPaperWidth(), GetPaperHeight());
  const QRect target = ::ComputeAutoTarget(itemRect, ScrollBox()->viewport()->size(), paper);
  // The animation starts only when the target really changed and the auto zoom button is down.
  if (fAutoZoom.SetTarget(target) && AutoZoomDown()) {
    fAutoZoom.Start(fAnimateClock.elapsed());
    tmrAutoZoom->start();
  }
}

// ---- the animation -----------------------------------------------------------------------

void TfParteForm::AutoZoomStep() {
  // Each step stops the timer and restarts it only if the motion continues, so exactly one step is
  // pending at a time.
  tmrAutoZoom->stop();
  QScrollArea* box = ScrollBox();
  QToolButton* autoButton = bZoomAuto;
  // Stops while the mouse is held on the painter, so a drag is not disturbed. The animation then
  // stays stopped until something starts tmrAutoZoom again.
  if (!fPainter || !box || !box->widget() || !autoButton || !autoButton->isEnabled() ||
      !AutoZoomDown() || fPainter->MouseIsDown())
    return;
  QWidget* content = box->widget();
  // The layout is re-measured after each zoom change, because SetPageZoom resizes the paper view
  // and the scroll ranges.
  auto view = [&] {
    TAutoZoomLayout l;
    l.Viewport = box->viewport()->size();
    l.Paper = QRect(fPaperView->mapTo(content, QPoint(0, 0)), fPaperView->size());
    l.Scroll = QPoint(box->horizontalScrollBar()->value(), box->verticalScrollBar()->value());
    l.ScrollMax =
        QPoint(box->horizontalScrollBar()->maximum(), box->verticalScrollBar()->maximum());
    return l;
  };
  const QSize paper(GetPaperWidth(), GetPaperHeight());
  // One picture per step: the scroll box paints once the zoom and the
  // scroll positions are both set.
  box->setUpdatesEnabled(false);
  TAutoZoomStep step;
  try {
    // Step is given a callback that applies a zoom and returns the new layout, so it can pick
    // scroll positions for the resized paper.
    step = fAutoZoom.Step(PageZoom(), view(), paper, fAnimateClock.elapsed(), [&](int aZoom) {
      SetPageZoom(aZoom);
      return view();
    });
    box->horizontalScrollBar()->setValue(step.Scroll.x());
    box->verticalScrollBar()->setValue(step.Scroll.y());
  } catch (...) {
    // Updates are re-enabled before the exception goes on, otherwise the scroll box would stay
    // frozen.
    box->setUpdatesEnabled(true);
    throw;
  }
  box->setUpdatesEnabled(true);
  // The animation speed shows in the processing label only when debug.log exists.
  if (DebugRun()) lbProcessing->setText(QString::asprintf("%.3f", fAutoZoom.Speed()));
  if (step.Continue) {
    tmrAutoZoom->start();
  } else if (step.Moved) {
    // The motion ended: the sheet drawn afresh once, in full quality (while
    // moving, the view only scales the picture it has).
    fPaperView->InvalidateAll();
    tmrButtons->start();
  }
}

void TfParteForm::AutoZoomForPage(int aPage) {
  QToolButton* autoButton = bZoomAuto;
  if (!autoButton) return;
  // Returning to the data or design page undoes the forced 100 %, but only when Tag is 1. It then
  // presses auto zoom again if needed and gives focus back to the editor remembered in
  // fPreZoomEdit.
  if (aPage == pgUdaje || aPage == pgDesign) {
    if (autoButton->property("Tag").toInt() != 1) return;
    autoButton->setProperty("Tag", 0);
    if (!autoButton->isChecked()) autoButton->click();
    if (fPreZoomEdit && fPreZoomEdit->isVisible() && fPreZoomEdit->isEnabled())
      fPreZoomEdit->setFocus(Qt::OtherFocusReason);
    return;
  }
  // With auto zoom off, an editing page changes nothing and Tag stays as it is.
  if (!AutoZoomDown()) return;
  // The editing pages work at a fixed scale.
  autoButton->setProperty("Tag", 1);
  if (QToolButton* b = bZoom100; b && !b->isChecked()) b->click();
  fAutoZoom.Stop();
  tmrAutoZoom->stop();
  SetPageZoom(100);
  LayoutPaper(true);
}

// ---- following the focus -------------------------------------------------------------------

void TfParteForm::EnterAutoEdit(TValueFieldWidget* aField) {
  // The last active editor is recorded only when fUpdateCnt is 0.
  if (fUpdateCnt == 0) fLastActiveEditor = aField->Editor();
  bool found = PageTarget(aField->Field().Code(), false);
  if (!found) {
    // Nothing shows this field: another control of its panel may.
    if (const TPanel* p = PanelOfField(aField))
      for (TValueFieldWidget* w : p->Fields) {
        if (found) break;
        // A positive picture number leads to the image object of that slot; other fields are tried
        // by code, skipping the field already tried.
        if (const int n = PictureFieldNumber(w); n > 0) {
          if (TDrawObject* item = fPainter ? FindImageObject(*fPainter, n) : nullptr)
            found = PageTarget(item);
        } else if (w != aField && !w->Field().Code().isEmpty()) {
          found = PageTarget(w->Field().Code(), false);
        }
      }
  }
  QToolButton* autoButton = bZoomAuto;
  // While Tag is 1, fPreZoomEdit keeps the editor focused before the forced 100 %, so
  // AutoZoomForPage can return to it.
  if (!autoButton || autoButton->property("Tag").toInt() != 1) fPreZoomEdit = aField->Editor();
}

// ---- clicking an item ------------------------------------------------------------------------

TValueFieldWidget* TfParteForm::findProcessEdit(const QString& aText) const {
  // Matches "%CODE%" case-insensitively, and the last matching field in fBoxDesignControls wins.
  // For "%JMENO% %DATUM%" with both codes present, the one later in the list is returned.
  const QString text = aText.trimmed().toUpper();
  TValueFieldWidget* result = nullptr;
  if (!text.contains(u'%')) return nullptr;
  for (TValueFieldWidget* w : fBoxDesignControls) {
    const QString code = w->Field().Code().trimmed();
    if (!code.isEmpty() && text.contains(u'%' + code.toUpper() + u'%')) result = w;
  }
  return result;
}

QAbstractButton* TfParteForm::findProcessEditTopButton(TValueFieldWidget* aEdit) const {
  if (!aEdit) return nullptr;
  const TPanel* panel = PanelOfField(aEdit);
  if (!panel) return nullptr;
  // Sorts a copy by x, stably, so the leftmost step button whose step owns the panel is chosen;
  // buttons at the same x keep their list order.
  std::vector<QToolButton*> sorted = fProcessButtons;
  std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
  for (QToolButton* b : sorted)
    if (::PanelBelongsToStep(panel->Name, fProcessGroup->id(b))) return b;
  return nullptr;
}

void TfParteForm::panPaperClick(QPoint aPoint, TDrawObject* aItem) {
  Q_UNUSED(aPoint);
  fPaperView->setFocus(Qt::MouseFocusReason);
  // Acts only on the design page. The item under the mouse is preferred over the one passed in.
  if (!IsDesignPage() || !fPainter) return;
  TDrawObject* item = fPainter->MouseItem() ? fPainter->MouseItem() : aItem;
  TValueFieldWidget* field = nullptr;
  if (item) {
    for (int n = 1; n <= NoticePictureSlotCount && !field; ++n)
      if (FindImageObject(*fPainter, n) == item) field = fPictureFields[size_t(n - 1)];
    const QString text = item->PrimaryCaption;
    if (!field && text.contains(u'%')) {
      field = findProcessEdit(text);
      // A variant of a value ("%POHREB.DATUM.DEN%") leads to the value's field.
      if (!field) {
        // Compiled once. "%POHREB.DATUM.DEN%" yields POHREB and DATUM, and "%POHREB.DATUM%" is
        // looked up; matches are tried in order until one finds a field.
        static const QRegularExpression placeholder(
            QStringLiteral("%([^%.]+)\\.([^%.]+)\\.[^%]*%"));
        auto it = placeholder.globalMatch(text);
        while (!field && it.hasNext()) {
          const QRegularExpressionMatch m = it.next();
          field = findProcessEdit(QStringLiteral("%%1.%2%").arg(m.captured(1), m.captured(2)));
        }
      }
    }
    // The image name is the last place searched for a placeholder.
    if (!field && item->ImageName.contains(u'%')) field = findProcessEdit(item->ImageName);
  }
  QAbstractButton* step = findProcessEditTopButton(field);
  // An item that leads to no field, or to a field whose panel has no step button, makes the view
  // show the whole paper.
  if (!field || !step) {
    PageTarget(nullptr);
    return;
  }
  // The item is remembered as mouse-focused before the step button is checked and bAnyProcessClick
  // switches panels.
  fMouseFocusedItem = item;
  step->setChecked(true);
  bAnyProcessClick(nullptr);
  // Focus moves to the editor and the box scrolls to it only if the field is visible and enabled.
  if (field->isVisibleTo(this) && field->isEnabled()) {
    field->Editor()->setFocus(Qt::MouseFocusReason);
    scBoxDesign->ensureWidgetVisible(field);
  }
}

// ---- the magnifier and the wheel over the canvas ---------------------------------------------

bool TfParteForm::AutoZoomPainterEvent(QEvent* aEvent) {
  switch (aEvent->type()) {
  case QEvent::MouseMove: {
    if (!miZoomWindow->isChecked()) return false;
    const auto* e = static_cast<QMouseEvent*>(aEvent);
    ShowZoomWindow(e->globalPosition().toPoint());
    return false;
  }
  case QEvent::Leave:
  case QEvent::MouseButtonRelease:
    // Hiding is delayed, and ShowZoomWindow stops this timer, so moving straight back over the
    // canvas keeps the magnifier shown.
    if (fZoomCanvas && fZoomCanvas->isVisible()) tmrHideZoomWindow->start();
    return false;
  case QEvent::Wheel: {
    const auto* e = static_cast<QWheelEvent*>(aEvent);
    const int delta = e->angleDelta().y();
    // A purely horizontal wheel motion has no vertical delta and is ignored.
    if (delta == 0) return false;
    const bool towardUser = delta < 0;
    // Ctrl+wheel over a visible magnifier resizes it, with the window width passed as the limit,
    // and the event is eaten.
    if (fZoomCanvas && fZoomCanvas->isVisible() && (e->modifiers() & Qt::ControlModifier)) {
      fZoomWindowWidth = ZoomWindowWidthAfterWheel(fZoomWindowWidth, towardUser, window()->width());
      ShowZoomWindow(e->globalPosition().toPoint());
      return true;
    }
    // On the design page with automatic zoom on, the wheel widens or
    // narrows what automatic zoom shows.
    if (IsDesignPage() && AutoZoomDown() && fPainter && !fPainter->Editing()) {
      // Turning the wheel toward the user widens the area shown, and the animation restarts from
      // the current time.
      fAutoZoom.Inflate(towardUser);
      fAutoZoom.Start(fAnimateClock.elapsed());
      tmrAutoZoom->start();
      return true;
    }
    return false;
  }
  default:
    return false;
  }
}

void TfParteForm::ShowZoomWindow(QPoint aGlobal) {
  if (!fPainter) return;
  const QPoint doc = fPainter->ControlToDocument(fPaperView->mapFromGlobal(aGlobal).x(),
                                                 fPaperView->mapFromGlobal(aGlobal).y());
  // A point at or beyond the top or left edge of the document hides the magnifier.
  if (doc.x() <= 0 || doc.y() <= 0) {
    if (fZoomCanvas) fZoomCanvas->hide();
    return;
  }
  QWidget* host = window();
  if (!fZoomCanvas) {
    // Created on first use as a child of the top-level window, with the scroll box background as
    // its backdrop.
    fZoomCanvas = new TMagnifierOverlay(host);
    if (ScrollBox())
      fZoomCanvas->SetBackground(ScrollBox()->viewport()->palette().color(QPalette::Window));
  } else if (fZoomCanvas->parentWidget() != host) {
    // The editor was docked into another window since.
    fZoomCanvas->setParent(host);
  }
  tmrHideZoomWindow->stop();
  // The width stays between 100 and half the window width, but never below 100. With a 700-wide
  // window the range is 100..350, so 500 becomes 350; with a 150-wide window the width is always
  // 100.
  const int width = std::clamp(fZoomWindowWidth, 100, std::max(100, host->width() / 2));
  fZoomCanvas->ShowAt(*fPainter, doc, host->mapFromGlobal(aGlobal), width);
}

void TfParteForm::ToggleZoomWindow(bool bOn) {
  if (!bOn && fZoomCanvas) fZoomCanvas->hide();
  // Turning the magnifier on shows it only if the mouse is already over the paper; otherwise the
  // next mouse move shows it.
  if (bOn && fPaperView->underMouse()) ShowZoomWindow(QCursor::pos());
}

// ---- client mode -----------------------------------------------------------------------------

void TfParteForm::bKlientClick(bool bDown) {
  // Brings the button into line when this is called directly rather than by the button.
  if (bKlient && bKlient->isChecked() != bDown) bKlient->setChecked(bDown);
  QWidget* panLeft = findChild<QWidget*>(QStringLiteral("panLeft"));
  if (bDown) {
    // Remembers the page to return to; a negative value later falls back to pgDesign.
    fKlientPage = Pager->currentIndex();
    Pager->setCurrentIndex(pgEditor);
    PagerChange(nullptr);
    if (panLeft) panLeft->hide();
    if (QToolButton* b = bZoom100; b && !b->isChecked()) b->click();
    fPaperView->setFocus(Qt::OtherFocusReason);
  } else {
    if (panLeft) panLeft->show();
    Pager->setCurrentIndex(fKlientPage >= 0 ? fKlientPage : pgDesign);
    PagerChange(nullptr);
  }
  LateRefresh(true);
}

void TfParteForm::bDesignClick() {
  // Does nothing when the design page is already shown outside client mode.
  const bool client = bKlient && bKlient->isChecked();
  if (IsDesignPage() && !client) return;
  // Read before leaving client mode and checked again with ItemAlive afterwards, so a deleted item
  // is never targeted.
  TDrawObject* first = fPainter ? fPainter->FirstSelected() : nullptr;
  if (client) bKlientClick(false);
  bAnyProcessClick(nullptr);
  LateRefresh(true);
  PageTarget(ItemAlive(first) ? first : nullptr);
}
