/*
 * Keeps at most one wait window for the program through the global gWait. ShowWait closes any open
 * window, opens a new one, pushes a wait cursor and paints at once. UpdateWait changes text and
 * progress, opening the window if none is open. HideWait closes it and pops the cursor. Because
 * ShowWait calls HideWait first, pushes and pops stay paired.
 */
#include "ui/shell/parte_wait.h"

#include "base/app_version.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

namespace {

// A QPointer becomes null when the window, closed with WA_DeleteOnClose, is deleted.
QPointer<TfParteWait> gWait;
QElapsedTimer gLastProcessing;

// Throttles painting. After an invalidate the first call always processes, then calls within 50 ms
// are skipped: updates at 0, 20 and 60 ms process at 0 and 60.
void ProcessPending() {
  if (QThread::currentThread() != qApp->thread()) return;
  if (gLastProcessing.isValid() && gLastProcessing.elapsed() < 50) return;
  gLastProcessing.start();
  // Paint the window, but hold back user input meanwhile.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

TfParteWait::TfParteWait(QWidget* aParent)
    : QWidget(aParent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("fParteWait"));
  setAttribute(Qt::WA_DeleteOnClose);
  setStyleSheet(QStringLiteral("#fParteWait { background: #303030; } QLabel { color: white; }"));
  auto* row = new QHBoxLayout(this);
  auto* picture = new QLabel(QStringLiteral("✝"), this);
  QFont big = picture->font();
  big.setPointSize(40);
  picture->setFont(big);
  row->addWidget(picture);
  auto* col = new QVBoxLayout();
  auto* version = new QLabel(QStringLiteral("verze %1").arg(CompiledVersion()), this);
  version->setAlignment(Qt::AlignRight);
  col->addWidget(version);
  auto* title = new QLabel(QStringLiteral("Čekejte, program pracuje"), this);
  QFont bold = title->font();
  bold.setPointSize(bold.pointSize() + 4);
  bold.setBold(true);
  title->setFont(bold);
  col->addWidget(title);
  fMessage = new QLabel(this);
  fMessage->setWordWrap(true);
  col->addWidget(fMessage);
  fProgress = new QProgressBar(this);
  // The 0..10000 range gives 0.01% steps.
  fProgress->setRange(0, 10000);
  fProgress->setTextVisible(false);
  fProgress->hide();
  col->addWidget(fProgress);
  row->addLayout(col, 1);
  // The size is fixed before centring, because the centring uses rect().
  setFixedSize(460, 170);
  if (const QScreen* s = QApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());
}

void TfParteWait::SetState(const QString& aMsg, double aProgress) {
  fMessage->setText(aMsg);
  // Example: 0.25 shows the bar at 2500; 0 or 1 hides it.
  const bool shown = aProgress > 0 && aProgress < 1;
  fProgress->setVisible(shown);
  if (shown) fProgress->setValue(int(aProgress * 10000));
}

QString TfParteWait::Message() const {
  return fMessage->text();
}

bool TfParteWait::ProgressShown() const {
  return !fProgress->isHidden();
}

void ShowWait(const QString& aMsg, double aProgress) {
  HideWait();
  gWait = new TfParteWait();
  gWait->SetState(aMsg, aProgress);
  gWait->show();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Invalidated so this first paint is never skipped by the 50 ms throttle.
  gLastProcessing.invalidate();
  ProcessPending();
}

void UpdateWait(const QString& aMsg, double aProgress) {
  if (!gWait) {
    ShowWait(aMsg, aProgress);
    return;
  }
  gWait->SetState(aMsg, aProgress);
  ProcessPending();
}

void HideWait() {
  if (!gWait) return;
  gWait->close();
  gWait = nullptr;
  QApplication::restoreOverrideCursor();
}

TfParteWait* WaitWindow() {
  return gWait;
}
