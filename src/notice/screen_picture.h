// The screen-only picture of the editor: a scan of pre-printed stationery (or
// any picture) shown under the notice so that the notice can be placed on it.
// It is shown on screen only, never printed or exported.
//
// A picture larger than 1200 x 2000 pixels is shrunk by 0.75 (each side
// rounded) as many times as it takes to fit, so a large scan costs a bounded
// amount of memory and painting time; smaller pictures are used as they are.
//
// TScreenPicture keeps the loaded picture of one file name. Request() starts
// loading a file on the background job queue and returns at once; the loaded
// picture comes back through the delivery function, which the owner uses to
// hand it to its own thread, where Accept() takes it. A delivery for a file
// name that is no longer the wanted one is dropped, so a slow load of an old
// choice never replaces a newer picture.
#pragma once

#include "graphics/bitmap32.h"

#include <QSize>
#include <QString>

#include <functional>
#include <memory>

inline constexpr int ScreenPictureMaxWidth = 1200;
inline constexpr int ScreenPictureMaxHeight = 2000;

// The size a picture of aSize is used at.
QSize ScreenPictureSize(QSize aSize);

// Reads the picture with the plain picture loader and shrinks it to
// ScreenPictureSize. False (aBitmap empty) when the file cannot be read.
bool LoadScreenPicture(const QString& aFileName, TBitmap32& aBitmap);

class TScreenPicture {
public:
  enum class TState { None, Loading, Loaded, Failed };
  // Receives the file name and the loaded picture (empty when it failed) on
  // the loading thread; it must pass both to Accept on the owner's thread.
  using TDeliver = std::function<void(const QString& aFileName, std::shared_ptr<TBitmap32>)>;

  explicit TScreenPicture(TDeliver aDeliver) : fDeliver(std::move(aDeliver)) {}

  // Makes aFileName the wanted picture. Nothing happens when it already is
  // (loaded, loading or failed); otherwise the old picture is dropped and, for
  // a name that is not blank, loading starts. bRunNow loads on this thread.
  void Request(const QString& aFileName, bool bRunNow = false);
  // Takes a delivered picture; true when it was for the wanted file.
  bool Accept(const QString& aFileName, std::shared_ptr<TBitmap32> aBitmap);
  // Forgets the picture and the wanted name.
  void Clear();

  TState State() const { return fState; }
  const QString& FileName() const { return fFileName; }
  // The loaded picture, or nullptr.
  TBitmap32* Bitmap() const { return fState == TState::Loaded ? fBitmap.get() : nullptr; }

private:
  TDeliver fDeliver;
  QString fFileName;
  TState fState = TState::None;
  std::shared_ptr<TBitmap32> fBitmap;
};
