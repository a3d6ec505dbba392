/*
 * Turns a text into a QR module grid with libqrencode, then draws that grid as a picture or as
 * lines of half-block characters. MakeQrCode builds the TQrCode that both renderers read, and both
 * add a quiet zone of kQuiet modules on every side.
 */
#include "graphics/qr_code.h"

#include <QPainter>

#include <memory>
#include <qrencode.h>

namespace {

constexpr int kQuiet = 4;

} // namespace

TQrCode MakeQrCode(const QString& aText) {
  TQrCode code;
  const QByteArray text = aText.toUtf8();
  std::unique_ptr<QRcode, decltype(&QRcode_free)> encoded(
      QRcode_encodeString(text.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
  if (!encoded) return code;
  code.Size = encoded->width;
  code.Dark.resize(size_t(code.Size) * code.Size);
  // Only the lowest bit of each libqrencode byte marks a dark module; the other bits hold other
  // information about the module.
  for (size_t i = 0; i < code.Dark.size(); ++i) code.Dark[i] = encoded->data[i] & 1;
  return code;
}

QImage QrCodeImage(const TQrCode& aCode, int aModule) {
  const int side = (aCode.Size + 2 * kQuiet) * aModule;
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  for (int y = 0; y < aCode.Size; ++y)
    for (int x = 0; x < aCode.Size; ++x)
      if (aCode.At(x, y))
        painter.fillRect((x + kQuiet) * aModule, (y + kQuiet) * aModule, aModule, aModule,
                         Qt::black);
  return image;
}

QString QrCodeText(const TQrCode& aCode) {
  auto dark = [&](int x, int y) {
    x -= kQuiet;
    y -= kQuiet;
    return x >= 0 && y >= 0 && x < aCode.Size && y < aCode.Size && aCode.At(x, y);
  };
  const int side = aCode.Size + 2 * kQuiet;
  QString text;
  // Each text line covers rows y and y+1. When the side is odd, the last line has no bottom row,
  // and that missing row counts as light.
  for (int y = 0; y < side; y += 2) {
    for (int x = 0; x < side; ++x) {
      const bool top = dark(x, y), bottom = y + 1 < side && dark(x, y + 1);
      text += top ? (bottom ? QChar(u' ') : QChar(u'▄')) : (bottom ? QChar(u'▀') : QChar(u'█'));
    }
    text += u'\n';
  }
  return text;
}
