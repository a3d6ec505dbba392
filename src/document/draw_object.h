// Drawing objects: the items of a notice canvas.
//
// TDrawObject is the base of the class tree
//   TDrawObject
//     TCell, TCellBorder                       (this file)
//     TTextObject                              (text_object.h)
//       TImageObject                           (image_object.h)
//       TFrame -> TVerticalLine, THorizontalLine (frame.h)
//       TRectangle                             (text_object.h)
// Every class has the same public fields (TImageObject adds _LastDrawRect); the
// class decides only the defaults (Init) and how the object is drawn.
//
// Objects are created by their canvas (TCustomRuzozaDrawer::Add), which owns them
// through its document list; an object always knows its canvas (Drawer()).
// Constructing an object directly gives the base defaults of the member
// initialisers; call Init for the class defaults.
//
// Geometry is in document units (double). Screen rectangles subtract the scroll
// offset and round halves to even (Rnd). Rectangles are QRect read with exclusive edges:
// the right and bottom edges are x() + width() and y() + height() (exclusive);
// build them with RectLTRB.
//
// Drawing (DrawTo) and the caption-measured content rectangles of the text
// classes belong to the rendering code, which adds its overrides to these
// classes; the base versions here draw nothing and use the object's rectangle.
#pragma once

#include "document/font.h"
#include "graphics/color32.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TBitmap32;
class TCustomRuzozaDrawer;
class TDrawObject;

// ---- small geometry helpers ------------------------------------------------

// Rectangle from its four edges, right and bottom exclusive.
inline QRect RectLTRB(int aLeft, int aTop, int aRight, int aBottom) {
  return QRect(aLeft, aTop, aRight - aLeft, aBottom - aTop);
}
inline int RectRight(const QRect& aRect) {
  return aRect.x() + aRect.width();
}
inline int RectBottom(const QRect& aRect) {
  return aRect.y() + aRect.height();
}
inline bool RectIsEmpty(const QRect& aRect) {
  return aRect.width() <= 0 || aRect.height() <= 0;
}
// Union that skips empty rectangles; two empty ones give the empty rectangle at (0, 0).
QRect UnionRect(const QRect& a, const QRect& b);
// Overlap test with exclusive right/bottom edges.
bool RectsOverlap(const QRect& a, const QRect& b);
// Point inside with the right/bottom edge excluded.
bool RectContains(const QRect& aRect, int aX, int aY);
inline QRect InflateRect(const QRect& aRect, int aDx, int aDy) {
  return aRect.adjusted(-aDx, -aDy, aDx, aDy);
}

// 16.16 fixed-point values and rectangles, as the shape routines take them.
// Held in 64 bits: documents may place objects a million units out, which is
// past what 32 bits hold at this precision, and the shape routines add and
// subtract them freely. ToFixed clamps to +-2^30 units, so sums of a few such
// values stay far inside the range.
using TFixed = int64_t;
struct TFixedRect {
  TFixed Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const TFixedRect&, const TFixedRect&) = default;
};
TFixed ToFixed(double aValue);

// Drawing loops whose count comes from an object field (ring counts, outline
// counts) are capped at this, so a stored 2,000,000 cannot stall a redraw. The
// stored value stays as it is.
inline constexpr int MaxDrawLoopCount = 256;
inline int CappedLoopCount(long long aCount) {
  return aCount <= 0 ? 0 : aCount > MaxDrawLoopCount ? MaxDrawLoopCount : int(aCount);
}

// A colour whose red, green and blue bytes each move by a random -3..+2 (clamped
// to 0..255), alpha unchanged; new decorative objects get slightly varied tints.
TColor32 JitterColor(TColor32 aColor);

// ---- class references --------------------------------------------------------

// A class reference: the class name, its parent and a factory.
struct TDrawObjectClassInfo {
  const char* ClassName;
  const TDrawObjectClassInfo* Parent;
  std::unique_ptr<TDrawObject> (*Create)(TCustomRuzozaDrawer* aDrawer);
};
using TDrawObjectClass = const TDrawObjectClassInfo*;

// True when aClass is aAncestor or derives from it.
bool InheritsFrom(TDrawObjectClass aClass, TDrawObjectClass aAncestor);
// What the user calls an item of the class ("Obrázek", "Text" ...); a class of
// its own without a name of its own takes its parent's.
QString ItemKindName(TDrawObjectClass aClass);

#define KALENO_DRAW_OBJECT_CLASS(Class)                                                            \
public:                                                                                            \
  static TDrawObjectClass StaticClass();                                                           \
  TDrawObjectClass ClassType() const override {                                                    \
    return StaticClass();                                                                          \
  }

template <class T> std::unique_ptr<TDrawObject> CreateDrawObjectOf(TCustomRuzozaDrawer* aDrawer) {
  return std::make_unique<T>(aDrawer);
}
// Defines Class::StaticClass() in the class's .cpp file.
#define KALENO_DEFINE_DRAW_OBJECT_CLASS(Class, ParentClass)                                        \
  TDrawObjectClass Class::StaticClass() {                                                          \
    static const TDrawObjectClassInfo info{#Class, ParentClass::StaticClass(),                     \
                                           &CreateDrawObjectOf<Class>};                            \
    return &info;                                                                                  \
  }

enum TAlignment : int {
  taLeftJustify = 0,
  taRightJustify = 1,
  taCenter = 2,
};

using TDrawObjectFunction = std::function<void(TDrawObject*)>;

// ---- TDrawObject ---------------------------------------------------------------

class TDrawObject {
public:
  explicit TDrawObject(TCustomRuzozaDrawer* aDrawer = nullptr);
  virtual ~TDrawObject();
  TDrawObject(const TDrawObject&) = delete;
  TDrawObject& operator=(const TDrawObject&) = delete;

  static TDrawObjectClass StaticClass();
  virtual TDrawObjectClass ClassType() const { return StaticClass(); }
  QString ClassName() const;

  TCustomRuzozaDrawer* Drawer() const { return FDrawer; }

  // -- fields (names as stored in documents) --
  int32_t LayerIndex = 0;
  double X = 0, Y = 0;
  double Width = 8, Height = 8;
  TColor32 Color = 0xFFC0C0C0u;
  bool Visible = true;
  int32_t ZOrder = 0;
  int32_t InSize = 8;     // inner ring count / inner margin / text indent, per class
  int32_t OutSize = 8;    // outer ring count / frame width / corner radius / caption gap
  int32_t GroupIndex = 0; // 0 = no group; equal positive values form a group
  int32_t Angle = 0;
  QString Name;
  QString PrimaryCaption, SecondaryCaption;
  TFont PrimaryFont, SecondaryFont;
  QString ImageName;
  int Alignment = taCenter;                     // TAlignment
  QString PrimaryFontStyle, SecondaryFontStyle; // shared style names; empty = own font
  int32_t LineHeight = -1;                      // -1 = automatic

  // -- virtual operations --
  // Draws the object into a 32-bit bitmap at the canvas's scroll offset. The
  // base class draws nothing.
  virtual void DrawTo(TBitmap32& ABuffer);
  // Visible, on a canvas, and its screen rectangle overlaps the inner area.
  virtual bool IsDrawble() const;
  // Class defaults; each class chains to its parent and then sets its own.
  virtual void Init();
  // Copies every field except the canvas (and TImageObject's last draw rectangle).
  virtual void Assign(const TDrawObject& aObject);
  // Screen area to repaint when the object changes.
  virtual QRect GetInvalidateRect() const;
  // Whether a control point (document point minus the scroll position) hits the
  // object's rectangle grown by |OutSize|, edges included.
  virtual bool TestMouse(int aX, int aY) const;
  bool TestMouse(const QPoint& aPoint) const { return TestMouse(aPoint.x(), aPoint.y()); }
  // Screen rectangle of what the object shows. Base: DrawRectangle.
  virtual QRect ContentRectangle(int aScrollLeft, int aScrollTop) const;
  QRect ContentRectangle() const;

  // -- geometry helpers --
  QPoint Center() const;
  QRect DrawRectangle(int aScrollLeft, int aScrollTop) const;
  QRect DrawRectangle() const;
  TFixedRect DrawRect(int aScrollLeft, int aScrollTop) const;
  TFixedRect DrawRect() const;
  QRect ScreenRect(int aScrollLeft, int aScrollTop) const;
  QRect ScreenRect() const;
  QSize Size() const;
  double GetRight() const { return X + Width; }
  double GetBottom() const { return Y + Height; }
  void SetRight(double Value) { Width = Value - X; }
  void SetBottom(double Value) { Height = Value - Y; }
  void SetBounds(double aX, double aY, double aWidth, double aHeight);
  void SetCenter(double aX, double aY);
  void SetCenter(double aX, double aY, double aWidth, double aHeight);
  void Move(double aX, double aY);
  // "TTextObject05", or "jmeno { TTextObject05 }", plus ": caption" when a caption is set.
  QString TechnicalName() const;
  // The same for the user's eyes: the Czech kind of the item and its place in
  // the document ("Obrázek 15", "jmeno (Text 5): Jan").
  QString DisplayName() const;
  // The colour the object is drawn in: Color, faint (alpha 0x30) when hidden,
  // tinted while it is the focused or hovered object of an editing canvas.
  TColor32 DrawColor() const;
  // Asks the canvas to repaint the object's area (a no-op without canvas).
  void DoInvalidate(bool bEditInvalidating = false);

protected:
  // The scroll offset objects draw at: the canvas's scroll position, or its icon
  // shift during an off-screen render; (0, 0) without canvas.
  QPoint ScrollOffset() const;

private:
  friend class TCustomRuzozaDrawer;
  TCustomRuzozaDrawer* FDrawer = nullptr;
};

// A decorative shaded ellipse.
class TCell : public TDrawObject {
  KALENO_DRAW_OBJECT_CLASS(TCell)
public:
  using TDrawObject::TDrawObject;
  void Init() override;
  void DrawTo(TBitmap32& ABuffer) override;
};

// A decorative soft ring: concentric ellipse outlines.
class TCellBorder : public TDrawObject {
  KALENO_DRAW_OBJECT_CLASS(TCellBorder)
public:
  using TDrawObject::TDrawObject;
  void Init() override;
  void DrawTo(TBitmap32& ABuffer) override;
};
