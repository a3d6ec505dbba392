// Straight polylines of the image editor, kept as vector objects.
//
// A line (TDrawingLine) belongs to one bitmap, its owner (the base picture or a
// layer), and keeps its points as fractions of the owner's width and height, so it
// can be drawn onto the owner or onto any copy of another size. Lines are not
// painted into the pixels: the editor draws them into every composition and they
// stay editable point by point. Every change notifies through OnChanged; the list
// (TDrawings) passes its lines' notifications on unless an update is in progress.
#pragma once

#include "graphics/color32.h"

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <functional>
#include <memory>
#include <vector>

class TBitmap32;

class TDrawPoint {
public:
  TDrawPoint() = default;
  TDrawPoint(float aX, float aY) : X(aX), Y(aY) {}
  TDrawPoint(float aX, float aY, QPointF aOffset) : X(aX), Y(aY), vecOut(aOffset) {}
  TDrawPoint(float aX, float aY, double aOffsetX, double aOffsetY)
      : X(aX), Y(aY), vecOut(aOffsetX, aOffsetY) {}

  void Assign(const TDrawPoint& aOther) { *this = aOther; }
  QPointF FloatPoint() const { return {X, Y}; }
  QPointF WorldPoint(double aWidth, double aHeight) const {
    return {aWidth * (X + vecOut.x()), aHeight * (Y + vecOut.y())};
  }
  void SetWorldPoint(QPoint aPoint, double aWidth, double aHeight);

  float X = 0;
  float Y = 0;
  QPointF vecOut;
};

class TDrawing {
public:
  using TOnChanged = std::function<void(TDrawing*)>;

  explicit TDrawing(TBitmap32* aOwner) : FOwner(aOwner) {}
  virtual ~TDrawing() = default;
  TDrawing(const TDrawing&) = delete;
  TDrawing& operator=(const TDrawing&) = delete;

  // Paints the line onto a bitmap (positions scaled to its size).
  virtual void Draw(TBitmap32& aBitmap) const {}
  // Paints the point handles at the given size.
  virtual void DrawEditing(TBitmap32& aCanvas, double aWidth, double aHeight) const;
  // A new empty line of the same kind on the given owner.
  virtual std::unique_ptr<TDrawing> Create(TBitmap32* aOwner) const = 0;
  // Rubber band from the last point to the pointer.
  virtual void Preview(QPointF aPoint, TBitmap32& aCanvas, double aWidth, double aHeight) const {}

  TDrawPoint* AddPoint(float aX, float aY);
  TDrawPoint* AddWorldPoint(double aX, double aY);
  TDrawPoint* GetPoint(int aIndex);
  const TDrawPoint* GetPoint(int aIndex) const;
  QPointF GetFloatPoint(int aIndex) const;
  QPointF GetWorldPoint(int aIndex) const;
  void SetPoint(int aIndex, const TDrawPoint& aPoint);
  void SetFloatPoint(int aIndex, QPointF aPoint);
  void SetWorldPoint(int aIndex, QPointF aPoint);
  int Count() const { return int(FPoints.size()); }
  void Clear();
  void Invalidate() { Changed(); }
  void Assign(const TDrawing& aOther);

  QRect WorldRect(double aWidth, double aHeight) const;
  QRect BoundsRect(double aWidth, double aHeight) const { return WorldRect(aWidth, aHeight); }
  QRectF FloatRect() const;
  // Index of the point nearest to aPoint (picture coordinates at the given size)
  // when it is at most 10 pixels away, else -1; ties keep the first.
  int FindPointIndex(QPointF aPoint, double aWidth, double aHeight) const;
  void RasterizeTo(TBitmap32& aBitmap) const;
  void Rasterize() const;

  TBitmap32* Owner() const { return FOwner; }
  void SetOwner(TBitmap32* aOwner) { FOwner = aOwner; }
  uint8_t MasterAlpha() const { return FMasterAlpha; }
  void SetMasterAlpha(uint8_t aAlpha);
  TColor32 MasterColor() const { return FMasterColor; }
  void SetMasterColor(TColor32 aColor);
  double MasterSize() const { return FMasterSize; }
  void SetMasterSize(double aSize);
  void SetOnChanged(TOnChanged aEvent) { FOnChanged = std::move(aEvent); }

protected:
  void Changed() {
    if (FOnChanged) FOnChanged(this);
  }
  // Colour with the master alpha applied.
  TColor32 DrawColor() const;

  std::vector<std::unique_ptr<TDrawPoint>> FPoints;
  TBitmap32* FOwner = nullptr;
  uint8_t FMasterAlpha = 255;
  TColor32 FMasterColor = 0xFF000000u;
  TOnChanged FOnChanged;
  double FMasterSize = 1.0;
};

class TDrawingLine : public TDrawing {
public:
  using TDrawing::TDrawing;
  void Draw(TBitmap32& aBitmap) const override;
  std::unique_ptr<TDrawing> Create(TBitmap32* aOwner) const override {
    return std::make_unique<TDrawingLine>(aOwner);
  }
  void Preview(QPointF aPoint, TBitmap32& aCanvas, double aWidth, double aHeight) const override;
  // The polygon a wide line is filled with (2n corners for n points).
  QList<QPointF> OutlinePolygon(double aWidth, double aHeight) const;
};

class TDrawings {
public:
  using TOnChanged = std::function<void()>;

  TDrawings() = default;
  TDrawings(const TDrawings&) = delete;
  TDrawings& operator=(const TDrawings&) = delete;

  TDrawing* AddDrawing(std::unique_ptr<TDrawing> aDrawing);
  void Drop(TDrawing* aDrawing);
  // Removes every line of that owner (a layer that is going away).
  void DropOwner(const TBitmap32* aOwner);
  int Count() const { return int(FItems.size()); }
  TDrawing* Item(int aIndex) const { return FItems[size_t(aIndex)].get(); }

  void BeginUpdate() { ++FUpdateCnt; }
  void EndUpdate() { FUpdateCnt = FUpdateCnt > 0 ? FUpdateCnt - 1 : 0; }
  bool InUpdate() const { return FUpdateCnt > 0; }

  bool HasDrawings(const TBitmap32* aOwner) const;
  void RasterizeTo(const TBitmap32* aOwner, TBitmap32& aTarget) const;
  void Rasterize() const;
  void DrawEditingTo(const TBitmap32* aOwner, TBitmap32& aCanvas, double aWidth,
                     double aHeight) const;
  // The first line (of aOwner when given) with a point within 10 pixels.
  int FindPointIndex(const TBitmap32* aOwner, QPointF aPoint, double aWidth, double aHeight,
                     TDrawing*& aLine) const;
  TDrawPoint* FindPoint(const TBitmap32* aOwner, QPointF aPoint, double aWidth, double aHeight);
  std::unique_ptr<TDrawings> CreateCopy() const;
  // The same lines (owners, points, colours, sizes, alphas) in the same order.
  bool SameAs(const TDrawings& aOther) const;
  // Replaces the lines by copies of aOther's lines.
  void UndoFrom(const TDrawings& aOther);
  void SetOnChanged(TOnChanged aEvent) { FOnChanged = std::move(aEvent); }

private:
  void Notify() {
    if (FOnChanged && !InUpdate()) FOnChanged();
  }

  std::vector<std::unique_ptr<TDrawing>> FItems;
  TOnChanged FOnChanged;
  int FUpdateCnt = 0;
};
