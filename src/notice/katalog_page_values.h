// The text variables of a catalogue page as it is printed: the page's stored
// values go through the notice model (composed sentences, dates), and the
// KATALOG.* variables describe the catalogue and this page.
#pragma once

#include "notice/notice_values.h"

class TCustomRuzozaDrawer;
class TKalenoKatalog;
class TKalenoKatalogPage;
class TParteLibrary;

// The catalogue's description for aPage (its caption and page number).
TKatalogInfo KatalogInfoForPage(const TKalenoKatalog& aKatalog, const TKalenoKatalogPage& aPage);

// Sets aDrawer's text variables for aPage of aKatalog (aLibrary may be null)
// and updates its text objects.
void ApplyKatalogPageValues(TCustomRuzozaDrawer& aDrawer, const TKalenoKatalog& aKatalog,
                            const TKalenoKatalogPage& aPage, TParteLibrary* aLibrary);
