// Output rendering: the finished notice as a picture at document resolution
// (one pixel per unit), for printing, export, previews and thumbnails.
#include "document/ruzoza_drawer.h"

#include "base/file_replace.h"
#include "base/rounding.h"
#include "graphics/bitmap32.h"
#include "graphics/png_io.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QScopedValueRollback>

#include <stdexcept>

namespace {

// Sets the render flags for the duration of one output render.
struct TRenderingGuard {
  TRenderingGuard(TCustomRuzozaDrawer& aDrawer, bool bNicePainting)
      : Rendering(aDrawer.FRendering, true),
        Antialiasing(aDrawer.FAntialiasing, bNicePainting ? 1 : 0),
        NicePainting(aDrawer.FNicePainting, bNicePainting) {}
  const QScopedValueRollback<bool> Rendering;
  const QScopedValueRollback<int> Antialiasing;
  const QScopedValueRollback<bool> NicePainting;
};

QRect InnerRect(const TCustomRuzozaDrawer& aDrawer) {
  return QRect(0, 0, aDrawer.InnerWidth(), aDrawer.InnerHeight());
}

bool ValidOutputSide(long long aSide) {
  return aSide >= 1 && aSide <= MaxBitmap32Side;
}

} // namespace

void TCustomRuzozaDrawer::InitOutputPrinting() {
  fPrinting = true;
}

void TCustomRuzozaDrawer::FinishOutputPrinting() {
  fPrinting = false;
  FBufferPainted = false;
}

bool TCustomRuzozaDrawer::IsPrinting() const {
  return fPrinting && FNicePainting;
}

void TCustomRuzozaDrawer::RenderBuffer(int aWidth, int aHeight, bool bNicePainting) {
  TRenderingGuard rendering(*this, bNicePainting);
  // Editing marks and faint hidden objects have no place in output; the
  // selection itself is kept for when editing resumes.
  const QScopedValueRollback<bool> noEditing(FEditing, false);
  // The buffer holds output now, not the window's picture, however the render ends.
  const auto notWindowPicture = qScopeGuard([this] { FBufferPainted = false; });
  UpdateBufferSize(aWidth, aHeight);
  DrawIcon(*FBuffer, clWhite32, bNicePainting);
}

void TCustomRuzozaDrawer::DrawBufferOnto(TBitmap32& aTarget, QStringView aResampler) {
  TBitmap32& buffer = *FBuffer;
  buffer.SetDrawMode(dmBlend);
  buffer.SetCombineMode(cmMerge);
  buffer.SetResamplerClassName(aResampler);
  aTarget.Draw(aTarget.BoundsRect(), InnerRect(*this), buffer);
  buffer.SetResamplerClassName(QString::fromLatin1(BufferResamplerName()));
}

bool TCustomRuzozaDrawer::RenderSheetTo(TBitmap32& aTarget, int aWidth, TColor32 aBackground,
                                        bool bNicePainting) {
  if (FInnerWidth < 1 || FInnerHeight < 1 || !ValidOutputSide(aWidth)) return false;
  const long long height = Rnd(double(FInnerHeight) / FInnerWidth * aWidth);
  if (!ValidOutputSide(height)) return false;
  if (aWidth >= FInnerWidth) {
    RenderBuffer(FInnerWidth, FInnerHeight, bNicePainting);
    aTarget.SetSize(aWidth, int(height));
    aTarget.SetDrawScale(1.0);
    aTarget.ResetClipRect();
    aTarget.Clear(aBackground);
    DrawBufferOnto(aTarget, u"TLinearResampler");
    return true;
  }

  TRenderingGuard rendering(*this, bNicePainting);
  const QScopedValueRollback<bool> noEditing(FEditing, false);
  aTarget.SetSize(aWidth, int(height));
  aTarget.SetDrawScale(double(aWidth) / FInnerWidth);
  const auto unscaled = qScopeGuard([&aTarget] { aTarget.SetDrawScale(1.0); });
  DrawIconArea(aTarget, InnerRect(*this), aBackground, bNicePainting);
  return true;
}

bool TCustomRuzozaDrawer::RenderToPNGFile(const QString& aFileName, int aSize, bool bTransparent) {
  const QFileInfo target(aFileName);
  // The file is replaced atomically (written beside it, then renamed over it),
  // so an existing file stays whole when the render or the write fails.
  if (ExistingFileRefusesReplace(aFileName) ||
      (target.exists() && !QFileInfo(target.absolutePath()).isWritable()))
    throw std::runtime_error(
        QStringLiteral("Cannot override file %1").arg(aFileName).toStdString());
  if (!ValidOutputSide(aSize)) return false;

  TRenderingGuard rendering(*this, true);
  const TColor32 background = clTransparentWhite32;
  TBitmap32 output;
  const bool wholeSheet = !Host().IsLive() || FFitToSize;
  if (wholeSheet && aSize < FInnerWidth) {
    // Smaller than the sheet: drawn at that scale straight away, instead of
    // rendering the full sheet and shrinking it. The window path keeps a
    // transparent background; the other one lies on white paper unless a
    // transparent picture is asked for.
    if (!RenderSheetTo(output, aSize, Host().IsLive() || bTransparent ? background : clWhite32,
                       true))
      return false;
  } else if (Host().IsLive()) {
    TBitmap32 picture;
    DrawIcon(picture, background, true);
    if (picture.Empty()) return false;
    if (picture.Width() == aSize && picture.Height() == aSize) {
      output = std::move(picture);
    } else {
      const long long height = Rnd(double(picture.Height()) / picture.Width() * aSize);
      if (!ValidOutputSide(height)) return false;
      output.SetSize(aSize, int(height));
      output.Clear(background);
      picture.SetResamplerClassName(u"TLinearResampler");
      picture.SetDrawMode(dmBlend);
      picture.SetCombineMode(cmMerge);
      output.StretchDraw(output.BoundsRect(), picture);
    }
  } else {
    UpdateBufferSize(FInnerWidth, FInnerHeight);
    DrawIcon(*FBuffer, background, true);
    FBufferPainted = false;
    const long long height = Rnd(double(FInnerHeight) / FInnerWidth * aSize);
    if (!ValidOutputSide(height)) return false;
    output.SetSize(aSize, int(height));
    // A transparent export keeps the sheet's transparency; otherwise the sheet
    // lies on white paper.
    output.Clear(bTransparent ? background : clWhite32);
    TBitmap32& buffer = *FBuffer;
    buffer.SetDrawMode(dmBlend);
    buffer.SetCombineMode(cmMerge);
    output.Draw(output.BoundsRect(), InnerRect(*this), buffer);
  }
  return SavePNG(aFileName, output, bTransparent);
}

bool TCustomRuzozaDrawer::DrawIcon(TBitmap32& aBitmap, const QString& aBufferFileName,
                                   QSize ASize) {
  if (!ValidOutputSide(ASize.width()) || !ValidOutputSide(ASize.height())) return false;
  QString cacheFile;
  if (!aBufferFileName.trimmed().isEmpty()) {
    const QFileInfo info(aBufferFileName.trimmed());
    const QString suffix = info.suffix();
    QString base = info.filePath();
    if (!suffix.isEmpty()) base.chop(suffix.size() + 1);
    cacheFile = base + QStringLiteral("_%1_%2.png").arg(ASize.width()).arg(ASize.height());
    if (QFileInfo(cacheFile).isFile() && LoadPNG(cacheFile, aBitmap)) {
      aBitmap.ResetAlpha(255);
      return true;
    }
  }

  UpdateBufferSize(FInnerWidth, FInnerHeight);
  DrawIcon(*FBuffer, clTransparentWhite32, true);
  FBufferPainted = false;
  aBitmap.SetSize(ASize);
  aBitmap.ResetClipRect();
  aBitmap.Clear(clWhite32);
  DrawBufferOnto(aBitmap, u"TDraftResampler");

  if (!cacheFile.isEmpty() && SavePNG(cacheFile, aBitmap, true)) {
    TBitmap32 stored;
    if (LoadPNG(cacheFile, stored)) aBitmap = std::move(stored);
    aBitmap.ResetAlpha(255);
  }
  return true;
}
