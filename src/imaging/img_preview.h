// The image editor's preview: the whole picture with its lines, visible layers
// and filters at a small size, made on the background job queue while the user
// goes on working.
//
// TakePreviewInput runs on the editor's thread and copies what the preview
// needs (the pictures, the lines, the outline, the filter values), so the job
// never reads the document, which the editor goes on changing; the reference
// copy is taken only while "Originál" needs it. RenderPreview runs on any thread.
//
// TImgPreviewJobs numbers the requests; a job hands its picture over only while
// its number is still the newest, so an older result never replaces a newer one.
#pragma once

#include "imaging/drawings.h"
#include "imaging/image_filters.h"
#include "imaging/selection.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TImgDocument;

struct TImgPreviewInput {
  struct TLayer {
    QImage Image;
    uint8_t Alpha = 255;
    bool Visible = true;
    TColor32 Outer = 0;
  };
  QImage Base, Original;
  TColor32 BaseOuter = 0;
  std::vector<TLayer> Layers; // bottom up
  int CurrentLayer = 0;       // 0 the base, n layer n
  std::shared_ptr<const TDrawings> Lines;
  // The document's base and layers in that order: only keys that tell which
  // bitmap a line belongs to, never read through.
  std::vector<const TBitmap32*> Owners;
  QList<QPointF> Outline;
  TKalenoSelectionType SelectionType = pstFree;
  TImgFilterValues Filters;
  TColor32 ColorRGB = clWhite32;
  int BrushAlpha = 255;
  double Zoom = 1.0;
  // The picture is made at this factor of its size (at most 1).
  double Scale = 1.0;
};

// What the preview of aDoc needs, the picture reduced by aScale.
TImgPreviewInput TakePreviewInput(const TImgDocument& aDoc, double aScale);
// The composed picture with filters at the input's scale; null without a picture.
QImage RenderPreview(const TImgPreviewInput& aInput);

class TImgPreviewJobs {
public:
  // Runs on the job's thread with the lock held, so Stop waits for it.
  using TDeliver = std::function<void(const QImage& aPicture, quint64 aTicket)>;

  explicit TImgPreviewJobs(TDeliver aDeliver);
  ~TImgPreviewJobs();
  TImgPreviewJobs(const TImgPreviewJobs&) = delete;
  TImgPreviewJobs& operator=(const TImgPreviewJobs&) = delete;

  // Queues a job; every older job that has not delivered yet never will.
  // Returns the request's number.
  quint64 Request(TImgPreviewInput aInput);
  // The newest request's number.
  quint64 Latest() const;
  // No delivery happens after this returns.
  void Stop();

private:
  struct TShared {
    std::mutex Lock;
    quint64 Counter = 0;
    TDeliver Deliver;
  };
  std::shared_ptr<TShared> fShared;
};
