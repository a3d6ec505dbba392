/*
 * Sets up an A4 notice canvas and gives the two separator line classes their own names in files.
 * Its layer operations walk FDrawList directly, where layer 0 means every object, and then ask for
 * a full redraw.
 */
#include "document/kaleno_drawer.h"

#include "document/frame.h"

// Built once on the first call; the position in the array is the LayerIndex.
const std::array<QString, KalenoLayerCount>& KalenoLayerNames() {
  static const std::array<QString, KalenoLayerCount> names{
      QStringLiteral("Papír v pozadí"),       QStringLiteral("Rámeček - vrstva 1"),
      QStringLiteral("Styl - vrstva 2"),      QStringLiteral("Obrázek - vrstva 3"),
      QStringLiteral("Pozůstalí - vrstva 4"), QStringLiteral("Překryv - vrstva 5"),
  };
  return names;
}

TCustomKalenoDrawer::TCustomKalenoDrawer() {
  FInnerWidth = 2100;
  FInnerHeight = 2970;
  FFitToSize = true;
  FAllowColorSmoothing = false;
}

QString TCustomKalenoDrawer::DrawObjectClassName(TDrawObjectClass aClass) const {
  if (aClass == TVerticalLine::StaticClass()) return QStringLiteral("vline");
  if (aClass == THorizontalLine::StaticClass()) return QStringLiteral("hline");
  return TCustomRuzozaDrawer::DrawObjectClassName(aClass);
}

TDrawObjectClass TCustomKalenoDrawer::DrawObjectClassFromName(QStringView aName) const {
  const QStringView name = aName.trimmed();
  if (name.compare(u"vline", Qt::CaseInsensitive) == 0) return TVerticalLine::StaticClass();
  if (name.compare(u"hline", Qt::CaseInsensitive) == 0) return THorizontalLine::StaticClass();
  return TCustomRuzozaDrawer::DrawObjectClassFromName(aName);
}

bool TCustomKalenoDrawer::HasLayer(int ALayerIndex) const {
  for (const TDrawObject* item : FDrawList)
    if (item->LayerIndex == ALayerIndex) return true;
  return false;
}

namespace {

// A caption that holds a placeholder with a dotted code ("%UDAJE.JMENO%") is a
// data line whose alignment follows the mirrored layout.
bool HoldsPlaceholder(const QString& aCaption) {
  return aCaption.contains(u'%') && aCaption.contains(u'.');
}

} // namespace

void TCustomKalenoDrawer::MirrorItems(int aLayerIndex) {
  for (TDrawObject* item : FDrawList) {
    if (aLayerIndex != 0 && item->LayerIndex != aLayerIndex) continue;
    // With X 100, Width 300 and an inner width of 2100, the item moves to X 1700, so its right
    // edge becomes its left.
    item->X = FInnerWidth - (item->X + item->Width);
    if (HoldsPlaceholder(item->PrimaryCaption) || HoldsPlaceholder(item->SecondaryCaption)) {
      if (item->Alignment == taLeftJustify)
        item->Alignment = taRightJustify;
      else if (item->Alignment == taRightJustify)
        item->Alignment = taLeftJustify;
    }
  }
  RequestFullRedraw();
}

void TCustomKalenoDrawer::OffsetItems(int aLayerIndex, double aX, double aY) {
  for (TDrawObject* item : FDrawList) {
    // Unlike MirrorItems, this also moves every layer above aLayerIndex, not only that layer.
    if (aLayerIndex != 0 && item->LayerIndex < aLayerIndex) continue;
    item->X += aX;
    item->Y += aY;
  }
  RequestFullRedraw();
}

// The dirty rectangles are cleared before the repaint, so the whole buffer is redrawn.
void TCustomKalenoDrawer::RequestUpdate() {
  FBufferRects.clear();
  FireChange();
  FNicePainting = false;
  FBufferPainted = false;
  Invalidate();
}
