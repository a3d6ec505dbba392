// The family's approval of a notice: the version of its content, the state of
// the recorded approval against it, and the texts the program shows for it.
//
// The version is a SHA-256 fingerprint of what a save writes as the notice's
// content: the design (the root's sizes and description, every item, the font
// styles) and the decoded data values, sorted by name. Left out is what
// changes from save to save without the notice changing: the creation date,
// the program's version, the random filler of the encoded values, the dates
// of embedded pictures, the pictures' pixels (a picture is known by its name
// in the items and values) and the approval record itself. So saving the same
// notice again gives the same version, and any change of a value or of the
// design gives another one.
#pragma once

#include <QDateTime>
#include <QString>

class TCustomRuzozaDrawer;
struct TDocumentApproval;

// The version of the drawer's document with FStoredVariables as they would be
// written (encoded values).
QString NoticeContentVersion(TCustomRuzozaDrawer& aDrawer);
// The version of a notice read from a file: its stored values taken through
// the value model as the editor takes them when it opens the notice, so the
// program and kaleno-cli agree on it.
class TParteLibrary;
QString OpenedNoticeVersion(TCustomRuzozaDrawer& aDrawer, TParteLibrary* aLibrary);
// The short form shown to people: the first 8 digits in upper case.
QString ShortVersion(const QString& aVersion);

enum class TApprovalState {
  None,     // nobody approved this notice
  Approved, // approved, and the notice is as it was then
  Outdated, // approved, but changed since
};
TApprovalState ApprovalStateOf(const TDocumentApproval& aApproval, const QString& aCurrentVersion);

// "Schváleno: Jana Nováková, 12. 12. 2026 14:05 (verze 1A2B3C4D)", "Změněno po
// schválení (Jana Nováková, ...)" or "Neschváleno rodinou".
QString ApprovalStateText(const TDocumentApproval& aApproval, TApprovalState aState);
// The line at the foot of a proof: "Náhled ke schválení · 13. 12. 2026 22:40 · verze 1A2B3C4D".
QString ProofFooterLine(const QDateTime& aWhen, const QString& aVersion);
// The question before printing an unapproved notice.
QString UnapprovedPrintQuestion(TApprovalState aState);
