// The canvas drawn onto a QPainter with text as text (see vector_output.h).
#include "document/vector_output.h"
#include "document/qr_code_object.h"

#include "base/debug_log.h"
#include "base/rounding.h"
#include "base/text_utils.h"
#include "document/draw_object.h"
#include "document/frame.h"
#include "document/image_object.h"
#include "document/ruzoza_drawer.h"
#include "document/shapes.h"
#include "document/text_layout.h"
#include "document/text_object.h"
#include "graphics/bitmap32.h"
#include "graphics/font_device.h"
#include "graphics/gr32_utils.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QScopeGuard>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kFixedOne = 65536.0;
constexpr int kMinRingAlpha = 6; // as the raster rings: fainter ones do not show

// Output-mode state of the canvas for one vector draw, restored afterwards.
struct TOutputState {
  explicit TOutputState(TCustomRuzozaDrawer& aDrawer)
      : Printing(aDrawer.fPrinting, true), Rendering(aDrawer.FRendering, true),
        IconPainting(aDrawer.FIconPainting, true), NicePainting(aDrawer.FNicePainting, true),
        Antialiasing(aDrawer.FAntialiasing, 1), IconShift(aDrawer.FIconShift, QPoint(0, 0)) {}
  const QScopedValueRollback<bool> Printing, Rendering, IconPainting, NicePainting;
  const QScopedValueRollback<int> Antialiasing;
  const QScopedValueRollback<QPoint> IconShift;
};

QColor ToQColor(TColor32 aColor) {
  return QColor(int(RedComponent(aColor)), int(GreenComponent(aColor)), int(BlueComponent(aColor)),
                int(AlphaComponent(aColor)));
}

QRectF ToRectF(const TFixedRect& r) {
  const double l = std::min(r.Left, r.Right) / kFixedOne, t = std::min(r.Top, r.Bottom) / kFixedOne;
  const double rr = std::max(r.Left, r.Right) / kFixedOne,
               b = std::max(r.Top, r.Bottom) / kFixedOne;
  return QRectF(QPointF(l, t), QPointF(rr, b));
}

// A clip for shape flattening that holds the whole sheet with room to spare.
QRect ShapeClip(const TCustomRuzozaDrawer& aDrawer, double aBleed) {
  const int room = 64 + int(std::ceil(aBleed));
  return QRect(-room, -room, aDrawer.InnerWidth() + 2 * room, aDrawer.InnerHeight() + 2 * room);
}

// The picture without its alpha channel when every pixel is opaque.
QImage OpaqueIfPossible(QImage aImage) {
  if (!aImage.hasAlphaChannel()) return aImage;
  const QImage argb = aImage.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x)
      if (qAlpha(line[x]) != 255) return aImage;
  }
  return argb.convertToFormat(QImage::Format_RGB32);
}

// The picture with aOpacity mixed into its colours over white and its alpha
// channel cut at half: no transparency left for a PDF/X-1a, only a mask.
QImage WithoutTransparency(const QImage& aImage, double aOpacity) {
  QImage argb = aImage.convertToFormat(QImage::Format_ARGB32);
  const int keep = int(std::lround(std::clamp(aOpacity, 0.0, 1.0) * 256));
  const auto mix = [keep](int aValue) { return 255 - (((255 - aValue) * keep) >> 8); };
  for (int y = 0; y < argb.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
    for (int x = 0; x < argb.width(); ++x) {
      const QRgb c = line[x];
      line[x] = qRgba(mix(qRed(c)), mix(qGreen(c)), mix(qBlue(c)), qAlpha(c) >= 128 ? 255 : 0);
    }
  }
  return OpaqueIfPossible(std::move(argb));
}

} // namespace

struct TVectorOutputCache::TData {
  // The scratch sheets (on black, on white) of prepared pictures: a sheet of
  // the notice is tens of megabytes, which a fresh allocation faults in anew.
  QImage Sheets[2];
  // Pictures handed to the painter, by a hash of their pixels.
  QHash<size_t, QImage> Drawn;
  qsizetype DrawnBytes = 0;

  static constexpr qsizetype kMaxDrawnBytes = qsizetype(256) << 20;

  // aImage, or the image of the same pixels handed over before.
  QImage Shared(const QImage& aImage) {
    const qsizetype bytes = aImage.sizeInBytes();
    const size_t key = qHashMulti(0, aImage.width(), aImage.height(), int(aImage.format()),
                                  qHashBits(aImage.constBits(), size_t(bytes)));
    const auto found = Drawn.constFind(key);
    if (found != Drawn.cend()) {
      const QImage& earlier = *found;
      if (earlier.size() == aImage.size() && earlier.format() == aImage.format() &&
          earlier.bytesPerLine() == aImage.bytesPerLine() &&
          std::memcmp(earlier.constBits(), aImage.constBits(), size_t(bytes)) == 0)
        return earlier;
      return aImage;
    }
    if (bytes > kMaxDrawnBytes) return aImage;
    if (DrawnBytes + bytes > kMaxDrawnBytes) {
      Drawn.clear();
      DrawnBytes = 0;
    }
    Drawn.insert(key, aImage);
    DrawnBytes += bytes;
    return aImage;
  }
};

TVectorOutputCache::TVectorOutputCache() : fData(std::make_unique<TData>()) {}
TVectorOutputCache::~TVectorOutputCache() = default;

namespace {

class TVectorPainter {
public:
  TVectorPainter(TCustomRuzozaDrawer& aDrawer, QPainter& aPainter, double aBleed,
                 int aMaxPictureDpi, bool bOpaque, TVectorOutputCache& aCache)
      : fDrawer(aDrawer), fPainter(aPainter), fCache(aCache.Data()),
        fClip(ShapeClip(aDrawer, aBleed)), fBleed(aBleed), fMaxPictureDpi(aMaxPictureDpi),
        fOpaque(bOpaque) {
    // The layout measures fonts at 96 pixels per inch in document units. The
    // device turns points into its own pixels before the painter's transform
    // applies, and that transform already maps units to device pixels, so only
    // the device's resolution is taken out (a scale here would count twice).
    const int dpi = aPainter.device() ? aPainter.device()->logicalDpiY() : 96;
    fFontScale = dpi > 0 ? 96.0 / dpi : 1.0;
  }

  void Draw() {
    fPainter.save();
    fPainter.setRenderHint(QPainter::Antialiasing, true);
    fPainter.setRenderHint(QPainter::TextAntialiasing, true);
    fPainter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The PDF writer would otherwise store every picture as JPEG; a reduced
    // copy (a proof for e-mail) may be.
    fPainter.setRenderHint(QPainter::LosslessImageRendering, fMaxPictureDpi <= 0);
    DrawBackgroundPicture();
    for (TDrawObject* item : fDrawer.DrawList().DrawingOrder(true)) {
      try {
        if (fBleed > 0)
          DrawIntoBleed(*item);
        else
          DrawObject(*item);
      } catch (...) {
        // One broken object must not stop the rest of the sheet.
        DebugLogCurrentException(u"DrawDocumentVector.EXCEPTION");
      }
    }
    fPainter.restore();
  }

private:
  TCustomRuzozaDrawer& fDrawer;
  QPainter& fPainter;
  TVectorOutputCache::TData& fCache;
  QRect fClip;
  double fBleed = 0; // document units
  int fMaxPictureDpi = 0;
  bool fOpaque = false;
  double fFontScale = 1;

  // ---- bleed ----

  // Which edges of the sheet the rectangle touches or crosses (a tenth of a
  // millimetre counts as touching).
  struct TEdges {
    bool Left = false, Top = false, Right = false, Bottom = false;
    bool Any() const { return Left || Top || Right || Bottom; }
  };
  TEdges TouchedEdges(const QRectF& aRect) const {
    constexpr double kTouch = 1;
    return {aRect.left() <= kTouch, aRect.top() <= kTouch,
            aRect.right() >= fDrawer.InnerWidth() - kTouch,
            aRect.bottom() >= fDrawer.InnerHeight() - kTouch};
  }

  // Pictures and filled rectangles at the edge are drawn on into the bleed;
  // frames along the edge go on in their colour; text and the rest
  // stay where they are (text never belongs in the bleed).
  void DrawIntoBleed(TDrawObject& aObject) {
    if (auto* frame = dynamic_cast<TFrame*>(&aObject)) {
      DrawFrame(*frame, true);
      DrawCaptionTexts(*frame);
      return;
    }
    const bool grows = dynamic_cast<TImageObject*>(&aObject) ||
                       (dynamic_cast<TRectangle*>(&aObject) && aObject.InSize > 0);
    const TEdges edges = TouchedEdges(ToRectF(aObject.DrawRect()));
    if (!grows || !edges.Any() || aObject.Width <= 0 || aObject.Height <= 0) {
      DrawObject(aObject);
      return;
    }
    const double x = aObject.X, y = aObject.Y, w = aObject.Width, h = aObject.Height;
    const auto restore = qScopeGuard([&] {
      aObject.X = x;
      aObject.Y = y;
      aObject.Width = w;
      aObject.Height = h;
    });
    if (edges.Left) aObject.X -= fBleed, aObject.Width += fBleed;
    if (edges.Top) aObject.Y -= fBleed, aObject.Height += fBleed;
    if (edges.Right) aObject.Width += fBleed;
    if (edges.Bottom) aObject.Height += fBleed;
    DrawObject(aObject);
  }

  // ---- pictures ----

  void DrawImage(const QRectF& aTarget, const QImage& aImage, double aOpacity) {
    if (aImage.isNull() || aTarget.isEmpty() || aOpacity <= 0) return;
    if (fOpaque && (aImage.hasAlphaChannel() || aOpacity < 1)) {
      const QImage opaque = WithoutTransparency(aImage, aOpacity);
      fOpaque = false;
      DrawImage(aTarget, opaque, 1);
      fOpaque = true;
      return;
    }
    fPainter.save();
    fPainter.setOpacity(std::clamp(aOpacity, 0.0, 1.0));
    if (fMaxPictureDpi > 0) {
      // Document units are tenths of a millimetre: 254 to the inch.
      const QSize most(std::max(1, int(std::ceil(aTarget.width() / 254 * fMaxPictureDpi))),
                       std::max(1, int(std::ceil(aTarget.height() / 254 * fMaxPictureDpi))));
      if (aImage.width() > most.width() || aImage.height() > most.height()) {
        QImage reduced = aImage.scaled(most.boundedTo(aImage.size()), Qt::IgnoreAspectRatio,
                                       Qt::SmoothTransformation);
        // An opaque picture without its alpha channel may be stored as JPEG.
        fPainter.drawImage(aTarget, fCache.Shared(OpaqueIfPossible(std::move(reduced))));
        fPainter.restore();
        return;
      }
    }
    fPainter.drawImage(aTarget, fCache.Shared(aImage));
    fPainter.restore();
  }

  void DrawBackgroundPicture() {
    const QString name = fDrawer.fBackgroundImageName.trimmed();
    if (fDrawer.fBackgroundImageAlpha <= 0 || name.isEmpty()) return;
    TBitmap32 picture;
    if (!fDrawer.GetImageBuffer(name, picture) || picture.Empty()) return;
    DrawImage(QRectF(-fBleed, -fBleed, fDrawer.InnerWidth() + 2 * fBleed,
                     fDrawer.InnerHeight() + 2 * fBleed),
              picture.Image(), std::clamp(fDrawer.fBackgroundImageAlpha, 0, 255) / 255.0);
  }

  void DrawPicture(TImageObject& aObject) {
    QString name = aObject.ImageName.trimmed();
    if (name.contains(u'%')) name = fDrawer.EqualizeTextValue(&aObject, name).trimmed();
    if (name.isEmpty()) return;
    const TColor32 color = aObject.DrawColor();
    const bool plain = (color & 0x00FFFFFFu) == 0 && aObject.Angle == 0 &&
                       std::clamp<int>(aObject.InSize, 0, 3) == 0;
    if (plain) {
      TBitmap32 picture;
      if (fDrawer.GetImageBuffer(name, picture) && !picture.Empty()) {
        const QRect fitted = FitPictureRect(aObject.DrawRectangle(), picture.Size(),
                                            aObject.OutSize, aObject.Alignment);
        aObject._LastDrawRect = fitted;
        DrawImage(QRectF(fitted), picture.Image(), AlphaComponent(color) / 255.0);
        return;
      }
    }
    DrawPreparedPicture(aObject);
  }

  // Tint, ink, mirror and rotation come from the raster picture drawing: the
  // picture alone (a copy of the object without its captions) is drawn onto an
  // opaque black and an opaque white sheet. Every draw mode puts a pixel p + k * B
  // over a background B, with one k for all channels, so the two results give
  // back the picture's own colour and opacity exactly.
  void DrawPreparedPicture(const TImageObject& aObject) {
    std::unique_ptr<TDrawObject> copy = CreateDrawObjectOf<TImageObject>(&fDrawer);
    auto* picture = static_cast<TImageObject*>(copy.get());
    picture->Assign(aObject);
    picture->PrimaryCaption.clear();
    picture->SecondaryCaption.clear();
    const QRect sheet(0, 0, fDrawer.InnerWidth(), fDrawer.InnerHeight());
    if (sheet.isEmpty() || sheet.width() > MaxBitmap32Side || sheet.height() > MaxBitmap32Side)
      return;
    // The scratch sheets go back to the cache however the drawing ends.
    TBitmap32 onBlack, onWhite;
    const auto giveBack = qScopeGuard([&] {
      if (!onBlack.Empty()) fCache.Sheets[0] = std::move(onBlack.Image());
      if (!onWhite.Empty()) fCache.Sheets[1] = std::move(onWhite.Image());
    });
    auto drawOn = [&](TBitmap32& aLayer, QImage& aScratch, TColor32 aBackground) {
      if (aScratch.size() == sheet.size()) {
        aLayer.Image() = std::move(aScratch);
        aLayer.ResetClipRect();
      } else {
        aScratch = QImage();
        aLayer.SetSize(sheet.width(), sheet.height());
      }
      aLayer.Clear(aBackground);
      aLayer.SetCombineMode(cmMerge);
      picture->DrawTo(aLayer);
    };
    drawOn(onBlack, fCache.Sheets[0], clBlack32);
    const QRect covered = picture->_LastDrawRect.intersected(sheet);
    if (covered.isEmpty()) return;
    drawOn(onWhite, fCache.Sheets[1], clWhite32);
    QImage image(covered.size(), QImage::Format_ARGB32);
    for (int y = 0; y < covered.height(); ++y) {
      auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < covered.width(); ++x) {
        const TColor32 k = onBlack.Pixel(covered.x() + x, covered.y() + y);
        const TColor32 w = onWhite.Pixel(covered.x() + x, covered.y() + y);
        const int kSum = int(RedComponent(k) + GreenComponent(k) + BlueComponent(k));
        const int wSum = int(RedComponent(w) + GreenComponent(w) + BlueComponent(w));
        const int alpha = std::clamp(255 - Rnd((wSum - kSum) / 3.0), 0, 255);
        if (alpha == 0) {
          out[x] = 0;
          continue;
        }
        auto straight = [alpha](uint32_t aChannel) {
          return std::clamp(Rnd(aChannel * 255.0 / alpha), 0, 255);
        };
        out[x] = qRgba(straight(RedComponent(k)), straight(GreenComponent(k)),
                       straight(BlueComponent(k)), alpha);
      }
    }
    DrawImage(QRectF(covered), image, 1.0);
  }

  // ---- shapes ----

  void StrokeRect(const QRectF& aRect, TColor32 aColor) {
    if (AlphaComponent(aColor) == 0) return;
    // The raster outline is a one-pixel band just inside each edge.
    if (aRect.width() <= 2 || aRect.height() <= 2) {
      fPainter.fillRect(aRect, ToQColor(aColor));
      return;
    }
    fPainter.setBrush(Qt::NoBrush);
    fPainter.setPen(QPen(ToQColor(aColor), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    fPainter.drawRect(aRect.adjusted(0.5, 0.5, -0.5, -0.5));
  }

  void DrawPolygon(const QList<QPointF>& aPoints, TShapeMode aMode, TColor32 aColor) {
    if (aPoints.size() < 2 || AlphaComponent(aColor) == 0) return;
    const QPolygonF polygon(aPoints);
    const QColor c = ToQColor(aColor);
    if (aMode & 4) {
      fPainter.setPen(Qt::NoPen);
      fPainter.setBrush(c);
      fPainter.drawPolygon(polygon);
    }
    if (aMode != smFill) {
      fPainter.setBrush(Qt::NoBrush);
      fPainter.setPen(QPen(c, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      fPainter.drawPolygon(polygon);
    }
  }

  void Ellipse(const TFixedRect& aRect, int aAngle, TShapeMode aMode, TColor32 aColor) {
    DrawPolygon(EllipsePolygon(aRect, aAngle, fClip), aMode, aColor);
  }

  static TColor32 HalfAlpha(TColor32 aColor) {
    return SetAlpha(aColor, AlphaComponent(aColor) >> 1);
  }

  void DrawCell(TCell& aCell) {
    const TFixedRect start = aCell.DrawRect();
    TColor32 c = ScaleLightness(aCell.DrawColor(), 1.0 - aCell.Width * aCell.Height / 180000.0);
    Ellipse(start, aCell.Angle, smFillOutline, c);
    TColor32 ring = ScaleLightness(c, 0.8);
    Ellipse(start, aCell.Angle, smOutline, ring);
    if (aCell.InSize < 50) {
      TFixedRect r = start;
      for (int i = CappedLoopCount(aCell.InSize); i > 0; --i) {
        ring = HalfAlpha(ring);
        if (AlphaComponent(ring) < kMinRingAlpha) break;
        r = GrowFixedRect(r, -0.325);
        Ellipse(r, aCell.Angle, smOutline, ring);
      }
    }
    if (aCell.OutSize < 50) {
      TFixedRect r = start;
      for (int i = CappedLoopCount(aCell.OutSize); i > 0; --i) {
        c = HalfAlpha(ScaleLightness(c, AlphaComponent(c) / 255.0));
        if (AlphaComponent(c) < kMinRingAlpha) break;
        Ellipse(r, aCell.Angle, smOutline, c);
        r = OffsetFixedRect(GrowFixedRect(r, 0.8), 0.4, 0.4);
      }
    }
  }

  void DrawCellBorder(TCellBorder& aBorder) {
    const TFixedRect start = aBorder.DrawRect();
    const TColor32 a = aBorder.DrawColor();
    TFixedRect r = start;
    for (int i = CappedLoopCount((long long)aBorder.OutSize + aBorder.InSize); i > 0; --i) {
      Ellipse(r, aBorder.Angle, smOutline, a);
      r = GrowFixedRect(r, -0.425);
    }
    auto fade = [&](int aCount, TColor32 aColor, double aStep) {
      TFixedRect ringRect = start;
      for (int i = CappedLoopCount(aCount); i > 0; --i) {
        aColor = HalfAlpha(aColor);
        if (AlphaComponent(aColor) < kMinRingAlpha) break;
        Ellipse(ringRect, aBorder.Angle, smOutline, aColor);
        ringRect = GrowFixedRect(ringRect, aStep);
      }
    };
    if (aBorder.OutSize < 50) fade(aBorder.OutSize, a, -0.8);
    if (aBorder.InSize < 50) fade(aBorder.InSize, a, 0.8);
  }

  // bIntoBleed: the band's outer edges that touch the sheet's edge go on to
  // the bleed's edge, drawn as one fill with the band so no seam shows.
  void DrawFrame(TFrame& aFrame, bool bIntoBleed = false) {
    const TColor32 c = ScaleLightness(aFrame.DrawColor(), 0.8);
    if (AlphaComponent(c) == 0) return;
    const auto grown = [&](QRectF aOuter) {
      if (!bIntoBleed) return aOuter;
      const TEdges edges = TouchedEdges(aOuter);
      if (edges.Left) aOuter.setLeft(-fBleed);
      if (edges.Top) aOuter.setTop(-fBleed);
      if (edges.Right) aOuter.setRight(fDrawer.InnerWidth() + fBleed);
      if (edges.Bottom) aOuter.setBottom(fDrawer.InnerHeight() + fBleed);
      return aOuter;
    };
    if (aFrame.InSize <= 0) {
      // One fill of the whole band, as the raster output blends it once.
      const TFrame::TOutlineBand band = aFrame.OutlineBand();
      QPainterPath path;
      path.setFillRule(Qt::OddEvenFill);
      path.addRect(grown(ToRectF(band.Outer)));
      if (band.Hole.Right > band.Hole.Left && band.Hole.Bottom > band.Hole.Top)
        path.addRect(ToRectF(band.Hole));
      fPainter.fillPath(path, ToQColor(c));
    } else {
      fPainter.fillRect(grown(ToRectF(GrowFixedRect(aFrame.DrawRect(), aFrame.OutSize))),
                        ToQColor(c));
    }
  }

  void DrawRoundRectangle(TRectangle& aRectangle) {
    const TFixedRect r = aRectangle.DrawRect();
    const TColor32 c = ScaleLightness(aRectangle.DrawColor(), 0.8);
    const TShapeMode mode = aRectangle.InSize <= 0 ? smOutline : smFillOutline;
    if (aRectangle.OutSize == 0) {
      const QRectF rect = ToRectF(r);
      if (mode & 4 && AlphaComponent(c) != 0) fPainter.fillRect(rect, ToQColor(c));
      StrokeRect(rect, c);
      return;
    }
    DrawPolygon(RoundRectPolygon(r, ToFixed(aRectangle.OutSize), fClip), mode, c);
  }

  // ---- text ----

  QFont DeviceFont(QFont aFont) const {
    aFont.setPointSizeF(aFont.pointSizeF() * fFontScale);
    aFont.setStyleStrategy(QFont::PreferAntialias);
    return aFont;
  }

  // One line with its top-left corner at (aX, aY), in the layout's font.
  void TextLine(const QFont& aFont, double aX, double aY, const QString& aText) {
    if (IsBlank(aText)) return;
    const QFontMetricsF metrics(aFont, &FontMeasureDevice());
    fPainter.setFont(DeviceFont(aFont));
    fPainter.drawText(QPointF(aX, aY + metrics.ascent()), aText);
  }

  void BoldRun(const QFont& aFont, double aX, double aY, int aStart, int aEnd,
               const QString& aText) {
    QFont regular = aFont;
    regular.setBold(false);
    const TQtLayoutFont measures(regular);
    const qsizetype start = std::clamp<qsizetype>(aStart, 0, aText.size());
    const qsizetype end = std::clamp<qsizetype>(aEnd, start, aText.size());
    const QString parts[3] = {aText.left(start), aText.mid(start, end - start), aText.mid(end)};
    double x = aX;
    for (int i = 0; i < 3; ++i) {
      if (parts[i].isEmpty()) continue;
      TextLine(i == 1 ? measures.BoldFont() : measures.Font(), x, aY, parts[i]);
      x += i == 1 ? measures.BoldWidth(parts[i]) : measures.Width(parts[i]);
    }
  }

  void TextBlock(QFont aFont, const TCaptionDraw& aDraw) {
    if (aDraw.Text.contains(BoldMarker)) aFont.setBold(false);
    const TQtLayoutFont measures(aFont);
    const QRect sheet(0, 0, fDrawer.InnerWidth(), fDrawer.InnerHeight());
    const TTextBlockLayout layout = LayoutTextBlock(
        measures, aDraw.X, aDraw.Y, false, aDraw.Alignment, 1, aDraw.Text, aDraw.Rect, sheet);
    if (layout.Lines.isEmpty() || layout.Clip.isEmpty()) return;
    fPainter.save();
    fPainter.setClipRect(layout.Clip, Qt::IntersectClip);
    for (const TLaidOutLine& line : layout.Lines) {
      if (line.BoldStart >= 0)
        BoldRun(aFont, line.X, line.Y, line.BoldStart, line.BoldEnd, line.Text);
      else
        TextLine(aFont, line.X, line.Y, line.Text);
    }
    fPainter.restore();
  }

  void DrawCaptionTexts(TDrawObject& aObject) {
    const TColor32 color = aObject.DrawColor();
    if (AlphaComponent(color) == 0) return;
    double primaryWidth = 0;
    const QList<TCaptionDraw> draws = LayoutCaptions(aObject, &primaryWidth);
    if (draws.isEmpty()) return;
    fPainter.save();
    fPainter.setPen(ToQColor(color));
    for (const TCaptionDraw& draw : draws) {
      const QFont font = LayoutQFont(CaptionFont(aObject, draw.Secondary));
      if (draw.Kind == TCaptionDraw::Line)
        TextLine(font, draw.X, draw.Y, draw.Text);
      else
        TextBlock(font, draw);
    }
    fPainter.restore();
    if (draws.size() == 2 && aObject.InSize > 0) {
      const QRect r = aObject.DrawRectangle();
      const double half = Rnd(std::min(primaryWidth, 1e6));
      const double cx = r.x() + r.width() / 2;
      const double y = RectBottom(r);
      fPainter.fillRect(QRectF(cx - half, y, 2 * half + 1, 1), QColor(0xC0, 0xC0, 0xC0));
    }
  }

  void DrawQrCode(TQrCodeObject& aCode) {
    const TColor32 c = aCode.DrawColor();
    const TQrCodeShape shape = QrCodeShape(aCode.CodeText(), ToRectF(aCode.DrawRect()), false);
    if (shape.DarkRuns.empty() || AlphaComponent(c) == 0) return;
    fPainter.fillRect(shape.Square, ToQColor((c & 0xFF000000u) | 0x00FFFFFFu));
    // One path of all modules: viewers draw no hairlines between touching squares.
    QPainterPath modules;
    for (const QRectF& run : shape.DarkRuns) modules.addRect(run);
    fPainter.fillPath(modules, ToQColor(c));
  }

  void DrawObject(TDrawObject& aObject) {
    if (auto* code = dynamic_cast<TQrCodeObject*>(&aObject)) {
      DrawQrCode(*code);
    } else if (auto* picture = dynamic_cast<TImageObject*>(&aObject)) {
      DrawCaptionTexts(*picture);
      DrawPicture(*picture);
    } else if (auto* frame = dynamic_cast<TFrame*>(&aObject)) {
      DrawFrame(*frame);
      DrawCaptionTexts(*frame);
    } else if (auto* rectangle = dynamic_cast<TRectangle*>(&aObject)) {
      DrawRoundRectangle(*rectangle);
      DrawCaptionTexts(*rectangle);
    } else if (auto* text = dynamic_cast<TTextObject*>(&aObject)) {
      DrawCaptionTexts(*text);
    } else if (auto* cell = dynamic_cast<TCell*>(&aObject)) {
      DrawCell(*cell);
    } else if (auto* border = dynamic_cast<TCellBorder*>(&aObject)) {
      DrawCellBorder(*border);
    }
  }
};

} // namespace

void DrawDocumentVector(TCustomRuzozaDrawer& aDrawer, QPainter& aPainter, double aBleed,
                        int aMaxPictureDpi, bool bOpaque, TVectorOutputCache* aCache) {
  const TOutputState state(aDrawer);
  std::unique_ptr<TVectorOutputCache> own;
  if (!aCache) aCache = (own = std::make_unique<TVectorOutputCache>()).get();
  TVectorPainter(aDrawer, aPainter, std::max(0.0, aBleed), aMaxPictureDpi, bOpaque, *aCache).Draw();
}
