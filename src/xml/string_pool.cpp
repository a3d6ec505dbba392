/*
 * Add returns the existing entry for text equal in every character, or appends a new entry to the
 * deque and indexes it by a view of its own Data.
 */
#include "xml/string_pool.h"

const TStringPair* TStringPairer::Add(QStringView aText) {
  if (aText.isEmpty()) return nullptr;
  if (const auto it = FIndex.constFind(aText); it != FIndex.constEnd()) return it.value();
  TStringPair& pair = FItems.emplace_back();
  pair.Data = aText.toString();
  if (FFold) pair.Folded = pair.Data.toLower();
  pair.Index = int(FItems.size()) - 1;
  FIndex.insert(QStringView(pair.Data), &pair);
  return &pair;
}

void TStringPairer::Clear() {
  FIndex.clear();
  FItems.clear();
}
