// Glyph masks for large text.
//
// Qt keeps rasterised glyphs only up to 64 pixels; larger text is filled as
// outlines on every draw, which makes big names on a full-size sheet costly.
// TGlyphCache keeps the coverage mask of each glyph it is asked for (per font,
// glyph, drawing scale and quarter-pixel position), filled from the same
// outlines Qt would fill, so a large line costs a few mask blends after the
// first time.
//
// DrawLargeText lays a line out with Qt (shaping, fallback fonts, kerning) and
// hands every glyph's mask and pixel position to the caller. Each thread has
// its own cache (ForThread); it is bounded in bytes and starts over when full.
#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRawFont>
#include <QStringView>

#include <cstddef>
#include <functional>

// Text at or above this many pixels per em (after the drawing scale) is drawn
// through the glyph cache.
inline constexpr double LargeGlyphPixels = 64.0;

struct TGlyphMask {
  QImage Mask;   // Format_Alpha8; null for a blank glyph
  QPoint Offset; // of the mask's top-left pixel from the pixel holding the pen position
};

class TGlyphCache {
public:
  static TGlyphCache& ForThread();

  // The mask of a glyph of aFont scaled by aScale, with the pen at the
  // quarter-pixel position (aQuarterX, aQuarterY) (0..3 each) inside its pixel.
  const TGlyphMask& Glyph(const QRawFont& aFont, quint32 aGlyph, double aScale, int aQuarterX,
                          int aQuarterY);
  void Clear();
  std::size_t Bytes() const { return fBytes; }
  int Count() const { return int(fGlyphs.size()); }

  // Cache size limit; the cache empties itself when a new mask would pass it.
  static constexpr std::size_t MaxBytes = 48u << 20;

private:
  struct TKey {
    QRawFont Font;
    quint32 Glyph;
    double Scale;
    int Quarter;
    bool operator==(const TKey& o) const {
      return Glyph == o.Glyph && Quarter == o.Quarter && Scale == o.Scale && Font == o.Font;
    }
  };
  friend size_t qHash(const TKey& aKey, size_t aSeed);

  QHash<TKey, TGlyphMask> fGlyphs;
  std::size_t fBytes = 0;
};

// Receives one glyph: its mask placed with its top-left pixel at aOrigin.
using TGlyphMaskEvent = std::function<void(const QImage& aMask, QPoint aOrigin)>;

// Lays out aText in aFont on aDevice (its resolution decides the font's pixel
// size) with the baseline's left end at (aX, aBaseline) in drawing units, and
// hands over every visible glyph's mask at aScale pixels per unit.
void DrawLargeText(const QFont& aFont, const QPaintDevice* aDevice, const QString& aText, double aX,
                   double aBaseline, double aScale, const TGlyphMaskEvent& aGlyph);
