// Even vertical rhythm of a notice's flowing texts ("Rozložit obsah").
//
// A design marks the items that flow down the page (verse, announcement, name,
// funeral text, survivors, closing line, the rules between them) by starting
// their names with FlowItemMark. DistributeFlowItems sets every marked text
// item to the height of its text at the size it is set in and stands the
// marked items one under another with equal gaps of at most two lines of the
// smallest flowing text, a third of the spare room above them and two thirds
// below. The room lies between the frame's inner edge less 10 mm (the sheet's
// edge without a frame) and the nearest unmarked items above and below them
// that share their width (a picture, the footer). Where the texts do not fit,
// they take the room they have now too, and then shrink together (down to
// MinShrinkPercent) with half a line between them.
// Marked items side by side (columns) and those inside a marked box (a frame
// round the survivors) move together as one row, and the box fits round them.
// A marked text item that shows nothing keeps its size and its turn and takes
// no room. A design whose flow items are marked twice ("~~oznameni") opts in
// to having them spread again by themselves whenever the filled data changes
// (ReflowByItself). The result is stored as ordinary item positions, so
// documents and their readers need nothing new.
#pragma once

#include <QChar>

#include <vector>

class TCustomRuzozaDrawer;
class TDrawObject;

inline constexpr QChar FlowItemMark(u'~');

// Visible and named with FlowItemMark first.
bool IsFlowItem(const TDrawObject& aItem);

// The height a text item needs for its primary text as it is drawn now: the
// lines of a block below its inner offset, a single line with the inner offset
// above and below it (it is centred and raised by it); 0 when it draws no text.
int TextContentHeight(const TDrawObject& aItem);

// Distributes the canvas's flow items; false when fewer than two rows of them
// show text or the canvas does not edit. The caller stores the undo step.
bool DistributeFlowItems(TCustomRuzozaDrawer& aDrawer);

// Whether a visible item's name starts with FlowItemMark twice.
bool FlowsByItself(const TCustomRuzozaDrawer& aDrawer);

// The heights the flow items' texts have at the size they are set in, in the
// canvas's order (-1 for a text that shows nothing); empty for a canvas that
// does not flow by itself.
std::vector<int> FlowTextHeights(TCustomRuzozaDrawer& aDrawer);

// Spreads the flow items of a canvas that flows by itself, editing or not;
// true when an item moved or changed its height. Given the heights from
// before a change of the data, only when a height differs now: the data
// changing elsewhere leaves the places the user gave the items alone.
bool ReflowByItself(TCustomRuzozaDrawer& aDrawer);
bool ReflowByItself(TCustomRuzozaDrawer& aDrawer, const std::vector<int>& aHeightsBefore);
