// Even vertical rhythm of a notice's flowing texts ("Rozložit obsah").
//
// A design marks the items that flow down the page (verse, announcement, name,
// funeral text, survivors, closing line, the rules between them) by starting
// their names with FlowItemMark. DistributeFlowItems shrinks every marked text
// item to the height of its text and spreads the marked items over the height
// from the top of the first to the bottom of the last, with equal gaps.
// Marked items whose heights overlap (columns side by side, a box round the
// survivors) move together as one row. A marked text item that shows nothing
// keeps its place and takes no room. A design whose flow items are marked
// twice ("~~oznameni") opts in to having them spread again by themselves
// whenever the filled data changes (ReflowByItself). The result is stored as
// ordinary item positions, so documents and their readers need nothing new.
#pragma once

#include <QChar>

class TCustomRuzozaDrawer;
class TDrawObject;

inline constexpr QChar FlowItemMark(u'~');

// Visible and named with FlowItemMark first.
bool IsFlowItem(const TDrawObject& aItem);

// The height a text item needs for its primary text as it is drawn now: the
// lines of a block below its inner offset, a single line with the inner offset
// above and below it (it is centred and raised by it); 0 when it draws no text.
int TextContentHeight(const TDrawObject& aItem);

// Distributes the canvas's flow items; false when there are fewer than two rows
// of them or the canvas does not edit. The caller stores the undo step.
bool DistributeFlowItems(TCustomRuzozaDrawer& aDrawer);

// Whether a visible item's name starts with FlowItemMark twice.
bool FlowsByItself(const TCustomRuzozaDrawer& aDrawer);

// Spreads the flow items of a canvas that flows by itself, editing or not;
// true when an item moved or changed its height.
bool ReflowByItself(TCustomRuzozaDrawer& aDrawer);
