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
