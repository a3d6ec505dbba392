// The privacy check applied to a notice: which of its texts are published
// (value fields the design shows, composed sentences, the fixed texts of its
// items), whether it names the ceremony time, and taking a finding out of the
// notice. The removal goes through the value model as a user's edit (the
// editor stores it as an undo state like any other) and into the item
// captions; nothing else of the notice changes.
#pragma once

#include "notice/privacy_check.h"

#include <vector>

class TCustomRuzozaDrawer;
class TNoticeValues;

// The texts of the notice a reader sees: every value field with a text whose
// code the design shows (directly, in a composed sentence or a survivor
// column), and every item's own text outside its placeholders. The foot of
// the page ("Pata stránky") is left out: it carries the funeral service's own
// address and telephone, published on purpose.
std::vector<TPrivacyText> NoticePrivacyTexts(const TNoticeValues& aValues,
                                             const TCustomRuzozaDrawer& aDrawer);
// The findings of the notice, each kind and text once (the first place named).
std::vector<TPrivacyFinding> CheckNoticePrivacy(const TNoticeValues& aValues,
                                                const TCustomRuzozaDrawer& aDrawer);
// Takes the finding's text out of every text of the notice that holds it.
// Returns how many texts changed.
int RemovePrivacyFinding(TNoticeValues& aValues, TCustomRuzozaDrawer& aDrawer,
                         const TPrivacyFinding& aFinding);
