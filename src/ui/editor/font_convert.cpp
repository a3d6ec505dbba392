/*
 * Converts between the stored TFont and QFont, in points for font dialogs and in pixels for sheet
 * samples, and runs the program's font dialog. ChooseFontDialog starts the dialog on
 * DialogStartFont, which resolves the face the system really shows and picks the face's named
 * style nearest the stored emphasis. FontFromDialog turns the answer back, keeping the stored face
 * name when the user left the face alone.
 */
#include "ui/editor/font_convert.h"

#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

void SetEmphasis(QFont& aQFont, const TFont& aFont) {
  aQFont.setBold(aFont.HasStyle(fsBold));
  aQFont.setItalic(aFont.HasStyle(fsItalic));
  aQFont.setUnderline(aFont.HasStyle(fsUnderline));
  aQFont.setStrikeOut(aFont.HasStyle(fsStrikeOut));
}

} // namespace

QFont QFontFromFont(const TFont& aFont) {
  QFont font(aFont.Name);
  // The point size is kept at 1 or more, so a stored size of 0 or less still gives a usable font.
  font.setPointSize(std::max(1, aFont.Size));
  SetEmphasis(font, aFont);
  return font;
}

QFont SheetQFont(const TFont& aFont) {
  QFont font(aFont.Name);
  // Points become pixels at 96 per inch: 10 pt gives 13.33, rounded to 13 px; 36 pt gives 48 px.
  // The result is kept at 1 px or more.
  font.setPixelSize(std::max(1, int(std::lround(aFont.Size * 96.0 / 72.0))));
  SetEmphasis(font, aFont);
  return font;
}

TFont FontFromQFont(const QFont& aFont, const TFont& aBase) {
  TFont font = aBase;
  font.Name = aFont.family();
  // A point size wins. A pixel-sized font is converted back: 13 px gives 9.75, rounded to 10 pt. A
  // font with neither keeps aBase's size.
  if (aFont.pointSizeF() > 0)
    font.Size = std::max(1, int(std::lround(aFont.pointSizeF())));
  else if (aFont.pixelSize() > 0)
    font.Size = std::max(1, int(std::lround(aFont.pixelSize() * 72.0 / 96.0)));
  // All style bits are cleared first, so only the four emphasis flags of the Qt font are carried
  // over.
  font.Style = 0;
  font.SetStyle(fsBold, aFont.bold());
  font.SetStyle(fsItalic, aFont.italic());
  font.SetStyle(fsUnderline, aFont.underline());
  font.SetStyle(fsStrikeOut, aFont.strikeOut());
  return font;
}

QFont DialogStartFont(const TFont& aFont) {
  QFont font = QFontFromFont(aFont);
  const QString shown = QFontInfo(font).family();
  if (!shown.isEmpty()) font.setFamily(shown);
  // The dialog looks its style list up by the style's name; without one it
  // asks for a translated "Normální" that no face lists and starts on the
  // list's first style ("Bold Italic"). The face's own name of the item's
  // emphasis is found among the styles the face has.
  const QString family = font.family();
  const int weight = font.bold() ? QFont::Bold : QFont::Normal;
  QString best;
  int bestDistance = INT_MAX;
  // Example: for a bold, upright item on a face listing Regular, Bold, Italic and Bold Italic, the
  // two italic styles are skipped, and Bold wins because its weight is nearest QFont::Bold. On a
  // tie the style listed first is kept.
  for (const QString& style : QFontDatabase::styles(family)) {
    if (QFontDatabase::italic(family, style) != font.italic()) continue;
    const int distance = std::abs(QFontDatabase::weight(family, style) - weight);
    if (distance < bestDistance) best = style, bestDistance = distance;
  }
  if (!best.isEmpty()) font.setStyleName(best);
  return font;
}

TFont FontFromDialog(const QFont& aChosen, const TFont& aBase) {
  TFont font = FontFromQFont(aChosen, aBase);
  // The chosen family is compared with the family the dialog started on. Example: a stored "Times
  // New Roman" shown under a substitute face stays "Times New Roman" unless another face was
  // picked.
  if (aChosen.family() == DialogStartFont(aBase).family()) font.Name = aBase.Name;
  return font;
}

std::optional<TFont> ChooseFontDialog(QWidget* aParent, const TFont& aFont) {
  QFontDialog dialog(DialogStartFont(aFont), aParent);
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  dialog.setWindowTitle(QStringLiteral("Písmo"));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return FontFromDialog(dialog.selectedFont(), aFont);
}
