/*
 * Keeps the undo entries in a mutex-guarded shared block, so compression jobs on the job queue can
 * update entries after they finish; the undone count stays outside it, on the caller's thread.
 * Store drops the undone tail, appends, trims by count and then by bytes, and queues compression.
 * Undo and Redo go through SwapAt, which hands one entry to the caller's swap and writes back the
 * present state it returns. Each entry carries a unique id, so a compression or a swap writes back
 * only to the entry it started from.
 */
#include "imaging/img_undo_history.h"

#include "base/job_queue.h"
#include "graphics/bitmap32.h"
#include "graphics/png_io.h"

#include <condition_variable>
#include <mutex>
#include <vector>

// The uncompressed picture wins; a PNG that fails to decode gives an empty result like a missing
// picture.
std::shared_ptr<const TBitmap32> TImgUndoState::TakePicture() const {
  if (Picture) return Picture;
  if (Png.isEmpty()) return {};
  auto bitmap = std::make_shared<TBitmap32>();
  if (!PNGToBitmap(Png, *bitmap)) return {};
  return bitmap;
}

qint64 TImgUndoState::Bytes() const {
  // An uncompressed picture counts 4 bytes per pixel; otherwise the PNG size plus rough allowances
  // of 16 bytes per outline point and 256 per line.
  if (Picture) return qint64(Picture->Width()) * Picture->Height() * 4;
  return Png.size() + qint64(Selection.size()) * 16 + (Drawings ? Drawings->Count() * 256 : 0);
}

struct TImgUndoHistory::TShared {
  struct TEntry {
    uint64_t Id;
    TImgUndoState State;
  };
  std::mutex Lock;
  std::condition_variable Done;
  std::vector<TEntry> Entries;
  uint64_t NextId = 1;
  int Pending = 0;
};

TImgUndoHistory::TImgUndoHistory(bool bCompressInBackground)
    : fShared(std::make_shared<TShared>()), fBackground(bCompressInBackground) {}

TImgUndoHistory::~TImgUndoHistory() = default;

void TImgUndoHistory::Store(TImgUndoState aState) {
  {
    const std::lock_guard guard(fShared->Lock);
    auto& entries = fShared->Entries;
    // Undone steps are given up by a new change.
    entries.resize(entries.size() - size_t(fUndone));
    entries.push_back({fShared->NextId++, std::move(aState)});
  }
  fUndone = 0;
  Trim();
  Compress();
}

void TImgUndoHistory::Trim() {
  const std::lock_guard guard(fShared->Lock);
  auto& entries = fShared->Entries;
  while (int(entries.size()) > MaxEntries) entries.erase(entries.begin());
  qint64 total = 0;
  for (const auto& e : entries) total += e.State.Bytes();
  // Byte trimming always leaves one entry, even when that entry alone exceeds fMaxBytes.
  while (entries.size() > 1 && total > fMaxBytes) {
    total -= entries.front().State.Bytes();
    entries.erase(entries.begin());
  }
}

void TImgUndoHistory::Compress() {
  std::vector<std::pair<uint64_t, std::shared_ptr<const TBitmap32>>> work;
  {
    const std::lock_guard guard(fShared->Lock);
    const auto& entries = fShared->Entries;
    // The pictures next to the present state on either side stay as they are,
    // so the next Undo or Redo of a picture step needs no decoding.
    const int present = int(entries.size()) - fUndone;
    int before = -1, after = -1;
    for (int i = 0; i < int(entries.size()); ++i)
      if (entries[size_t(i)].State.Kind == TImgUndoState::ukPicture) {
        if (i < present) before = i;
        if (i >= present && after < 0) after = i;
      }
    for (int i = int(entries.size()) - 1; i >= 0; --i) {
      const auto& e = entries[size_t(i)];
      // Only pictures not yet compressed are queued, newest first, skipping the two neighbours of
      // the present state.
      if (e.State.Picture && e.State.Png.isEmpty() && i != before && i != after)
        work.emplace_back(e.Id, e.State.Picture);
    }
    // Pending rises under the same lock before any job is queued, so WaitForCompression cannot see
    // zero while these jobs are outstanding.
    fShared->Pending += int(work.size());
  }
  for (const auto& item : work) {
    // Named captures, not a structured binding: not every compiler takes those.
    auto job = [shared = fShared, id = item.first, picture = item.second] {
      QByteArray png;
      const bool ok = BitmapToPNG(png, *picture, true);
      const std::lock_guard guard(shared->Lock);
      for (auto& e : shared->Entries)
        if (e.Id == id && e.State.Picture == picture && ok) {
          e.State.Png = png;
          e.State.Picture.reset();
        }
      --shared->Pending;
      shared->Done.notify_all();
    };
    if (fBackground)
      thProc(job);
    else
      job();
  }
}

void TImgUndoHistory::WaitForCompression() {
  std::unique_lock guard(fShared->Lock);
  // Blocks until every job counted in Pending has finished, whether or not its result was kept.
  fShared->Done.wait(guard, [this] { return fShared->Pending == 0; });
}

void TImgUndoHistory::Clear() {
  const std::lock_guard guard(fShared->Lock);
  // Pending is left alone: running jobs still decrement it and simply find no entry to update.
  fShared->Entries.clear();
  fUndone = 0;
}

int TImgUndoHistory::Count() const {
  const std::lock_guard guard(fShared->Lock);
  return int(fShared->Entries.size());
}

bool TImgUndoHistory::CanUndo() const {
  return fUndone < Count();
}

bool TImgUndoHistory::CanRedo() const {
  return fUndone > 0;
}

qint64 TImgUndoHistory::TotalBytes() const {
  const std::lock_guard guard(fShared->Lock);
  qint64 total = 0;
  for (const auto& e : fShared->Entries) total += e.State.Bytes();
  return total;
}

void TImgUndoHistory::SwapAt(int aIndex, const TSwap& aSwap) {
  TImgUndoState restore;
  uint64_t id;
  {
    const std::lock_guard guard(fShared->Lock);
    // The entry is copied so the caller's swap runs without the lock; the copy keeps its picture
    // alive while compression jobs run.
    restore = fShared->Entries[size_t(aIndex)].State;
    id = fShared->Entries[size_t(aIndex)].Id;
  }
  TImgUndoState present = aSwap(restore);
  {
    const std::lock_guard guard(fShared->Lock);
    for (auto& e : fShared->Entries)
      if (e.Id == id) e.State = std::move(present);
  }
  Compress();
}

bool TImgUndoHistory::Undo(const TSwap& aSwap) {
  const int count = Count();
  if (fUndone >= count) return false;
  // The entry restored is the newest not yet undone: with 5 entries and none undone, fUndone
  // becomes 1 and index 4 is swapped.
  ++fUndone;
  SwapAt(count - fUndone, aSwap);
  return true;
}

bool TImgUndoHistory::Redo(const TSwap& aSwap) {
  if (fUndone <= 0) return false;
  // The oldest undone entry is swapped back: with 5 entries and 2 undone it is index 3.
  SwapAt(Count() - fUndone, aSwap);
  --fUndone;
  // Compress runs again after fUndone drops, because the present state has moved and the kept
  // neighbours move with it.
  Compress();
  return true;
}
