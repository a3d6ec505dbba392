/*
 * Keeps and searches the keyed text lists of a library entry and turns them into drop-down lists.
 * Texts are stored with real CR LF breaks. GetText, BuildChoiceList and SexCounterpart hand texts
 * out in one-line form (ValueToChoiceText), and ChoiceTextToValue turns a chosen one-line text
 * back into a stored value. Add sends every accepted change through the owning library's
 * DoChanged. BuildChoiceList lets GetText filter, deduplicate and convert the texts, then adds the
 * empty first item, the number order, the visible break marks and the auto-selection.
 */
#include "library/library_entry.h"

#include "base/text_utils.h"
#include "library/parte_library.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace {

// The one-line break mark is four characters: backslash, r, backslash, n. The drop-down lists show
// it in place of CR LF.
const QString kEscapedBreak = QStringLiteral("\\r\\n");
const QString kBreak = QStringLiteral("\r\n");

// Texts typed or edited on any system may carry LF or CR alone; inside the
// library every line break is CR LF, so the one-line form stays reversible.
QString NormalizeBreaks(QString aText) {
  // A text with no CR or LF is returned untouched, which saves three replace passes.
  if (!aText.contains(u'\n') && !aText.contains(u'\r')) return aText;
  // CR LF pairs go to LF first, because replacing a lone CR before this would turn each pair into
  // two breaks. Example: "a\r\nb\rc" becomes "a\nb\nc", then "a\r\nb\r\nc".
  aText.replace(kBreak, QStringLiteral("\n"));
  aText.replace(u'\r', u'\n');
  aText.replace(QStringLiteral("\n"), kBreak);
  return aText;
}

QString KeyText(int aKey) {
  // Pads the key to three digits: 7 gives "007" and 42 gives "042"; larger keys keep all their
  // digits.
  return QStringLiteral("%1").arg(aKey, 3, 10, QChar(u'0'));
}

// The comparison ignores case, as TKeyedLines::IndexOf does, so GetText keeps one copy of texts
// that differ only in letter case.
bool HoldsText(const QList<TKeyedLine>& aLines, QStringView aText) {
  return std::any_of(aLines.begin(), aLines.end(), [&](const TKeyedLine& aLine) {
    return aLine.Text.compare(aText, Qt::CaseInsensitive) == 0;
  });
}

} // namespace

int TKeyedLines::IndexOf(QStringView aText) const {
  // A linear scan; when duplicates exist, the first match wins.
  for (int i = 0; i < Count(); ++i)
    if (fLines.at(i).Text.compare(aText, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QString TKeyedLines::FullText() const {
  QStringList texts;
  texts.reserve(fLines.size());
  for (const TKeyedLine& line : fLines) texts << line.Text;
  // No break follows the last text, and an empty list gives an empty string.
  return texts.join(kBreak);
}

bool TLibraryEntry::Add(TKeyedLines& Lin, const QString& aText, int aKey, bool bEmpty) {
  // Trimming comes before normalizing, so the duplicate check compares the form that is stored.
  const QString text = NormalizeBreaks(aText.trimmed());
  // With bEmpty an empty text is accepted, but only once per list: IndexOf finds a second empty
  // text as a duplicate.
  if (text.isEmpty() && !bEmpty) return false;
  if (Lin.IndexOf(text) >= 0) return false;
  Lin.Append(text, aKey);
  // The owner is told only about accepted additions.
  if (fOwner) fOwner->DoChanged();
  return true;
}

bool TLibraryEntry::Find(QStringView aText, int& aIndex, const TKeyedLines** aList) const {
  // Both sides go through SearchForm, so the match is a substring test on that form, not on the
  // raw text.
  const QString wanted = SearchForm(aText.toString(), true);
  for (const TKeyedLines* lines : {&AllText, &MenText, &FemText}) {
    for (int i = 0; i < lines->Count(); ++i) {
      const QString& text = lines->Text(i);
      if (IsBlank(text)) continue;
      if (SearchForm(text, true).contains(wanted)) {
        aIndex = i;
        if (aList) *aList = lines;
        return true;
      }
    }
  }
  return false;
}

int TLibraryEntry::GetText(TKeyedLines& Lin, bool aMaleFemale, bool aSorted,
                           QStringView aFullTextFilter) const {
  QStringList words;
  const QStringView filter = aFullTextFilter.trimmed();
  // A one-character filter is ignored. "ab cd" gives two words, and a text must contain both of
  // them.
  if (filter.size() > 1)
    for (QStringView word : filter.split(u' ', Qt::SkipEmptyParts))
      words << SearchForm(word.trimmed(), true);

  QList<TKeyedLine> work;
  // Common texts come first. A text that is in AllText and again in the sex's list stays at its
  // AllText position, because HoldsText rejects the later copy.
  for (const TKeyedLines* lines : {&AllText, aMaleFemale ? &MenText : &FemText}) {
    for (const TKeyedLine& line : lines->Lines()) {
      if (IsBlank(line.Text) || HoldsText(work, line.Text)) continue;
      if (!words.isEmpty()) {
        QString form = SearchForm(line.Text, true);
        // The key can be searched too: key 7 adds " 007" to the form, so the filter "007" finds
        // that text.
        if (line.Key >= 0) form += u' ' + KeyText(line.Key);
        const bool all = std::all_of(words.begin(), words.end(),
                                     [&](const QString& aWord) { return form.contains(aWord); });
        if (!all) continue;
      }
      work.append(line);
    }
  }
  if (aSorted) {
    // Uses Czech collation. The sort is stable, so equal texts keep the order in which they were
    // collected.
    QCollator collator{QLocale(QLocale::Czech, QLocale::CzechRepublic)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(work.begin(), work.end(), [&](const TKeyedLine& a, const TKeyedLine& b) {
      return collator.compare(a.Text, b.Text) < 0;
    });
  }

  int added = 0;
  for (const TKeyedLine& line : work) {
    const QString oneLine = ValueToChoiceText(line.Text);
    // The one-line form is compared with Lin's existing lines, so a text Lin already holds is
    // neither appended again nor counted.
    if (Lin.IndexOf(oneLine) >= 0) continue;
    Lin.Append(oneLine, line.Key);
    ++added;
  }
  return added;
}

bool TChoiceList::IsTemplate() const {
  // A "%" anywhere in any text makes the list a template.
  return std::any_of(Texts.begin(), Texts.end(),
                     [](const QString& aText) { return aText.contains(u'%'); });
}

QString TChoiceList::FullText() const {
  // Skips the empty first item; the joined texts stay in one-line form.
  return Texts.mid(1).join(kBreak);
}

TChoiceList BuildChoiceList(const TLibraryEntry& aEntry, bool aMaleFemale, QStringView aFilter,
                            bool bCheckList) {
  TKeyedLines lines;
  // The empty first item has key -1, which sorts no later than any other key, and the stable sort
  // by key keeps it first.
  lines.Append(QString(), -1);
  aEntry.GetText(lines, aMaleFemale, false, aFilter);

  QList<TKeyedLine> items = lines.Lines();
  const bool numbered = std::any_of(items.begin(), items.end(),
                                    [](const TKeyedLine& aLine) { return aLine.Key > 0; });
  if (numbered && !bCheckList)
    std::stable_sort(items.begin(), items.end(),
                     [](const TKeyedLine& a, const TKeyedLine& b) { return a.Key < b.Key; });

  TChoiceList list;
  for (const TKeyedLine& item : items) {
    QString shown = item.Text;
    // A line break shows as "; ", or as a space where the line already ends in
    // a punctuation mark (",;" reads as a typing error).
    for (qsizetype at = shown.indexOf(kEscapedBreak); at >= 0; at = shown.indexOf(kEscapedBreak)) {
      // A mark after a comma gives "a, b"; a mark after a letter gives "a; b". The loop searches
      // again from the start each time, and each pass removes one mark, so it ends.
      const bool punctuated = at > 0 && QStringView(u",.;:!?").contains(shown.at(at - 1));
      shown.replace(at, kEscapedBreak.size(),
                    punctuated ? QStringLiteral(" ") : QStringLiteral("; "));
    }
    // Key 0 also gets a number ("000"); items with key -1, such as the empty first item, get none.
    if (numbered && !bCheckList && item.Key >= 0) shown = KeyText(item.Key) + u' ' + shown;
    list.Items << shown;
    list.Texts << item.Text;
    list.Keys << item.Key;
  }
  // When there is exactly one text besides the empty item, it is chosen at once, unless it
  // contains "<nic>" in any letter case.
  if (!numbered && !bCheckList && list.Texts.size() == 2 &&
      !list.Texts.at(1).contains(QStringLiteral("<nic>"), Qt::CaseInsensitive))
    list.SelectedIndex = 1;
  return list;
}

std::optional<QString> SexCounterpart(const TLibraryEntry& aEntry, bool aToMale,
                                      const std::function<bool(const QString&)>& aIsCurrent) {
  const TKeyedLines& from = aToMale ? aEntry.FemText : aEntry.MenText;
  const TKeyedLines& to = aToMale ? aEntry.MenText : aEntry.FemText;
  for (int i = 0; i < from.Count(); ++i) {
    // aIsCurrent sees the one-line form, and the first line it accepts decides the result.
    const QString line = ValueToChoiceText(from.Text(i));
    if (IsBlank(line) || !aIsCurrent(line)) continue;
    // A text both sexes share is right for either.
    if (aEntry.AllText.IndexOf(from.Text(i)) >= 0) return std::nullopt;
    // Pairs are matched by position: the result is the i-th line of the other list, if that line
    // exists and is not blank.
    if (i >= to.Count() || IsBlank(to.Text(i))) return std::nullopt;
    return ValueToChoiceText(to.Text(i));
  }
  return std::nullopt;
}

QString ChoiceTextToValue(QStringView aText) {
  QString value = aText.toString();
  // Only the four-character mark becomes CR LF; any other backslash stays.
  value.replace(kEscapedBreak, kBreak);
  return value;
}

QString ValueToChoiceText(QStringView aText) {
  // Normalizing first turns a lone CR or LF into the mark as well, so ChoiceTextToValue always
  // gives back CR LF breaks.
  QString text = NormalizeBreaks(aText.toString());
  text.replace(kBreak, kEscapedBreak);
  return text;
}
