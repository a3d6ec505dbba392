// Companion prints of a notice: a thank-you card after the funeral, an
// anniversary remembrance, a newspaper notice and a notice-board copy, each
// made from a design of its own (the folder "Navazujici" of the bundled
// content) filled with the values of the notice it is made from.
//
// What it promises:
// - BuildCompanion makes a new document in the target canvas: the kind's
//   design with the source's stored values (so the data steps of the editor
//   show the source's values as they were at that moment), the source's font
//   face on every text, the source's frame (scaled to the new sheet) and its
//   symbol, and a reference to the source (its file and a content id) kept
//   among the stored values, which the editor and the file format carry along
//   unchanged as values of no field of their own. A print made from another
//   print keeps the reference to the notice they both come from.
// - The newspaper notice is exactly the column wide (a tenth of a millimetre
//   per unit), as high as its content, black on white: pictures other than the
//   symbol are left out and the symbol is drawn in grey (the canvas's grey
//   scale, which CompanionIsMonochrome tells the editor and the command line
//   to switch on).
// - A later change of the source does not touch the companion: its values are
//   its own from the moment it is made; SourceChanged tells whether the
//   source's file now holds other content than the one it was made from.
// - Failures (unreadable source, missing design) throw std::runtime_error
//   with an English message; the target is then left in an unspecified state.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

class TCustomRuzozaDrawer;
class TParteLibrary;

enum class TCompanionKind { Dekovani, Vyroci, Noviny, Vyveska };

struct TCompanionKindInfo {
  TCompanionKind Kind;
  QString Key;      // "dekovani", as the command line names it
  QString Caption;  // the menu command
  QString Template; // the design's file in the folder CompanionFolderName()
};

const std::vector<TCompanionKindInfo>& CompanionKinds();
const TCompanionKindInfo& CompanionKindInfo(TCompanionKind aKind);
std::optional<TCompanionKind> CompanionKindFromKey(QStringView aKey);

QString CompanionFolderName();
// The kind's design: in the data folder, else in the bundled content; empty
// when neither has it.
QString CompanionTemplateFile(TCompanionKind aKind);

inline constexpr int kMinColumnMm = 20;
inline constexpr int kMaxColumnMm = 400;
inline constexpr int kDefaultColumnMm = 92;

// Where a companion print came from, as kept in its stored values.
struct TCompanionSource {
  QString FileName;  // the source notice's file; empty for a notice never saved
  QString ContentId; // NoticeContentId of the source as it was used
  QString Kind;      // the kind's key
  QString Created;   // "dd.MM.yyyy HH:mm"
};

// The stored names of the reference (values of no field).
const QStringList& CompanionStoredNames();
// The reference kept in a document's stored values (name=encoded value lines),
// or nullopt for a document made otherwise.
std::optional<TCompanionSource> CompanionSourceOf(const QStringList& aStoredVariables);
// The same for a decoded lookup of stored names (the editor's kept values).
std::optional<TCompanionSource>
CompanionSourceFrom(const std::function<QString(const QString& aName)>& aStoredText);
// What the editor shows of the reference: "Vytvořeno z parte: Novák.kaleno".
QString CompanionSourceLabel(const TCompanionSource& aSource);
// Whether the newspaper kind (drawn in grey).
bool CompanionIsMonochrome(const TCompanionSource& aSource);

// An id of a notice's content that stays the same when the same notice is
// written again: the drawn items and the decoded values (the stored form of a
// value differs on every write). Empty for bytes that are no notice.
QString NoticeContentId(const QByteArray& aDocument);
// True when the source's file exists and its content id differs from the
// reference's; false when it is the same or cannot be read.
bool SourceChanged(const TCompanionSource& aSource);

struct TCompanionRequest {
  TCompanionKind Kind = TCompanionKind::Dekovani;
  QByteArray SourceDocument; // the notice as written with its values
  QString SourceFile;        // its file, empty when none
  int ColumnMm = kDefaultColumnMm;
  TParteLibrary* Library = nullptr;
  QDateTime Now;        // invalid: the clock
  QString TemplateFile; // empty: CompanionTemplateFile(Kind)
};

// Builds the companion print in aTarget (see above). The target's text
// variables are filled, so it can be rendered at once.
void BuildCompanion(TCustomRuzozaDrawer& aTarget, const TCompanionRequest& aRequest);
// The built print as a document file holds it: with its values, and with the
// pictures it carries inside (a symbol the notice carried) when there are any.
QByteArray CompanionDocumentBytes(TCustomRuzozaDrawer& aPrint);
