// TNoticeValues: the data of one notice and its binding to the design, without
// widgets. The editor's value fields bind to it by component name or value
// code: a widget shows TValueField::Text, Items and Caption, writes what the
// user did through SetText / SetItemIndex / SetChecked (after its own delay),
// and follows AddObserver notifications.
//
// What it promises:
// - StoreValues writes every field into the drawer's text variables (codes,
//   derived date variables, today, the catalogue) in one pass, escaped so that
//   each value is one name=value line; the first field of a code supplies the
//   value; then dynamic choice lists are expanded against the new variables.
//   Cascades (a changed age re-expands a list, which recomposes a sentence) are
//   followed until they settle, at most kMaxStoreRounds passes.
// - A change of a field runs the editor's rules at once: the sex follows the
//   title; a title the user did not give follows the name; the age follows
//   the dates; the composed sentences follow their parts unless typed by
//   hand, and a date or an age written in such a sentence follows its field.
// - A date that is no date, and dates of birth and death in an impossible
//   order, print nothing and give no age.
// - Stored values round-trip: SaveStoredValues writes what LoadStoredValues
//   read. A stored value that cannot be decoded shows as empty, is listed in
//   UnreadableFields(), and is written back unchanged unless the user has set a
//   new text for that field; stored names this model does not know are kept the
//   same way.
// - Dates are read and written by Czech rules whatever the machine's locale.
// - Single-threaded (the user-interface thread).
#pragma once

#include "notice/value_fields.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <random>
#include <vector>

class TCustomRuzozaDrawer;
class TDrawObject;
class TLibraryEntry;
class TParteLibrary;
struct TChoiceList;

// The date format the editor writes into date fields and DNES.DATUM.
inline constexpr char16_t kCzechShortDateFormat[] = u"dd.MM.yyyy";
inline constexpr int kMaxStoreRounds = 8;

// Every line break (CR LF, CR, LF, U+2028, U+2029) as CR LF.
QString NormalizeLineBreaks(QStringView aText);
// A value as it goes into a text variable: "\e" for a blank value, every line
// break as the four characters backslash, r, backslash, n.
QString EscapeTextValue(QStringView aText);
// The survivors in two columns, for the placeholders %POZUST.SLOUPEC1% (left)
// and %POZUST.SLOUPEC2% (right): every survivor row with a relation or a name
// gives a line "relation name"; of n such lines the first ceil(n / 2) go left,
// the rest right. aText gives a field's text by its code (POZUST01.VZTAH).
inline constexpr char16_t kSurvivorColumnCodes[2][16] = {u"POZUST.SLOUPEC1", u"POZUST.SLOUPEC2"};
std::pair<QString, QString> SurvivorColumns(const std::function<QString(const QString&)>& aText);
// Completed years from aBirth to aAt; a 29 February birthday falls on 1 March
// in other years. 0 when aAt is not after aBirth.
int CompletedYears(QDate aBirth, QDate aAt);
// A date typed into a date field: the short date form, else the tolerant
// reader; 0 when no date.
double ReadFieldDate(QStringView aText);

struct TValueField {
  const TValueFieldDef* Def = nullptr;
  const QString& Name() const { return Def->Name; }
  const QString& Code() const { return Def->Code; }
  TValueKind Kind() const { return Def->Kind; }
  bool IsSingleLine() const { return IsSingleLineKind(Def->Kind); }
  bool IsList() const { return IsListKind(Def->Kind); }

  QString Caption;         // may follow the sex of the deceased
  QString Text;            // the value; line breaks as CR LF
  QStringList Items;       // what the choice list shows; Items[0] is the empty entry
  QStringList ItemsStored; // the value behind each entry
  QList<int> ItemKeys;     // the library key of each entry (a poem's number); may be empty
  int ItemIndex = -1;      // chosen entry, -1 for a typed text
  QList<bool> Checked;     // check lists: per entry
  QString FTemp;           // the template of a dynamic list (its texts hold "%")
  int Tag = 0;             // composed fields: 1 typed by hand; lists: refill mark
  bool Corrected = false;  // declined name fields: the user's own form
  bool Visible = true;     // a list without texts is hidden

  // Check lists: the checked entries in list order; without entries, the
  // text's parts between ", ".
  QStringList CheckedEntries() const;
};

// The four sentences composed from the lists of their panel.
bool IsComposedField(const TValueField& aField);
// The deceased's name in another case (eJmeno2Pad, eJmeno3Pad, eJmeno7Pad:
// UDAJE.JMENO.2PAD, .3PAD, .7PAD). Such a field follows the name by itself
// until the user corrects it (Corrected); the correction stays until the user
// clears the field or the name changes.
bool IsDeclinedNameField(const TValueField& aField);

enum TFieldChange : unsigned {
  fcText = 1,
  fcItems = 2,
  fcCaption = 4,
  fcVisible = 8,
};

// Optional data of the open catalogue; KATALOG.* variables exist only with it.
struct TKatalogInfo {
  QString Caption, Verze, Autor, Popis, FileName;
  double Created = 0, Modified = 0; // day numbers; 0 = not set
  int PageCount = 0;
  QString PageCaption; // empty = no page of the catalogue matches
  int PageNumber = 1;
};

enum class TTextSource { Program, User };

class TNoticeValues {
public:
  using TObserver = std::function<void(const TValueField&, unsigned aChanges)>;
  using TTranslate = std::function<QString(const QString& aKey, const QString& aDefault)>;

  explicit TNoticeValues(TParteLibrary* aLibrary = nullptr);
  TNoticeValues(const TNoticeValues&) = delete;
  TNoticeValues& operator=(const TNoticeValues&) = delete;

  void SetPainter(TCustomRuzozaDrawer* aPainter) { fPainter = aPainter; }
  TCustomRuzozaDrawer* Painter() const { return fPainter; }
  void SetLibrary(TParteLibrary* aLibrary) { fLibrary = aLibrary; }
  TParteLibrary* Library() const { return fLibrary; }
  void SetTranslate(TTranslate aTranslate) { fTranslate = std::move(aTranslate); }
  void SetKatalog(std::optional<TKatalogInfo> aKatalog) { fKatalog = std::move(aKatalog); }
  // "Now" for the age, random dates and DNES.*; an invalid value means the clock.
  void SetNow(const QDateTime& aNow) { fNow = aNow; }
  QDateTime Now() const;

  // -- fields --
  int Count() const { return int(fFields.size()); }
  TValueField& Field(int aIndex) { return fFields.at(aIndex); }
  const std::vector<TValueField>& Fields() const { return fFields; }
  // The last single-line field (FindEdit...) or any field (FindEditor...) of
  // that code or component name (trimmed, ignoring case); null for none.
  TValueField* FindEditByCode(QStringView aEditCode);
  TValueField* FindEditByName(QStringView aEditName);
  TValueField* FindEditorByCode(QStringView aEditCode);
  TValueField* FindEditorByName(QStringView aEditName);
  // The code of the last field with that component name, or empty.
  QString TranslateStoredValue(QStringView aEditName) const;
  // Appends the code of every field that has one, in list order.
  void ReadValueNames(QStringList& Lin) const;
  // Sets the text of every field of that code; true when one matched.
  bool SetValueByName(QStringView aHelpKeyWord, const QString& aTextValue);

  // -- what a bound widget does --
  // The field's new text after its delayed change; runs the field's rules.
  void SetText(TValueField& aField, const QString& aText,
               TTextSource aSource = TTextSource::Program);
  void SetItemIndex(TValueField& aField, int aIndex);
  void SetChecked(TValueField& aField, int aIndex, bool aChecked);
  // "Znova slož větu": the composed field is automatic again and recomposed.
  void RecomposeAuto(TValueField& aComposed);
  // The field the user last worked in; its list is not re-expanded under him.
  void SetActiveField(const TValueField* aField) { fActiveField = aField; }

  int AddObserver(TObserver aObserver);
  void RemoveObserver(int aId);
  // Called when storing is requested (the editor restarts its storing timer).
  std::function<void()> FOnRequestStore;
  // Called when the user changed a value (the document counts as changed).
  std::function<void()> FOnDataChanged;
  bool StorePending() const { return fStorePending; }

  // True when any field holds a value the user gave, apart from what a new
  // notice holds by itself: the title, the pictures of the design and a list's
  // only library text, which shows chosen.
  bool HasEnteredData() const;

  // -- storing into the drawer --
  void StoreValues();
  void RequestStoreValues();

  // -- sex of the deceased --
  // True when the title is the user's own: chosen or typed in the editor,
  // given by value code (the command line, a batch), or read from a document
  // where the name would not have given it.
  // Such a title is never changed by the program; one not given follows the
  // sex the name tells (NameSexFromName).
  bool TitleGiven() const { return fTitleGiven; }
  // 0 man, 1 woman, -1 lists not filled yet.
  int LastLibrarySex() const { return fLastLibrarySex; }
  // The sex the texts of the notice follow (0 man, 1 woman): the title's
  // choice; for a typed or blank title the title's own word ("pan", "paní"),
  // else the name (a female surname: "Nováková", "Černá"); with nothing to go
  // by, the sex of the lists filled last, a man at first.
  int DeceasedSex() const;
  // Refills the library lists for a man (aMaleFemale) or a woman. When the
  // texts followed the other sex until now, a list field whose text is one of
  // that sex's library texts gets its paired text for the new sex (the
  // composed sentences follow); a text typed or edited by hand stays. A blank
  // field of a list with a single text gets that text.
  void RefreshLibraryTexts(bool aMaleFemale, bool aForcedRefresh);

  // -- the poem list (eBasenSel, its search eBasenFilter, the poem eBasen) --
  // Refills the poem list for the sex of the lists and the search text. A
  // poem the user chooses (or types the number of: "12,") goes into the poem
  // text; a search only narrows the list, even to one poem.
  void RefreshPoemList();
  void UpdateSexCaptions(bool aForced);

  // -- the name in other cases --
  // The form the program gives aField (a declined name field) for the name
  // and the sex of the deceased now.
  QString AutomaticDeclinedName(const TValueField& aField) const;

  // -- composed sentences and the age --
  QString SlozVetu(const TValueField& aComposed) const;
  void eDatNarozeniChange();
  // Why a date field's text cannot stand in the notice as typed, or empty: a
  // day that does not exist ("neplatné datum"), a death before the birth, a
  // funeral before the death, a death after today (to be confirmed).
  QString DateProblem(const TValueField& aField) const;
  // True for a date that prints nothing: its text is no date, or it is the
  // birth or the death and the death comes before the birth.
  bool DateWithheld(const TValueField& aField) const;

  // -- documents --
  // Puts every field with a name and a non-blank text, encoded, into aStored
  // (name=value lines), plus the kept unreadable and unknown values.
  void SaveStoredValues(QStringList& aStored) const;
  // Fills the fields from a document's stored values (all fields are set; a
  // field without a value is cleared). Never throws for bad values.
  void LoadStoredValues(const QStringList& aStored);
  // The decoded text of a stored value of no field that the last load kept
  // (a reference the document carries, a value of a newer program); empty
  // when there is none or it cannot be read.
  QString KeptStoredText(QStringView aName) const;
  // Captions of the fields whose stored value could not be read at the last load.
  const QStringList& UnreadableFields() const { return fUnreadable; }
  // Empties every field except the pictures; forgets kept stored values.
  void ClearValues();
  // The layer designs the notice was made of, as its choosers name them
  // (eDesignVrstvaRamecek, eDesignVrstvaStyl, eDesignVrstvaPozustali ->
  // the design's name). A document saved with its data records them among
  // its stored values; loading reads them back; clearing the data keeps them.
  static const QStringList& DesignChooserNames();
  QString DesignChoice(QStringView aChooserName) const;
  void SetDesignChoice(const QString& aChooserName, const QString& aDesign);
  void ClearDesignChoices() { fDesignChoices.clear(); }
  // The data as an undo state holds them: the text of every field except the
  // pictures (they live in the drawn items), whether a composed sentence was
  // typed by hand, the kept stored values and the layer designs. Equal data give equal bytes.
  QByteArray ValuesState() const;
  // Puts the data of ValuesState back (fields it does not name are emptied)
  // without running the fields' rules; false (nothing changes) for bytes that
  // are no such state. True when a field's text changed.
  bool RestoreValuesState(const QByteArray& aState);
  // Moves stored values of a document into another drawer's text variables
  // (catalogue printing), without touching the fields.
  void TranslateStoredValue(TCustomRuzozaDrawer& aTarget) const;
  // The first item of the drawer that shows the code.
  TDrawObject* FindItemForCode(QStringView aCode) const;
  // aText with every placeholder of a value field ("%UDAJE.JMENO%",
  // "%UDAJE.UMRTI.TEXT%") written as the field's caption in Czech quotes, so
  // the user never reads a value code; other placeholders stay as they are.
  QString CaptionsForPlaceholders(const QString& aText) const;
  // Fields the design uses that are still empty; xMsg lists the named ones
  // (" - %s v části %s" lines). True when none is missing.
  bool CheckStoringState(QString& xMsg, QList<const TValueField*>* aMissing = nullptr) const;

  // -- random test data (notice_random.cpp) --
  QString GenerateName(bool aMaleFemale);
  QString GenerateMaleName();
  QString GenerateFemaleName();
  void FillRandomData(quint32 aSeed);

private:
  void Notify(const TValueField& aField, unsigned aChanges);
  void AssignText(TValueField& aField, const QString& aText);
  void AfterChange(TValueField& aField, TTextSource aSource);
  void OnAnyLaterChange(TValueField& aField, TTextSource aSource);
  void Compose(const QString& aComposedName, bool bStoreNow);
  void StoreValuesOnce();
  // Declined name fields that follow the name get its forms; bNameChanged
  // drops the user's corrections first (they belonged to the old name).
  void UpdateDeclinedNames(bool bNameChanged);
  void ReExpand(TValueField& aField);
  void SetListFromChoices(TValueField& aField, const QStringList& aItems,
                          const QStringList& aStored, const QList<int>& aKeys = {});
  void FillPoemList(TValueField& aList, bool aMaleFemale);
  // The title follows the sex the name tells while the user has not given it.
  void TitleFollowsName();
  // A date or an age changed from aBefore: sentences typed by hand or read
  // from a file that write the old value get the new one.
  void FollowInSentences(const TValueField& aField, const QString& aBefore);
  // A library text (one-line form) as the field shows it: line breaks back,
  // placeholders filled when there is a drawer.
  QString ChoiceValue(const QString& aChoiceText) const;
  // The position in aList (the refilled list for the new sex) of the text
  // paired with aText, when aText is a text of the other sex's list; else -1.
  int SwitchedChoice(const TLibraryEntry& aEntry, const TChoiceList& aList, bool aToMale,
                     const QString& aText) const;
  void ChoosePoem(const TValueField& aList);
  QString T(const QString& aKey, const QString& aDefault) const;
  TValueField& ByName(QStringView aName);
  const TValueField& ByName(QStringView aName) const;
  double FieldDate(const TValueField& aField) const;

  std::vector<TValueField> fFields;
  QHash<QString, int> fByName; // upper-case name -> last index
  TCustomRuzozaDrawer* fPainter = nullptr;
  TParteLibrary* fLibrary = nullptr;
  TTranslate fTranslate;
  std::optional<TKatalogInfo> fKatalog;
  QDateTime fNow;
  const TValueField* fActiveField = nullptr;
  std::map<int, TObserver> fObservers;
  int fNextObserver = 1;
  int fLastLibrarySex = -1;
  // The sex the texts of the fields were chosen for (-1 unknown): values read
  // from a document or an undo state count as their own sex's, so they are
  // never switched by the refill that follows.
  int fTextsSex = -1;
  int fLastTitulIndex = -2;
  bool fTitleGiven = false;
  bool fStorePending = false;
  int fStoring = 0;
  // Raw stored values written back unchanged: unreadable values of known fields
  // (until the user sets a text) and values of names no field has.
  std::vector<std::pair<QString, QString>> fKeptStored;
  QStringList fUnreadable;
  QMap<QString, QString> fDesignChoices; // chooser name -> design name
  std::mt19937 fRandom{std::random_device{}()};
};

// Fills aDrawer's text variables from code -> text pairs exactly as the editor
// would: the title first (it decides the sex and the lists), then every other
// value, the age and the composed sentences computed, everything stored. Codes
// that no field has are returned in aUnknownCodes (when given) and not set.
// With aStored (a document's stored values) the fields start from those, as
// the editor opens a notice, and aValues change only the fields they name.
// Returns the drawer's text variables.
QStringList NoticeTextVariablesFromValues(const QMap<QString, QString>& aValues,
                                          TCustomRuzozaDrawer& aDrawer,
                                          TParteLibrary* aLibrary = nullptr,
                                          QStringList* aUnknownCodes = nullptr,
                                          const QDateTime& aNow = {},
                                          const QStringList& aStored = {});
