// TCustomRuzozaDrawer: the canvas model. It owns the document (the list of
// drawing objects and the state stored beside it), the selection, the shared font
// styles and the picture cache, and keeps the view state that drawing and mouse
// editing need (scroll position, scales, editing mode and layer, dirty
// rectangles).
//
// It is not a widget: it talks to whatever shows it through TDrawerHost
// (drawer_host.h). Without a host it uses its own null host and works headless.
//
// Ownership and pointers: the document list owns the objects. Every way an
// object leaves the document (Remove, Clear, destruction of the canvas) first
// unlinks it from the selection and from the remembered objects (the hovered
// object FMouseItem and the focused object fOtherFocusedItem), also during a
// bulk update, so no pointer the canvas keeps can dangle.
//
// Operations implemented elsewhere in this layer:
//   - reading and writing documents (SaveToXml ... HashString): ruzoza_drawer_io.cpp
//   - drawing the canvas and the picture lookup: the rendering code
//   - mouse editing: ruzoza_drawer_mouse.cpp (pointer, selection, dragging,
//     resizing, wheel) and ruzoza_drawer_marks.cpp (selection marks, guides)
#pragma once

#include "document/document_approval.h"

#include "document/canvas_interaction.h"
#include "document/draw_list.h"
#include "document/drawer_host.h"
#include "document/font.h"
#include "document/picture_store.h"

#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QIODevice;
class QPainter;
class TBitmap32;
class TXmlData;

// Supplies the value of a placeholder for an object (AResult holds the default).
using TObjectTextValueEvent = std::function<void(TCustomRuzozaDrawer* Sender, TDrawObject* Item,
                                                 const QString& aVariableName, QString& AResult)>;
// Supplies a picture that is not a file, for an object (or none) and a name.
// Which pictures a document written with its pictures carries inside itself.
using TEmbedPictureFilter = std::function<bool(const QString& aImageName)>;
using TObjectImageEvent = std::function<void(TCustomRuzozaDrawer* Sender, TDrawObject* Item,
                                             const QString& aImageName, TBitmap32& aBuffer)>;
// Receives each picture a loaded document embeds, by its name (picture_names.h).
using TObjectLoadImageEvent =
    std::function<void(TCustomRuzozaDrawer* Sender, const QString& aImageName, TBitmap32& aBuffer)>;
using TDrawerNotifyEvent = std::function<void(TCustomRuzozaDrawer* Sender)>;
// Lets the owner draw into the canvas's drawing buffer while it paints (document units).
using TDrawerPaintEvent = std::function<void(TCustomRuzozaDrawer* Sender, TBitmap32& aBuffer)>;

// Style names sort and match without regard to case.
struct TFontStyleNameLess {
  bool operator()(const QString& a, const QString& b) const {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  }
};
using TFontStyleList = std::map<QString, TFont, TFontStyleNameLess>;

class TCustomRuzozaDrawer {
public:
  TCustomRuzozaDrawer();
  virtual ~TCustomRuzozaDrawer();
  TCustomRuzozaDrawer(const TCustomRuzozaDrawer&) = delete;
  TCustomRuzozaDrawer& operator=(const TCustomRuzozaDrawer&) = delete;

  // -- host --
  // nullptr goes back to the built-in null host. The host must outlive its use here.
  void SetHost(TDrawerHost* aHost);
  TDrawerHost& Host() const { return *FHost; }

  // -- document state --
  QString FDescription;
  QString fBackgroundImageName;
  int fBackgroundImageAlpha = 127; // 0..255
  QDateTime fCreationDate;         // set to the time the canvas was created
  QStringList FStoredVariables;    // "name=value" lines stored with the document
  QStringList FTextVariables;      // "name=value" lines of this run of the program
  TDocumentApproval fApproval;     // written with the data, empty when none
  TFont FFont;                     // the canvas's own font (font styles start from it)

  const TDrawList& DrawList() const { return FDrawList; }
  const TDrawList& Selection() const { return FSelection; }
  int InnerWidth() const { return FInnerWidth; }
  int InnerHeight() const { return FInnerHeight; }
  void SetInnerSize(int aWidth, int aHeight);

  // -- objects --
  // Creates an object of the class on this canvas (see the class comment in the
  // .cpp for the placement rules). With bInternal the object is only created and
  // initialised (the file reader overwrites its fields afterwards).
  TDrawObject* Add(TDrawObjectClass aDrawObjectClass, bool bInternal = false);
  template <class T> T* Add(bool bInternal = false) {
    return static_cast<T*>(Add(T::StaticClass(), bInternal));
  }
  // Add with the placement already known: centred on aReference, stacked at
  // aTopZOrder + 1. Costs nothing per existing object, unlike Add.
  TDrawObject* AddPlaced(TDrawObjectClass aDrawObjectClass, QPoint aReference, int aTopZOrder,
                         bool bInternal);
  // Takes the object out of the document, the selection and the remembered
  // objects and hands it to the caller (nullptr when it was not in the document,
  // which then changes nothing). Requests a full redraw; while editing fires
  // FOnEditing.
  std::unique_ptr<TDrawObject> Remove(TDrawObject* Item);
  // Remove and destroy.
  bool Delete(TDrawObject* Item) { return Remove(Item) != nullptr; }
  // Empties the document: description, stored variables, background picture,
  // focused and hovered objects, selection, objects, font styles, picture cache
  // (unless protected).
  void Clear();

  int GetNextGroupIndex() const;
  void InvalidateGroupItems(int aGroupIndex);
  QRect GroupItemsRect(int aGroupIndex) const;
  // Union of the ScreenRects at scroll (0, 0), each grown by 8.
  QRect DrawItemsRect(bool aVisibleOnly) const;
  QPoint CenterPoint() const;
  void ProcessEx(const TDrawObjectFunction& aFunction);
  void ProcessSelected(const TDrawObjectFunction& aFunction);
  void UpdateTextObjects();

  // Finding at a control point (converted to document units when fitted).
  TDrawObject* Find(int X, int Y) const;
  TDrawObject* FindFast(int X, int Y) const;

  // -- class names in files --
  // "cell", "cellBorder", ...; "drawitem" for any other class.
  virtual QString DrawObjectClassName(TDrawObjectClass aClass) const;
  // Trimmed, without regard to case; any other name gives TDrawObject.
  virtual TDrawObjectClass DrawObjectClassFromName(QStringView aName) const;

  // -- shared font styles --
  const TFontStyleList& FontStyles() const { return FFontStyles; }
  const TFont* GetFontStyle(const QString& aName) const;
  TFont* GetFontStyle(const QString& aName);
  void SetFontStyle(const QString& aName, const TFont& Value);
  void ClearFontStyles();
  void AssignFontStyles(const TCustomRuzozaDrawer& aDrawer);

  // -- selection --
  bool Selected(const TDrawObject* aItem) const { return FSelection.Contains(aItem); }
  int SelectionCount() const { return FSelection.Count(); }
  TDrawObject* FirstSelected() const { return FSelection.First(); }
  // Only while editing: toggles the object; members of its group follow it.
  void ChangeSelection(TDrawObject* aItem);
  void SelectNone();
  void SelectAll();

  // -- editing state --
  bool Editing() const { return FEditing; }
  void SetEditing(bool Value);
  int EditingLayer() const { return FEditingLayer; }
  void SetEditingLayer(int Value);
  bool EditingLayerRequired() const { return FEditingLayerRequired; }
  void SetEditingLayerRequired(bool Value) { FEditingLayerRequired = Value; }
  TDrawObject* MouseItem() const { return FMouseItem; }
  void SetMouseItem(TDrawObject* Value);
  TDrawObject* OtherFocusedItem() const { return fOtherFocusedItem; }
  void SetOtherFocusedItem(TDrawObject* Value);

  // -- bulk update: repaints are held back until the last EndUpdate --
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  bool IsUpdating() const { return FUpdateCount > 0; }

  // -- view state --
  int HorzScroll() const { return FScrollLeft; }
  int VertScroll() const { return FScrollTop; }
  void SetScroll(int aScrollLeft, int aScrollTop);
  // The offset objects are drawn at: the scroll position, or FIconShift during
  // an off-screen render.
  QPoint ScrollOffset() const;
  bool FitToSize() const { return FFitToSize; }
  // Control point -> document point (scaled and rounded when fitted).
  QPoint ControlToDocument(int X, int Y) const;
  // Document rectangle -> window rectangle (scaled when fitted).
  QRect DocumentToWindow(const QRect& aRect) const;

  // -- repainting --
  // Forgets the dirty rectangles, marks the buffer stale and repaints everything.
  void RequestFullRedraw();
  // Repaints one object's area (see TDrawObject::DoInvalidate).
  void InvalidateItem(TDrawObject* aItem, bool bEditInvalidating);
  void Invalidate();

  // -- mouse editing (ruzoza_drawer_mouse.cpp) --
  // Pointer events of the host at control coordinates (converted to document
  // units as ControlToDocument does). MouseWheel returns whether it took the
  // event (always while editing and focused).
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  void MouseMove(TShiftState Shift, int X, int Y);
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  bool MouseWheel(bool bWheelUp, TShiftState Shift);
  void MouseLeave();
  // Hover: the object under the point (document units), cursor over the selection's edges.
  std::optional<QPoint> MousePosition() const { return FMousePosition; }
  void SetMousePosition(const QPoint& Value);
  QPoint LastMousePosition() const { return FLastMousePosition; }
  // Moves every selected object; true when something is selected.
  bool MoveSelectedItems(double aMoveX, double aMoveY);
  // Moves the edges of every selected object and, with bSnapEdges, snaps them to
  // the other objects of their layer; true when something is selected.
  bool ResizeSelectedItems(double aSizeLeft, double aSizeTop, double aSizeRight, double aSizeBottom,
                           bool bSnapEdges = true);
  // Grid aGridWidth x aGridHeight when enabled, else 5 x 5 (snapping stays on).
  void SnapToGrid(bool bEnabled, int aGridWidth, int aGridHeight);
  bool DisplayEditing1Lines() const { return FDisplayEditing1Lines; }
  void SetDisplayEditing1Lines(bool Value);
  bool DisplayEditing2Lines() const { return FDisplayEditing2Lines; }
  void SetDisplayEditing2Lines(bool Value);
  // The rubber band (document units), empty when there is none.
  QRect SelectionRect() const;
  void ResetSelectionRect();
  bool HasSelectionRect() const;
  bool MouseIsDown() const { return FMouseDownPosition.has_value(); }
  void SetMouseIsDown(bool Value);
  double MouseDistance() const;
  bool MousePanning() const { return FMouseScrolling.has_value(); }
  bool AnyItemsMoved() const { return FAnyItemsMoved; }
  TDrawerCursor MouseDownCursor() const { return FMouseDownCursor; }
  int MouseDownResize() const { return FMouseDownResize; }
  TMovingStyle MouseDefinedMovingStyle() const { return FMouseDefinedMovingStyle; }
  // A live canvas scrolls so that the centre of all objects is in the middle.
  void ScrollIntoView();

  // -- placeholders --
  // The text with its placeholders filled from FTextVariables.
  QString EqualizeTextValue(TDrawObject* aItem, QStringView aText) const;

  // -- documents (ruzoza_drawer_io.cpp) --
  // With bStoreImages every picture in use is embedded, or only those aEmbed
  // picks when it is given.
  void SaveToXml(TXmlData& aXml, bool bStoreValues, bool bStoreImages,
                 const TEmbedPictureFilter& aEmbed = {});
  // Writes the objects as Item sections into the open section of aXml, as
  // SaveToXml writes them (clipboard copies).
  void SaveItemsToXml(TXmlData& aXml, const TDrawList& aItems) const;
  void SaveToStream(QIODevice& aStream);
  void SaveAllToStream(QIODevice& aStream);
  void SaveToFile(const QString& aFileName);
  void SaveAllToFile(const QString& aFileName);
  QString SaveToString();
  bool LoadFromFile(const QString& aFileName);
  bool LoadFromString(const QString& aString);
  bool LoadFromStream(QIODevice& aStream);
  QString HashString() const;
  // Pictures the loaded document embeds, kept as read; the picture lookup's first
  // source, and what SaveAllToStream writes back unchanged (ruzoza_drawer_io.cpp).
  TPictureStore FPictureStore;

  // -- events --
  TDrawerNotifyEvent FOnChange;             // selection changed
  TDrawerNotifyEvent FOnEditing;            // something was edited
  TDrawerNotifyEvent FOnEditingLayerChange; // editing layer changed
  TObjectTextValueEvent FOnTextValue;
  TObjectImageEvent FOnImageBuffer;
  TObjectLoadImageEvent FOnLoadImage;

  // -- rendering state read by drawing and interaction --
  QList<QRect> FBufferRects;   // dirty rectangles in document units; empty = full redraw
  bool FBufferPainted = false; // the buffer holds a complete, current picture
  bool FNicePainting = true;
  bool FRendering = false;
  bool fPrinting = false;
  bool FIconPainting = false;
  QPoint FIconShift;
  int FAntialiasing = 0;
  bool FAllowColorSmoothing = true;
  bool fGrayScale = false;
  double FScaleWidth = 1, FScaleHeight = 1;
  double FdeScaleWidth = 1, FdeScaleHeight = 1;
  double FScaleRatio = 1, FdeScaleRatio = 1;
  int fGridWidth = 5, fGridHeight = 5;
  bool fPreventImageBufferClearing = false;

  // -- picture cache (names without regard to case, oldest first) --
  int CountImagesBuffer() const { return int(FImagesBuffer.size()); }
  void ClearImagesBuffer(bool bForced);

  // -- rendering (ruzoza_drawer_render.cpp, output_render.cpp) --
  int fLastDrawingTime = 1000; // milliseconds the last screen paint took
  bool IsPaintingFast() const;
  // The drawing buffer, created on first use (blending).
  TBitmap32& Buffer();
  // Grows the buffer to at least (AWidth + 32) x (AHeight + 32) when it is
  // smaller than asked, and picks its resampler.
  void UpdateBufferSize(int AWidth, int AHeight);
  // Off-screen render into aBitmap: the whole inner area (into the buffer or on
  // a fitted canvas), else the visible objects' area; nothing for an area of
  // 4096 units or more. Visible objects only; errors are swallowed.
  void DrawIcon(TBitmap32& aBitmap, TColor32 aBackgroundColor, bool bNicePainting);
  // Thumbnail of ASize, read from / written to the cache file beside
  // aBufferFileName ("name_W_H.png") when that name is given.
  bool DrawIcon(TBitmap32& aBitmap, const QString& aBufferFileName, QSize ASize);
  // Draws the background picture over the paper.
  void DrawBackgroundImage(TBitmap32& ABuffer);
  // Output mode: placeholders filled, linear resampling, nothing of the editor.
  void InitOutputPrinting();
  void FinishOutputPrinting();
  bool IsPrinting() const;
  // Renders the document on white into Buffer(); the sheet is its area
  // (0, 0, InnerWidth, InnerHeight).
  void RenderBuffer(int aWidth, int aHeight, bool bNicePainting);
  // Renders the sheet (the inner area) into aTarget, resized to aWidth x
  // rnd(inner height / inner width * aWidth) and cleared to aBackground. Below
  // the paper's width the objects are drawn at that scale straight away (no
  // full-size render); above it the full-size sheet is enlarged. Like
  // RenderBuffer: editing marks left out, callers bracket output renders with
  // InitOutputPrinting/FinishOutputPrinting. False when a side is out of range.
  bool RenderSheetTo(TBitmap32& aTarget, int aWidth, TColor32 aBackground, bool bNicePainting);
  // Writes the rendered sheet aSize pixels wide as PNG (atomically); false when
  // it could not be written. Throws "Cannot override file" when the target
  // exists and cannot be replaced.
  bool RenderToPNGFile(const QString& aFileName, int aSize, bool bTransparent);

  // -- painting for the window (ruzoza_drawer_paint.cpp) --
  // Paints the canvas for the widget that shows it; call it from paintEvent.
  // aClient is the size of the area the sheet fills, with its top-left corner at
  // the painter's origin (translate the painter to place it); aRepaint is the part
  // of that area to repaint in the same coordinates (the paint event's rectangle;
  // an empty rectangle means all of it).
  // Fitted (FitToSize): the scales follow aClient (FScaleWidth = width / inner
  // width ...). The sheet is kept at document resolution in Buffer(): when
  // nothing is dirty and the buffer is complete, only the scaled copy of the
  // repaint area is made (no object is drawn); with dirty rectangles
  // (FBufferRects) only their union is cleared and the objects overlapping it are
  // drawn; otherwise everything is drawn. The scaled copy goes through a second,
  // window-sized buffer (FBufferOut); a larger client restarts with a full redraw.
  // Not fitted: scales 1, everything drawn at the scroll position, copied 1:1.
  // Stores the time between the last two paints in fLastDrawingTime.
  void PaintFitted(QPainter& aPainter, QSize aClient, const QRect& aRepaint);
  // The same into a bitmap: the window picture lands at aTarget's origin (the
  // target is grown to aClient when smaller). For tests and painter-less hosts.
  void PaintFitted(TBitmap32& aTarget, QSize aClient, const QRect& aRepaint);
  // Fire while painting for the window: FOnBackground before the objects are
  // drawn, FOnForeground after the selection marks.
  TDrawerPaintEvent FOnBackground;
  TDrawerPaintEvent FOnForeground;
  // The window-sized picture of the last paint (nullptr before the first fitted paint).
  const TBitmap32* BufferOut() const { return FBufferOut.get(); }

  // Picture lookup: the picture the document embeds, else the file an absolute
  // name names (sized loads), else FOnImageBuffer; never the working folder.
  bool GetImageBuffer(TDrawObject* aItem, TBitmap32& aBuffer);
  bool GetImageBuffer(const QString& aImageName, TBitmap32& aBuffer);
  bool GetImageBuffer(const QString& aImageName, QSize aSize, TBitmap32& aBuffer);
  bool GetImageBuffer(const QString& aImageName, TDrawObject* aItem, TBitmap32& aBuffer);
  // The cached picture of that name (set to blending); false when missing or empty.
  bool GetImageCachedBuffer(const QString& aImageBufferName, TBitmap32*& aBuffer);
  // Stores a copy under the name (the oldest of 33 goes); returns the stored copy.
  TBitmap32* SetImageCachedBuffer(const QString& aImageBufferName, const TBitmap32& aBuffer);

protected:
  TDrawList FDrawList{this, true};
  TDrawList FSelection{this, false};
  TFontStyleList FFontStyles;
  std::vector<std::pair<QString, std::unique_ptr<TBitmap32>>> FImagesBuffer;

  int FInnerWidth = 1024, FInnerHeight = 1024;
  bool FFitToSize = false;
  int FScrollLeft = 0, FScrollTop = 0;
  int FUpdateCount = 0;
  bool FEditing = false;
  int FEditingLayer = 0;
  bool FEditingLayerRequired = false;
  TDrawObject* FMouseItem = nullptr;
  TDrawObject* fOtherFocusedItem = nullptr;

  // Drops every reference the canvas keeps to aItem except the document list's.
  void UnlinkItem(TDrawObject* aItem);
  void FireEditing();
  void FireChange();

  std::unique_ptr<TBitmap32> FBuffer;
  std::unique_ptr<TBitmap32> FBufferOut; // window-sized scaled copy, opaque
  qint64 fLastDrawingTick = 0;           // ms on a monotonic clock, 0 = not painted yet
  // The buffer holds a whole screen picture of the sheet, so dirty rectangles
  // may be patched into it (an off-screen render or a resize of the buffer
  // overwrites it).
  bool fBufferComplete = false;

  // Hooks of the window painting, drawn by the mouse editing code
  // (ruzoza_drawer_marks.cpp):
  // the selection marks, drawn into the buffer after the objects (document units);
  virtual void DrawSelectionMarks(TBitmap32& ABuffer);
  // the editing guides and the rubber band, drawn over the window picture
  // (window coordinates, only aRepaint needs to be touched);
  virtual void DrawEditingOverlay(TBitmap32& aWindow, const QRect& aRepaint);
  // true while the user drags with the mouse (button down, moved more than 2
  // pixels): such paints are drawn fast, without the quality mode.
  virtual bool IsDragging() const;

  // -- mouse editing state (ruzoza_drawer_mouse.cpp) --
  // Milliseconds of a monotonic clock; clicks before FMouseProcessed are ignored.
  virtual qint64 GetTickCount() const;
  void IgnoreClicks(int aMilliseconds);
  bool ClicksIgnored() const;
  QPoint SnapPoint(const QPoint& aPoint) const;
  void InvalidateSelectionRect();
  // The union of the visible selected objects' ScreenRects at scroll (0, 0).
  QRect SelectionScreenRect() const;
  // The union of the visible selected objects' rectangles, document units.
  QRectF SelectionItemsRect() const;
  // A drag on an edge or corner of the selection (FMouseDownResize) reached p.
  void ResizeByMouse(TShiftState Shift, const QPoint& p);
  bool ResizeKeepingProportions(const QPoint& p, bool bLeft, bool bTop);
  void SelectOnly(TDrawObject* aItem);
  bool TakeRubberBand(TShiftState Shift);

  std::optional<QPoint> FMousePosition;
  std::optional<QPoint> FMouseDownPosition;
  std::optional<QPoint> FMouseFirstPosition;
  std::optional<QPoint> FMouseScrolling;
  std::optional<QPoint> FSelectionStart, FSelectionEnd;
  QPoint FLastMousePosition;
  TDrawerCursor FMouseDownCursor = TDrawerCursor::Default;
  // The edge or corner being resized, as on a numeric keypad: 0 none, 2 bottom,
  // 4 left, 6 right, 8 top; corners 1 bottom-left, 3 bottom-right, 7 top-left,
  // 9 top-right.
  int FMouseDownResize = 0;
  // The selection's rectangle when the current resize began; a corner drag with
  // Shift keeps its proportions.
  QRectF FResizeStartRect;
  TMovingStyle FMouseDefinedMovingStyle = msUnknown;
  bool FAnyItemsMoved = false;
  // The press itself selected or toggled an object, so its release is no click.
  bool FMouseDownHandled = false;
  qint64 FMouseProcessed = 0;
  bool FDisplayEditing1Lines = false;
  bool FDisplayEditing2Lines = false;
  bool fSnapGrid = true;
  bool FNeedMouseItemRefresh = true;

private:
  // Paints the window picture for aClient and returns the bitmap holding it
  // (window coordinates from its origin) with the area that was refreshed.
  const TBitmap32& PaintWindow(QSize aClient, const QRect& aRepaint, QRect& aArea);
  // DrawIcon of the given document area.
  void DrawIconArea(TBitmap32& aBitmap, const QRect& aArea, TColor32 aBackgroundColor,
                    bool bNicePainting);
  bool LookupImage(const QString& aImageName, TDrawObject* aItem, QSize aSize, TBitmap32& aBuffer);
  // Draws the sheet rendered in the buffer over the whole of aTarget, blended,
  // through aResampler; the buffer gets its own resampler back afterwards.
  void DrawBufferOnto(TBitmap32& aTarget, QStringView aResampler);
  // The resampler for the paint's quality: linear for output, the box filter
  // for a good screen paint, nearest for a fast one.
  const char* QualityResamplerName() const;
  // The buffer's own: the box filter unless the sheet is fitted to the window.
  const char* BufferResamplerName() const;

  TDrawerHost FNullHost;
  TDrawerHost* FHost = &FNullHost;
};
