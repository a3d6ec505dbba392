// A layer of the image editor: a bitmap with visibility, a caption and an alpha.
//
// The alpha (0 ... 255) is the bitmap's master alpha. A new layer is as large as
// the base picture, transparent white, visible, alpha 255. Every layer has an id
// unique in the process, so undo entries can name the layer they belong to.
#pragma once

#include "graphics/bitmap32.h"

#include <QString>

class TBitmap32Layer : public TBitmap32 {
public:
  TBitmap32Layer(int aWidth, int aHeight, const QString& aCaption);

  bool FIsVisible = true;
  QString FCaption;

  uint8_t AlphaValue() const { return MasterAlpha(); }
  void SetAlphaValue(uint8_t aAlpha) { SetMasterAlpha(aAlpha); }
  int Id() const { return fId; }

private:
  int fId;
};
