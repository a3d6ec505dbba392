/*
 * Registers TFrame and its line classes and sets their defaults. Each Init runs its parent's
 * first, so the lines keep TFrame's jittered colour but replace its size and set InSize 1, which
 * draws a filled bar.
 */
#include "document/frame.h"

KALENO_DEFINE_DRAW_OBJECT_CLASS(TFrame, TTextObject)

void TFrame::Init() {
  TTextObject::Init();
  Width = Height = 96;
  Color = JitterColor(0xF0CDF1CDu);
  InSize = 0;
  OutSize = 0;
}

KALENO_DEFINE_DRAW_OBJECT_CLASS(TVerticalLine, TFrame)

void TVerticalLine::Init() {
  TFrame::Init();
  Width = 3;
  Height = 500;
  InSize = 1;
  OutSize = 0;
}

KALENO_DEFINE_DRAW_OBJECT_CLASS(THorizontalLine, TFrame)

void THorizontalLine::Init() {
  TFrame::Init();
  Width = 500;
  Height = 3;
  InSize = 1;
  OutSize = 0;
}
