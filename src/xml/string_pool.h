// TStringPairer: the string pool of an XML tree. Equal strings handed to Add
// come back as the same TStringPair, so a tree stores each distinct name and
// value once. An empty string is never pooled (Add returns null). Entries stay
// at a fixed address until Clear or destruction.
#pragma once

#include "xml/xml_data.h"

#include <QHash>
#include <QStringView>

#include <deque>

class TStringPairer {
public:
  // bFold fills TStringPair::Folded (used by the name pool).
  explicit TStringPairer(bool bFold) : FFold(bFold) {}
  TStringPairer(const TStringPairer&) = delete;
  TStringPairer& operator=(const TStringPairer&) = delete;

  const TStringPair* Add(QStringView aText);
  void Clear();
  int Count() const { return int(FItems.size()); }

private:
  bool FFold;
  std::deque<TStringPair> FItems;
  // Keys view the Data of the entries, which never move.
  QHash<QStringView, TStringPair*> FIndex;
};
