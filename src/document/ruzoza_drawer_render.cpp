// Rendering side of the canvas: the drawing buffer, the off-screen render of
// the document into a bitmap, the background picture, and the picture lookup
// with its cache.
#include "document/ruzoza_drawer.h"

#include "document/picture_names.h"

#include "base/debug_log.h"
#include "base/rounding.h"
#include "graphics/bitmap32.h"
#include "graphics/gr32_utils.h"
#include "graphics/picture_cache.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// The off-screen render draws nothing for a document area this large or larger.
constexpr int kMaxIconSide = 4096;
// The picture cache holds at most this many pictures plus the one being added.
constexpr size_t kMaxCachedPictures = 32;

// Restores the canvas's rendering flags however the render ends.
class TIconPaintingGuard {
public:
  explicit TIconPaintingGuard(TCustomRuzozaDrawer& aDrawer)
      : fDrawer(aDrawer), fNice(aDrawer.FNicePainting), fIcon(aDrawer.FIconPainting),
        fShift(aDrawer.FIconShift) {
    fDrawer.BeginUpdate();
  }
  ~TIconPaintingGuard() {
    fDrawer.FNicePainting = fNice;
    fDrawer.FIconPainting = fIcon;
    fDrawer.FIconShift = fShift;
    fDrawer.EndUpdate();
  }
  TIconPaintingGuard(const TIconPaintingGuard&) = delete;
  TIconPaintingGuard& operator=(const TIconPaintingGuard&) = delete;

private:
  TCustomRuzozaDrawer& fDrawer;
  bool fNice, fIcon;
  QPoint fShift;
};

} // namespace

TBitmap32& TCustomRuzozaDrawer::Buffer() {
  if (!FBuffer) {
    FBuffer = std::make_unique<TBitmap32>();
    FBuffer->SetDrawMode(dmBlend);
  }
  return *FBuffer;
}

const char* TCustomRuzozaDrawer::QualityResamplerName() const {
  if (fPrinting) return "TLinearResampler";
  return FNicePainting ? "TDraftResampler" : "TNearestResampler";
}

const char* TCustomRuzozaDrawer::BufferResamplerName() const {
  return FFitToSize ? QualityResamplerName() : "TDraftResampler";
}

void TCustomRuzozaDrawer::UpdateBufferSize(int AWidth, int AHeight) {
  TBitmap32& buffer = Buffer();
  if (buffer.Width() < AWidth || buffer.Height() < AHeight) {
    buffer.SetSize(std::max(buffer.Width(), AWidth + 32), std::max(buffer.Height(), AHeight + 32));
    FBufferPainted = false;
    fBufferComplete = false;
  }
  buffer.SetResamplerClassName(QString::fromLatin1(BufferResamplerName()));
  buffer.SetDrawMode(dmBlend);
  // A reduced-quality paint is followed by a good one.
  if (FFitToSize && !fPrinting && !FNicePainting) FNicePainting = true;
}

bool TCustomRuzozaDrawer::IsPaintingFast() const {
  return fLastDrawingTime < 16;
}

void TCustomRuzozaDrawer::DrawIcon(TBitmap32& aBitmap, TColor32 aBackgroundColor,
                                   bool bNicePainting) {
  const bool intoBuffer = FBuffer && &aBitmap == FBuffer.get();
  const QRect area =
      intoBuffer || FFitToSize ? QRect(0, 0, FInnerWidth, FInnerHeight) : DrawItemsRect(true);
  DrawIconArea(aBitmap, area, aBackgroundColor, bNicePainting);
}

void TCustomRuzozaDrawer::DrawIconArea(TBitmap32& aBitmap, const QRect& area,
                                       TColor32 aBackgroundColor, bool bNicePainting) {
  const bool intoBuffer = FBuffer && &aBitmap == FBuffer.get();
  if (area.width() < 1 || area.height() < 1 || area.width() >= kMaxIconSide ||
      area.height() >= kMaxIconSide)
    return;

  TIconPaintingGuard guard(*this);
  if (intoBuffer) fBufferComplete = false;
  try {
    FNicePainting = bNicePainting;
    FIconPainting = true;
    FIconShift = area.topLeft();
    // A target with a drawing scale below 1 receives a reduced sheet.
    const double scale = aBitmap.DrawScale();
    const int width = scale == 1.0 ? area.width() : int(std::lround(area.width() * scale));
    const int height = scale == 1.0 ? area.height() : int(std::lround(area.height() * scale));
    if (!intoBuffer && (aBitmap.Width() < width || aBitmap.Height() < height))
      aBitmap.SetSize(std::max(aBitmap.Width(), width), std::max(aBitmap.Height(), height));
    aBitmap.ResetClipRect();
    // Exact "over" arithmetic, so a transparent background stays usable.
    aBitmap.SetCombineMode(cmMerge);
    aBitmap.Clear(aBackgroundColor);
    DrawBackgroundImage(aBitmap);
    FDrawList.DrawTo(aBitmap, true);
  } catch (...) {
    // The picture keeps what was drawn so far.
    DebugLogCurrentException(u"TCustomRuzozaDrawer.DrawIcon.EXCEPTION");
  }
}

void TCustomRuzozaDrawer::DrawBackgroundImage(TBitmap32& ABuffer) {
  if (fBackgroundImageAlpha <= 0 || fBackgroundImageName.trimmed().isEmpty()) return;
  const QString name = fBackgroundImageName.trimmed();
  TBitmap32* picture = nullptr;
  if (!GetImageCachedBuffer(name, picture)) {
    TBitmap32 loaded;
    if (!GetImageBuffer(name, ABuffer.Size(), loaded)) return;
    picture = SetImageCachedBuffer(name, loaded);
  }
  if (!picture || picture->Empty()) return;
  picture->SetDrawMode(dmBlend);
  picture->SetCombineMode(cmMerge);
  picture->SetMasterAlpha(uint8_t(std::clamp(fBackgroundImageAlpha, 0, 255)));
  picture->SetResamplerClassName(QString::fromLatin1(QualityResamplerName()));
  // Over the paper, wherever the paper lies in the target (a buffer may be
  // larger than the sheet, an icon may show only part of it).
  const QPoint shift = ScrollOffset();
  ABuffer.StretchDraw(QRect(-shift.x(), -shift.y(), FInnerWidth, FInnerHeight), *picture);
  picture->SetMasterAlpha(255);
}

// ---- picture lookup ----------------------------------------------------------------------

bool TCustomRuzozaDrawer::LookupImage(const QString& aImageName, TDrawObject* aItem, QSize aSize,
                                      TBitmap32& aBuffer) {
  const QString name = aImageName.trimmed();
  aBuffer.SetSize(0, 0);
  if (name.isEmpty()) return false;
  // The picture the document carries is its own: a loose file that happens
  // to have the same name is another picture.
  const int index = FPictureStore.IndexOf(name);
  if (const TBitmap32* embedded = index >= 0 ? FPictureStore.Bitmap(index) : nullptr;
      embedded && !embedded->Empty()) {
    aBuffer.Assign(*embedded);
    if (fGrayScale) GrayScale(aBuffer);
    return true;
  }
  if (IsPictureFilePath(name)) {
    return aSize.isEmpty() ? LoadPictureFile(aBuffer, name, fGrayScale)
                           : LoadPictureFileSized(aBuffer, name, aSize, fGrayScale);
  }
  if (FOnImageBuffer) {
    FOnImageBuffer(this, aItem, name, aBuffer);
    if (aBuffer.Width() >= 1 && aBuffer.Height() >= 1) return true;
    aBuffer.SetSize(0, 0);
  }
  return false;
}

bool TCustomRuzozaDrawer::GetImageBuffer(TDrawObject* aItem, TBitmap32& aBuffer) {
  if (!aItem) return false;
  QString name = aItem->ImageName;
  if (name.contains(u'%')) name = EqualizeTextValue(aItem, name);
  return GetImageBuffer(name, aItem, aBuffer);
}

bool TCustomRuzozaDrawer::GetImageBuffer(const QString& aImageName, TBitmap32& aBuffer) {
  return LookupImage(aImageName, nullptr, QSize(), aBuffer);
}

bool TCustomRuzozaDrawer::GetImageBuffer(const QString& aImageName, QSize aSize,
                                         TBitmap32& aBuffer) {
  return LookupImage(aImageName, nullptr, aSize, aBuffer);
}

bool TCustomRuzozaDrawer::GetImageBuffer(const QString& aImageName, TDrawObject* aItem,
                                         TBitmap32& aBuffer) {
  const QSize size =
      aItem ? QSize(Rnd(std::abs(aItem->Width)), Rnd(std::abs(aItem->Height))) : QSize();
  return LookupImage(aImageName, aItem, size, aBuffer);
}

bool TCustomRuzozaDrawer::GetImageCachedBuffer(const QString& aImageBufferName,
                                               TBitmap32*& aBuffer) {
  aBuffer = nullptr;
  for (auto& [name, bitmap] : FImagesBuffer) {
    if (QString::compare(name, aImageBufferName, Qt::CaseInsensitive) != 0) continue;
    if (!bitmap || bitmap->Empty()) return false;
    bitmap->SetDrawMode(dmBlend);
    aBuffer = bitmap.get();
    return true;
  }
  return false;
}

TBitmap32* TCustomRuzozaDrawer::SetImageCachedBuffer(const QString& aImageBufferName,
                                                     const TBitmap32& aBuffer) {
  auto it = std::find_if(FImagesBuffer.begin(), FImagesBuffer.end(), [&](const auto& aEntry) {
    return QString::compare(aEntry.first, aImageBufferName, Qt::CaseInsensitive) == 0;
  });
  if (it == FImagesBuffer.end()) {
    if (FImagesBuffer.size() > kMaxCachedPictures) FImagesBuffer.erase(FImagesBuffer.begin());
    FImagesBuffer.emplace_back(aImageBufferName, std::make_unique<TBitmap32>());
    it = FImagesBuffer.end() - 1;
    // Each repaint and print draws the picture at the same size again.
    it->second->SetKeepStretched(true);
  }
  it->second->Assign(aBuffer);
  return it->second.get();
}
