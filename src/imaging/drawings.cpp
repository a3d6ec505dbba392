/*
 * Keeps editable polylines whose points are fractions of their owner's size, and turns them into
 * pixels or point handles at any size asked for. A line's setters and point methods call Changed,
 * which runs the line's handler. TDrawings installs that handler when a line is added, so each
 * change reaches the list's Notify, which stays quiet while an update is open. Copies and undo
 * rebuild each line through Create and Assign.
 */
#include "imaging/drawings.h"

#include "graphics/bitmap32.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Stores fractions and drops the offset, so WorldPoint at the same size returns aPoint: (50, 20)
// on 200 x 100 gives X 0.25, Y 0.2.
void TDrawPoint::SetWorldPoint(QPoint aPoint, double aWidth, double aHeight) {
  X = float(aPoint.x() / aWidth);
  Y = float(aPoint.y() / aHeight);
  vecOut = QPointF(0, 0);
}

// Equal values return early, so listeners hear only of real changes.
void TDrawing::SetMasterAlpha(uint8_t aAlpha) {
  if (FMasterAlpha == aAlpha) return;
  FMasterAlpha = aAlpha;
  Changed();
}

void TDrawing::SetMasterColor(TColor32 aColor) {
  if (FMasterColor == aColor) return;
  FMasterColor = aColor;
  Changed();
}

void TDrawing::SetMasterSize(double aSize) {
  if (FMasterSize == aSize) return;
  FMasterSize = aSize;
  Changed();
}

// At master alpha 255 the colour keeps its own alpha.
TColor32 TDrawing::DrawColor() const {
  return FMasterAlpha != 255 ? SetAlpha(FMasterColor, FMasterAlpha) : FMasterColor;
}

TDrawPoint* TDrawing::AddPoint(float aX, float aY) {
  FPoints.push_back(std::make_unique<TDrawPoint>(aX, aY));
  Changed();
  return FPoints.back().get();
}

// Without an owner, or with a zero side, the divisor is 1; on a 400 x 200 owner, (100, 50) becomes
// (0.25, 0.25).
TDrawPoint* TDrawing::AddWorldPoint(double aX, double aY) {
  const double w = FOwner && FOwner->Width() > 0 ? FOwner->Width() : 1;
  const double h = FOwner && FOwner->Height() > 0 ? FOwner->Height() : 1;
  return AddPoint(float(aX / w), float(aY / h));
}

TDrawPoint* TDrawing::GetPoint(int aIndex) {
  return aIndex >= 0 && aIndex < Count() ? FPoints[size_t(aIndex)].get() : nullptr;
}

const TDrawPoint* TDrawing::GetPoint(int aIndex) const {
  return aIndex >= 0 && aIndex < Count() ? FPoints[size_t(aIndex)].get() : nullptr;
}

QPointF TDrawing::GetFloatPoint(int aIndex) const {
  const TDrawPoint* p = GetPoint(aIndex);
  return p ? p->FloatPoint() : QPointF();
}

QPointF TDrawing::GetWorldPoint(int aIndex) const {
  const TDrawPoint* p = GetPoint(aIndex);
  if (!p || !FOwner) return {};
  return p->WorldPoint(FOwner->Width(), FOwner->Height());
}

void TDrawing::SetPoint(int aIndex, const TDrawPoint& aPoint) {
  if (TDrawPoint* p = GetPoint(aIndex)) {
    p->Assign(aPoint);
    Changed();
  }
}

void TDrawing::SetFloatPoint(int aIndex, QPointF aPoint) {
  TDrawPoint* p = GetPoint(aIndex);
  if (!p || (p->X == float(aPoint.x()) && p->Y == float(aPoint.y()))) return;
  p->X = float(aPoint.x());
  p->Y = float(aPoint.y());
  Changed();
}

// Unlike TDrawPoint::SetWorldPoint, this keeps the offset and takes it off the fraction, so
// WorldPoint returns aPoint; an empty owner leaves the point as it is.
void TDrawing::SetWorldPoint(int aIndex, QPointF aPoint) {
  TDrawPoint* p = GetPoint(aIndex);
  if (!p || !FOwner || FOwner->Empty()) return;
  p->X = float(aPoint.x() / FOwner->Width() - p->vecOut.x());
  p->Y = float(aPoint.y() / FOwner->Height() - p->vecOut.y());
  Changed();
}

void TDrawing::Clear() {
  if (FPoints.empty()) return;
  FPoints.clear();
  Changed();
}

// The points are copied deeply but the change handler is not, so this line keeps reporting to its
// own list.
void TDrawing::Assign(const TDrawing& aOther) {
  FMasterAlpha = aOther.FMasterAlpha;
  FMasterColor = aOther.FMasterColor;
  FMasterSize = aOther.FMasterSize;
  FOwner = aOther.FOwner;
  FPoints.clear();
  for (const auto& p : aOther.FPoints) FPoints.push_back(std::make_unique<TDrawPoint>(*p));
  Changed();
}

// The corners are inclusive, so a single point gives a 1 x 1 rectangle.
QRect TDrawing::WorldRect(double aWidth, double aHeight) const {
  if (FPoints.empty()) return {};
  int l = std::numeric_limits<int>::max(), t = l, r = std::numeric_limits<int>::min(), b = r;
  for (const auto& p : FPoints) {
    const QPointF w = p->WorldPoint(aWidth, aHeight);
    const int x = int(std::lround(w.x())), y = int(std::lround(w.y()));
    l = std::min(l, x);
    t = std::min(t, y);
    r = std::max(r, x);
    b = std::max(b, y);
  }
  return QRect(QPoint(l, t), QPoint(r, b));
}

// The points' offsets are left out here.
QRectF TDrawing::FloatRect() const {
  if (FPoints.empty()) return {};
  double l = FPoints[0]->X, t = FPoints[0]->Y, r = l, b = t;
  for (const auto& p : FPoints) {
    l = std::min<double>(l, p->X);
    t = std::min<double>(t, p->Y);
    r = std::max<double>(r, p->X);
    b = std::max<double>(b, p->Y);
  }
  return QRectF(QPointF(l, t), QPointF(r, b));
}

// The bound starts at 10 pixels, and after the first hit only strictly nearer points win, so
// distances 10, 7 and 7 give index 1.
int TDrawing::FindPointIndex(QPointF aPoint, double aWidth, double aHeight) const {
  int best = -1;
  double bestDist = 10.0;
  for (int i = 0; i < Count(); ++i) {
    const QPointF w = FPoints[size_t(i)]->WorldPoint(aWidth, aHeight);
    const double d = std::hypot(w.x() - aPoint.x(), w.y() - aPoint.y());
    if (d <= bestDist && (best < 0 || d < bestDist)) {
      best = i;
      bestDist = d;
    }
  }
  return best;
}

// The box grows by the truncated size plus one (size 3.7 adds 4), so a wide line whose edge
// reaches the clip still draws.
void TDrawing::RasterizeTo(TBitmap32& aBitmap) const {
  if (WorldRect(aBitmap.Width(), aBitmap.Height())
          .adjusted(-int(FMasterSize) - 1, -int(FMasterSize) - 1, int(FMasterSize) + 1,
                    int(FMasterSize) + 1)
          .intersects(aBitmap.PixelClipRect()))
    Draw(aBitmap);
}

void TDrawing::Rasterize() const {
  if (FOwner) RasterizeTo(*FOwner);
}

// Each handle is a black 9 x 9 square with an opaque master-colour square one pixel up and left
// over it, which leaves a black edge at the right and below.
void TDrawing::DrawEditing(TBitmap32& aCanvas, double aWidth, double aHeight) const {
  const TColor32 handle = SetAlpha(FMasterColor, 255);
  for (const auto& p : FPoints) {
    const QPointF w = p->WorldPoint(aWidth, aHeight);
    const int x = int(std::lround(w.x())), y = int(std::lround(w.y()));
    aCanvas.FillRect(QRect(QPoint(x - 4, y - 4), QPoint(x + 4, y + 4)), clBlack32);
    aCanvas.FillRect(QRect(QPoint(x - 5, y - 5), QPoint(x + 3, y + 3)), handle);
  }
}

void TDrawingLine::Preview(QPointF aPoint, TBitmap32& aCanvas, double aWidth,
                           double aHeight) const {
  if (FPoints.empty()) return;
  const QPointF last = FPoints.back()->WorldPoint(aWidth, aHeight);
  aCanvas.LineFS(last.x(), last.y(), aPoint.x(), aPoint.y(), SetAlpha(FMasterColor, 255));
}

// Corners 0 ... n - 1 run along one side and n ... 2n - 1 back along the other. Point i sits at i
// and at 2n - 1 - i, so of 3 points the middle one is at 1 and 4.
QList<QPointF> TDrawingLine::OutlinePolygon(double aWidth, double aHeight) const {
  const int n = Count();
  QList<QPointF> corners(2 * n);
  const double w = FMasterSize / 2;
  // A right-angle turn scaled to half the size: (10, 0) at size 4 gives (0, 2), and a zero segment
  // gives no offset.
  auto turned = [w](QPointF v) {
    const double len = std::hypot(v.x(), v.y());
    if (len <= 0) return QPointF();
    return QPointF(-v.y() / len * w, v.x() / len * w);
  };
  for (int i = 0; i < n; ++i) {
    const QPointF p = FPoints[size_t(i)]->WorldPoint(aWidth, aHeight);
    // The ends stay on the centre line on both sides, so the outline narrows to a point there.
    if (i == 0 || i == n - 1) {
      corners[i] = p;
      corners[2 * n - 1 - i] = p;
      continue;
    }
    const QPointF a = FPoints[size_t(i - 1)]->WorldPoint(aWidth, aHeight);
    const QPointF b = FPoints[size_t(i + 1)]->WorldPoint(aWidth, aHeight);
    // Each side is offset from its own neighbouring segment: the incoming one here, the reversed
    // outgoing one opposite.
    corners[i] = p + turned(p - a);
    corners[2 * n - 1 - i] = p + turned(p - b);
  }
  // The polygon works in 16.16 fixed point.
  for (QPointF& c : corners)
    c = QPointF(std::round(c.x() * 65536) / 65536, std::round(c.y() * 65536) / 65536);
  return corners;
}

void TDrawingLine::Draw(TBitmap32& aBitmap) const {
  const int n = Count();
  if (n == 0) return;
  const TColor32 color = DrawColor();
  const double w = aBitmap.Width(), h = aBitmap.Height();
  // Up to size 1, thin segments join neighbouring points, so a single point draws nothing; wider
  // lines fill the outline and also trace it closed.
  if (FMasterSize <= 1) {
    for (int i = 1; i < n; ++i) {
      const QPointF a = FPoints[size_t(i - 1)]->WorldPoint(w, h);
      const QPointF b = FPoints[size_t(i)]->WorldPoint(w, h);
      aBitmap.LineFS(a.x(), a.y(), b.x(), b.y(), color);
    }
    return;
  }
  const QList<QPointF> polygon = OutlinePolygon(w, h);
  aBitmap.PolygonFS(polygon, color);
  aBitmap.PolylineFS(polygon, color, true);
}

// Replaces any handler the line had; the returned pointer is valid until the line is dropped.
TDrawing* TDrawings::AddDrawing(std::unique_ptr<TDrawing> aDrawing) {
  TDrawing* d = aDrawing.get();
  d->SetOnChanged([this](TDrawing*) { Notify(); });
  FItems.push_back(std::move(aDrawing));
  Notify();
  return d;
}

// Erasing destroys the line; an unknown pointer changes nothing and notifies no one.
void TDrawings::Drop(TDrawing* aDrawing) {
  auto it = std::find_if(FItems.begin(), FItems.end(),
                         [aDrawing](const auto& d) { return d.get() == aDrawing; });
  if (it == FItems.end()) return;
  FItems.erase(it);
  Notify();
}

void TDrawings::DropOwner(const TBitmap32* aOwner) {
  const auto before = FItems.size();
  std::erase_if(FItems, [aOwner](const auto& d) { return d->Owner() == aOwner; });
  if (FItems.size() != before) Notify();
}

bool TDrawings::HasDrawings(const TBitmap32* aOwner) const {
  return std::any_of(FItems.begin(), FItems.end(),
                     [aOwner](const auto& d) { return d->Owner() == aOwner; });
}

// List order is paint order: later lines cover earlier ones.
void TDrawings::RasterizeTo(const TBitmap32* aOwner, TBitmap32& aTarget) const {
  for (const auto& d : FItems)
    if (d->Owner() == aOwner && d->Count() > 0) d->RasterizeTo(aTarget);
}

void TDrawings::Rasterize() const {
  for (const auto& d : FItems)
    if (d->Owner() && d->Count() > 0) d->Rasterize();
}

void TDrawings::DrawEditingTo(const TBitmap32* aOwner, TBitmap32& aCanvas, double aWidth,
                              double aHeight) const {
  for (const auto& d : FItems)
    if (d->Owner() == aOwner && d->Count() > 0) d->DrawEditing(aCanvas, aWidth, aHeight);
}

// The first line in list order with a point in reach wins, not the nearest point overall. A null
// aOwner searches every line, and aLine is null whenever -1 is returned.
int TDrawings::FindPointIndex(const TBitmap32* aOwner, QPointF aPoint, double aWidth,
                              double aHeight, TDrawing*& aLine) const {
  aLine = nullptr;
  for (const auto& d : FItems) {
    if (aOwner && d->Owner() != aOwner) continue;
    const int i = d->FindPointIndex(aPoint, aWidth, aHeight);
    if (i >= 0) {
      aLine = d.get();
      return i;
    }
  }
  return -1;
}

TDrawPoint* TDrawings::FindPoint(const TBitmap32* aOwner, QPointF aPoint, double aWidth,
                                 double aHeight) {
  TDrawing* line = nullptr;
  const int i = FindPointIndex(aOwner, aPoint, aWidth, aHeight, line);
  return line ? line->GetPoint(i) : nullptr;
}

// The copies keep the same owner pointers; the new list has no handler yet, so AddDrawing
// announces nothing.
std::unique_ptr<TDrawings> TDrawings::CreateCopy() const {
  auto copy = std::make_unique<TDrawings>();
  for (const auto& d : FItems) {
    auto line = d->Create(d->Owner());
    line->Assign(*d);
    copy->AddDrawing(std::move(line));
  }
  return copy;
}

bool TDrawings::SameAs(const TDrawings& aOther) const {
  if (Count() != aOther.Count()) return false;
  for (int i = 0; i < Count(); ++i) {
    const TDrawing &a = *Item(i), &b = *aOther.Item(i);
    if (a.Owner() != b.Owner() || a.Count() != b.Count() || a.MasterAlpha() != b.MasterAlpha() ||
        a.MasterColor() != b.MasterColor() || a.MasterSize() != b.MasterSize())
      return false;
    for (int j = 0; j < a.Count(); ++j) {
      const TDrawPoint &p = *a.GetPoint(j), &q = *b.GetPoint(j);
      if (p.X != q.X || p.Y != q.Y || p.vecOut != q.vecOut) return false;
    }
  }
  return true;
}

// The open update silences AddDrawing, so listeners hear once after the rebuild, or not at all
// inside an outer update.
void TDrawings::UndoFrom(const TDrawings& aOther) {
  BeginUpdate();
  FItems.clear();
  for (const auto& d : aOther.FItems) {
    auto line = d->Create(d->Owner());
    line->Assign(*d);
    AddDrawing(std::move(line));
  }
  EndUpdate();
  Notify();
}
