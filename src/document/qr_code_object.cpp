/*
 * Draws an item's text as a QR code. CodeText fills the main caption's placeholders through the
 * drawer, when there is one, and trims the result. QrCodeShape turns that text and an area into a
 * white square plus horizontal runs of dark modules. DrawTo builds the shape in the buffer's own
 * pixels (sheet units times DrawScale) so that snapping matches real pixels, scales it back to
 * sheet units, and fills first the square and then each run through the fixed-point rectangle
 * routines.
 */
#include "document/qr_code_object.h"

#include "document/ruzoza_drawer.h"
#include "document/shapes.h"
#include "graphics/bitmap32.h"
#include "graphics/qr_code.h"

#include <algorithm>
#include <cmath>

namespace {

// Width of the quiet zone on each side, in modules: a code of Size 21 spans 21 + 2 * 4 = 29
// modules.
constexpr int kQuietModules = 4;

TFixedRect FixedOf(const QRectF& aRect) {
  return {ToFixed(aRect.left()), ToFixed(aRect.top()), ToFixed(aRect.right()),
          ToFixed(aRect.bottom())};
}

// Each fixed-point field is divided by 65536 to give one sheet unit.
QRectF RectOf(const TFixedRect& aRect) {
  constexpr double kOne = 65536.0;
  return QRectF(QPointF(aRect.Left / kOne, aRect.Top / kOne),
                QPointF(aRect.Right / kOne, aRect.Bottom / kOne));
}

} // namespace

KALENO_DEFINE_DRAW_OBJECT_CLASS(TQrCodeObject, TDrawObject)

void TQrCodeObject::Init() {
  TDrawObject::Init();
  Width = Height = 300; // 3 cm: a phone reads it from arm's length
  Color = 0xFF000000u;
}

QString TQrCodeObject::CodeText() const {
  return (Drawer() ? Drawer()->EqualizeTextValue(const_cast<TQrCodeObject*>(this), PrimaryCaption)
                   : PrimaryCaption)
      .trimmed();
}

TQrCodeShape QrCodeShape(const QString& aText, const QRectF& aArea, bool bSnap) {
  TQrCodeShape shape;
  // An empty text or area gives an empty shape, which DrawTo treats as nothing to draw.
  if (aText.isEmpty() || aArea.width() <= 0 || aArea.height() <= 0) return shape;
  const TQrCode code = MakeQrCode(aText);
  // Size <= 0 means MakeQrCode could not encode the text, and the shape stays empty.
  if (code.Size <= 0) return shape;
  const double side = std::min(aArea.width(), aArea.height());
  const int modules = code.Size + 2 * kQuietModules;
  double module = side / modules;
  QPointF origin(aArea.center().x() - side / 2, aArea.center().y() - side / 2);
  // Snapping works only on modules of at least one pixel, since flooring a smaller module would
  // give 0. For example, with a side of 100 and 29 modules, a module of 3.448 becomes 3, so 87
  // pixels are used and the square is re-centred on rounded coordinates.
  if (bSnap && module >= 1) {
    module = std::floor(module);
    const double used = module * modules;
    origin = QPointF(std::round(aArea.center().x() - used / 2),
                     std::round(aArea.center().y() - used / 2));
  }
  shape.Square = QRectF(origin, QSizeF(module * modules, module * modules));
  const QPointF first = origin + QPointF(kQuietModules * module, kQuietModules * module);
  for (int y = 0; y < code.Size; ++y)
    for (int x = 0; x < code.Size;) {
      if (!code.At(x, y)) {
        ++x;
        continue;
      }
      // Consecutive dark modules in a row become one rectangle, so there are fewer fills and no
      // seams between neighbouring modules.
      int end = x;
      while (end < code.Size && code.At(end, y)) ++end;
      shape.DarkRuns.emplace_back(QPointF(first.x() + x * module, first.y() + y * module),
                                  QPointF(first.x() + end * module, first.y() + (y + 1) * module));
      x = end;
    }
  return shape;
}

void TQrCodeObject::DrawTo(TBitmap32& ABuffer) {
  const TColor32 color = DrawColor();
  // Module edges are snapped on the bitmap's own pixels: a reduced picture
  // draws with a scale, and a code snapped in sheet units would blur there.
  const double scale = ABuffer.DrawScale() > 0 ? ABuffer.DrawScale() : 1.0;
  const QRectF sheetArea = RectOf(DrawRect());
  const QRectF area(sheetArea.topLeft() * scale, sheetArea.size() * scale);
  TQrCodeShape shape = QrCodeShape(CodeText(), area, true);
  auto toSheet = [scale](const QRectF& r) { return QRectF(r.topLeft() / scale, r.size() / scale); };
  shape.Square = toSheet(shape.Square);
  for (QRectF& run : shape.DarkRuns) run = toSheet(run);
  // With no dark run there is nothing to encode; only an edited canvas gets a grey outline to show
  // where the item is.
  if (shape.DarkRuns.empty()) {
    if (Drawer() && Drawer()->Editing()) DrawRectShape(ABuffer, DrawRect(), smOutline, 0xFFA0A0A0u);
    return;
  }
  // The paper square keeps the alpha of the item's colour but is always white.
  const TColor32 paper = (color & 0xFF000000u) | 0x00FFFFFFu;
  DrawRectShape(ABuffer, FixedOf(shape.Square), smFill, paper);
  for (const QRectF& run : shape.DarkRuns) DrawRectShape(ABuffer, FixedOf(run), smFill, color);
}
