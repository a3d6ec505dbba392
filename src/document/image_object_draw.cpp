// Drawing of TImageObject: its captions, then its picture, looked up by name
// (placeholders filled), fitted into the object by OutSize and Alignment,
// mirrored by InSize, turned by Angle (degrees) and coloured by Color: alpha is
// the opacity, red/green/blue 0 draw the picture as it is, (0, 0, 1) draw it as
// black ink, any other colour tints its dark parts.
#include "base/rounding.h"
#include "document/image_object.h"
#include "document/ruzoza_drawer.h"
#include "document/text_layout.h"
#include "graphics/affine_transformation.h"
#include "graphics/bitmap32.h"
#include "graphics/gr32_utils.h"

#include <algorithm>

namespace {

// Perceived brightness of a pixel, 0..255.
uint32_t Grey(TColor32 F) {
  return (61 * RedComponent(F) + 174 * GreenComponent(F) + 21 * BlueComponent(F)) >> 8;
}

// Pixels of the picture land weighted by their own alpha too, so transparent
// parts of a picture stay invisible in the ink and tint modes.
void InkCombine(TColor32 F, TColor32& B, uint32_t M) {
  if (F == 0) return;
  const TColor32 ink = Lerp(clBlack32, B, int(Grey(F)));
  B = CombineReg(ink, B, MulDiv255(AlphaComponent(F), M));
}

void TintCombine(TColor32 aTint, TColor32 F, TColor32& B, uint32_t M) {
  if (F == 0) return;
  const int L = int(Grey(F));
  const TColor32 t = Lerp(aTint, SetAlpha(F, 255), 255 - L);
  const TColor32 u = Lerp(t, B, L);
  B = CombineReg(u, B, MulDiv255(AlphaComponent(F), M));
}

const char* PictureResampler(const TCustomRuzozaDrawer& aDrawer, QSize aPicture, QSize aFitted,
                             double aTargetScale) {
  // A reduced render shrinks pictures further than the sheet would; bilinear
  // sampling would skip pixels there, the box filter averages them.
  if (aTargetScale < 1.0 && (aFitted.width() * aTargetScale < aPicture.width() / 1.5 ||
                             aFitted.height() * aTargetScale < aPicture.height() / 1.5))
    return "TDraftResampler";
  if (aDrawer.fPrinting) return "TLinearResampler";
  const char* fastOrNearest = aDrawer.IsPaintingFast() ? "TDraftResampler" : "TNearestResampler";
  const bool enlarged =
      aFitted.width() > aPicture.width() * 1.5 || aFitted.height() > aPicture.height() * 1.5;
  if (enlarged && aDrawer.FdeScaleRatio > 1.1) return fastOrNearest;
  return aDrawer.FNicePainting ? "TDraftResampler" : fastOrNearest;
}

} // namespace

QRect FitPictureRect(const QRect& aObject, QSize aPicture, int aFitMode, int aAlignment) {
  if (aFitMode < 0 || aFitMode > 4) aFitMode = 4;
  if (aFitMode <= 1 || aPicture.isEmpty()) return aObject;
  if (aFitMode == 4) aFitMode = aPicture.height() > aPicture.width() ? 3 : 2;
  int width = aObject.width(), height = aObject.height();
  if (aFitMode == 2)
    height = Rnd(double(width) / aPicture.width() * aPicture.height());
  else
    width = Rnd(double(height) / aPicture.height() * aPicture.width());
  const int centerY = aObject.y() + (aObject.height() - height) / 2;
  switch (aAlignment) {
  case taLeftJustify:
    return QRect(aObject.x(), centerY, width, height);
  case taRightJustify:
    return QRect(RectRight(aObject) - width, centerY, width, height);
  default:
    return QRect(aObject.x() + (aObject.width() - width) / 2, centerY, width, height);
  }
}

void TImageObject::DrawTo(TBitmap32& ABuffer) {
  const TColor32 color = DrawColor();
  DrawCaptions(*this, ABuffer, color);
  TCustomRuzozaDrawer* drawer = Drawer();
  if (!drawer) return;

  QString name = ImageName.trimmed();
  if (name.contains(u'%')) name = drawer->EqualizeTextValue(this, name).trimmed();
  if (name.isEmpty()) return;
  TBitmap32* picture = nullptr;
  if (!drawer->GetImageCachedBuffer(name, picture)) {
    TBitmap32 loaded;
    if (!drawer->GetImageBuffer(name, this, loaded)) return;
    picture = drawer->SetImageCachedBuffer(name, loaded);
  }
  if (!picture || picture->Empty()) return;

  const QRect fitted = FitPictureRect(DrawRectangle(), picture->Size(), OutSize, Alignment);
  _LastDrawRect = fitted;
  if (fitted.width() <= 0 || fitted.height() <= 0) return;
  picture->SetResamplerClassName(QString::fromLatin1(
      PictureResampler(*drawer, picture->Size(), fitted.size(), ABuffer.DrawScale())));

  const uint8_t alpha = AlphaComponent(color);
  const TColor32 tint = color & 0x00FFFFFFu;
  picture->SetMasterAlpha(alpha);
  picture->SetCombineMode(cmMerge);
  if (tint == 0) {
    picture->SetDrawMode(dmBlend);
  } else {
    picture->SetDrawMode(dmCustom);
    if (tint == 0x000001u)
      picture->SetOnPixelCombine(&InkCombine);
    else
      picture->SetOnPixelCombine(
          [opaqueTint = SetAlpha(color, 255)](TColor32 F, TColor32& B, uint32_t M) {
            TintCombine(opaqueTint, F, B, M);
          });
  }

  const int mirror = std::clamp<int>(InSize, 0, 3);
  if (Angle == 0 && mirror == 0) {
    ABuffer.StretchDraw(fitted, *picture);
  } else {
    const double cx = fitted.x() + fitted.width() / 2.0, cy = fitted.y() + fitted.height() / 2.0;
    TAffineTransformation t;
    t.Scale(double(fitted.width()) / picture->Width(), double(fitted.height()) / picture->Height());
    t.Translate(fitted.x(), fitted.y());
    if (mirror != 0) t.Scale((mirror & 1) ? -1 : 1, (mirror & 2) ? -1 : 1, cx, cy);
    if (Angle != 0) t.Rotate(cx, cy, Angle);
    Transform(ABuffer, *picture, t);
    if (Angle != 0) _LastDrawRect = InflateRect(fitted, 32, 32);
  }
  // The cached picture is shared: leave no callback holding this draw's colour.
  picture->SetOnPixelCombine({});
  picture->SetDrawMode(dmBlend);
}

QRect TImageObject::ContentRectangle(int aScrollLeft, int aScrollTop) const {
  const QRect picture =
      RectIsEmpty(_LastDrawRect) ? DrawRectangle(aScrollLeft, aScrollTop) : _LastDrawRect;
  return UnionRect(CaptionsContentRectangle(*this, aScrollLeft, aScrollTop), picture);
}
