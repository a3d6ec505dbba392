// Resamplers: how a bitmap's pixels are sampled when it is drawn stretched or
// transformed. Three kinds, picked by their class names through
// CreateResampler:
//   TNearestResampler  the source pixel under each target pixel's centre;
//                      fastest, blocky.
//   TDraftResampler    reductions average every source pixel a target pixel
//                      covers (box filter); enlargements interpolate linearly.
//   TLinearResampler   bilinear interpolation between the four nearest source
//                      pixel centres, edges clamped to the source rectangle.
// Interpolation and averaging weigh colours by their alpha, so fully
// transparent pixels do not bleed their (invisible) colour into visible ones.
//
// The virtual calls work on whole rows, never per pixel. Resamplers hold no
// state beyond their kind and may be shared between threads.
#pragma once

#include "graphics/color32.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TBitmap32;

// Receives one resampled target row: aCount colours for row aDstY from column aDstX on.
using TResampledRowEvent =
    std::function<void(int aDstY, int aDstX, const TColor32* aRow, int aCount)>;

class TCustomResampler {
public:
  virtual ~TCustomResampler() = default;
  virtual QString ClassName() const = 0;
  virtual std::unique_ptr<TCustomResampler> Clone() const = 0;

  // Resamples aSrcRect of aSrc (within its bounds, not empty) stretched onto
  // aDstRect, for the target pixels of aDstArea (a non-empty part of
  // aDstRect), handing over one row at a time, top to bottom.
  virtual void Stretch(const TBitmap32& aSrc, const QRect& aSrcRect, const QRect& aDstRect,
                       const QRect& aDstArea, const TResampledRowEvent& aRow) const = 0;

  // Samples aCount points of aSrc along a line: point i is (aU + i*aDU, aV + i*aDV)
  // in continuous source coordinates (pixel (x, y) covers x..x+1, y..y+1).
  // All points lie inside aSrcRect; neighbours are clamped to it.
  virtual void SampleLine(const TBitmap32& aSrc, const QRect& aSrcRect, double aU, double aV,
                          double aDU, double aDV, int aCount, TColor32* aOut) const = 0;
};

class TNearestResampler final : public TCustomResampler {
public:
  QString ClassName() const override { return QStringLiteral("TNearestResampler"); }
  std::unique_ptr<TCustomResampler> Clone() const override;
  void Stretch(const TBitmap32& aSrc, const QRect& aSrcRect, const QRect& aDstRect,
               const QRect& aDstArea, const TResampledRowEvent& aRow) const override;
  void SampleLine(const TBitmap32& aSrc, const QRect& aSrcRect, double aU, double aV, double aDU,
                  double aDV, int aCount, TColor32* aOut) const override;
};

class TLinearResampler : public TCustomResampler {
public:
  QString ClassName() const override { return QStringLiteral("TLinearResampler"); }
  std::unique_ptr<TCustomResampler> Clone() const override;
  void Stretch(const TBitmap32& aSrc, const QRect& aSrcRect, const QRect& aDstRect,
               const QRect& aDstArea, const TResampledRowEvent& aRow) const override;
  void SampleLine(const TBitmap32& aSrc, const QRect& aSrcRect, double aU, double aV, double aDU,
                  double aDV, int aCount, TColor32* aOut) const override;
};

class TDraftResampler final : public TLinearResampler {
public:
  QString ClassName() const override { return QStringLiteral("TDraftResampler"); }
  std::unique_ptr<TCustomResampler> Clone() const override;
  void Stretch(const TBitmap32& aSrc, const QRect& aSrcRect, const QRect& aDstRect,
               const QRect& aDstArea, const TResampledRowEvent& aRow) const override;
};

// The resampler of that class name (case and surrounding blanks ignored);
// std::invalid_argument for an unknown name.
std::unique_ptr<TCustomResampler> CreateResampler(QStringView aClassName);
QStringList ResamplerClassNames();
