/*
 * Loads a picture for screen use only, shrinking it by quarters until it fits the limits, and
 * tracks which file the editor wants, so that deliveries from background loads can be matched
 * against the current choice.
 */
#include "notice/screen_picture.h"

#include "base/debug_log.h"
#include "base/job_queue.h"
#include "base/rounding.h"
#include "graphics/picture_cache.h"

QSize ScreenPictureSize(QSize aSize) {
  int w = aSize.width(), h = aSize.height();
  // Example: 1600 x 2400 takes one step to 1200 x 1800; sizes equal to the limits are kept, since
  // only larger ones loop.
  while (w > ScreenPictureMaxWidth || h > ScreenPictureMaxHeight) {
    w = Rnd(w * 0.75);
    h = Rnd(h * 0.75);
  }
  return QSize(w, h);
}

bool LoadScreenPicture(const QString& aFileName, TBitmap32& aBitmap) {
  TBitmap32 picture;
  if (!LoadPictureFile(picture, aFileName, false) || picture.Empty()) {
    aBitmap.Delete();
    return false;
  }
  const QSize size = ScreenPictureSize(picture.Size());
  if (size == picture.Size()) {
    aBitmap = std::move(picture);
    return true;
  }
  aBitmap.SetSize(size);
  aBitmap.Clear(clTransparentWhite32);
  picture.SetDrawMode(dmOpaque);
  picture.SetResamplerClassName(u"TDraftResampler");
  aBitmap.StretchDraw(aBitmap.BoundsRect(), picture);
  return true;
}

void TScreenPicture::Request(const QString& aFileName, bool bRunNow) {
  const QString name = aFileName.trimmed();
  // Asking again for the wanted name does nothing, even after a failure, so a failed file is
  // retried only after another name or Clear.
  if (name == fFileName && fState != TState::None) return;
  fFileName = name;
  fBitmap.reset();
  if (name.isEmpty()) {
    fState = TState::None;
    return;
  }
  fState = TState::Loading;
  thProc(
      [name, deliver = fDeliver] {
        auto bitmap = std::make_shared<TBitmap32>();
        try {
          LoadScreenPicture(name, *bitmap);
        } catch (...) {
          bitmap->Delete();
          DebugLogCurrentException(u"ScreenPicture.Load.EXCEPTION");
        }
        if (deliver) deliver(name, std::move(bitmap));
      },
      bRunNow);
}

bool TScreenPicture::Accept(const QString& aFileName, std::shared_ptr<TBitmap32> aBitmap) {
  // Only a pending load of the wanted name is taken; a stale delivery, or one after Clear, returns
  // false and changes nothing.
  if (fState != TState::Loading || aFileName != fFileName) return false;
  if (aBitmap && !aBitmap->Empty()) {
    fBitmap = std::move(aBitmap);
    fState = TState::Loaded;
  } else {
    fState = TState::Failed;
  }
  return true;
}

void TScreenPicture::Clear() {
  fFileName.clear();
  fBitmap.reset();
  fState = TState::None;
}
