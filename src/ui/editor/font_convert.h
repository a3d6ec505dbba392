// The stored font of an item or a style as a Qt font and back.
//
// Stored sizes are points. Font dialogs work in points, so QFontFromFont gives
// a point-sized font; SheetQFont gives the pixel size the sheet draws at 96
// pixels per inch, for samples that must look like the printed notice.
// FontFromQFont replaces face, size and emphasis of aBase and keeps the rest
// (character set, colour).
#pragma once

#include "document/font.h"

#include <QFont>

QFont QFontFromFont(const TFont& aFont);
QFont SheetQFont(const TFont& aFont);
TFont FontFromQFont(const QFont& aFont, const TFont& aBase);
