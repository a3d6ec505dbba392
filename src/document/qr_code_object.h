// TQrCodeObject: an item that draws a QR code of its text, for the address of
// a ceremony's live stream or of a condolence page.
//
// The text is the item's main caption, placeholders included
// ("https://smutecni.example/%UDAJE.JMENO%"); the code encodes the filled text.
// The code is drawn as a square centred in the item's rectangle, its side the
// shorter side of the rectangle, a white quiet zone of four modules round the
// dark modules (a scanner needs it on a tinted paper), the modules in the
// item's colour. Module edges fall on whole pixels where a module is at least
// a pixel wide, so a printed code stays crisp. An item whose text is empty
// draws a grey outline while the notice is edited and nothing in the output.
//
// In files the class is named "qrcode"; a program that does not know the name
// reads the item as a plain item that draws nothing, so older programs skip
// the code and keep the rest of the notice.
#pragma once

#include "document/draw_object.h"

#include <QRectF>
#include <QString>

#include <vector>

class TQrCodeObject : public TDrawObject {
  KALENO_DRAW_OBJECT_CLASS(TQrCodeObject)
public:
  using TDrawObject::TDrawObject;
  void Init() override;
  void DrawTo(TBitmap32& ABuffer) override;

  // The filled text the code encodes.
  QString CodeText() const;
};

// The geometry of a code drawn into aArea (pixels): the white square with its
// quiet zone and the dark runs of modules, row by row, as rectangles. Empty
// when aText cannot be encoded (longer than a code holds) or the area is empty.
// bSnap puts module edges on whole pixels when a module is at least one pixel.
struct TQrCodeShape {
  QRectF Square;
  std::vector<QRectF> DarkRuns;
};
TQrCodeShape QrCodeShape(const QString& aText, const QRectF& aArea, bool bSnap);
