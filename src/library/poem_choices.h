// The poem list of a notice, without widgets: the numbered poems of the
// library's poem entry for the sex of the deceased, narrowed by a search text,
// and the lookup of a poem by its number. The notice's poem panel and the
// library editor share it.
//
// What it promises:
// - A man's list holds the common poems and the poems for a man only, a
//   woman's the common poems and those for a woman only; never the others.
// - The search keeps the poems whose text (without diacritics, any letter
//   case), or whose three-digit number, holds every word of the search text.
// - The list starts with the empty item and goes by the poems' numbers.
// - A search only narrows the list, also to one poem; choosing is the user's.
#pragma once

#include "library/library_entry.h"

#include <QString>
#include <QStringView>

// The library entry that holds the poems, and the caption of its list.
inline constexpr char16_t kPoemEntryName[] = u"BASEN.VYBER";
inline constexpr char16_t kPoemListCaption[] = u"Báseň";

struct TPoemChoices {
  TChoiceList List; // Items[0] is the empty item
  QString Caption;  // "Báseň", or with the search: "Báseň (se slovy "…", nalezeno N)"
};

// The poems of aEntry for a man (aMaleFemale true) or a woman, narrowed by
// aFilter. A null entry gives the empty list.
TPoemChoices BuildPoemChoices(const TLibraryEntry* aEntry, bool aMaleFemale, QStringView aFilter);

// The item of the poem whose number was typed before the first comma of
// aTyped ("12, Čas rány hojí"); -1 when the text starts with no number or no
// poem has it. aKeys are the items' keys (TChoiceList::Keys).
int PoemItemByNumber(const QList<int>& aKeys, QStringView aTyped);
