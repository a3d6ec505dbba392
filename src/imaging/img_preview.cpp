/*
 * Builds the editor's preview on the background job queue. TakePreviewInput copies on the editor's
 * thread what the picture needs. RenderPreview rebuilds a private document from those copies and
 * renders it through a view buffer at the requested scale. TImgPreviewJobs queues these renders
 * and hands over only the newest result. The bitmap addresses in Owners act only as keys, which
 * RenderPreview maps by position onto its own base and layers so each line is reattached to the
 * matching bitmap.
 */
#include "imaging/img_preview.h"

#include "base/job_queue.h"
#include "imaging/bitmap32_layer.h"
#include "imaging/img_document.h"
#include "imaging/img_view_buffer.h"

#include <algorithm>

TImgPreviewInput TakePreviewInput(const TImgDocument& aDoc, double aScale) {
  TImgPreviewInput in;
  if (!aDoc.HasPicture()) return in;
  in.Base = aDoc.Source().Image().copy();
  in.BaseOuter = aDoc.Source().OuterColor();
  // The reference copy is copied only while the Originál filter is on; otherwise Original stays
  // null and the rendered document keeps the copy SetSource takes of its base.
  if (aDoc.Filters.Original) in.Original = aDoc.Original().Image().copy();
  // Owners keeps the order of the pictures: index 0 the base, index i layer i, which RenderPreview
  // relies on when it maps lines.
  in.Owners.push_back(&aDoc.Source());
  for (int i = 1; i <= aDoc.LayerCount(); ++i) {
    const TBitmap32Layer& layer = aDoc.Layer(i);
    in.Layers.push_back(
        {layer.Image().copy(), layer.AlphaValue(), layer.FIsVisible, layer.OuterColor()});
    in.Owners.push_back(&layer);
  }
  in.CurrentLayer = aDoc.CurrentLayer();
  in.Lines = aDoc.Drawings().CreateCopy();
  in.Outline = aDoc.Selection().Points();
  in.SelectionType = aDoc.Selection().Type();
  in.Filters = aDoc.Filters;
  in.ColorRGB = aDoc.ColorRGB;
  in.BrushAlpha = aDoc.BrushAlpha;
  in.Zoom = aDoc.Zoom;
  // Keeps the scale within (0, 1]: 2.0 renders at full size, and 0 becomes 1e-6, which Render
  // still turns into a picture of at least one pixel.
  in.Scale = std::clamp(aScale, 1e-6, 1.0);
  return in;
}

QImage RenderPreview(const TImgPreviewInput& aInput) {
  if (aInput.Base.isNull()) return {};
  TBitmap32 base;
  base.AssignImage(aInput.Base);
  base.SetOuterColor(aInput.BaseOuter);
  // The temporary document's undo history compresses on this thread instead of queuing jobs of its
  // own.
  TImgDocument doc(false);
  // SetSource resets layers, lines, selection and filters, so everything else is set only after
  // it.
  doc.SetSource(&base);
  if (!aInput.Original.isNull()) {
    TBitmap32 original;
    original.AssignImage(aInput.Original);
    doc.SetOriginal(std::move(original));
  }
  std::vector<TBitmap32*> owners{&base};
  for (size_t i = 0; i < aInput.Layers.size(); ++i) {
    const TImgPreviewInput::TLayer& from = aInput.Layers[i];
    // Each pass makes the previous top (0 the base) current and adds a layer, then fills layer
    // number i + 1 from the copy.
    doc.RequestLayer(int(i));
    doc.RequestLayer(TImgDocument::lrAddLayer);
    TBitmap32Layer& layer = doc.Layer(int(i) + 1);
    layer.AssignImage(from.Image);
    layer.SetAlphaValue(from.Alpha);
    layer.FIsVisible = from.Visible;
    layer.SetOuterColor(from.Outer);
    owners.push_back(&layer);
  }
  // The current layer is chosen once all layers exist; Render reduces the current bitmap for the
  // filters.
  doc.RequestLayer(aInput.CurrentLayer);
  if (aInput.Lines) {
    TDrawings& lines = doc.Drawings();
    for (int i = 0; i < aInput.Lines->Count(); ++i) {
      const TDrawing* from = aInput.Lines->Item(i);
      // A line whose owner is neither the base nor a layer is skipped; the owner's position picks
      // the bitmap at the same position in this document.
      const auto owner = std::find(aInput.Owners.begin(), aInput.Owners.end(), from->Owner());
      if (owner == aInput.Owners.end()) continue;
      TBitmap32* mine = owners[size_t(owner - aInput.Owners.begin())];
      auto line = from->Create(mine);
      line->Assign(*from);
      // Setting the owner after Assign keeps the line on this document's bitmap, whatever Assign
      // copied.
      line->SetOwner(mine);
      lines.AddDrawing(std::move(line));
    }
  }
  doc.Selection().SetPoints(aInput.Outline, aInput.SelectionType);
  doc.Filters = aInput.Filters;
  doc.ColorRGB = aInput.ColorRGB;
  doc.BrushAlpha = aInput.BrushAlpha;
  doc.Zoom = aInput.Zoom;
  TImgViewBuffer view;
  TBitmap32 picture;
  view.Render(doc, aInput.Scale, picture);
  return picture.Image();
}

TImgPreviewJobs::TImgPreviewJobs(TDeliver aDeliver) : fShared(std::make_shared<TShared>()) {
  fShared->Deliver = std::move(aDeliver);
}

TImgPreviewJobs::~TImgPreviewJobs() {
  Stop();
}

// The ticket is taken under the lock, so tickets increase and every older ticket stops matching
// Counter at once.
quint64 TImgPreviewJobs::Request(TImgPreviewInput aInput) {
  quint64 ticket;
  {
    std::lock_guard lock(fShared->Lock);
    ticket = ++fShared->Counter;
  }
  auto input = std::make_shared<TImgPreviewInput>(std::move(aInput));
  // The job holds the shared block, not this object, so the lock stays valid even when the job
  // runs after destruction.
  thProc([shared = fShared, input, ticket] {
    auto current = [&] {
      std::lock_guard lock(shared->Lock);
      return shared->Counter == ticket && shared->Deliver;
    };
    // The first check skips rendering a request already superseded or stopped; the second, under
    // the lock, drops a result overtaken while it rendered.
    if (!current()) return;
    const QImage picture = RenderPreview(*input);
    std::lock_guard lock(shared->Lock);
    // Delivery happens with the lock held, so Stop and newer requests wait until it returns.
    if (shared->Counter == ticket && shared->Deliver) shared->Deliver(picture, ticket);
  });
  return ticket;
}

quint64 TImgPreviewJobs::Latest() const {
  std::lock_guard lock(fShared->Lock);
  return fShared->Counter;
}

void TImgPreviewJobs::Stop() {
  std::lock_guard lock(fShared->Lock);
  // With Deliver cleared, every pending or running job fails its check; the destructor relies on
  // this.
  fShared->Deliver = nullptr;
}
