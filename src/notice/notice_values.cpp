/*
 * Holds the form fields of a funeral notice, one TValueField per definition, keeps the dependent
 * fields in step and writes all values as name=value lines into the painter's FTextVariables. A
 * change goes through SetText: AssignText normalises line breaks, syncs the list selection and
 * notifies observers; FollowInSentences carries new dates and ages into user-written sentences;
 * AfterChange updates title, declined names, age, poem list and composed sentences, then asks for
 * storing. StoreValues needs a painter set first; it repeats StoreValuesOnce while changes made
 * during a pass request another, then redraws the painter when the variables changed and refills
 * template lists from the new values.
 */
#include "notice/notice_values.h"

#include "base/data_folders.h"
#include "base/date_utils.h"
#include "base/debug_log.h"
#include "base/text_utils.h"
#include "document/content_flow.h"
#include "document/draw_object.h"
#include "document/kaleno_drawer.h"
#include "document/text_values.h"
#include "library/library_entry.h"
#include "library/parte_library.h"
#include "library/poem_choices.h"
#include "notice/companion_words.h"
#include "notice/czech_declension.h"
#include "notice/stored_value.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <optional>

namespace {

// The text stored for an absent value; date and catalogue variables use it, ReExpand keeps one
// such entry per list, and SlozVetu drops it between spaces.
const QString kNic = QStringLiteral("<nic>");
const QString kCrLf = QStringLiteral("\r\n");

const QLocale& Czech() {
  static const QLocale locale(QLocale::Czech, QLocale::CzechRepublic);
  return locale;
}

// Case-insensitive; an empty list of names matches nothing.
bool IsOneOf(const QString& aName, std::initializer_list<const char*> aNames) {
  for (const char* n : aNames)
    if (aName.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The letters (and marks) that make a text count as written, not just "...".
bool LooksWritten(QStringView aText, QStringView aChars) {
  // aText is brought to SearchForm before the check; SlozVetu passes vowels, some consonants and
  // punctuation, so a part with none of them is skipped.
  return ContainsAnyChar(SearchForm(aText), aChars);
}

// name=value lines kept with an index by upper-case name.
class TVariableList {
public:
  // The key is the upper-cased, trimmed text before the first '=', or the whole line when it has
  // none: "Udaje.Jmeno = X" is kept under "UDAJE.JMENO". For duplicate names QHash::insert keeps
  // the later line.
  explicit TVariableList(QStringList& aLines) : fLines(aLines) {
    for (int i = 0; i < fLines.size(); ++i) {
      const qsizetype eq = fLines[i].indexOf(u'=');
      fIndex.insert(fLines[i].left(eq < 0 ? fLines[i].size() : eq).trimmed().toUpper(), i);
    }
  }
  bool Has(const QString& aName) const { return fIndex.contains(aName.trimmed().toUpper()); }
  QString Value(const QString& aName) const {
    const auto at = fIndex.constFind(aName.trimmed().toUpper());
    if (at == fIndex.cend()) return {};
    // The value is everything after the first '='; a line with no '=' gives indexOf −1, so mid(0)
    // returns the whole line.
    return fLines[*at].mid(fLines[*at].indexOf(u'=') + 1);
  }
  void Set(const QString& aName, const QString& aValue) {
    const QString key = aName.trimmed().toUpper();
    const auto at = fIndex.constFind(key);
    if (at != fIndex.cend()) {
      // An existing name keeps its position and is rewritten with the spelling given here.
      fLines[*at] = aName + u'=' + aValue;
    } else {
      // The index is recorded before the append, so it equals the new line's position.
      fIndex.insert(key, int(fLines.size()));
      fLines.append(aName + u'=' + aValue);
    }
  }
  void Remove(const QString& aName) {
    const QString key = aName.trimmed().toUpper();
    if (!fIndex.contains(key)) return;
    // removeAt shifts every later line, so the index is rebuilt by scanning the same list again.
    fLines.removeAt(fIndex.value(key));
    *this = TVariableList(fLines);
  }

private:
  // Copies only the index, because the reference to the lines cannot be reseated; Remove is its
  // only caller.
  TVariableList& operator=(const TVariableList& aOther) {
    fIndex = aOther.fIndex;
    return *this;
  }
  QStringList& fLines;
  QHash<QString, int> fIndex;
};

QString PictureTitle(const QString& aFileName) {
  // completeBaseName drops only the last suffix: "foto.2.png" gives "foto.2"; a blank name gives
  // kNic.
  const QString base = QFileInfo(FileNamePart(aFileName)).completeBaseName().trimmed();
  return base.isEmpty() ? kNic : base;
}

QString KatalogDate(double d) {
  // Zero, negative or invalid day numbers print as kNic instead of a date.
  if (d <= 0 || !IsValidDayNumber(d)) return kNic;
  return Czech().toString(DayNumberToDateTime(d), QStringLiteral("dddd d. M. yyyy | HH:mm"));
}

void SetDateVariables(TVariableList& aVars, const QString& aCode, double d) {
  // All six variables are written even without a date, each as kNic, so a layout that names them
  // never finds one missing.
  const bool set = d > 0 && IsValidDayNumber(d);
  const QDate date = set ? DayNumberToDate(d) : QDate();
  aVars.Set(aCode + QStringLiteral(".TEXT"), set ? DateInWords(d) : kNic);
  aVars.Set(aCode + QStringLiteral(".DEN"),
            set ? Czech().standaloneDayName(date.dayOfWeek()) : kNic);
  aVars.Set(aCode + QStringLiteral(".DNE"), set ? WeekdayWithPreposition(d) : kNic);
  // Years are padded to four digits: 987 becomes "0987".
  aVars.Set(aCode + QStringLiteral(".ROK"),
            set ? QString::number(date.year()).rightJustified(4, u'0') : kNic);
  aVars.Set(aCode + QStringLiteral(".MESIC"),
            set ? Czech().standaloneMonthName(date.month()) : kNic);
  aVars.Set(aCode + QStringLiteral(".MESICE"), set ? MonthNameGenitive(d) : kNic);
}

// Captions and the image name are searched case-insensitively for "%KATALOG".
bool ItemUsesKatalog(const TDrawObject& aItem) {
  for (const QString* s : {&aItem.PrimaryCaption, &aItem.SecondaryCaption, &aItem.ImageName})
    if (s->contains(QStringLiteral("%KATALOG"), Qt::CaseInsensitive)) return true;
  return false;
}

} // namespace

bool IsComposedField(const TValueField& aField) {
  // These sentences are built from the list fields on their panel by SlozVetu, unless the user
  // wrote them (Tag 1).
  return IsOneOf(aField.Name(), {"eOznameni", "ePohrebText", "eUvodCastiTextem", "eZaverDetailne"});
}

bool IsDeclinedNameField(const TValueField& aField) {
  return IsOneOf(aField.Name(), {"eJmeno2Pad", "eJmeno3Pad", "eJmeno7Pad"});
}

// Every kind of break becomes CRLF: "a\r\nb\rc\nd" gives a, b, c, d separated by CRLF; a pair \r\n
// is one break, and U+2028 and U+2029 count as breaks too.
QString NormalizeLineBreaks(QStringView aText) {
  QString out;
  out.reserve(aText.size());
  for (qsizetype i = 0; i < aText.size(); ++i) {
    const char16_t c = aText[i].unicode();
    if (c == u'\r') {
      if (i + 1 < aText.size() && aText[i + 1] == u'\n') ++i;
      out += kCrLf;
    } else if (c == u'\n' || c == 0x2028 || c == 0x2029) {
      out += kCrLf;
    } else {
      out += QChar(c);
    }
  }
  return out;
}

QString EscapeTextValue(QStringView aText) {
  // A blank text becomes the escape "\e"; otherwise each break is written as the four characters
  // \r\n, so "a\nb" is stored on one line.
  if (IsBlank(aText)) return QStringLiteral("\\e");
  return NormalizeLineBreaks(aText).replace(kCrLf, QStringLiteral("\\r\\n"));
}

// Survivors POZUST01 to POZUST10 each give "relation name"; empty rows are dropped and the left
// column takes the odd row: five rows give three left and two right.
std::pair<QString, QString> SurvivorColumns(const std::function<QString(const QString&)>& aText) {
  QStringList rows;
  for (int n = 1; n <= 10; ++n) {
    const QString code = QStringLiteral("POZUST%1.").arg(n, 2, 10, QLatin1Char('0'));
    const QString row = (aText(code + QStringLiteral("VZTAH")).simplified() + u' ' +
                         aText(code + QStringLiteral("JMENO")).simplified())
                            .trimmed();
    if (!row.isEmpty()) rows << row;
  }
  const qsizetype left = (rows.size() + 1) / 2;
  return {rows.mid(0, left).join(u'\n'), rows.mid(left).join(u'\n')};
}

int CompletedYears(QDate aBirth, QDate aAt) {
  // Invalid dates, or aAt not after aBirth, give 0.
  if (!aBirth.isValid() || !aAt.isValid() || aAt <= aBirth) return 0;
  int years = aAt.year() - aBirth.year();
  // Birth 15.3.1940 counted at 14.3.2020: 2020−1940 = 80, then (3,14) < (3,15) takes one off,
  // giving 79.
  if (std::pair(aAt.month(), aAt.day()) < std::pair(aBirth.month(), aBirth.day())) --years;
  return std::max(years, 0);
}

// Tries numeric forms, then the date in words, then the flexible reader; the result is a day
// number, or 0 when nothing reads.
double ReadFieldDate(QStringView aText) {
  const QString text = TrimBlanks(aText).toString();
  if (text.isEmpty()) return 0;
  // "3.4.1936" and "3. 4. 1936" both read.
  for (const QString& fmt : {QStringLiteral("d.M.yyyy"), QStringLiteral("d. M. yyyy")}) {
    const QDate date = QDate::fromString(text, fmt);
    if (date.isValid()) return DateToDayNumber(date);
  }
  // A date written as it is printed: "3. března 1936".
  static const QRegularExpression kInWords(
      QStringLiteral("^(\\d{1,2})\\.[\\s\\x{00A0}]*(\\p{L}+)[\\s\\x{00A0}]+(\\d{4})$"),
      QRegularExpression::UseUnicodePropertiesOption);
  if (const QRegularExpressionMatch m = kInWords.match(text); m.hasMatch()) {
    const int month = MonthFromGenitive(m.captured(2));
    // An unknown month word gives 0 and is not passed on to the flexible reader.
    if (month == 0) return 0;
    const QDate date(m.captured(3).toInt(), month, m.captured(1).toInt());
    return date.isValid() ? DateToDayNumber(date) : 0;
  }
  const double d = ReadDateTimeFlexible(text, std::nan(""));
  // The NaN default marks a failed read; it and any non-positive result give 0.
  return std::isnan(d) || d <= 0 ? 0 : DayNumberInt(d);
}

// Non-checklist fields give an empty list. Without items the text is split at ", " instead; with
// items, a missing Checked flag counts as unchecked.
QStringList TValueField::CheckedEntries() const {
  QStringList out;
  if (Def->Kind != TValueKind::CheckList) return out;
  if (Items.isEmpty()) {
    for (const QString& part : Text.split(QStringLiteral(", "), Qt::SkipEmptyParts))
      if (IsNotBlank(part)) out << part.trimmed();
    return out;
  }
  for (int i = 0; i < Items.size(); ++i)
    if (i < Checked.size() && Checked[i]) out << Items[i];
  return out;
}

// ---------------------------------------------------------------------------

TNoticeValues::TNoticeValues(TParteLibrary* aLibrary) : fLibrary(aLibrary) {
  // fByName maps each upper-cased definition name to its field's index in fFields.
  const auto& defs = ValueFieldDefs();
  fFields.reserve(defs.size());
  for (const TValueFieldDef& def : defs) {
    TValueField f;
    f.Def = &def;
    f.Caption = def.Caption;
    fByName.insert(def.Name.toUpper(), int(fFields.size()));
    fFields.push_back(std::move(f));
  }
  // Index 0 is the man's title and 1 the woman's; TitleFollowsName and DeceasedSex read the index
  // that way.
  TValueField& titul = ByName(u"eTitul");
  titul.Items = titul.ItemsStored = {QStringLiteral("pan"), QStringLiteral("paní")};
  titul.Checked = {false, false};
  titul.Text = titul.Items[0];
  titul.ItemIndex = 0;
}

QDateTime TNoticeValues::Now() const {
  // A set fNow fixes the clock for ages, date checks and the DNES variables.
  return fNow.isValid() ? fNow : QDateTime::currentDateTime();
}

TValueField& TNoticeValues::ByName(QStringView aName) {
  return fFields.at(fByName.value(aName.toString().toUpper()));
}

const TValueField& TNoticeValues::ByName(QStringView aName) const {
  return fFields.at(fByName.value(aName.toString().toUpper()));
}

QString TNoticeValues::T(const QString& aKey, const QString& aDefault) const {
  // Without a translator the default text is used.
  return fTranslate ? fTranslate(aKey, aDefault) : aDefault;
}

// The loop does not stop, so among fields with the same code the last single-line one is returned.
TValueField* TNoticeValues::FindEditByCode(QStringView aEditCode) {
  if (IsBlank(aEditCode)) return nullptr;
  TValueField* found = nullptr;
  for (TValueField& f : fFields)
    if (f.IsSingleLine() && SameTextTrimmed(f.Code(), aEditCode)) found = &f;
  return found;
}

// As FindEditByCode but any kind of field; the last match wins.
TValueField* TNoticeValues::FindEditorByCode(QStringView aEditCode) {
  if (IsBlank(aEditCode)) return nullptr;
  TValueField* found = nullptr;
  for (TValueField& f : fFields)
    if (SameTextTrimmed(f.Code(), aEditCode)) found = &f;
  return found;
}

TValueField* TNoticeValues::FindEditByName(QStringView aEditName) {
  TValueField* f = FindEditorByName(aEditName);
  // Found by name, but only a single-line field with a code counts.
  return f && f->IsSingleLine() && !f->Code().isEmpty() ? f : nullptr;
}

TValueField* TNoticeValues::FindEditorByName(QStringView aEditName) {
  const auto at = fByName.constFind(TrimBlanks(aEditName).toString().toUpper());
  return at == fByName.cend() ? nullptr : &fFields.at(*at);
}

QString TNoticeValues::TranslateStoredValue(QStringView aEditName) const {
  const auto at = fByName.constFind(TrimBlanks(aEditName).toString().toUpper());
  return at == fByName.cend() ? QString() : fFields.at(*at).Code();
}

// Codes are appended in field order; Lin is not cleared first.
void TNoticeValues::ReadValueNames(QStringList& Lin) const {
  for (const TValueField& f : fFields)
    if (!f.Code().isEmpty()) Lin << f.Code();
}

// Every field with that code is set, not just the first; the result tells whether any matched.
bool TNoticeValues::SetValueByName(QStringView aHelpKeyWord, const QString& aTextValue) {
  bool found = false;
  for (TValueField& f : fFields) {
    if (f.Code().isEmpty() || !SameTextTrimmed(f.Code(), aHelpKeyWord)) continue;
    found = true;
    // A title given by name is the user's: the name must not change it.
    if (f.Name() == u"eTitul") fTitleGiven = IsNotBlank(aTextValue);
    // A sentence given by name is meant as written; its parts must not replace it.
    SetText(f, aTextValue, IsComposedField(f) ? TTextSource::User : TTextSource::Program);
  }
  return found;
}

// -- observers and changes ---------------------------------------------------

int TNoticeValues::AddObserver(TObserver aObserver) {
  // Ids increase with each observer added and are not handed out again.
  fObservers.emplace(fNextObserver, std::move(aObserver));
  return fNextObserver++;
}

void TNoticeValues::RemoveObserver(int aId) {
  fObservers.erase(aId);
}

void TNoticeValues::Notify(const TValueField& aField, unsigned aChanges) {
  // Each observer is called from a copy, and an exception is logged so the rest still run.
  const auto observers = fObservers; // an observer may remove itself
  for (const auto& [id, observer] : observers) {
    try {
      observer(aField, aChanges);
    } catch (...) {
      DebugLogCurrentException(u"NoticeValues.Notify.EXCEPTION");
    }
  }
}

namespace {

// The chosen entry (and the checks of a check list) follow the text.
void SyncSelection(TValueField& aField) {
  // Stored texts are searched before shown items, both case-insensitively; no match leaves index
  // −1.
  if (!aField.IsList()) return;
  const QString& text = aField.Text;
  int index = -1;
  for (int i = 0; i < aField.ItemsStored.size() && index < 0; ++i)
    if (aField.ItemsStored[i].compare(text, Qt::CaseInsensitive) == 0) index = i;
  for (int i = 0; i < aField.Items.size() && index < 0; ++i)
    if (aField.Items[i].compare(text, Qt::CaseInsensitive) == 0) index = i;
  aField.ItemIndex = index;
  if (aField.Kind() == TValueKind::CheckList) {
    // Text "růže, lilie" becomes ", růže, lilie, ", so item "lilie" is checked because ", lilie, "
    // is found inside; an empty item is never checked.
    const QString joined = QStringLiteral(", ") + text + QStringLiteral(", ");
    aField.Checked.resize(aField.Items.size());
    for (int i = 0; i < aField.Items.size(); ++i)
      aField.Checked[i] =
          !aField.Items[i].isEmpty() &&
          joined.contains(QStringLiteral(", ") + aField.Items[i] + QStringLiteral(", "),
                          Qt::CaseInsensitive);
  }
}

} // namespace

void TNoticeValues::AssignText(TValueField& aField, const QString& aText) {
  // The selection is synced even for an unchanged text, but observers hear only of a change.
  const QString text = NormalizeLineBreaks(aText);
  const bool changed = aField.Text != text;
  aField.Text = text;
  SyncSelection(aField);
  if (changed) Notify(aField, fcText);
}

void TNoticeValues::SetText(TValueField& aField, const QString& aText, TTextSource aSource) {
  if (aSource == TTextSource::User) {
    // A user edit drops the field's entries from fKeptStored.
    std::erase_if(fKeptStored,
                  [&](const auto& kept) { return SameTextTrimmed(kept.first, aField.Name()); });
    // Tag 1 makes SlozVetu return a composed sentence as written; emptying it sets 0, so it is
    // composed from its parts again.
    if (IsComposedField(aField)) aField.Tag = aText.isEmpty() ? 0 : 1;
    if (aField.Name() == u"eTitul") fTitleGiven = IsNotBlank(aText);
  }
  const QString before = aField.Text;
  AssignText(aField, aText);
  // A form other than the program's own is the user's correction; an empty
  // field follows the name again.
  if (IsDeclinedNameField(aField))
    aField.Corrected = IsNotBlank(aField.Text) && aField.Text != AutomaticDeclinedName(aField);
  // Dependents run only on a real change; one that writes the same text back stops the chain here.
  if (aField.Text != before) {
    FollowInSentences(aField, before);
    AfterChange(aField, aSource);
  }
}

void TNoticeValues::SetItemIndex(TValueField& aField, int aIndex) {
  if (aField.Items.isEmpty()) return;
  // Out-of-range indexes are clamped: 7 with three items becomes 2.
  aIndex = std::clamp(aIndex, 0, int(aField.Items.size()) - 1);
  if (aIndex == aField.ItemIndex) return;
  const QString text =
      aIndex < aField.ItemsStored.size() ? aField.ItemsStored[aIndex] : aField.Items[aIndex];
  SetText(aField, text, TTextSource::User);
  // Set after SetText because SyncSelection may have picked an earlier item with the same text.
  aField.ItemIndex = aIndex;
}

void TNoticeValues::SetChecked(TValueField& aField, int aIndex, bool aChecked) {
  if (aField.Kind() != TValueKind::CheckList || aIndex < 0 || aIndex >= aField.Items.size()) return;
  aField.Checked.resize(aField.Items.size());
  aField.Checked[aIndex] = aChecked;
  // The text is rebuilt from all checked items joined by ", ", the form SyncSelection reads back.
  SetText(aField, aField.CheckedEntries().join(QStringLiteral(", ")), TTextSource::User);
}

void TNoticeValues::RecomposeAuto(TValueField& aComposed) {
  // Tag 0 lets SlozVetu compose the sentence from its parts again.
  aComposed.Tag = 0;
  Compose(aComposed.Name(), true);
}

void TNoticeValues::OnAnyLaterChange(TValueField& aField, TTextSource aSource) {
  RequestStoreValues();
  // FOnDataChanged is called only for user changes; a store is requested for any.
  if (aSource == TTextSource::User && FOnDataChanged) FOnDataChanged();
}

void TNoticeValues::AfterChange(TValueField& aField, TTextSource aSource) {
  const QString& name = aField.Name();
  // Fields whose change may reveal the sex of the deceased.
  if (name == u"eJmeno" || aField.Def->Panel == ByName(u"eUdajeRozena").Def->Panel ||
      aField.Def->Panel == ByName(u"eUdajeOtec").Def->Panel ||
      (aField.Def->Panel == ByName(u"ePartnerJmeno").Def->Panel &&
       aField.Kind() != TValueKind::Date) ||
      IsOneOf(name, {"eObjednavatelVztah", "ePohrebMistoSpalu", "eSjednaniProvozovna",
                     "eSjednaniEmail", "eSjednaniPracovnik"}))
    TitleFollowsName();
  // A new name clears every correction; a title change or an uncorrected declined field refreshes
  // only uncorrected forms.
  if (name == u"eJmeno")
    UpdateDeclinedNames(true);
  else if (name == u"eTitul" || (IsDeclinedNameField(aField) && !aField.Corrected))
    UpdateDeclinedNames(false);
  if (aField.Kind() == TValueKind::Date &&
      IsOneOf(name, {"eDatNarozeni", "eDatUmrti", "ePohrebDatumSpalu", "ePartnerDatNar",
                     "eSjednaniDatum"}))
    eDatNarozeniChange();
  if (name == u"eBasenFilter")
    RefreshPoemList();
  else if (name == u"eBasenSel" && aSource == TTextSource::User)
    ChoosePoem(aField);
  // Only eOznameni is composed without storing at once; OnAnyLaterChange below still asks for
  // storing.
  if (IsOneOf(name, {"eOznameni1", "eOznameni2", "eOznameni3", "eOznameni4", "eOznameni5"}))
    Compose(QStringLiteral("eOznameni"), false);
  else if (aField.IsSingleLine() && (aField.Def->Panel == ByName(u"ePohrebText").Def->Panel ||
                                     IsOneOf(name, {"eSjednaniCasOd", "eSjednaniCasDo"})))
    Compose(QStringLiteral("ePohrebText"), true);
  else if ((aField.IsSingleLine() && aField.Def->Panel == ByName(u"eUvodCastiTextem").Def->Panel) ||
           IsOneOf(name, {"ePozusUvod", "ePozusDoplnek", "ePozusZaver"}))
    Compose(QStringLiteral("eUvodCastiTextem"), true);
  else if (IsOneOf(name, {"eZaverUvod", "eZaverStred", "eZaverKonec"}))
    Compose(QStringLiteral("eZaverDetailne"), true);
  OnAnyLaterChange(aField, aSource);
}

void TNoticeValues::Compose(const QString& aComposedName, bool bStoreNow) {
  TValueField& composed = ByName(aComposedName);
  const QString sentence = SlozVetu(composed);
  // Trimmed, lower-case comparison: a composed sentence differing only in case or outer spaces is
  // not rewritten.
  if (!SameTextTrimmed(sentence.toLower(), composed.Text.toLower())) {
    AssignText(composed, sentence);
    OnAnyLaterChange(composed, TTextSource::Program);
  }
  if (bStoreNow) StoreValues();
}

QString TNoticeValues::SlozVetu(const TValueField& aComposed) const {
  // A user-written sentence is returned unchanged.
  if (aComposed.Tag >= 1) return aComposed.Text;
  QString result;
  for (const TValueField& f : fFields) {
    // Parts are the list fields on the sentence's panel, in field order.
    if (f.Def->Panel != aComposed.Def->Panel || !f.IsList()) continue;
    const QString part =
        f.Kind() == TValueKind::CheckList ? f.CheckedEntries().join(QStringLiteral(", ")) : f.Text;
    // Blank parts, "..." and parts with none of the given letters are left out.
    if (IsBlank(part) || SameTextTrimmed(part, u"...") || !LooksWritten(part, u"aeiouylrts.,?!"))
      continue;
    if (result.isEmpty()) {
      result = part;
      continue;
    }
    // Only the first letter follows the sentence; names keep their capitals.
    const bool sentenceEnd = TrimBlanks(result).endsWith(u'.');
    // FitSentencePart is told whether the sentence so far ends with a period.
    result += u' ' + FitSentencePart(part, sentenceEnd);
  }
  // Applied in order: "žena , a syn" becomes "žena, a syn" by the third pass, then "žena a syn" by
  // the fourth.
  const std::pair<const char16_t*, const char16_t*> passes[] = {
      {u" <nic> ", u" "}, {u"  ", u" "},   {u" ,", u","}, {u", a", u" a"},
      {u" a,", u" a"},    {u".. ", u". "}, {u".,", u","}, {u" .", u"."}};
  for (const auto& [from, to] : passes)
    result.replace(QString::fromUtf16(from), QString::fromUtf16(to));
  return result.trimmed();
}

double TNoticeValues::FieldDate(const TValueField& aField) const {
  return ReadFieldDate(aField.Text);
}

void TNoticeValues::eDatNarozeniChange() {
  const TValueField& narozeni = ByName(u"eDatNarozeni");
  const TValueField& umrti = ByName(u"eDatUmrti");
  const double today = DateToDayNumber(Now().date());
  const double birth = FieldDate(narozeni);
  TValueField& vek = ByName(u"eVek");
  QString age = vek.Text;
  // Dates that cannot both be right give no age: one counted to today
  // instead would print as the age of the deceased.
  if (IsNotBlank(narozeni.Text) && (DateWithheld(narozeni) || DateWithheld(umrti))) {
    age.clear();
  } else if (birth > 1000 && birth < today - 14) {
    const double death = FieldDate(umrti);
    const double until = death > 0 ? death : today;
    age = QString::number(CompletedYears(DayNumberToDate(birth), DayNumberToDate(until)));
  }
  // No change, no notifications or recomposing.
  if (age == vek.Text) return;
  const QString before = vek.Text;
  AssignText(vek, age);
  FollowInSentences(vek, before);
  TValueField& oznameni = ByName(u"eOznameni");
  const QString sentence = SlozVetu(oznameni);
  // The announcement is recomposed with AssignText, not Compose, so nothing is stored here;
  // OnAnyLaterChange asks for it.
  if (sentence != oznameni.Text) AssignText(oznameni, sentence);
  OnAnyLaterChange(oznameni, TTextSource::Program);
  OnAnyLaterChange(vek, TTextSource::Program);
}

bool TNoticeValues::DateWithheld(const TValueField& aField) const {
  // Blank and non-date fields are never withheld; an unreadable date always is; birth and death
  // are both withheld when death comes before birth.
  if (aField.Kind() != TValueKind::Date || IsBlank(aField.Text)) return false;
  const double date = FieldDate(aField);
  if (date <= 0) return true;
  if (aField.Name() != u"eDatNarozeni" && aField.Name() != u"eDatUmrti") return false;
  const double birth = FieldDate(ByName(u"eDatNarozeni"));
  const double death = FieldDate(ByName(u"eDatUmrti"));
  return birth > 0 && death > 0 && death < birth;
}

QString TNoticeValues::DateProblem(const TValueField& aField) const {
  // Checks run in this order and the first problem found is returned; empty means none.
  if (aField.Kind() != TValueKind::Date || IsBlank(aField.Text)) return {};
  const double date = FieldDate(aField);
  if (date <= 0) return QStringLiteral("neplatné datum");
  const auto other = [this](const char16_t* aName) { return FieldDate(ByName(aName)); };
  const QString& name = aField.Name();
  if (name == u"eDatUmrti" && other(u"eDatNarozeni") > date)
    return QStringLiteral("úmrtí před narozením");
  if (name == u"eDatUmrti" && date > DateToDayNumber(Now().date()))
    return QStringLiteral("datum úmrtí je až po dnešku, zkontrolujte je");
  if (name == u"ePohrebDatum" && other(u"eDatUmrti") > date)
    return QStringLiteral("pohřeb před úmrtím");
  return {};
}

void TNoticeValues::TitleFollowsName() {
  // A title the user gave is never changed here.
  if (fTitleGiven) return;
  TValueField& titul = ByName(u"eTitul");
  const std::optional<TNameSex> sex = NameSexFromName(ByName(u"eJmeno").Text);
  // An unknown sex, or fewer than two titles, leaves the title as it is.
  if (!sex || titul.Items.size() < 2) return;
  const int index = *sex == TNameSex::Female ? 1 : 0;
  if (titul.ItemIndex == index) return;
  // Set as the program's text, so fTitleGiven stays false and later names still lead.
  SetText(titul, index < titul.ItemsStored.size() ? titul.ItemsStored[index] : titul.Items[index],
          TTextSource::Program);
  titul.ItemIndex = index;
}

namespace {

// aText with every whole occurrence of aFrom (not inside a longer number or
// word) replaced by aTo. A blank of aFrom also matches a fixed blank, which the
// new words keep in its place ("30.\u00a0listopadu" stays set apart so).
bool ReplaceWhole(QString& aText, const QString& aFrom, const QString& aTo) {
  // The words of aFrom are joined by a captured group matching a space or U+00A0; the lookarounds
  // forbid a letter or digit on either side, so "4. prosince" does not match inside "14.
  // prosince".
  if (aFrom.isEmpty() || aFrom == aTo) return false;
  const QStringList from = aFrom.split(u' ');
  const QStringList to = aTo.split(u' ');
  QStringList escaped;
  for (const QString& part : from) escaped << QRegularExpression::escape(part);
  const QRegularExpression re(QStringLiteral("(?<![\\p{L}\\p{N}])%1(?![\\p{L}\\p{N}])")
                                  .arg(escaped.join(QStringLiteral("([ \\x{00A0}])"))),
                              QRegularExpression::UseUnicodePropertiesOption);
  QString out;
  qsizetype at = 0;
  for (auto it = re.globalMatch(aText); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    QString words;
    for (qsizetype i = 0; i < to.size(); ++i) {
      if (i > 0) words += from.size() == to.size() ? m.captured(int(i)) : QStringLiteral(" ");
      words += to[i];
    }
    out += aText.mid(at, m.capturedStart() - at) + words;
    at = m.capturedEnd();
  }
  // at stays 0 only when nothing matched.
  if (at == 0) return false;
  aText = out + aText.mid(at);
  return true;
}

// The age in a sentence: "ve věku 78 let", "78 let", and the age not reached,
// "v nedožitých 79 letech", which is one more.
bool ReplaceAge(QString& aText, int aFrom, int aTo) {
  // Group 1 is the optional "nedožit…" prefix, group 2 the number with no digit before it, group 3
  // the unit word with no letter after it.
  static const QRegularExpression re(QStringLiteral("(nedožit\\w*\\s+(?:věku\\s+)?)?(?<![\\p{N}])("
                                                    "\\d{1,3})(\\s+(?:let|letech|roků)(?!\\p{L}))"),
                                     QRegularExpression::UseUnicodePropertiesOption |
                                         QRegularExpression::CaseInsensitiveOption);
  QString out;
  qsizetype at = 0;
  bool changed = false;
  for (auto it = re.globalMatch(aText); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const bool notReached = !m.captured(1).isEmpty();
    // From 78 to 79: "ve věku 78 let" becomes 79, while "v nedožitých 79 letech" expects 78+1 and
    // becomes 80. A number that does not fit is left.
    const int from = notReached ? aFrom + 1 : aFrom;
    if (m.captured(2).toInt() != from) continue;
    // Only the number is replaced; prefix and unit stay as written.
    out += aText.mid(at, m.capturedStart(2) - at) + QString::number(notReached ? aTo + 1 : aTo);
    at = m.capturedEnd(2);
    changed = true;
  }
  if (changed) aText = out + aText.mid(at);
  return changed;
}

} // namespace

void TNoticeValues::FollowInSentences(const TValueField& aField, const QString& aBefore) {
  const bool date = aField.Kind() == TValueKind::Date;
  // Only dates and the age are carried into sentences.
  if (!date && aField.Name() != u"eVek") return;
  std::vector<std::pair<QString, QString>> words; // old wording -> new
  int oldAge = -1, newAge = -1;
  if (date) {
    const double from = ReadFieldDate(aBefore);
    const double to = FieldDate(aField);
    if (from <= 0 || to <= 0 || from == to) return;
    // The weekday goes with its date: "v pátek 4. prosince" must not become
    // "v pátek 5. prosince" on a Saturday.
    for (const QString& link : {QStringLiteral(" dne "), QStringLiteral(" ")})
      words.emplace_back(WeekdayWithPreposition(from) + link + DateInWords(from),
                         WeekdayWithPreposition(to) + link + DateInWords(to));
    words.emplace_back(DateInWords(from), DateInWords(to));
    words.emplace_back(TrimBlanks(aBefore).toString(), aField.Text.trimmed());
  } else {
    bool ok1 = false, ok2 = false;
    oldAge = aBefore.trimmed().toInt(&ok1);
    newAge = aField.Text.trimmed().toInt(&ok2);
    if (!ok1 || !ok2 || oldAge == newAge) return;
  }
  for (TValueField& f : fFields) {
    // A sentence its parts compose follows them by itself.
    if (!IsComposedField(f) || f.Tag < 1 || IsBlank(f.Text)) continue;
    QString text = f.Text;
    bool changed = false;
    for (const auto& [from, to] : words) changed = ReplaceWhole(text, from, to) || changed;
    // For the age the word list is empty, so the result comes from ReplaceAge alone.
    if (!date) changed = ReplaceAge(text, oldAge, newAge);
    if (!changed) continue;
    AssignText(f, text);
    OnAnyLaterChange(f, TTextSource::Program);
  }
}

// -- sex ---------------------------------------------------------------------

void TNoticeValues::SetListFromChoices(TValueField& aField, const QStringList& aItems,
                                       const QStringList& aStored, const QList<int>& aKeys) {
  aField.Items = aItems;
  aField.ItemsStored = aStored;
  aField.ItemKeys = aKeys;
  // Every check is cleared, then SyncSelection sets the checks and the index again from the text.
  aField.Checked = QList<bool>(aItems.size(), false);
  SyncSelection(aField);
  Notify(aField, fcItems);
}

void TNoticeValues::RefreshLibraryTexts(bool aMaleFemale, bool aForcedRefresh) {
  // true stands for a man: 0 is stored for a man and 1 for a woman.
  fLastLibrarySex = aMaleFemale ? 0 : 1;
  // The first call never switches; later calls switch only when the sex differs from the texts
  // already filled.
  const bool switchSex = fTextsSex >= 0 && fTextsSex != fLastLibrarySex;
  fTextsSex = fLastLibrarySex;
  // Tag 101 marks a field filled for a man and 100 for a woman; an unforced refresh skips fields
  // already marked for this sex.
  const int mark = 100 + (aMaleFemale ? 1 : 0);
  std::vector<TValueField*> switched;
  for (TValueField& f : fFields) {
    try {
      if (!f.IsSingleLine() || f.Code().isEmpty() || f.Name() == u"eTitul") continue;
      if (!aForcedRefresh && f.Tag == mark) continue;
      f.Tag = mark;
      if (!f.IsList() || !fLibrary) continue;
      if (f.Name() == u"eBasenSel") {
        FillPoemList(f, aMaleFemale);
        continue;
      }
      const QString kept = f.Text;
      const TLibraryEntry* entry = fLibrary->GetItems(f.Code());
      if (entry) {
        const TChoiceList list =
            BuildChoiceList(*entry, aMaleFemale, {}, f.Kind() == TValueKind::CheckList);
        QStringList stored;
        for (const QString& t : list.Texts) stored << ChoiceTextToValue(t);
        // A survivor's relation speaks of the survivor ("manželka Jaroslava"),
        // whose sex does not change with the deceased's: it stays as chosen.
        const bool survivor = f.Code().startsWith(QStringLiteral("POZUST"));
        // Only a nonblank single-choice field of the deceased looks for the other sex's
        // counterpart.
        const int counterpart =
            switchSex && !survivor && f.Kind() != TValueKind::CheckList && IsNotBlank(kept)
                ? SwitchedChoice(*entry, list, aMaleFemale, kept)
                : -1;
        SetListFromChoices(f, list.Items, stored, list.Keys);
        // The raw texts, joined by CRLF, are kept only for a template list so ReExpand can fill
        // them again.
        f.FTemp = list.IsTemplate() ? list.Texts.join(kCrLf) : QString();
        // A counterpart index above 0 replaces the text.
        if (counterpart > 0) {
          AssignText(f, ChoiceValue(list.Texts[counterpart]));
          // A text with placeholders shows filled; its place in the list lets
          // the next expansion of the list keep it chosen.
          f.ItemIndex = counterpart;
          if (f.Text != kept) switched.push_back(&f);
        } else if (IsBlank(kept) && list.SelectedIndex >= 0 && list.SelectedIndex < stored.size()) {
          AssignText(f, stored[list.SelectedIndex]);
          f.ItemIndex = list.SelectedIndex;
        }
      } else if (!f.Items.isEmpty()) {
        f.FTemp.clear();
        SetListFromChoices(f, {}, {});
      }
      // A list with one item or none is hidden and its text cleared.
      const bool visible = f.Items.size() > 1;
      if (visible != f.Visible) {
        f.Visible = visible;
        Notify(f, fcVisible);
      }
      if (!visible) AssignText(f, QString());
    } catch (...) {
      DebugLogCurrentException(u"NoticeValues.RefreshLibraryTexts.EXCEPTION");
    }
  }
  UpdateSexCaptions(aForcedRefresh);
  // The sentences composed of the switched parts follow them.
  for (TValueField* f : switched) AfterChange(*f, TTextSource::Program);
}

QString TNoticeValues::ChoiceValue(const QString& aChoiceText) const {
  // Without a painter, or without '%', the text is taken without filling placeholders.
  if (!fPainter || !aChoiceText.contains(u'%')) return ChoiceTextToValue(aChoiceText);
  return NormalizeLineBreaks(fPainter->EqualizeTextValue(nullptr, aChoiceText));
}

int TNoticeValues::SwitchedChoice(const TLibraryEntry& aEntry, const TChoiceList& aList,
                                  bool aToMale, const QString& aText) const {
  // Only a text exactly as the library gives it counts as chosen; one the
  // user edited, even by a letter, is his own.
  const std::optional<QString> other = SexCounterpart(
      aEntry, aToMale, [&](const QString& aLine) { return ChoiceValue(aLine) == aText; });
  // −1 when there is no counterpart or it is not among the list's texts.
  return other ? int(aList.Texts.indexOf(*other)) : -1;
}

void TNoticeValues::FillPoemList(TValueField& aList, bool aMaleFemale) {
  const TLibraryEntry* entry = fLibrary ? fLibrary->GetItems(aList.Code()) : nullptr;
  const QString& filter = ByName(u"eBasenFilter").Text;
  const TPoemChoices poems = BuildPoemChoices(entry, aMaleFemale, filter);
  QStringList stored;
  for (const QString& t : poems.List.Texts) stored << ChoiceTextToValue(t);
  SetListFromChoices(aList, poems.List.Items, stored, poems.List.Keys);
  aList.FTemp.clear();
  if (poems.Caption != aList.Caption) {
    aList.Caption = poems.Caption;
    Notify(aList, fcCaption);
  }
  // A search that finds nothing keeps the list in sight, so the user sees why.
  const bool visible = aList.Items.size() > 1 || (entry && IsNotBlank(filter));
  if (visible != aList.Visible) {
    aList.Visible = visible;
    Notify(aList, fcVisible);
  }
}

void TNoticeValues::RefreshPoemList() {
  // The sex last applied to library texts, or DeceasedSex before any was applied.
  const int sex = fLastLibrarySex >= 0 ? fLastLibrarySex : DeceasedSex();
  FillPoemList(ByName(u"eBasenSel"), sex == 0);
}

void TNoticeValues::ChoosePoem(const TValueField& aList) {
  int index = aList.ItemIndex;
  // Without a chosen entry above 0 the text is read as a poem number; index 0 and indexes past the
  // stored texts choose nothing.
  if (index < 1) index = PoemItemByNumber(aList.ItemKeys, aList.Text);
  if (index < 1 || index >= aList.ItemsStored.size()) return;
  SetText(ByName(u"eBasen"), aList.ItemsStored[index], TTextSource::User);
}

void TNoticeValues::UpdateSexCaptions(bool aForced) {
  TValueField& titul = ByName(u"eTitul");
  // Nothing to do unless forced or the title index changed since the last call.
  if (!aForced && titul.ItemIndex == fLastTitulIndex) return;
  // SetListFromChoices would reselect from the current text, so the index and text are taken
  // before and restored after.
  if (aForced || titul.Items.size() != 2) {
    const int index = titul.ItemIndex;
    const QString text = titul.Text;
    const QStringList items{T(QStringLiteral("Muz.titul"), QStringLiteral("pan")),
                            T(QStringLiteral("Zena.titul"), QStringLiteral("paní"))};
    SetListFromChoices(titul, items, items);
    titul.ItemIndex = index < items.size() ? index : titul.ItemIndex;
    // Written directly, without notifying observers.
    titul.Text = text;
  }
  fLastTitulIndex = titul.ItemIndex;
  // Man's captions are used unless the last applied sex is the woman's, including before any was
  // applied.
  const bool woman = fLastLibrarySex == 1;
  const struct {
    const char16_t* Field;
    const char* Key;
    const char* Man;
    const char* Woman;
  } captions[] = {
      {u"eJmeno", "Jmeno", "Jméno a příjmení zesnulého", "Jméno a příjmení zesnulé"},
      {u"eJmenoDodatekSel", "Dodatek", "Dodatečný text pod jménem zesnulého",
       "Dodatečný text pod jménem zesnulé"},
      {u"eJmenoPribehSel", "Uvod", "Úvod nad jménem zesnulého", "Úvod nad jménem zesnulé"},
  };
  for (const auto& c : captions) {
    TValueField& f = ByName(c.Field);
    // For instance "Zena.Jmeno" is looked up, with the Czech caption as default.
    const QString key =
        (woman ? QStringLiteral("Zena.") : QStringLiteral("Muz.")) + QLatin1String(c.Key);
    const QString caption = T(key, QString::fromUtf8(woman ? c.Woman : c.Man));
    if (caption == f.Caption) continue;
    f.Caption = caption;
    Notify(f, fcCaption);
  }
}

// -- storing -----------------------------------------------------------------

void TNoticeValues::RequestStoreValues() {
  // Outside StoreValues the callback is asked to store; inside it the pending flag alone makes the
  // running loop pass again.
  fStorePending = true;
  if (fStoring == 0 && FOnRequestStore) FOnRequestStore();
}

void TNoticeValues::StoreValues() {
  if (!fPainter) return;
  // A call made while storing is already under way only marks a pass as pending.
  if (fStoring > 0) {
    fStorePending = true;
    return;
  }
  ++fStoring;
  try {
    // At most kMaxStoreRounds passes; a pass that requests nothing ends the loop, and a request
    // left after the last pass is dropped.
    for (int round = 0; round < kMaxStoreRounds; ++round) {
      fStorePending = false;
      StoreValuesOnce();
      if (!fStorePending) break;
    }
  } catch (...) {
    // The counter is restored before rethrowing, so later calls are not taken as nested.
    --fStoring;
    throw;
  }
  --fStoring;
  fStorePending = false;
}

bool TNoticeValues::HasEnteredData() const {
  for (const TValueField& f : fFields) {
    // The title and picture fields without a code never count as entered.
    if (f.Name() == u"eTitul" || (f.Kind() == TValueKind::Picture && f.Code().isEmpty())) continue;
    if (IsBlank(f.Text)) continue;
    // A list with a single text shows it chosen by itself (the firm's e-mail).
    const bool onlyChoice =
        f.IsList() && f.ItemsStored.size() == 2 && SameTextTrimmed(f.Text, f.ItemsStored[1]);
    if (!onlyChoice) return true;
  }
  return false;
}

int TNoticeValues::DeceasedSex() const {
  const TValueField& titul = ByName(u"eTitul");
  // Title index 0 or 1 decides; else the title's SearchForm; else the name: any word over two
  // letters ending in 'á' ("Marie Nováková") gives a woman, any other name a man; with no name,
  // the last applied sex.
  if (titul.ItemIndex == 0 || titul.ItemIndex == 1) return titul.ItemIndex;
  const QString title = SearchForm(titul.Text).trimmed();
  if (title == u"pani" || title.startsWith(u"pani ")) return 1;
  if (title == u"pan" || title.startsWith(u"pan ")) return 0;
  const QStringList words = ByName(u"eJmeno").Text.simplified().split(u' ', Qt::SkipEmptyParts);
  if (!words.isEmpty()) {
    for (const QString& word : words)
      if (word.size() > 2 && word.endsWith(u'á', Qt::CaseInsensitive)) return 1;
    return 0;
  }
  return fLastLibrarySex == 1 ? 1 : 0;
}

QString TNoticeValues::AutomaticDeclinedName(const TValueField& aField) const {
  const QString name = ByName(u"eJmeno").Text.trimmed();
  if (name.isEmpty()) return QString();
  // A woman when DeceasedSex says so or NameLooksFemale does.
  const TNameSex sex =
      DeceasedSex() == 1 || NameLooksFemale(name) ? TNameSex::Female : TNameSex::Male;
  // eJmeno2Pad gives the genitive, eJmeno3Pad the dative, any other field the instrumental.
  const TNameCase nameCase = aField.Name() == u"eJmeno2Pad"   ? TNameCase::Genitive
                             : aField.Name() == u"eJmeno3Pad" ? TNameCase::Dative
                                                              : TNameCase::Instrumental;
  return DeclineName(name, sex, nameCase);
}

void TNoticeValues::UpdateDeclinedNames(bool bNameChanged) {
  for (TValueField& f : fFields) {
    if (!IsDeclinedNameField(f)) continue;
    // A new name drops every correction, so all forms follow it.
    if (bNameChanged) f.Corrected = false;
    if (f.Corrected) continue;
    // The user emptied the field to type anew: it fills again once left.
    if (&f == fActiveField && IsBlank(f.Text)) continue;
    const QString form = AutomaticDeclinedName(f);
    if (f.Text == form) continue;
    AssignText(f, form);
    // Called while storing, this only sets the pending flag and another pass follows.
    RequestStoreValues();
  }
}

void TNoticeValues::StoreValuesOnce() {
  // A blank or typed title does not leave the texts of the previous notice's
  // sex in place: the name decides then ("zesnulé" never shows for a man).
  if (const int sex = DeceasedSex(); sex != fLastLibrarySex) RefreshLibraryTexts(sex == 0, true);
  UpdateSexCaptions(false);
  UpdateDeclinedNames(false);

  // The old variables and the text heights are taken before the list is cleared, to decide on
  // redrawing and reflowing afterwards.
  const QString before = fPainter->FTextVariables.join(u'\n');
  const std::vector<int> flowHeights = FlowTextHeights(*fPainter);
  // Each pass rebuilds the variables from empty; vars edits the painter's list in place.
  fPainter->FTextVariables.clear();
  TVariableList vars(fPainter->FTextVariables);

  // Catalogue fields are written only with catalogue info set or an item naming %KATALOG.
  bool katalogCounts = fKatalog.has_value();
  for (const TDrawObject* item : fPainter->DrawList())
    if (!katalogCounts && ItemUsesKatalog(*item)) katalogCounts = true;

  std::vector<TValueField*> templates;
  for (TValueField& f : fFields) {
    try {
      if (f.IsSingleLine() && IsNotBlank(f.FTemp)) templates.push_back(&f);
      const QString code = f.Code().trimmed();
      if (code.isEmpty()) continue;
      // Multi-line fields are always written, overwriting any earlier line with that code.
      if (!f.IsSingleLine()) {
        vars.Set(code, EscapeTextValue(f.Text));
        continue;
      }
      // The first single-line field with a code keeps it; later ones with the same code are
      // skipped.
      if (vars.Has(code)) continue;
      if (code.contains(QStringLiteral("katalog"), Qt::CaseInsensitive) && !katalogCounts) continue;
      if (f.Kind() == TValueKind::CheckList) {
        QStringList entries;
        for (const QString& e : f.CheckedEntries()) entries << EscapeTextValue(e);
        // Entries "růže", "lilie", "tulipán" give "růže, lilie a tulipán"; one entry stands alone;
        // none gives the escaped blank.
        QString value = entries.isEmpty() ? EscapeTextValue(u"") : entries.takeLast();
        if (!entries.isEmpty())
          value = entries.join(QStringLiteral(", ")) + QStringLiteral(" a ") + value;
        vars.Set(code, value);
      } else if (IsDeclinedNameField(f) && IsBlank(f.Text)) {
        // A blank declined field prints the automatic form.
        vars.Set(code, EscapeTextValue(AutomaticDeclinedName(f)));
      } else if (DateWithheld(f)) {
        // "32.12.2026", or a death before the birth: neither prints.
        vars.Set(code, EscapeTextValue(u""));
      } else {
        vars.Set(code, EscapeTextValue(f.Text));
      }
      if (f.Kind() == TValueKind::Date)
        SetDateVariables(vars, code, DateWithheld(f) ? 0 : FieldDate(f));
      // Picture fields whose name contains IMAGE also get code.TEXT with the file's base name.
      if (f.Kind() == TValueKind::Picture &&
          f.Name().contains(QStringLiteral("IMAGE"), Qt::CaseInsensitive))
        vars.Set(code + QStringLiteral(".TEXT"), PictureTitle(f.Text));
    } catch (...) {
      DebugLogCurrentException(u"NoticeValues.StoreValues.EXCEPTION");
    }
  }

  // Survivor rows are read through the single-line fields with the POZUST codes.
  const auto [left, right] = SurvivorColumns([this](const QString& aCode) {
    const TValueField* f = FindEditByCode(aCode);
    return f ? f->Text : QString();
  });
  vars.Set(QString::fromUtf16(kSurvivorColumnCodes[0]), EscapeTextValue(left));
  vars.Set(QString::fromUtf16(kSurvivorColumnCodes[1]), EscapeTextValue(right));

  // "v nedožitých N letech" names the age the deceased would have reached at
  // the next birthday; "ve věku N let" keeps the completed years.
  bool ageOk = false;
  const int age = ByName(u"eVek").Text.trimmed().toInt(&ageOk);
  // An age of "78" stores "79"; a text that is not a number stores the escaped blank.
  vars.Set(QStringLiteral("UDAJE.VEK.NEDOZITY"),
           ageOk && age >= 0 ? QString::number(age + 1) : EscapeTextValue(u""));

  // A withheld death date is passed as 0.
  for (const auto& [code, value] : CompanionWordVariables(
           DeceasedSex() == 1,
           DateWithheld(ByName(u"eDatUmrti")) ? 0 : FieldDate(ByName(u"eDatUmrti"))))
    vars.Set(code, value);
  // Runs after the fields, so each declined-name variable is replaced by DeclinedNameOrNominative
  // of its value and UDAJE.JMENO.
  for (const char16_t* code : kDeclinedNameCodes) {
    const QString name = QString::fromUtf16(code);
    vars.Set(name,
             DeclinedNameOrNominative(vars.Value(name), vars.Value(QStringLiteral("UDAJE.JMENO"))));
  }

  const QDateTime now = Now();
  const double today = DateToDayNumber(now.date());
  vars.Set(QStringLiteral("DNES.DATUM"),
           now.date().toString(QString::fromUtf16(kCzechShortDateFormat)));
  vars.Set(QStringLiteral("DNES.DATUM.TEXT"), DateInWords(today));
  vars.Set(QStringLiteral("DNES.DATUM.ROK"), now.date().toString(QStringLiteral("yyyy")));
  vars.Set(QStringLiteral("DNES.DATUM.MESIC"), Czech().standaloneMonthName(now.date().month()));
  vars.Set(QStringLiteral("DNES.CAS"), now.time().toString(QStringLiteral("HH:mm")));
  // Rounded down to the hour: 14:37 gives "14:00".
  vars.Set(QStringLiteral("DNES.HODINA"),
           now.time().toString(QStringLiteral("HH")) + QStringLiteral(":00"));
  if (fKatalog) {
    const TKatalogInfo& k = *fKatalog;
    // Blank catalogue texts are written as kNic.
    auto orNic = [](const QString& s) { return IsBlank(s) ? kNic : EscapeTextValue(s); };
    vars.Set(QStringLiteral("KATALOG.CAPTION"), orNic(k.Caption));
    vars.Set(QStringLiteral("KATALOG.VERZE"), orNic(k.Verze));
    vars.Set(QStringLiteral("KATALOG.AUTOR"), orNic(k.Autor));
    vars.Set(QStringLiteral("KATALOG.POPIS"), orNic(k.Popis));
    vars.Set(QStringLiteral("KATALOG.FILENAME"), orNic(k.FileName));
    vars.Set(QStringLiteral("KATALOG.CREATED"), KatalogDate(k.Created));
    vars.Set(QStringLiteral("KATALOG.MODIFIED"), KatalogDate(k.Modified));
    vars.Set(QStringLiteral("KATALOG.PRINTDATE"), KatalogDate(DateTimeToDayNumber(now)));
    vars.Set(QStringLiteral("KATALOG.PAGECOUNT"), QString::number(k.PageCount));
    vars.Set(QStringLiteral("KATALOG.PAGECAPTION"),
             IsBlank(k.PageCaption) ? kNic : orNic(k.PageCaption));
    // Without a page caption the page number is "1".
    vars.Set(QStringLiteral("KATALOG.PAGENUMBER"),
             IsBlank(k.PageCaption) ? QStringLiteral("1") : QString::number(k.PageNumber));
  }

  // The lists are compared as wholes, trimmed and upper-cased, so only a real change reflows and
  // redraws; Kaleno drawers get RequestUpdate, others a full redraw.
  if (!SameTextTrimmed(before.toUpper(), fPainter->FTextVariables.join(u'\n').toUpper())) {
    // A design that flows by itself spreads its texts again for their new heights.
    ReflowByItself(*fPainter, flowHeights);
    fPainter->UpdateTextObjects();
    if (auto* kaleno = dynamic_cast<TCustomKalenoDrawer*>(fPainter))
      kaleno->RequestUpdate();
    else
      fPainter->RequestFullRedraw();
  }

  // Every list whose texts hold placeholders shows them filled from the
  // current values: the user never reads "%JEDNANI.PROVOZOVNA%" in the footer's
  // choices, whatever group of values a text draws on.
  for (TValueField* f : templates) {
    try {
      // A changed text runs AfterChange, which while storing only sets the pending flag, so
      // StoreValues makes another pass.
      ReExpand(*f);
    } catch (...) {
      DebugLogCurrentException(u"NoticeValues.ReExpand.EXCEPTION");
    }
  }
}

void TNoticeValues::ReExpand(TValueField& aField) {
  // The field the user is editing keeps its list and text.
  if (&aField == fActiveField) return;
  QString withoutNic = aField.Text;
  // "<nic>" is removed case-insensitively first, so a text of only "<nic>" counts as blank.
  withoutNic.remove(kNic, Qt::CaseInsensitive);
  const bool wasBlank = IsBlank(withoutNic);
  const QString remembered = aField.Text;
  int position = aField.ItemIndex;
  // Without a chosen index, the position of the text among the old items is used.
  if (position < 0) {
    for (int i = 0; i < aField.Items.size() && position < 0; ++i)
      if (aField.Items[i].compare(remembered, Qt::CaseInsensitive) == 0) position = i;
  }

  // Each entry is filled on its own; an entry that names a value still empty
  // ("od 13:30 do  hodin.", ", info@..." without the firm's name) would print
  // a broken sentence, so it is not offered until the value is there.
  static const QRegularExpression placeholder(QStringLiteral("%([A-Za-z0-9_.]+)%"));
  QStringList lines;
  for (const QString& entry : NormalizeLineBreaks(aField.FTemp).split(kCrLf)) {
    bool complete = true;
    for (auto it = placeholder.globalMatch(entry); complete && it.hasNext();) {
      const QString code = it.next().captured(1);
      // A placeholder is probed by filling " %CODE% "; an empty trimmed result means its value is
      // missing.
      complete =
          !fPainter->EqualizeTextValue(nullptr, QStringLiteral(" %") + code + QStringLiteral("% "))
               .trimmed()
               .isEmpty();
    }
    if (!complete) {
      lines << QString();
      continue;
    }
    // A filled entry with line breaks gives one item per line.
    lines << NormalizeLineBreaks(fPainter->EqualizeTextValue(nullptr, entry)).split(kCrLf);
  }
  // The waiting entries and an entry of its own for "nothing" are one "<nic>".
  bool nic = false;
  // Empty lines become kNic and only the first kNic stays: "a", "", "<NIC>", "b" gives "a",
  // "<nic>", "b".
  for (qsizetype i = 0; i < lines.size();) {
    if (lines[i].isEmpty()) lines[i] = kNic;
    if (lines[i].compare(kNic, Qt::CaseInsensitive) == 0) {
      if (nic) {
        lines.removeAt(i);
        continue;
      }
      nic = true;
    }
    ++i;
  }
  aField.Items = aField.ItemsStored = lines;
  aField.ItemKeys.clear();
  aField.Checked = QList<bool>(lines.size(), false);
  Notify(aField, fcItems);

  QString text = remembered;
  int index = -1;
  // A blank text stays, chosen where it appears; otherwise the old position takes its new filled
  // text; otherwise the text is searched case-insensitively, and if missing it is appended as an
  // extra item so the user's own text stays offered.
  if (wasBlank) {
    index = int(lines.indexOf(remembered));
  } else if (position >= 0 && position < lines.size()) {
    index = position;
    text = lines[position];
  } else {
    for (int i = 0; i < lines.size() && index < 0; ++i)
      if (lines[i].compare(remembered, Qt::CaseInsensitive) == 0) index = i;
    if (index < 0) {
      aField.Items << remembered;
      aField.ItemsStored << remembered;
      aField.Checked << false;
      index = int(aField.Items.size()) - 1;
    }
  }
  aField.ItemIndex = index;
  // ItemIndex is set again after AssignText, whose SyncSelection may pick an earlier item with the
  // same text.
  if (text != remembered) {
    AssignText(aField, text);
    aField.ItemIndex = index;
    AfterChange(aField, TTextSource::Program);
  }
}
