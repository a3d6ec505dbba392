// TUndoStates: the editor's undo list. Each state is a complete document as
// the drawer writes it (design, font styles, no pictures); the list remembers
// the position of the current state.
//
// Promises:
// - Store drops every state after the current one and appends the new state,
//   unless it holds exactly the bytes of the current state (compared by a
//   SHA-1 of the content), so a refresh that changed nothing records nothing.
// - At most MaxCount states are kept (100 by default); the oldest go first.
// - Goto never moves outside the list; positions are 0-based.
// - Plain data, no I/O, one thread.
#pragma once

#include <QByteArray>

#include <vector>

// A SHA-1 of the bytes: the content fingerprint used to notice real changes.
QByteArray ContentHash(const QByteArray& aBytes);

class TUndoStates {
public:
  static constexpr int kDefaultMaxCount = 100;

  explicit TUndoStates(int aMaxCount = kDefaultMaxCount);

  // True when a state was added (false: same content as the current state).
  bool Store(const QByteArray& aDocument);
  void Clear();

  int Count() const { return int(fStates.size()); }
  int Index() const { return fIndex; }
  bool CanUndo() const { return fIndex > 0; }
  bool CanRedo() const { return fIndex >= 0 && fIndex < Count() - 1; }
  // Makes aIndex current and returns its document; nullptr (and nothing
  // changes) when aIndex is outside the list.
  const QByteArray* Goto(int aIndex);
  const QByteArray* Current() const;
  // The content fingerprint (ContentHash) of the state at aIndex; empty
  // outside the list.
  QByteArray HashAt(int aIndex) const;

private:
  struct TState {
    QByteArray Document;
    QByteArray Hash;
  };
  std::vector<TState> fStates;
  int fIndex = 0;
  int fMaxCount;
};
