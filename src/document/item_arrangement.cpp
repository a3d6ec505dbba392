/*
 * Edits and arranges the selected items of a ruzoza drawer canvas without any widgets. Each public
 * function first calls CanEdit to check that the canvas is editing and that enough items are
 * selected. It then builds the change once and applies it to every item through ProcessSelected.
 * The parsing helpers turn field text into numbers, and member-pointer lookups map a property to
 * the field it sets. Adding copies a first selected item of the same class or places a new one at
 * the last mouse position, and FitTextItem sizes text boxes. TKeyMoving keeps the time of the last
 * key step between calls.
 */
#include "document/item_arrangement.h"

#include "document/frame.h"
#include "document/image_object.h"
#include "document/ruzoza_drawer.h"
#include "document/text_layout.h"
#include "document/text_object.h"
#include "graphics/font_device.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace {

// ApplyItemProperty accepts a LayerIndex only from 0 to kLayerCount - 1, that is 0..5.
constexpr int kLayerCount = 6;
// A copy of the first selected item lands this many units right and down, so it does not sit
// exactly on the original.
constexpr double kNewItemShift = 10;
constexpr double kNewItemSize = 100;
// Room left beside the text of a fitted text item.
constexpr double kTextAir = 16;
// Two key steps closer together than this many milliseconds count as a held key, and MoveItems
// doubles the step.
constexpr qint64 kHeldKeyMs = 125;

// Every public operation starts here: it goes on only while editing and with at least aMinSelected
// items selected.
bool CanEdit(const TCustomRuzozaDrawer& aDrawer, int aMinSelected = 1) {
  return aDrawer.Editing() && aDrawer.SelectionCount() >= aMinSelected;
}

// A snapshot of the selection in selection order, so the loops that use it do not depend on the
// selection staying the same.
std::vector<TDrawObject*> SelectedItems(const TCustomRuzozaDrawer& aDrawer) {
  return std::vector<TDrawObject*>(aDrawer.Selection().begin(), aDrawer.Selection().end());
}

// A decimal comma becomes a dot, so " 12,5 " gives 12.5. Text that is not a number, infinity and
// NaN are refused, so no such value reaches an item field.
std::optional<double> ParseNumber(const QString& aText) {
  QString text = aText.trimmed();
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Goes through ParseNumber, so "3,7" is accepted, then truncates toward zero: "3,7" gives 3 and
// "-3,7" gives -3. Values outside the int range are refused rather than wrapped.
std::optional<int> ParseInteger(const QString& aText) {
  const std::optional<double> value = ParseNumber(aText);
  if (!value || *value < INT_MIN || *value > INT_MAX) return std::nullopt;
  return int(std::trunc(*value));
}

// Lines keep the size their class gives them; AddClassedItem uses this to skip the 100 x 100
// default.
bool IsLine(TDrawObjectClass aClass) {
  return InheritsFrom(aClass, TVerticalLine::StaticClass()) ||
         InheritsFrom(aClass, THorizontalLine::StaticClass());
}

// The field a property sets directly; null for the properties of another kind.
template <class T> using TItemField = T TDrawObject::*;

// Each lookup returns a pointer to a member, so ApplyItemProperty can set several properties with
// one lambda; nullptr sends it on to the next kind.
TItemField<double> NumberField(TItemProperty aProperty) {
  switch (aProperty) {
  case TItemProperty::X:
    return &TDrawObject::X;
  case TItemProperty::Y:
    return &TDrawObject::Y;
  case TItemProperty::Width:
    return &TDrawObject::Width;
  case TItemProperty::Height:
    return &TDrawObject::Height;
  default:
    return nullptr;
  }
}

TItemField<int32_t> IntegerField(TItemProperty aProperty) {
  switch (aProperty) {
  case TItemProperty::InSize:
    return &TDrawObject::InSize;
  case TItemProperty::OutSize:
    return &TDrawObject::OutSize;
  case TItemProperty::ZOrder:
    return &TDrawObject::ZOrder;
  case TItemProperty::Angle:
    return &TDrawObject::Angle;
  default:
    return nullptr;
  }
}

TItemField<QString> TextField(TItemProperty aProperty) {
  switch (aProperty) {
  case TItemProperty::Name:
    return &TDrawObject::Name;
  case TItemProperty::PrimaryCaption:
    return &TDrawObject::PrimaryCaption;
  case TItemProperty::SecondaryCaption:
    return &TDrawObject::SecondaryCaption;
  case TItemProperty::ImageName:
    return &TDrawObject::ImageName;
  case TItemProperty::PrimaryFontStyle:
    return &TDrawObject::PrimaryFontStyle;
  case TItemProperty::SecondaryFontStyle:
    return &TDrawObject::SecondaryFontStyle;
  default:
    return nullptr;
  }
}

} // namespace

// Tries the number, integer and text fields in that order, and only then LayerIndex and Alignment.
// The value is parsed once before any item changes, so bad text leaves every item untouched.
bool ApplyItemProperty(TCustomRuzozaDrawer& aDrawer, TItemProperty aProperty,
                       const QString& aValue) {
  if (!CanEdit(aDrawer)) return false;
  TDrawObjectFunction apply;
  if (const TItemField<double> field = NumberField(aProperty)) {
    const std::optional<double> v = ParseNumber(aValue);
    if (!v) return false;
    apply = [field, v = *v](TDrawObject* aItem) { aItem->*field = v; };
  } else if (const TItemField<int32_t> field = IntegerField(aProperty)) {
    const std::optional<int> v = ParseInteger(aValue);
    if (!v) return false;
    apply = [field, v = *v](TDrawObject* aItem) { aItem->*field = v; };
  } else if (const TItemField<QString> field = TextField(aProperty)) {
    // Text properties take aValue exactly as given, untrimmed, and cannot fail, so empty text
    // clears the field.
    apply = [field, aValue](TDrawObject* aItem) { aItem->*field = aValue; };
  } else {
    // Only LayerIndex and Alignment reach this branch; every other property has a field above.
    const std::optional<int> v = ParseInteger(aValue);
    if (!v) return false;
    if (aProperty == TItemProperty::LayerIndex) {
      // A layer out of range is refused, not clamped: 6 returns false and changes nothing.
      if (*v < 0 || *v >= kLayerCount) return false;
      apply = [v = *v](TDrawObject* aItem) { aItem->LayerIndex = v; };
    } else {
      // Alignment is clamped instead of refused: 5 becomes 2 and -1 becomes 0.
      apply = [v = std::clamp(*v, 0, 2)](TDrawObject* aItem) { aItem->Alignment = v; };
    }
  }
  // The item's area is invalidated before and after the change, so both the place it leaves and
  // the place it takes are repainted.
  aDrawer.ProcessSelected([&](TDrawObject* aItem) {
    aItem->DoInvalidate(true);
    apply(aItem);
    aItem->DoInvalidate(true);
  });
  return true;
}

bool ApplyItemColor(TCustomRuzozaDrawer& aDrawer, TColor32 aColor, int aAlpha) {
  if (!CanEdit(aDrawer)) return false;
  // The alpha is clamped before the byte cast, so 300 gives 255 and -5 gives 0 instead of
  // wrapping.
  const TColor32 color = SetAlpha(aColor, uint8_t(std::clamp(aAlpha, 0, 255)));
  aDrawer.ProcessSelected([color](TDrawObject* aItem) {
    aItem->Color = color;
    aItem->DoInvalidate(true);
  });
  return true;
}

bool ApplyItemFont(TCustomRuzozaDrawer& aDrawer, bool bPrimary, const TFont& aFont) {
  if (!CanEdit(aDrawer)) return false;
  aDrawer.ProcessSelected([&](TDrawObject* aItem) {
    aItem->DoInvalidate(true);
    (bPrimary ? aItem->PrimaryFont : aItem->SecondaryFont) = aFont;
    aItem->DoInvalidate(true);
  });
  return true;
}

// ---- adding and deleting ------------------------------------------------------------------

TDrawObject* AddClassedItem(TCustomRuzozaDrawer& aDrawer, TDrawObjectClass AClass) {
  // A copy is made only when the first selected item's class is exactly AClass; a subclass or a
  // parent class counts as no match.
  if (!aDrawer.Editing() || aDrawer.EditingLayer() <= 0 || !AClass) return nullptr;
  TDrawObject* original = aDrawer.FirstSelected();
  if (original && original->ClassType() != AClass) original = nullptr;
  const QPoint mouse = aDrawer.LastMousePosition();

  aDrawer.BeginUpdate();
  TDrawObject* item = aDrawer.Add(AClass); // selects the new item while editing
  if (original) {
    item->Assign(*original);
    item->X += kNewItemShift;
    item->Y += kNewItemShift;
    // The check against INT_MIN keeps the decrement from overflowing.
    if (InheritsFrom(AClass, TImageObject::StaticClass()) && item->ZOrder > INT_MIN) --item->ZOrder;
  } else {
    // A coordinate of 0 counts as no position: a mouse at (0, 350) gives X 200 and Y 350.
    item->X = mouse.x() == 0 ? 200 : mouse.x();
    item->Y = mouse.y() == 0 ? 200 : mouse.y();
    if (AClass == TTextObject::StaticClass()) {
      // A text item starts with a text to write over, in a box that holds it.
      item->PrimaryCaption = QString::fromUtf8(NewTextCaption);
      // The caption must be set first, because FitTextItem measures it.
      FitTextItem(*item);
    } else if (!IsLine(AClass)) {
      item->Width = item->Height = kNewItemSize;
    }
  }
  // This is set after Assign, so a copy lands in the editing layer even when its original lies in
  // another layer.
  item->LayerIndex = aDrawer.EditingLayer();
  // A copy keeps its original's colour; only a fresh item becomes black.
  if (!original) item->Color = clBlack32;
  aDrawer.EndUpdate();
  item->DoInvalidate(true);
  return item;
}

// Measures each trimmed line in the caption font. The widest line gives the width, and the line
// count times the font's TextHeight gives the height. If measuring throws, the size is estimated
// from the font size instead.
void FitTextItem(TDrawObject& aItem) {
  const QString text = aItem.PrimaryCaption.trimmed();
  // Empty or whitespace-only text leaves the size unchanged.
  if (text.isEmpty()) return;
  double width = 0;
  int lines = 0, lineHeight = 0;
  try {
    RequireGuiApplication("Measuring a text item");
    const TQtLayoutFont font(LayoutQFont(CaptionFont(aItem, false)));
    for (const QString& line : text.split(u'\n')) {
      width = std::max(width, font.Width(line.trimmed()));
      ++lines;
    }
    lineHeight = font.TextHeight();
  } catch (const std::exception&) {
    // No font machinery (no GUI application): a line of the font's size.
    const double em = std::max(1, aItem.PrimaryFont.Size) * 96.0 / 72.0;
    width = em * 0.5 * double(text.size());
    lines = int(text.count(u'\n')) + 1;
    lineHeight = int(std::ceil(em * 1.2));
  }
  // The line is drawn in the middle, lifted by the inner margin: the box needs
  // that margin twice, and a little air beside the text.
  const double margin = std::max(0, aItem.InSize);
  // Width 80 with margin 4 gives ceil(80 + 8 + 16) = 104; two lines of 20 give a height of 48.
  aItem.Width = std::ceil(width + 2 * margin + kTextAir);
  aItem.Height = std::ceil(double(lines) * lineHeight + 2 * margin);
}

TDrawObject* AddInternalItem(TCustomRuzozaDrawer& aDrawer, TDrawObjectClass AClass) {
  // Unlike AddClassedItem, this checks neither the editing state, the layer nor the class, and
  // sets only the colour.
  TDrawObject* item = aDrawer.Add(AClass, true);
  item->Color = clBlack32;
  return item;
}

bool DeleteSelectedItems(TCustomRuzozaDrawer& aDrawer) {
  if (!CanEdit(aDrawer)) return false;
  aDrawer.BeginUpdate();
  // Loops over the snapshot, not over the live selection that the deletes act on.
  for (TDrawObject* item : SelectedItems(aDrawer)) aDrawer.Delete(item);
  aDrawer.EndUpdate();
  // The deleted items' areas must be cleared, so the whole canvas is repainted.
  aDrawer.RequestFullRedraw();
  return true;
}

bool SelectAllInLayer(TCustomRuzozaDrawer& aDrawer) {
  if (!aDrawer.Editing()) return false;
  // The layer is taken before the selection is cleared, because clearing would lose the first
  // selected item.
  const int layer =
      aDrawer.FirstSelected() ? aDrawer.FirstSelected()->LayerIndex : aDrawer.EditingLayer();
  aDrawer.BeginUpdate();
  if (aDrawer.SelectionCount() > 0) aDrawer.SelectNone();
  for (TDrawObject* item : aDrawer.DrawList())
    if (item->LayerIndex == layer && !aDrawer.Selected(item)) aDrawer.ChangeSelection(item);
  aDrawer.EndUpdate();
  aDrawer.RequestFullRedraw();
  return true;
}

// ---- moving, aligning, grouping ------------------------------------------------------------

bool TKeyMoving::MoveItems(TCustomRuzozaDrawer& aDrawer, int aStepX, int aStepY, qint64 aNowMs,
                           bool bLarge) {
  if (!CanEdit(aDrawer)) return false;
  // With the last tick at 1000 and now at 1100, 100 < 125 gives factor 2, so a nudge moves 8
  // units. The initial tick of -1000000 makes the first press a single step.
  const int factor = aNowMs - fKeyMovingLastTick < kHeldKeyMs ? 2 : 1;
  fKeyMovingLastTick = aNowMs;
  const double step = double(bLarge ? KeyLargeStep : KeyNudgeStep) * factor;
  // aStepX and aStepY give the direction: -1 and 0 move left by one step.
  const double dx = double(aStepX) * step, dy = double(aStepY) * step;
  aDrawer.ProcessSelected([&](TDrawObject* aItem) {
    aItem->DoInvalidate(true);
    aItem->Move(dx, dy);
    aItem->DoInvalidate(true);
  });
  return true;
}

// Left and Right take their target from every selected item; Tops and Bottoms use only the first
// selected one.
bool AlignItems(TCustomRuzozaDrawer& aDrawer, TItemAlign aAlign) {
  if (!CanEdit(aDrawer, 2)) return false;
  const std::vector<TDrawObject*> items = SelectedItems(aDrawer);
  const TDrawObject* first = aDrawer.FirstSelected();
  double target = 0;
  switch (aAlign) {
  case TItemAlign::Left:
    target = 10000;
    for (const TDrawObject* item : items) target = std::min(target, item->X);
    break;
  case TItemAlign::Right:
    target = 0;
    for (const TDrawObject* item : items) target = std::max(target, item->GetRight());
    break;
  case TItemAlign::Tops:
    target = first->Y;
    break;
  case TItemAlign::Bottoms:
    target = first->GetBottom();
    break;
  }
  aDrawer.ProcessSelected([&](TDrawObject* aItem) {
    aItem->DoInvalidate(true);
    switch (aAlign) {
    case TItemAlign::Left:
      aItem->X = target;
      break;
    case TItemAlign::Right:
      // Sets X so the right edge meets the target: a width of 50 and a target of 300 give X 250.
      aItem->X = target - aItem->Width;
      break;
    case TItemAlign::Tops:
      aItem->Y = target;
      break;
    case TItemAlign::Bottoms:
      aItem->Y = target - aItem->Height;
      break;
    }
    aItem->DoInvalidate(true);
  });
  return true;
}

namespace {

// The selected items in pieces that arrange as one: each group is one piece,
// each item outside groups another; in the order of the selection.
std::vector<std::vector<TDrawObject*>> SelectionPieces(const TCustomRuzozaDrawer& aDrawer) {
  // groupPiece maps a group index to its piece's position; a GroupIndex of 0 or less means the
  // item is in no group.
  std::vector<std::vector<TDrawObject*>> pieces;
  std::map<int, size_t> groupPiece;
  for (TDrawObject* item : SelectedItems(aDrawer)) {
    if (item->GroupIndex <= 0) {
      pieces.push_back({item});
      continue;
    }
    // A group's first item opens an empty piece that later members join. A selection A(group 3),
    // B(0), C(group 3) gives the pieces [A, C] and [B].
    const auto [at, added] = groupPiece.emplace(item->GroupIndex, pieces.size());
    if (added) pieces.emplace_back();
    pieces[at->second].push_back(item);
  }
  return pieces;
}

// The middle of a piece's extent on one axis.
double PieceCentre(const std::vector<TDrawObject*>& aPiece, bool bVertical) {
  // The extent runs from the smallest left or top to the largest right or bottom. Items spanning X
  // 10..110 and 200..300 give a centre of 155.
  double low = 1e300, high = -1e300;
  for (const TDrawObject* item : aPiece) {
    low = std::min(low, bVertical ? item->Y : item->X);
    high = std::max(high, bVertical ? item->GetBottom() : item->GetRight());
  }
  return (low + high) / 2;
}

} // namespace

bool CenterItems(TCustomRuzozaDrawer& aDrawer, bool bVertical) {
  if (!CanEdit(aDrawer)) return false;
  const std::vector<std::vector<TDrawObject*>> pieces = SelectionPieces(aDrawer);
  // With one piece, the target is half the inner size: an inner width of 2100 gives 1050.
  const double centre = pieces.size() > 1 ? PieceCentre(pieces.front(), bVertical)
                        : bVertical       ? aDrawer.InnerHeight() / 2.0
                                          : aDrawer.InnerWidth() / 2.0;
  // Every shift is computed before anything moves, since moving items would change the piece
  // centres. Each item takes its piece's shift, so a group moves as a whole.
  std::map<const TDrawObject*, double> shift;
  for (const std::vector<TDrawObject*>& piece : pieces) {
    const double d = centre - PieceCentre(piece, bVertical);
    for (const TDrawObject* item : piece) shift[item] = d;
  }
  aDrawer.ProcessSelected([&](TDrawObject* aItem) {
    aItem->DoInvalidate(true);
    const double d = shift[aItem];
    if (bVertical)
      aItem->Y += d;
    else
      aItem->X += d;
    aItem->DoInvalidate(true);
  });
  return true;
}

bool GroupItems(TCustomRuzozaDrawer& aDrawer) {
  if (!CanEdit(aDrawer, 2)) return false;
  // Every selected item gets the same new index, which SelectionPieces then treats as one piece.
  const int group = aDrawer.GetNextGroupIndex();
  aDrawer.ProcessSelected([group](TDrawObject* aItem) { aItem->GroupIndex = group; });
  return true;
}

bool UngroupItems(TCustomRuzozaDrawer& aDrawer) {
  if (!CanEdit(aDrawer, 2)) return false;
  // 0 is the value SelectionPieces treats as no group.
  aDrawer.ProcessSelected([](TDrawObject* aItem) { aItem->GroupIndex = 0; });
  return true;
}

bool SizeItems(TCustomRuzozaDrawer& aDrawer, int aWidthSteps, int aHeightSteps) {
  if (!CanEdit(aDrawer)) return false;
  // With a grid width of 10, -2 steps take 20 units off the width.
  const double dw = double(aWidthSteps) * aDrawer.fGridWidth;
  const double dh = double(aHeightSteps) * aDrawer.fGridHeight;
  aDrawer.ProcessSelected([&](TDrawObject* aItem) {
    aItem->DoInvalidate(true);
    aItem->Width += dw;
    aItem->Height += dh;
    aItem->DoInvalidate(true);
  });
  return true;
}

bool SnapItemsToGrid(TCustomRuzozaDrawer& aDrawer) {
  if (!CanEdit(aDrawer)) return false;
  // A grid of at least 1 avoids dividing by zero. With a grid of 10, X 37 becomes 30, X -7 becomes
  // 0 (toward zero) and a width of 41 becomes 50.
  const double gw = std::max(1, aDrawer.fGridWidth), gh = std::max(1, aDrawer.fGridHeight);
  aDrawer.ProcessSelected([&](TDrawObject* aItem) {
    aItem->DoInvalidate(true);
    aItem->X = std::trunc(aItem->X / gw) * gw;
    aItem->Y = std::trunc(aItem->Y / gh) * gh;
    aItem->Width = std::ceil(aItem->Width / gw) * gw;
    aItem->Height = std::ceil(aItem->Height / gh) * gh;
    aItem->DoInvalidate(true);
  });
  return true;
}
