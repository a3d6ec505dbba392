// Painting the canvas for the window that shows it.
//
// Fitted to the window, the sheet lives at document resolution in FBuffer and
// is only redrawn where something changed; what the window shows is a scaled
// copy made into FBufferOut, a window-sized bitmap, for the area being
// repainted. Not fitted, the buffer is the window picture itself.
#include "document/ruzoza_drawer.h"

#include "base/debug_log.h"
#include "graphics/bitmap32.h"

#include <QPainter>

#include <algorithm>
#include <chrono>

namespace {

// The colour of the control behind the sheet.
constexpr TColor32 kControlColor = clWhite32;
// The fast path refreshes a little more than asked, so resampled edges meet.
constexpr int kFastPathMargin = 4;

qint64 NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int RoundUp32(int aValue) {
  return (aValue / 32 + 1) * 32;
}

} // namespace

const TBitmap32& TCustomRuzozaDrawer::PaintWindow(QSize aClient, const QRect& aRepaint,
                                                  QRect& aArea) {
  const qint64 started = NowMs();
  const QRect client(QPoint(0, 0), aClient);
  const QRect repaint = aRepaint.isEmpty() ? client : aRepaint.intersected(client);
  TBitmap32& buffer = Buffer();

  auto drawEverything = [&](TBitmap32& aTarget) {
    if (FOnBackground) FOnBackground(this, aTarget);
    DrawBackgroundImage(aTarget);
    FDrawList.DrawTo(aTarget, false); // hidden objects too, faint
  };

  if (!FFitToSize) {
    FScaleWidth = FScaleHeight = FScaleRatio = 1;
    FdeScaleWidth = FdeScaleHeight = FdeScaleRatio = 1;
    UpdateBufferSize(aClient.width(), aClient.height());
    buffer.ResetClipRect();
    buffer.Clear(kControlColor);
    FBufferRects.clear();
    fBufferComplete = false; // a window picture at the scroll position, not the sheet
    drawEverything(buffer);
    DrawSelectionMarks(buffer);
    if (FOnForeground) FOnForeground(this, buffer);
    DrawEditingOverlay(buffer, repaint);
    aArea = repaint;
    fLastDrawingTime = int(std::min<qint64>(NowMs() - started, 1000000));
    fLastDrawingTick = NowMs();
    return buffer;
  }

  // 1. Scales; a degenerate inner size leaves them alone.
  if (FInnerWidth > 0 && FInnerHeight > 0 && !aClient.isEmpty()) {
    FScaleWidth = double(aClient.width()) / FInnerWidth;
    FScaleHeight = double(aClient.height()) / FInnerHeight;
    FScaleRatio = std::min(FScaleWidth, FScaleHeight);
    FdeScaleWidth = 1 / FScaleWidth;
    FdeScaleHeight = 1 / FScaleHeight;
    FdeScaleRatio = 1 / FScaleRatio;
  }

  // The window picture must hold the client area; growing it means nothing of
  // the old picture can be trusted, so everything is drawn again.
  if (!FBufferOut) {
    FBufferOut = std::make_unique<TBitmap32>();
    FBufferOut->SetDrawMode(dmOpaque);
    FBufferOut->SetResamplerClassName(u"TDraftResampler");
  }
  if (FBufferOut->Width() < aClient.width() || FBufferOut->Height() < aClient.height()) {
    FBufferOut->SetSize(RoundUp32(std::max(FBufferOut->Width(), aClient.width())),
                        RoundUp32(std::max(FBufferOut->Height(), aClient.height())));
    FBufferOut->Clear(clWhite32);
    FBufferRects.clear();
    FBufferPainted = false;
  }

  // 2. Fast path: the buffer is complete, only the scaled copy is made.
  const bool fast = FBufferRects.isEmpty() && FBufferPainted && buffer.Width() >= FInnerWidth &&
                    buffer.Height() >= FInnerHeight;
  QRect destination = client;
  if (fast) {
    FNicePainting = false;
    destination = InflateRect(repaint, kFastPathMargin, kFastPathMargin).intersected(client);
  } else {
    // 3. Redraw the buffer, the dirty rectangles only when there are some.
    FNicePainting = true;
    UpdateBufferSize(FInnerWidth, FInnerHeight);
    // 4. Drags paint fast.
    if (FEditing && IsDragging()) FNicePainting = false;
    try {
      if (!FBufferRects.isEmpty() && fBufferComplete) {
        QRect dirty(0, 0, 0, 0);
        for (const QRect& r : FBufferRects) dirty = UnionRect(dirty, r);
        buffer.SetClipRect(dirty);
        // The area is cleared before the background picture goes on, so the
        // picture stays under the redrawn objects.
        buffer.FillRect(dirty, kControlColor);
        if (FOnBackground) FOnBackground(this, buffer);
        DrawBackgroundImage(buffer);
        FDrawList.DrawTo(buffer, FBufferRects, false); // hidden objects too, faint
        // The scaled copy covers the redrawn area as well as what was asked.
        destination =
            repaint.united(DocumentToWindow(dirty).adjusted(-1, -1, 1, 1)).intersected(client);
      } else {
        buffer.ResetClipRect();
        buffer.Clear(kControlColor);
        drawEverything(buffer);
      }
      FBufferRects.clear();
      buffer.ResetClipRect();
      // 6. Selection marks and the owner's foreground.
      DrawSelectionMarks(buffer);
      if (FOnForeground) FOnForeground(this, buffer);
      FBufferPainted = true;
      fBufferComplete = true;
    } catch (...) {
      fBufferComplete = false;
      buffer.ResetClipRect();
      FBufferRects.clear();
      FBufferPainted = false;
      DebugLogCurrentException(u"TCustomRuzozaDrawer.Paint.EXCEPTION");
    }
  }

  // 7. The scaled copy of the sheet into the window picture.
  if (!destination.isEmpty() && FInnerWidth > 0 && FInnerHeight > 0) {
    // A reduced sheet copied pixel by pixel skips whole columns and rows of
    // it, and with them the thin stems of small letters ("Bohumi a" for
    // "Bohumila"): a reduction always averages what each window pixel covers.
    const bool reduced = FScaleWidth < 1 || FScaleHeight < 1;
    buffer.SetResamplerClassName(
        QString::fromLatin1(reduced && !fPrinting ? "TDraftResampler" : QualityResamplerName()));
    buffer.SetDrawMode(dmOpaque);
    FBufferOut->SetClipRect(destination);
    // The whole sheet maps onto the whole client; the clip limits the work to
    // the destination, so partial copies match a full one pixel for pixel.
    FBufferOut->Draw(client, QRect(0, 0, FInnerWidth, FInnerHeight), buffer);
    buffer.SetDrawMode(dmBlend);
    // 8. Guides and rubber band over the window picture.
    DrawEditingOverlay(*FBufferOut, destination);
    FBufferOut->ResetClipRect();
  }
  aArea = destination;
  fLastDrawingTime = int(std::min<qint64>(NowMs() - started, 1000000));
  fLastDrawingTick = NowMs();
  return *FBufferOut;
}

void TCustomRuzozaDrawer::PaintFitted(TBitmap32& aTarget, QSize aClient, const QRect& aRepaint) {
  if (aClient.width() <= 0 || aClient.height() <= 0) return;
  if (aTarget.Width() < aClient.width() || aTarget.Height() < aClient.height())
    aTarget.SetSize(std::max(aTarget.Width(), aClient.width()),
                    std::max(aTarget.Height(), aClient.height()));
  QRect area;
  const TBitmap32& picture = PaintWindow(aClient, aRepaint, area);
  if (area.isEmpty()) return;
  const QRect clip = aTarget.ClipRect();
  aTarget.ResetClipRect();
  const TDrawMode mode = picture.DrawMode();
  const_cast<TBitmap32&>(picture).SetDrawMode(dmOpaque);
  aTarget.Draw(area.x(), area.y(), area, picture);
  const_cast<TBitmap32&>(picture).SetDrawMode(mode);
  aTarget.SetClipRect(clip);
}

void TCustomRuzozaDrawer::PaintFitted(QPainter& aPainter, QSize aClient, const QRect& aRepaint) {
  if (aClient.width() <= 0 || aClient.height() <= 0) return;
  QRect area;
  const TBitmap32& picture = PaintWindow(aClient, aRepaint, area);
  if (area.isEmpty()) return;
  aPainter.drawImage(area.topLeft(), picture.Image(), area);
}
