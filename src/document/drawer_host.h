// TDrawerHost: what the canvas model needs from whatever shows it on screen.
//
// The canvas (TCustomRuzozaDrawer) is not a widget. It asks its host to repaint
// areas, to scroll, to show a cursor and to paint at once; it asks whether it is
// live (shown in a window) and how large the window is. The base class is the
// null host: it shows nothing, so a canvas without a window (tests, command-line
// rendering, worker threads) works unchanged. The editor's widget overrides it.
//
// Rectangles are window coordinates with an exclusive right/bottom edge
// (x() + width(), y() + height()).
#pragma once

#include <QRect>
#include <QSize>

enum class TDrawerCursor {
  Default,
  SizeWE,   // resize left/right
  SizeNS,   // resize up/down
  SizeNWSE, // resize at the top-left or bottom-right corner
  SizeNESW, // resize at the top-right or bottom-left corner
  Hand,
};

class TDrawerHost {
public:
  virtual ~TDrawerHost() = default;

  // True when the canvas is shown in a window (has a parent and a window handle).
  virtual bool IsLive() const { return false; }
  // Client area size in window pixels.
  virtual QSize ClientSize() const { return {}; }
  virtual bool HasFocus() const { return false; }

  // Schedules a repaint of a window area / of the whole window.
  virtual void Invalidate(const QRect& aWindowRect) {}
  virtual void InvalidateAll() {}
  // The canvas moved its scroll position (document units); the host updates its bars.
  virtual void ScrollTo(int aScrollLeft, int aScrollTop) {}
  virtual void SetCursor(TDrawerCursor aCursor) {}
  // Paints pending areas now instead of at the next event loop turn.
  virtual void RepaintNow() {}
};
