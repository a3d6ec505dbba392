// TFrame: a frame drawn as outlines (InSize <= 0, thickness from OutSize) or a
// filled bar (InSize > 0); with a zero inner size it masks everything outside its
// rectangle. TVerticalLine and THorizontalLine are thin filled frames used as
// separator lines on the notice canvas.
#pragma once

#include "document/text_object.h"

class TFrame : public TTextObject {
  KALENO_DRAW_OBJECT_CLASS(TFrame)
public:
  using TTextObject::TTextObject;
  void Init() override;
  void DrawTo(TBitmap32& ABuffer) override; // frame_draw.cpp

  // The frame line of outlines (InSize <= 0) as the one band it covers: one-pixel
  // outlines 0.8 pixels apart from DrawRect() outwards (positive OutSize) or
  // inwards (negative), each just inside its rectangle, overlap into a solid
  // band. Raster and vector output both draw this band once, so every pixel of
  // it gets the item's colour. Hole is empty where the outlines fill the middle.
  struct TOutlineBand {
    TFixedRect Outer;
    TFixedRect Hole;
  };
  TOutlineBand OutlineBand() const; // frame_draw.cpp
};

class TVerticalLine : public TFrame {
  KALENO_DRAW_OBJECT_CLASS(TVerticalLine)
public:
  using TFrame::TFrame;
  void Init() override;
};

class THorizontalLine : public TFrame {
  KALENO_DRAW_OBJECT_CLASS(THorizontalLine)
public:
  using TFrame::TFrame;
  void Init() override;
};
