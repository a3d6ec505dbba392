/*
 * A single-shot timer collects change notices from Changed and from canvas repaints. Tick then
 * snapshots the editor's document text and variables on the user-interface thread and posts a
 * background job that renders them into the server's preview picture. TShared, held by both sides
 * through a shared_ptr, carries the Busy flag, a generation counter and the job's own picture
 * lookup. Bumping the counter makes any running job drop its result.
 */
#include "ui/shell/web_preview_feeder.h"

#include "base/debug_log.h"
#include "base/job_queue.h"
#include "base/rounding.h"
#include "document/kaleno_drawer.h"
#include "graphics/bitmap32.h"
#include "notice/notice_pictures.h"
#include "ui/editor/paper_view.h"
#include "ui/editor/parte_form.h"
#include "web/web_server.h"

#include <QEvent>

#include <atomic>
#include <cmath>
#include <mutex>

// Busy, guarded by Lock, allows one render at a time. A job publishes only while Latest still
// equals its generation. Renders counts pictures the server accepted.
struct TWebPreviewFeeder::TShared {
  std::mutex Lock;
  bool Busy = false;
  std::atomic<quint64> Latest{0};
  std::atomic<int> Renders{0};
  // Its own picture lookup, so that a render never reaches into the editor.
  std::shared_ptr<TNoticePictureFiles> Pictures = std::make_shared<TNoticePictureFiles>();
};

TWebPreviewFeeder::TWebPreviewFeeder(TfParteForm& aEditor, TWebServer& aServer, QObject* aParent)
    : QObject(aParent), fEditor(aEditor), fServer(aServer), fShared(std::make_shared<TShared>()) {
  fTimer.setSingleShot(true);
  fTimer.setInterval(kQuietMs);
  connect(&fTimer, &QTimer::timeout, this, [this] { Tick(); });
  // Every paint of the canvas counts as a possible change.
  if (QWidget* canvas = fEditor.PaperView()) canvas->installEventFilter(this);
}

bool TWebPreviewFeeder::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aEvent->type() == QEvent::Paint) Changed();
  return QObject::eventFilter(aWatched, aEvent);
}

// The shared state outlives the feeder, so a job finishing later only sees a mismatched
// generation.
TWebPreviewFeeder::~TWebPreviewFeeder() {
  ++fShared->Latest; // a render still running drops its picture
}

// Clearing fLastKey makes the next Tick render even if the notice is unchanged.
void TWebPreviewFeeder::SetActive(bool bActive) {
  fActive = bActive;
  fLastKey.clear();
  if (!bActive) {
    fTimer.stop();
    ++fShared->Latest;
  }
}

// A running timer is not restarted, so during a steady stream of changes a render still follows
// about every 500 ms.
void TWebPreviewFeeder::Changed() {
  if (fActive && !fTimer.isActive()) fTimer.start();
}

// fForce bypasses both the watcher check and the unchanged-key check in Tick.
void TWebPreviewFeeder::Refresh() {
  if (!fActive) return;
  fForce = true;
  fTimer.start(0);
}

int TWebPreviewFeeder::Renders() const {
  return fShared->Renders.load();
}

void TWebPreviewFeeder::Tick() {
  if (!fActive || (fNeeded && !fNeeded() && !fForce)) return;
  TKalenoDrawer* painter = fEditor.Painter();
  if (!painter) return;
  {
    std::lock_guard lock(fShared->Lock);
    if (fShared->Busy) {
      // The running render ends soon; this state is taken after it.
      fTimer.start(kQuietMs / 5);
      return;
    }
  }
  QString text;
  try {
    text = painter->SaveToString();
  } catch (...) {
    DebugLogCurrentException(u"tmrWebUpdate.EXCEPTION");
    return;
  }
  const QStringList variables = painter->FTextVariables;
  const QStringList stored = painter->FStoredVariables;
  // The stored variables are not part of the key, so a change to them alone does not trigger a
  // render.
  const QString key = text + variables.join(u'\n');
  if (key == fLastKey && !fForce) return;
  fLastKey = key;
  fForce = false;
  // Raised before posting, so any older job still queued or running now fails its generation
  // check.
  const quint64 generation = ++fShared->Latest;
  {
    std::lock_guard lock(fShared->Lock);
    fShared->Busy = true;
  }
  TNoticePictureFiles& files = fEditor.PictureFiles();
  const QString images = files.GetImageSourcePath(), root = files.GetRootFolder(),
                bundled = files.GetBundledFolder();
  thProc([shared = fShared, server = &fServer, text, variables, stored, generation, images, root,
          bundled] {
    // Clears Busy on every return path of the job.
    struct TDone {
      TShared& Shared;
      ~TDone() {
        std::lock_guard lock(Shared.Lock);
        Shared.Busy = false;
      }
    } done{*shared};
    if (shared->Latest.load() != generation) return;
    TNoticePictureFiles& pictures = *shared->Pictures;
    // The folders are reset only when the editor's folders changed.
    if (pictures.GetImageSourcePath() != images || pictures.GetRootFolder() != root ||
        pictures.GetBundledFolder() != bundled) {
      pictures.SetImageSourcePath(images);
      pictures.SetRootFolder(root);
      pictures.SetBundledFolder(bundled);
    }
    pictures.UpdateImageCache();
    TKalenoDrawer drawer;
    if (!drawer.LoadFromString(text)) return;
    drawer.FTextVariables = variables;
    drawer.FStoredVariables = stored;
    drawer.FOnImageBuffer = [&pictures](TCustomRuzozaDrawer* aSender, TDrawObject* aItem,
                                        const QString& aImageName, TBitmap32& aBuffer) {
      const QSize size =
          aItem ? QSize(Rnd(std::abs(aItem->Width)), Rnd(std::abs(aItem->Height))) : QSize();
      pictures.LoadPicture(aImageName, size, aSender->fGrayScale, aBuffer);
    };
    drawer.InitOutputPrinting();
    TBitmap32 picture;
    const bool rendered = drawer.RenderSheetTo(
        picture, std::min(kPreviewWidth, std::max(1, drawer.InnerWidth())), clWhite32, true);
    drawer.FinishOutputPrinting();
    // Checked again after rendering, since the editor may have moved on meanwhile.
    if (!rendered || shared->Latest.load() != generation) return;
    if (server->SaveWebPreview(picture)) ++shared->Renders;
  });
}
