/*
 * Turns the canvas selection into XML text under one root section and back. Copying saves the
 * selected items and cutting copies, then deletes. Pasting loads the text into a scratch drawer,
 * then adds a shifted, regrouped copy of each of its items to the canvas and selects them.
 */
#include "document/clipboard_copy.h"

#include "base/rounding.h"
#include "document/item_arrangement.h"
#include "document/kaleno_drawer.h"
#include "xml/xml_data.h"

#include <exception>
#include <map>
#include <vector>

namespace {

const QString kClipboardRoot = QStringLiteral("RuzozaClipboard");
constexpr double kPasteShift = 20;

// Compares rounded coordinates, so an item a fraction of a unit off still takes the place.
bool PlaceTaken(const TCustomRuzozaDrawer& aDrawer, int aX, int aY) {
  for (const TDrawObject* item : aDrawer.DrawList())
    if (Rnd(item->X) == aX && Rnd(item->Y) == aY) return true;
  return false;
}

} // namespace

QString CopySelectionToText(const TCustomRuzozaDrawer& aDrawer) {
  if (aDrawer.SelectionCount() == 0) return QString();
  TDrawList items;
  for (TDrawObject* item : aDrawer.DrawList())
    if (aDrawer.Selected(item)) items.Add(item);
  TXmlData xml;
  xml.OpenSection(kClipboardRoot);
  aDrawer.SaveItemsToXml(xml, items);
  xml.CloseSection();
  // The writer escapes everything beyond ASCII, so the bytes are plain ASCII.
  return QString::fromLatin1(xml.SaveToString());
}

QString CutSelectionToText(TCustomRuzozaDrawer& aDrawer) {
  if (!aDrawer.Editing()) return QString();
  const QString text = CopySelectionToText(aDrawer);
  DeleteSelectedItems(aDrawer);
  return text;
}

int PasteItemsFromText(TCustomRuzozaDrawer& aDrawer, const QString& aText) {
  if (aDrawer.SelectionCount() > 0) aDrawer.SelectNone();
  TCustomKalenoDrawer pasted;
  try {
    if (aText.trimmed().isEmpty() || !pasted.LoadFromString(aText)) return 0;
  } catch (const std::exception&) {
    return 0; // not a copy of items
  }
  if (pasted.DrawList().IsEmpty()) return 0;

  const TDrawObject* first = pasted.DrawList().First();
  const int firstX = Rnd(first->X), firstY = Rnd(first->Y);
  double offset = 0;
  while (PlaceTaken(aDrawer, firstX + int(offset), firstY + int(offset))) offset += kPasteShift;

  std::map<int, int> groups; // pasted group number -> fresh one in this document
  std::vector<TDrawObject*> added;
  aDrawer.BeginUpdate();
  for (const TDrawObject* source : pasted.DrawList()) {
    TDrawObject* item = AddClassedItem(aDrawer, source->ClassType());
    // A class the canvas refuses stops the paste; items added before it stay and are counted.
    if (!item) break;
    item->Assign(*source);
    item->X += offset;
    item->Y += offset;
    if (source->GroupIndex > 0) {
      auto it = groups.find(source->GroupIndex);
      if (it == groups.end()) {
        item->GroupIndex = 0; // out of the way while the next free number is found
        // Every pasted item of one old group then maps to the same fresh number.
        it = groups.emplace(source->GroupIndex, aDrawer.GetNextGroupIndex()).first;
      }
      item->GroupIndex = it->second;
    }
    added.push_back(item);
  }
  if (aDrawer.SelectionCount() > 0) aDrawer.SelectNone();
  for (TDrawObject* item : added)
    if (!aDrawer.Selected(item)) aDrawer.ChangeSelection(item);
  aDrawer.EndUpdate();
  aDrawer.RequestFullRedraw();
  return int(added.size());
}
