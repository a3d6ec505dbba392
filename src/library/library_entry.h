// One topic of ready-made texts in the text library, and the keyed string
// list its texts live in.
//
// TKeyedLines is an ordered list of texts, each with an integer key beside it:
// the number of a numbered text (poems) when above 0, -1 when the text has no
// number. Its search (IndexOf) ignores letter case.
//
// TLibraryEntry holds the texts of one editor field (its Name is the field's
// value code): texts for either sex (AllText), only for a deceased man
// (MenText) and only for a deceased woman (FemText). Add refuses blank texts
// (unless asked) and texts the list already holds; every accepted addition
// marks the owning library changed. GetText collects the texts for one sex in
// the one-line form of a drop-down list: CR LF inside a text becomes the four
// characters backslash, r, backslash, n.
//
// BuildChoiceList turns an entry into the items of a drop-down field: an empty
// first item, then the texts; numbered lists are sorted by number and shown as
// "007 text"; a single text is chosen at once. ChoiceTextToValue turns a chosen
// text back into the value that goes into the notice.
//
// The men's and the women's texts of an entry are kept in pairs by position:
// the n-th text of MenText and the n-th text of FemText say the same thing for
// a man and for a woman ("opustil" / "opustila"). SexCounterpart finds the
// other sex's text of a chosen one.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

class TParteLibrary;

struct TKeyedLine {
  QString Text;
  int Key = -1;
};

class TKeyedLines {
public:
  int Count() const { return static_cast<int>(fLines.size()); }
  bool IsEmpty() const { return fLines.isEmpty(); }
  const QString& Text(int aIndex) const { return fLines.at(aIndex).Text; }
  int Key(int aIndex) const { return fLines.at(aIndex).Key; }
  const QList<TKeyedLine>& Lines() const { return fLines; }

  // Position of the first line equal to aText ignoring letter case, or -1.
  int IndexOf(QStringView aText) const;
  void Append(const QString& aText, int aKey = -1) { fLines.append({aText, aKey}); }
  void Clear() { fLines.clear(); }
  // The texts joined with CR LF.
  QString FullText() const;

private:
  QList<TKeyedLine> fLines;
};

class TLibraryEntry {
public:
  explicit TLibraryEntry(const QString& aName, TParteLibrary* aOwner = nullptr)
      : Name(aName), fOwner(aOwner) {}
  TLibraryEntry(const TLibraryEntry&) = delete;
  TLibraryEntry& operator=(const TLibraryEntry&) = delete;

  QString Name;
  QString Caption;
  TKeyedLines AllText;
  TKeyedLines MenText;
  TKeyedLines FemText;

  // Appends the trimmed text with its key to Lin (one of this entry's lists).
  // False for a blank text (unless bEmpty) and for a text Lin already holds.
  bool Add(TKeyedLines& Lin, const QString& aText, int aKey = -1, bool bEmpty = false);

  // The first non-blank line of AllText, MenText, FemText (in this order) whose
  // search form contains the search form of aText. aIndex is its position in
  // its list; aList, when given, receives that list.
  bool Find(QStringView aText, int& aIndex, const TKeyedLines** aList = nullptr) const;

  // Appends to Lin the texts for a man (aMaleFemale true) or a woman, common
  // texts first, each once, in one-line form. With aSorted the texts are
  // sorted alphabetically. A filter of two or more characters keeps only texts
  // whose search form (with " 007" appended for key 7) holds every filter
  // word. Returns how many texts were appended.
  int GetText(TKeyedLines& Lin, bool aMaleFemale, bool aSorted,
              QStringView aFullTextFilter = {}) const;

private:
  TParteLibrary* fOwner;
};

// The items of a drop-down field filled from a library entry.
struct TChoiceList {
  QStringList Items; // what the list shows; Items[0] is the empty item
  QStringList Texts; // the one-line text behind each item
  QList<int> Keys;   // the key of each item; -1 for the empty item
  int SelectedIndex = -1;
  // True when the texts hold a placeholder ("%"): the list must be expanded
  // against the notice's values before it is shown.
  bool IsTemplate() const;
  // All texts (without the empty item) joined with CR LF.
  QString FullText() const;
};

// Fills a drop-down list for a man (aMaleFemale true) or a woman. A list with
// check marks (bCheckList) is neither sorted nor auto-selected.
TChoiceList BuildChoiceList(const TLibraryEntry& aEntry, bool aMaleFemale, QStringView aFilter = {},
                            bool bCheckList = false);

// The text of the other sex paired with the current one: the first line of the
// men's list (aToMale false) or of the women's list (aToMale true) that
// aIsCurrent accepts (it gets the one-line form), when the common texts do not
// hold it too, gives the line at the same position of the other list, in
// one-line form. Nothing when no line is accepted or the other list has no
// non-blank text at that position.
std::optional<QString> SexCounterpart(const TLibraryEntry& aEntry, bool aToMale,
                                      const std::function<bool(const QString&)>& aIsCurrent);

// The one-line form of a text (CR LF as backslash-r-backslash-n) back into the
// value with real line breaks.
QString ChoiceTextToValue(QStringView aText);
// A text with real line breaks into its one-line form.
QString ValueToChoiceText(QStringView aText);
