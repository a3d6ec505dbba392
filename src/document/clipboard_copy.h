// Clipboard copies of canvas items: the selected items as XML text with the
// root section "RuzozaClipboard", and pasting such text into a canvas, within
// one program or between two running ones. The host puts the text on the
// system clipboard and reads it back; nothing here touches the clipboard.
#pragma once

#include <QString>

class TCustomRuzozaDrawer;

// The selected items in document order as clipboard text; an empty string when
// nothing is selected.
QString CopySelectionToText(const TCustomRuzozaDrawer& aDrawer);
// Copies the selection and removes the selected items (only while editing).
QString CutSelectionToText(TCustomRuzozaDrawer& aDrawer);
// Pastes the items of clipboard text: empties the selection, adds each item as
// the user's add button would (so nothing is pasted outside editing or in layer
// 0) as a copy of the pasted one, shifted by 20 units on both axes as many
// times as the place of the first item is taken, and selects exactly the
// pasted items. Pasted groups get fresh group numbers, so they never join a
// group of the document. Text that holds no items (plain text, broken XML)
// pastes nothing. Returns the number of items pasted.
int PasteItemsFromText(TCustomRuzozaDrawer& aDrawer, const QString& aText);
