/*
 * Keeps the undo list as a vector of documents with their SHA-1 hashes and a current index; Store
 * cuts off the redo tail, appends and trims the oldest, while Goto only moves the index.
 */
#include "notice/undo_states.h"

#include <QCryptographicHash>

#include <algorithm>

QByteArray ContentHash(const QByteArray& aBytes) {
  return QCryptographicHash::hash(aBytes, QCryptographicHash::Sha1);
}

// A limit below 1 is raised to 1, so the newest state is always kept.
TUndoStates::TUndoStates(int aMaxCount) : fMaxCount(std::max(aMaxCount, 1)) {}

bool TUndoStates::Store(const QByteArray& aDocument) {
  QByteArray hash = ContentHash(aDocument);
  // The cheap hash comparison comes first; the bytes are compared as well, so a hash collision
  // cannot swallow a real change.
  if (const TState* current = fStates.empty() ? nullptr : &fStates[size_t(fIndex)];
      current && current->Hash == hash && current->Document == aDocument)
    return false;
  if (!fStates.empty()) fStates.erase(fStates.begin() + fIndex + 1, fStates.end());
  fStates.push_back({aDocument, std::move(hash)});
  if (int(fStates.size()) > fMaxCount)
    fStates.erase(fStates.begin(), fStates.begin() + (int(fStates.size()) - fMaxCount));
  fIndex = Count() - 1;
  return true;
}

void TUndoStates::Clear() {
  fStates.clear();
  fIndex = 0;
}

const QByteArray* TUndoStates::Goto(int aIndex) {
  if (aIndex < 0 || aIndex >= Count()) return nullptr;
  fIndex = aIndex;
  return &fStates[size_t(aIndex)].Document;
}

const QByteArray* TUndoStates::Current() const {
  return fStates.empty() ? nullptr : &fStates[size_t(fIndex)].Document;
}

QByteArray TUndoStates::HashAt(int aIndex) const {
  return aIndex >= 0 && aIndex < Count() ? fStates[size_t(aIndex)].Hash : QByteArray();
}
