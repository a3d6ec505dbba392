// A QR code of a short text (the preview address), as a picture to scan from
// a phone across a desk and as lines of block characters for a terminal.
#pragma once

#include <QImage>
#include <QString>

#include <vector>

struct TQrCode {
  int Size = 0;           // modules per side; 0 when the text could not be encoded
  std::vector<bool> Dark; // row by row
  bool At(int aX, int aY) const { return Dark[size_t(aY) * Size + aX]; }
};

// The code of aText at the medium error-correction level.
TQrCode MakeQrCode(const QString& aText);
// Black modules on white, aModule pixels each, with the quiet zone of four
// modules around them that scanners need.
QImage QrCodeImage(const TQrCode& aCode, int aModule);
// Two rows of modules per line in half-block characters, quiet zone
// included. The light modules are the drawn blocks, so the code reads the
// right way round on the usual dark terminal.
QString QrCodeText(const TQrCode& aCode);
