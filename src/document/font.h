// The font an object or a shared font style owns: face, size in points (96 pixels
// per inch), character-set code, colour and style set.
//
// A plain value type: objects copy fonts by value. The colour is the platform
// colour word ($00BBGGRR, red in the low byte), kept only so documents pass it on
// unchanged; captions are drawn in the object's own colour. The character-set code
// is likewise stored and passed on, never interpreted here.
#pragma once

#include <QString>

#include <cstdint>

enum TFontStyle : uint8_t {
  fsBold = 1,
  fsItalic = 2,
  fsUnderline = 4,
  fsStrikeOut = 8,
};
using TFontStyles = uint8_t; // a set of TFontStyle bits

inline constexpr int DEFAULT_CHARSET = 1;

struct TFont {
  QString Name = QStringLiteral("Tahoma");
  int Size = 8;
  int Charset = DEFAULT_CHARSET;
  uint32_t Color = 0; // platform colour, black
  TFontStyles Style = 0;

  bool HasStyle(TFontStyle aStyle) const { return (Style & aStyle) != 0; }
  void SetStyle(TFontStyle aStyle, bool bOn) {
    Style = bOn ? TFontStyles(Style | aStyle) : TFontStyles(Style & ~aStyle);
  }
  friend bool operator==(const TFont&, const TFont&) = default;
};
