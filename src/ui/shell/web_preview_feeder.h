// Keeps the web server's preview picture in step with the notice in the editor.
//
// After a change (Changed, or any repaint of the editor's canvas, which every
// change of the notice brings) the feeder waits half a second for the burst of
// changes to end, takes the editor's document text and values, and renders
// them on a background job into the server's preview picture. While a render
// runs, later changes wait for it and are rendered together: at most one
// render at a time, never one for a state the editor has already left. The
// user-interface thread only copies the document text; typing never waits for
// a render.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class TfParteForm;
class TWebServer;
class TNoticePictureFiles;

class TWebPreviewFeeder : public QObject {
public:
  static constexpr int kQuietMs = 500;
  static constexpr int kPreviewWidth = 1050;

  TWebPreviewFeeder(TfParteForm& aEditor, TWebServer& aServer, QObject* aParent = nullptr);
  ~TWebPreviewFeeder() override;

  // Renders only while aNeeded() says someone watches (always when unset).
  void SetNeeded(std::function<bool()> aNeeded) { fNeeded = std::move(aNeeded); }
  void SetActive(bool bActive);
  bool Active() const { return fActive; }
  // The notice may have changed.
  void Changed();
  // Renders the notice as it is now, even when it did not change.
  void Refresh();
  // For tests: renders finished since the start.
  int Renders() const;

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  struct TShared;
  void Tick();

  TfParteForm& fEditor;
  TWebServer& fServer;
  QTimer fTimer;
  bool fActive = false;
  bool fForce = false;
  QString fLastKey;
  std::function<bool()> fNeeded;
  std::shared_ptr<TShared> fShared;
};
