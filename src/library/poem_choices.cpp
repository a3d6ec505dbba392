/*
 * Builds the poem list and its caption for a notice, and finds a poem by a typed number; the list
 * itself comes from BuildChoiceList.
 */
#include "library/poem_choices.h"

TPoemChoices BuildPoemChoices(const TLibraryEntry* aEntry, bool aMaleFemale, QStringView aFilter) {
  TPoemChoices result;
  const QStringView filter = aFilter.trimmed();
  if (aEntry) {
    result.List = BuildChoiceList(*aEntry, aMaleFemale, filter);
  } else {
    result.List.Items << QString();
    result.List.Texts << QString();
    result.List.Keys << -1;
  }
  // The empty first item is not counted: a null entry gives one item and 0 found.
  const int found = int(result.List.Items.size()) - 1;
  if (filter.isEmpty()) {
    result.Caption = QString::fromUtf16(kPoemListCaption);
    return result;
  }
  result.Caption = QStringLiteral("%1 (se slovy \"%2\", nalezeno %3)")
                       .arg(QString::fromUtf16(kPoemListCaption), filter.toString())
                       .arg(found);
  return result;
}

int PoemItemByNumber(const QList<int>& aKeys, QStringView aTyped) {
  const qsizetype comma = aTyped.indexOf(u',');
  // No comma, or a comma at position 0, means no number was typed.
  if (comma <= 0) return -1;
  bool ok = false;
  const int number = aTyped.left(comma).trimmed().toInt(&ok);
  if (!ok || number < 0) return -1;
  // Index 0, the empty item, is skipped; the first item with that key wins.
  for (int i = 1; i < aKeys.size(); ++i)
    if (aKeys[i] == number) return i;
  return -1;
}
