// A notice offered to the gallery of designs shows the design, never a
// family: every person's data in it is replaced by sample values before the
// copy and its preview leave the computer.
//
// What it promises:
// - The deceased's name (with the title reduced to "pan" / "paní" and the name
//   in other cases), the dates and times of birth, death and the ceremony, the
//   age, the places, the survivors' names, the partner's and the parents'
//   names, the arrangement's date and clerk, and the photograph are replaced;
//   a field left blank stays blank. The deceased's sex is kept, so the
//   design's texts keep their grammatical form.
// - Texts typed by hand (sentences, items' own texts, the description) get
//   the same replacements wherever the replaced values appear in them as whole
//   words: the full name and its cases, the first name and the surname, the
//   dates in their usual written forms ("28.11.2026", "28. 11. 2026",
//   "28. listopadu 2026"), the times and "věku 90".
// - The approval record (who approved it in the family) is removed; birth
//   numbers, identity documents and the orderer are left out as before.
// - Works on a copy: aValues must be bound to aDrawer, which is the copy that
//   is sent, never the open notice.
#pragma once

#include <QDate>
#include <QStringList>

class TCustomRuzozaDrawer;
class TNoticeValues;

// Replaces the personal data of the notice in aValues / aDrawer. aToday
// places the sample dates (the death three days before it). Returns what was
// replaced, in words for the user ("jméno zesnulého", "data", "pozůstalí",
// "místa", "fotografie", ...), each once; empty when the notice held none.
QStringList ReplacePersonalDataWithSamples(TNoticeValues& aValues, TCustomRuzozaDrawer& aDrawer,
                                           const QDate& aToday);
