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

#include <optional>

class QWidget;

QFont QFontFromFont(const TFont& aFont);
QFont SheetQFont(const TFont& aFont);
TFont FontFromQFont(const QFont& aFont, const TFont& aBase);

// The font a font dialog starts on: the stored face as this system has it (a
// "Times New Roman" is listed under the face that stands in for it), its size
// and emphasis, so the dialog's lists show the item's own face and style.
QFont DialogStartFont(const TFont& aFont);
// What a font dialog started on DialogStartFont(aBase) answered, as a stored
// font: the stored face name stays while the face was not changed.
TFont FontFromDialog(const QFont& aChosen, const TFont& aBase);
// The program's font dialog ("Písmo") starting on aFont; nothing when cancelled.
std::optional<TFont> ChooseFontDialog(QWidget* aParent, const TFont& aFont);
