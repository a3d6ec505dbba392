/*
 * Supplies the rectangle helpers and fixed-point conversion that drawing code shares, the
 * class-info chain behind InheritsFrom and the kind labels, and the base TDrawObject. A
 * TDrawObject keeps X, Y, Width and Height as doubles. Its rectangle methods turn them into
 * integer or fixed rectangles shifted by the drawer's scroll offset, which is zero without a
 * drawer. Geometry setters repaint through the drawer's InvalidateItem. TCell and TCellBorder only
 * override Init with their own sizes, colours and ZOrder.
 */
#include "document/draw_object.h"

#include "base/rounding.h"
#include "document/ruzoza_drawer.h"

#include <QRandomGenerator>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

QRect UnionRect(const QRect& a, const QRect& b) {
  const bool emptyA = RectIsEmpty(a), emptyB = RectIsEmpty(b);
  // Two empty rectangles give the empty one at the origin; when only one is empty, the other comes
  // back unchanged.
  if (emptyA && emptyB) return QRect(0, 0, 0, 0);
  if (emptyA) return b;
  if (emptyB) return a;
  // The smallest box covering both, including any gap between them.
  return RectLTRB(std::min(a.x(), b.x()), std::min(a.y(), b.y()),
                  std::max(RectRight(a), RectRight(b)), std::max(RectBottom(a), RectBottom(b)));
}

bool RectsOverlap(const QRect& a, const QRect& b) {
  // An empty rectangle overlaps nothing, even when its corner lies inside the other one.
  if (RectIsEmpty(a) || RectIsEmpty(b)) return false;
  // The comparisons are strict, so rectangles that only share an edge do not overlap.
  return a.x() < RectRight(b) && b.x() < RectRight(a) && a.y() < RectBottom(b) &&
         b.y() < RectBottom(a);
}

bool RectContains(const QRect& aRect, int aX, int aY) {
  // Left and top edges are inside; a point at RectRight or RectBottom is outside.
  return aX >= aRect.x() && aX < RectRight(aRect) && aY >= aRect.y() && aY < RectBottom(aRect);
}

TFixed ToFixed(double aValue) {
  constexpr double kLimit = double(1 << 30);
  // Checked first because std::clamp passes NaN through unchanged, since every comparison with it
  // is false.
  if (std::isnan(aValue)) return 0;
  // The value becomes 16 fractional bits: 1.5 gives 98304. Values beyond ±2^30 are clamped before
  // scaling.
  return Rnd64(std::clamp(aValue, -kLimit, kLimit) * 65536.0);
}

TColor32 JitterColor(TColor32 aColor) {
  auto* random = QRandomGenerator::global();
  auto jitter = [random](int aChannel) {
    // bounded(-3, 3) yields -3 to 2, so a channel moves by at most 3 down or 2 up: 254 + 2 clamps
    // to 255. Alpha is kept as it is.
    return uint8_t(std::clamp(aChannel + int(random->bounded(-3, 3)), 0, 255));
  };
  return Color32(jitter(RedComponent(aColor)), jitter(GreenComponent(aColor)),
                 jitter(BlueComponent(aColor)), AlphaComponent(aColor));
}

bool InheritsFrom(TDrawObjectClass aClass, TDrawObjectClass aAncestor) {
  // The class counts as its own ancestor; a null Parent ends the chain.
  for (; aClass; aClass = aClass->Parent)
    if (aClass == aAncestor) return true;
  return false;
}

// ---- TDrawObject -----------------------------------------------------------------

TDrawObjectClass TDrawObject::StaticClass() {
  // Built once, on the first call; a null parent makes TDrawObject the root of every chain.
  static const TDrawObjectClassInfo info{"TDrawObject", nullptr, &CreateDrawObjectOf<TDrawObject>};
  return &info;
}

TDrawObject::TDrawObject(TCustomRuzozaDrawer* aDrawer) : FDrawer(aDrawer) {}

TDrawObject::~TDrawObject() = default;

QString TDrawObject::ClassName() const {
  return QString::fromLatin1(ClassType()->ClassName);
}

void TDrawObject::DrawTo(TBitmap32&) {}

bool TDrawObject::IsDrawble() const {
  // Visibility is the caller's filter (TDrawList's aVisibleOnly): hidden objects
  // are still drawn, faintly, while editing.
  if (!FDrawer) return false;
  // ScreenRect includes a 4-unit margin: an item with X -10 and Width 8 ends at -2, but its margin
  // reaches 2, so it is still drawable.
  const QRect r = ScreenRect();
  return r.x() < FDrawer->InnerWidth() && r.y() < FDrawer->InnerHeight() && RectRight(r) > 0 &&
         RectBottom(r) > 0;
}

void TDrawObject::Init() {
  // Every field is reset. Subclasses call this first and then override their own values, as TCell
  // and TCellBorder do.
  LayerIndex = 0;
  X = Y = 0;
  Width = Height = 8;
  Color = 0xFFC0C0C0u;
  Visible = true;
  ZOrder = 0;
  InSize = OutSize = 8;
  GroupIndex = 0;
  Angle = 0;
  Name.clear();
  PrimaryCaption.clear();
  SecondaryCaption.clear();
  ImageName.clear();
  PrimaryFontStyle.clear();
  SecondaryFontStyle.clear();
  PrimaryFont = TFont{};
  PrimaryFont.Name = QStringLiteral("Times New Roman");
  PrimaryFont.Size = 60;
  PrimaryFont.Style = 0;
  SecondaryFont = TFont{};
  SecondaryFont.Name = PrimaryFont.Name;
  SecondaryFont.Size = 24;
  SecondaryFont.Style = fsBold;
  Alignment = taCenter;
  LineHeight = -1;
}

void TDrawObject::Assign(const TDrawObject& aObject) {
  // FDrawer is left alone and nothing is repainted; the target keeps its own canvas.
  if (&aObject == this) return;
  LayerIndex = aObject.LayerIndex;
  X = aObject.X;
  Y = aObject.Y;
  Width = aObject.Width;
  Height = aObject.Height;
  Color = aObject.Color;
  Visible = aObject.Visible;
  ZOrder = aObject.ZOrder;
  InSize = aObject.InSize;
  OutSize = aObject.OutSize;
  GroupIndex = aObject.GroupIndex;
  Angle = aObject.Angle;
  Name = aObject.Name;
  PrimaryCaption = aObject.PrimaryCaption;
  SecondaryCaption = aObject.SecondaryCaption;
  PrimaryFont = aObject.PrimaryFont;
  SecondaryFont = aObject.SecondaryFont;
  ImageName = aObject.ImageName;
  Alignment = aObject.Alignment;
  PrimaryFontStyle = aObject.PrimaryFontStyle;
  SecondaryFontStyle = aObject.SecondaryFontStyle;
  LineHeight = aObject.LineHeight;
}

QRect TDrawObject::GetInvalidateRect() const {
  return ScreenRect();
}

bool TDrawObject::TestMouse(int aX, int aY) const {
  // The control point is moved into document coordinates by adding the scroll offset.
  const QPoint scroll = ScrollOffset();
  const double px = double(aX) + scroll.x();
  const double py = double(aY) + scroll.y();
  // The absolute value means a negative OutSize still grows the box.
  const double grow = std::fabs(double(OutSize));
  // Min and max handle negative sizes: X 10 with Width -20 spans -10 to 10, and OutSize 8 grows
  // that to -18 to 18.
  const double left = std::min(X, X + Width) - grow;
  const double right = std::max(X, X + Width) + grow;
  const double top = std::min(Y, Y + Height) - grow;
  const double bottom = std::max(Y, Y + Height) + grow;
  // Every edge of the grown box counts as a hit.
  return px >= left && px <= right && py >= top && py <= bottom;
}

QRect TDrawObject::ContentRectangle(int aScrollLeft, int aScrollTop) const {
  return DrawRectangle(aScrollLeft, aScrollTop);
}

QRect TDrawObject::ContentRectangle() const {
  const QPoint scroll = ScrollOffset();
  return ContentRectangle(scroll.x(), scroll.y());
}

QPoint TDrawObject::Center() const {
  return QPoint(Rnd(X + Width / 2), Rnd(Y + Height / 2));
}

QRect TDrawObject::DrawRectangle(int aScrollLeft, int aScrollTop) const {
  // The corner comes from the smaller end and the size from the absolute value, so negative sizes
  // give the same box as positive ones.
  const int left = Rnd(std::min(X, X + Width) - aScrollLeft);
  const int top = Rnd(std::min(Y, Y + Height) - aScrollTop);
  return RectLTRB(left, top, Rnd(left + std::fabs(Width)), Rnd(top + std::fabs(Height)));
}

QRect TDrawObject::DrawRectangle() const {
  const QPoint scroll = ScrollOffset();
  return DrawRectangle(scroll.x(), scroll.y());
}

TFixedRect TDrawObject::DrawRect(int aScrollLeft, int aScrollTop) const {
  // The edges are narrowed to float before the fixed conversion.
  const float left = float(std::min(X, X + Width) - aScrollLeft);
  const float top = float(std::min(Y, Y + Height) - aScrollTop);
  return {ToFixed(left), ToFixed(top), ToFixed(left + float(std::fabs(Width))),
          ToFixed(top + float(std::fabs(Height)))};
}

TFixedRect TDrawObject::DrawRect() const {
  const QPoint scroll = ScrollOffset();
  return DrawRect(scroll.x(), scroll.y());
}

QRect TDrawObject::ScreenRect(int aScrollLeft, int aScrollTop) const {
  // This adds 4 units on every side, from X and X + Width as they stand, without ordering them for
  // a negative size.
  return RectLTRB(Rnd(X - aScrollLeft - 4), Rnd(Y - aScrollTop - 4),
                  Rnd(X + Width - aScrollLeft + 4), Rnd(Y + Height - aScrollTop + 4));
}

QRect TDrawObject::ScreenRect() const {
  const QPoint scroll = ScrollOffset();
  return ScreenRect(scroll.x(), scroll.y());
}

QSize TDrawObject::Size() const {
  return QSize(Rnd(Width), Rnd(Height));
}

void TDrawObject::SetBounds(double aX, double aY, double aWidth, double aHeight) {
  X = aX;
  Y = aY;
  // Negative sizes are stored as their absolute values and X and Y stay as given; repainting comes
  // after the change.
  Width = std::fabs(aWidth);
  Height = std::fabs(aHeight);
  DoInvalidate();
}

void TDrawObject::SetCenter(double aX, double aY) {
  SetCenter(aX, aY, Width, Height);
}

void TDrawObject::SetCenter(double aX, double aY, double aWidth, double aHeight) {
  Width = std::fabs(aWidth);
  Height = std::fabs(aHeight);
  // Centre (100, 50) with size 40 by 20 gives X 80 and Y 40.
  X = aX - Width / 2;
  Y = aY - Height / 2;
  DoInvalidate();
}

void TDrawObject::Move(double aX, double aY) {
  // A zero move returns early, without repainting.
  if (aX == 0 && aY == 0) return;
  // Repainting before and after the move refreshes both the old area and the new one.
  DoInvalidate();
  X += aX;
  Y += aY;
  DoInvalidate();
}

QString TDrawObject::TechnicalName() const {
  // The index is -1 when there is no drawer or the object is not in its list.
  const int index = FDrawer ? FDrawer->DrawList().IndexOf(this) : -1;
  // The index gets at least two digits: a TTextObject at index 3 gives "TTextObject03".
  QString result = QString::asprintf("%s%.2d", ClassType()->ClassName, index);
  // A named object becomes "Verse { TTextObject03 }"; after that a non-blank primary caption is
  // appended, or else a non-blank secondary one.
  if (!Name.isEmpty()) result = QStringLiteral("%1 { %2 }").arg(Name, result);
  if (!PrimaryCaption.trimmed().isEmpty())
    result += QStringLiteral(": ") + PrimaryCaption;
  else if (!SecondaryCaption.trimmed().isEmpty())
    result += QStringLiteral(": ") + SecondaryCaption;
  return result;
}

QString ItemKindName(TDrawObjectClass aClass) {
  static const std::pair<const char*, const char*> kKinds[] = {
      {"TImageObject", "Obrázek"},    {"TTextObject", "Text"},
      {"TFrame", "Ostrý rámeček"},    {"TRectangle", "Oblý rámeček"},
      {"TVerticalLine", "Vertikála"}, {"THorizontalLine", "Horizontála"},
      {"TCell", "Kolečko"},           {"TCellBorder", "Kruh"},
      {"TQrCodeObject", "QR kód"},
  };
  // The chain is walked from the class itself upwards, so a subclass takes the label of its
  // nearest listed ancestor; a class with none gets "Prvek".
  for (TDrawObjectClass c = aClass; c; c = c->Parent)
    for (const auto& [className, kind] : kKinds)
      if (std::strcmp(c->ClassName, className) == 0) return QString::fromUtf8(kind);
  return QStringLiteral("Prvek");
}

QString TDrawObject::DisplayName() const {
  const int index = FDrawer ? FDrawer->DrawList().IndexOf(this) : -1;
  QString result = ItemKindName(ClassType());
  // The index is appended only for an object that sits in its drawer's list.
  if (index >= 0) result += QStringLiteral(" %1").arg(index);
  if (!Name.isEmpty()) result = QStringLiteral("%1 (%2)").arg(Name, result);
  if (!PrimaryCaption.trimmed().isEmpty())
    result += QStringLiteral(": ") + PrimaryCaption;
  else if (!SecondaryCaption.trimmed().isEmpty())
    result += QStringLiteral(": ") + SecondaryCaption;
  return result;
}

void TDrawObject::DoInvalidate(bool bEditInvalidating) {
  // Without a drawer nothing is repainted.
  if (FDrawer) FDrawer->InvalidateItem(this, bEditInvalidating);
}

QPoint TDrawObject::ScrollOffset() const {
  return FDrawer ? FDrawer->ScrollOffset() : QPoint();
}

// ---- decorative classes --------------------------------------------------------------

KALENO_DEFINE_DRAW_OBJECT_CLASS(TCell, TDrawObject)

void TCell::Init() {
  TDrawObject::Init();
  Width = Height = 32;
  // Each new cell gets its own slight colour variation of the same base colour.
  Color = JitterColor(0xF0CDF1CDu);
  InSize = 8;
  OutSize = 8;
}

KALENO_DEFINE_DRAW_OBJECT_CLASS(TCellBorder, TDrawObject)

void TCellBorder::Init() {
  TDrawObject::Init();
  Width = Height = 320;
  Color = 0x7AD0D0D0u;
  InSize = 8;
  OutSize = 32;
  // ZOrder -1 draws the ring before items with the default ZOrder 0, so it sits beneath them.
  ZOrder = -1;
}
