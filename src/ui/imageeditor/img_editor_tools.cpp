// TfImgEditor: the pointer over the picture. Selection shapes, brushes, the fill,
// the colour picker, the line tool and the floating picture.
#include "ui/imageeditor/img_editor.h"

#include "ui/controls/nice_slider.h"
#include "ui/imageeditor/control_panel.h"
#include "ui/imageeditor/screen_color.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace {

// Ctrl, Shift or Alt each set the shaping flag passed to SetRectangle and SetEllipse.
bool Shaping(Qt::KeyboardModifiers aMods) {
  return aMods & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
}

} // namespace

// A negative aShape keeps the current selection shape. The shape button's text becomes the caption
// of bCreateSelection.
void TfImgEditor::SetTool(TTool aTool, int aSize, int aShape) {
  fTool = aTool;
  fToolSize = aSize;
  if (aShape >= 0) fSelectionShape = aShape;
  if (bCreateSelection) {
    bCreateSelection->setText(fShapeButtons[fSelectionShape]->text());
    bCreateSelection->setChecked(aTool == itSelection);
    if (aTool == itSelection) fShapeButtons[fSelectionShape]->setChecked(true);
  }
  fDoc.SelectionMode = aTool == itSelection;
  // ResetToolState releases a grab held by pbxPicture, so it must run before the picker's
  // grabMouse below.
  ResetToolState();
  pbxPicture->setCursor(aTool == itPicker ? Qt::CrossCursor : Qt::ArrowCursor);
  // The next click anywhere on the screen picks its colour, also outside
  // this window.
  if (aTool == itPicker && pbxPicture->isVisible()) {
    pbxPicture->grabMouse(Qt::CrossCursor);
    ShowInfo(QStringLiteral("Klikněte kamkoli na obrazovku"));
  }
  InvalidatePicture();
}

bool TfImgEditor::PickScreenColor(QPoint aGlobal) {
  // The grab is released first, so later clicks reach their widgets normally.
  if (QWidget::mouseGrabber() == pbxPicture) pbxPicture->releaseMouse();
  std::optional<QColor> color = ScreenColorAt(aGlobal);
  if (!color) {
    // Where the screen cannot be read, the picture under the pointer still can.
    const QPoint p = (QPointF(pbxPicture->mapFromGlobal(aGlobal)) / fDoc.Zoom).toPoint();
    if (!fDoc.HasPicture() || !fDoc.Current().BoundsRect().contains(p)) {
      ShowInfo(QStringLiteral("Barvu obrazovky nelze zjistit"));
      return false;
    }
    color = QColor::fromRgba(fDoc.Current().Pixel(p.x(), p.y()));
  }
  // The alpha is dropped here and SetColor makes the colour opaque. After a pick the tool becomes
  // the square brush of size 3.
  SetColor(color->rgb() & 0x00FFFFFFu);
  SetTool(itSquare, 3);
  return true;
}

int TfImgEditor::BrushSize() const {
  // The control panel's "Velikost" stands in for the larger sizes while it is set.
  if (fControlPanel && fControlPanel->isVisible() && fControlPanel->BrushSize() > 0) {
    // Example: a panel size of 50 gives the line tool 50 / 25 + 1 = 3. A square of fToolSize 5
    // gets 50; sizes 3 and below keep their own value.
    if (fTool == itLine) return fControlPanel->BrushSize() / 25 + 1;
    if (fToolSize > 3) return fControlPanel->BrushSize();
  }
  return fToolSize;
}

void TfImgEditor::ResetToolState() {
  if (QWidget::mouseGrabber() == pbxPicture) pbxPicture->releaseMouse();
  fDown = false;
  // This clears a grabbed handle, a whole-selection move, an unfinished polygon and the line being
  // built, so the next press starts fresh.
  fMovingPoint = -1;
  fMovingSelection = false;
  fPolygonMode = false;
  fCreatingDrawing = nullptr;
  fDoc.EndStroke();
  fDoc.DropRepairMarks();
  if (!fFaces.empty()) {
    fFaces.clear();
    fPbxInfoText.clear();
  }
}

void TfImgEditor::PointerDown(QPointF aPos, Qt::MouseButton aButton, Qt::KeyboardModifiers aMods) {
  if (!fDoc.HasPicture()) return;
  fMouse = aPos;
  if (!fFaces.empty()) {
    // Choosing among the faces found: a left click picks one, a right click
    // gives the choice up.
    if (aButton == Qt::LeftButton)
      ChooseFace(aPos);
    else
      ResetToolState();
    InvalidatePicture();
    return;
  }
  // A right click works through the first case that applies: place or drop the floating picture,
  // end the polygon, clear the selection with an undo step, or else open the menu after 300 ms at
  // the cursor position read now.
  if (aButton == Qt::RightButton) {
    if (fDoc.Floating()) {
      // A floating picture that was not cut out stays when right-clicked on itself; only the tool
      // state is reset.
      if (!FloatingRect().contains(aPos.toPoint()) || fFloatCropped) {
        if (fFloatCropped)
          PlaceFloating();
        else
          fDoc.DropFloating();
      }
    } else if (fPolygonMode) {
      fPolygonMode = false;
    } else if (fDoc.Selection().Exists()) {
      fDoc.StoreSelectionUndo();
      fDoc.Selection().Clear();
      fComposedValid = false;
    } else {
      const QPoint at = QCursor::pos();
      QTimer::singleShot(300, this, [this, at] { popMenu->popup(at); });
    }
    ResetToolState();
    UpdateButtons();
    InvalidatePicture();
    return;
  }
  if (aButton != Qt::LeftButton) return;
  fDown = true;
  fDownPos = fLastPos = aPos;
  if (fDoc.Floating()) {
    // A click on the floating picture places it, but not within 400 ms of the last action.
    // Clearing fDown keeps the following moves from dragging it.
    if (FloatingRect().contains(aPos.toPoint()) && fLastAction.elapsed() >= 400) {
      PlaceFloating();
      fDown = false;
    }
    return;
  }
  switch (fTool) {
  case itSelection: {
    TImgSelection& s = fDoc.Selection();
    // The grab radius is 5 display pixels for a rectangle and 20 otherwise, converted to picture
    // pixels. Example: zoom 2 gives 2.5 or 10. Zooms below 0.25 count as 0.25, capping the radius
    // at 20 or 80.
    const double radius = (s.Type() == pstRectangle ? 5.0 : 20.0) / std::max(fDoc.Zoom, 0.25);
    if (s.Exists() && !fPolygonMode) {
      fMovingPoint = s.NearestPoint(aPos, radius);
      if (fMovingPoint >= 0) {
        fDoc.StoreSelectionUndo();
        return;
      }
      const TBitmap32* mask = fDoc.SelectionMask();
      const QPoint p = aPos.toPoint();
      // Inside a free selection's mask, a press moves the whole selection, except with shapes 4
      // and 5, where a click inside selects further.
      if (s.Type() == pstFree && mask && mask->BoundsRect().contains(p) &&
          AlphaComponent(mask->Pixel(p.x(), p.y())) >= 1 && fSelectionShape != 4 &&
          fSelectionShape != 5) {
        fDoc.StoreSelectionUndo();
        fMovingSelection = true;
        return;
      }
    }
    // For the polygon (shape 2), the first click creates two points one pixel apart and enters
    // polygon mode. Later clicks move a point within 24 display pixels (1128 with Ctrl) or insert
    // one at index size - 1.
    if (fSelectionShape == 2) {
      if (fPolygonMode) {
        const int near =
            s.NearestPoint(aPos, (aMods & Qt::ControlModifier ? 1128 : 24) / fDoc.Zoom);
        if (near >= 0) {
          fMovingPoint = near;
          s.MovePoint(near, aPos);
        } else {
          s.InsertPoint(int(s.Points().size()) - 1, aPos);
        }
      } else {
        fDoc.StoreSelectionUndo();
        s.SetPoints({aPos - QPointF(1, 1), aPos}, pstFree);
        fPolygonMode = true;
      }
    } else if (fSelectionShape == 3) {
      fDoc.StoreSelectionUndo();
      s.SetPoints({aPos, aPos + QPointF(1, 0)}, pstFree);
    } else if (fSelectionShape == 4 || fSelectionShape == 5) {
      fDoc.StoreSelectionUndo();
      TBitmap32 composed;
      fDoc.Compose(composed, false);
      const bool done = fSelectionShape == 4
                            ? s.RaySelection(composed, aPos, fLastMagic, fDoc.BrushAlpha,
                                             aMods & Qt::ControlModifier, fDoc.ColorRGB)
                            : s.FillSelection(composed, aPos, fLastMagic, fDoc.BrushAlpha);
      if (done) fLastMagic = aPos;
    } else {
      // The rectangle and ellipse shapes only store the undo step here; SelectionDrag then shapes
      // them.
      fDoc.StoreSelectionUndo();
    }
    // With any filter on, a changed selection makes the composed picture stale.
    fComposedValid = fComposedValid && !fDoc.Filters.Any();
    UpdateButtons();
    InvalidatePicture();
    return;
  }
  case itLine:
    LineStep(aPos);
    UpdateButtons();
    return;
  case itFilling:
    // The fill acts on the press only, and the stroke is ended at once.
    fDoc.FloodFill(aPos.toPoint());
    fDoc.EndStroke();
    PictureChanged();
    UpdateButtons();
    InvalidatePicture();
    return;
  case itPicker:
    // The colour is taken where the button is let go (TImgPaintBox).
    return;
  default:
    // bFirst skips the time spacing, so every stroke starts exactly at the press.
    Stamp(aPos, aMods, true);
    return;
  }
}

void TfImgEditor::PointerMove(QPointF aPos, Qt::MouseButtons aButtons,
                              Qt::KeyboardModifiers aMods) {
  fMouse = aPos;
  if (!fDoc.HasPicture()) return;
  // A floating picture that was not cut out follows the pointer with no button held; a cut-out one
  // moves only by dragging, by the pointer's change since the last event.
  if (fDoc.Floating() && !fFloatCropped) {
    fFloatCentre = aPos;
    InvalidatePicture();
    return;
  }
  if (fTool == itLine) {
    // The hand over a point that a press would grab (10 display pixels).
    TBitmap32* owner = &fDoc.Current();
    TDrawing* near = nullptr;
    const double z = fDoc.Zoom;
    // The point, width and height are scaled to display units here, unlike in LineStep, which
    // passes picture units.
    const int index = fDoc.Drawings().FindPointIndex(owner, aPos * z, owner->Width() * z,
                                                     owner->Height() * z, near);
    pbxPicture->setCursor(index >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    InvalidatePicture();
  }
  if (!fDown || !(aButtons & Qt::LeftButton)) {
    // While a polygon is open, the picture is repainted on each move even with no button held.
    if (fPolygonMode && fDoc.Selection().Exists()) InvalidatePicture();
    return;
  }
  if (fDoc.Floating()) {
    fFloatCentre += aPos - fLastPos;
    fLastPos = aPos;
    InvalidatePicture();
    return;
  }
  switch (fTool) {
  case itSelection:
    SelectionDrag(aPos, aMods);
    break;
  case itLine:
    LineStep(aPos);
    break;
  case itFilling:
  case itPicker:
    break;
  default:
    Stamp(aPos, aMods, false);
    break;
  }
  // fLastPos is updated only after the dispatch, because MoveBy in SelectionDrag needs the
  // previous position.
  fLastPos = aPos;
}

void TfImgEditor::SelectionDrag(QPointF aPos, Qt::KeyboardModifiers aMods) {
  TImgSelection& s = fDoc.Selection();
  // A grabbed handle takes precedence over moving the whole selection, which takes precedence over
  // reshaping.
  if (fMovingPoint >= 0) {
    s.MovePoint(fMovingPoint, aPos);
  } else if (fMovingSelection) {
    s.MoveBy(aPos - fLastPos);
  } else {
    switch (fSelectionShape) {
    case 0:
      s.SetRectangle(fDownPos, aPos, Shaping(aMods));
      break;
    case 1:
    case 6:
      // Shapes 1 and 6 both build an ellipse; the third argument is true only for 6.
      s.SetEllipse(fDownPos, aPos, fSelectionShape == 6, Shaping(aMods));
      break;
    case 3: {
      QList<QPointF> points = s.Points();
      // With Ctrl, the last point follows the pointer. Otherwise a point is added once the pointer
      // is more than 12 display pixels from the last one; at zoom 0.5 that is 24 picture pixels.
      if (aMods & Qt::ControlModifier) {
        s.MovePoint(int(points.size()) - 1, aPos);
      } else if (!points.isEmpty() && std::hypot(points.last().x() - aPos.x(),
                                                 points.last().y() - aPos.y()) > 12 / fDoc.Zoom) {
        s.InsertPoint(int(points.size()) - 1, aPos);
      }
      break;
    }
    case 5:
      // Each fill needs the whole picture composed, so during a drag it runs at most every 400 ms.
      if (fLastAction.elapsed() >= 400) {
        TBitmap32 composed;
        fDoc.Compose(composed, false);
        if (s.FillSelection(composed, aPos, fLastMagic, fDoc.BrushAlpha)) fLastMagic = aPos;
        fLastAction.restart();
      }
      break;
    default:
      break;
    }
  }
  // Example: a 100x50 rectangle at (10,20) shows "10 x 20 -> 110 x 70 | 100 x 50 | 111.8 px", the
  // last figure being its diagonal.
  const QRect r = s.BoundsRect();
  if (!r.isNull())
    ShowInfo(QStringLiteral("%1 x %2 -> %3 x %4 | %5 x %6 | %7 px")
                 .arg(r.left())
                 .arg(r.top())
                 .arg(r.right() + 1)
                 .arg(r.bottom() + 1)
                 .arg(r.width())
                 .arg(r.height())
                 .arg(std::hypot(r.width(), r.height()), 0, 'f', 1));
  if (fDoc.Filters.Any()) fComposedValid = false;
  InvalidatePicture();
}

void TfImgEditor::Stamp(QPointF aPos, Qt::KeyboardModifiers aMods, bool bFirst) {
  const int size = BrushSize();
  // Stamps are spaced in time ("Krokování (ms)" of the control panel, else by the
  // brush width); the skipped pointer positions are covered by the stamps laid
  // between the last stamped position and this one below.
  const qint64 spacing =
      fControlPanel && fControlPanel->isVisible() ? fControlPanel->StepMs() : (2 * size + 1) / 8;
  if (!bFirst && !(aMods & Qt::ControlModifier) && fLastStamp.elapsed() < spacing) return;
  fLastStamp.restart();
  const int alpha = fDoc.BrushAlpha;
  // Shift lowers the alpha to a quarter for this stamp only (200 becomes 50, and 7 or below
  // becomes 1); the old value is restored after the loop.
  if (aMods & Qt::ShiftModifier) fDoc.BrushAlpha = alpha <= 7 ? 1 : alpha / 4;
  // Stamps between two pointer positions, so a fast stroke stays closed.
  const QPointF from = bFirst ? aPos : fLastStampPos;
  fLastStampPos = aPos;
  const double distance = std::hypot(aPos.x() - from.x(), aPos.y() - from.y());
  // Stamps are spaced by half the brush width. Example: size 10 over a distance of 23 gives 4
  // stamps at 25%, 50%, 75% and 100%. A first stamp has zero distance, so it makes one stamp at
  // aPos.
  const int steps = std::max(1, int(distance / std::max(1.0, size / 2.0)));
  QRect touched;
  for (int i = 1; i <= steps; ++i) {
    const QPointF at = from + (aPos - from) * (double(i) / steps);
    // The 2 extra pixels of margin make sure the area repainted covers each stamp's edge.
    touched = touched.united(TImgDocument::BrushRect(at, size + 2));
    switch (fTool) {
    case itCircle:
      fDoc.StampCircle(at, size);
      break;
    case itSquare:
      fDoc.StampSquare(at, size);
      break;
    case itClear:
      fDoc.StampOriginal(at, size);
      break;
    case itRepair:
      fDoc.MarkRepair(at, size);
      break;
    default:
      break;
    }
  }
  fDoc.BrushAlpha = alpha;
  // The repair marks are drawn over the display; the picture is as it was.
  if (fTool == itRepair) {
    // The marks are repaired in PointerUp through RepairMarked.
    InvalidatePicture();
    return;
  }
  // Only the stamped part of the display is made anew.
  fView.InvalidateRect(touched);
  fComposedValid = false;
  UpdateButtons();
  InvalidatePicture();
}

void TfImgEditor::LineStep(QPointF aPos) {
  TBitmap32* owner = &fDoc.Current();
  const double w = owner->Width(), h = owner->Height();
  TDrawing* found = nullptr;
  // The search here is in picture units, against the current layer.
  const int index = fDoc.Drawings().FindPointIndex(owner, aPos, w, h, found);
  // While a line is being built, dragging one of its own points moves it, a click on an empty spot
  // adds a point with the current colour and size, and a point of another drawing is ignored.
  if (fCreatingDrawing) {
    if (found == fCreatingDrawing) {
      fCreatingDrawing->SetWorldPoint(index, aPos);
    } else if (!found) {
      fCreatingDrawing->SetMasterColor(fDoc.ColorRGB | 0xFF000000u);
      fCreatingDrawing->SetMasterSize(BrushSize());
      fCreatingDrawing->AddWorldPoint(aPos.x(), aPos.y());
    }
  } else if (found) {
    fCreatingDrawing = found;
    found->SetWorldPoint(index, aPos);
  } else {
    auto line = std::make_unique<TDrawingLine>(owner);
    line->SetMasterAlpha(uint8_t(std::clamp(fDoc.BrushAlpha, 1, 255)));
    line->SetMasterColor(fDoc.ColorRGB | 0xFF000000u);
    fCreatingDrawing = fDoc.Drawings().AddDrawing(std::move(line));
    fCreatingDrawing->SetMasterSize(BrushSize());
    fCreatingDrawing->AddWorldPoint(aPos.x(), aPos.y());
  }
  InvalidatePicture();
}

void TfImgEditor::PointerUp(QPointF aPos, Qt::MouseButton aButton) {
  if (aButton != Qt::LeftButton) return;
  // fCreatingDrawing is kept, so the next clicks extend the same line until ResetToolState clears
  // it.
  fDown = false;
  fMovingPoint = -1;
  fMovingSelection = false;
  fDoc.EndStroke();
  if (fTool == itRepair) RepairMarked();
  fLastAction.restart();
  UpdateButtons();
  // UpdateActionPanel hides the panel while fDown is set; this restart re-places it 40 ms after
  // the release.
  tmrActions.start();
}

void TfImgEditor::PointerDoubleClick(QPointF aPos) {
  if (fDoc.Floating()) {
    PlaceFloating();
    return;
  }
  TImgSelection& s = fDoc.Selection();
  if (fDoc.SelectionMode && s.Exists() && s.Type() == pstFree && !fPolygonMode) {
    // A double click on a point of a free outline takes the point away.
    const int point = s.NearestPoint(aPos, 20.0 / std::max(fDoc.Zoom, 0.25));
    // At least three points must remain after the deletion.
    if (point >= 0 && s.Points().size() > 3) {
      fDoc.StoreSelectionUndo();
      s.DeletePoint(point);
      fMovingPoint = -1;
      fComposedValid = fComposedValid && !fDoc.Filters.Any();
      InvalidatePicture();
      return;
    }
  }
  const QRect r = s.BoundsRect();
  // A double click on a selection larger than 8x8 pixels cuts it out. In polygon mode it ends the
  // polygon instead.
  if (fDoc.SelectionMode && s.Exists() && r.width() > 8 && r.height() > 8 && !fPolygonMode) {
    CutOut(false);
    return;
  }
  fPolygonMode = false;
}

void TfImgEditor::Wheel(QPointF aPos, int aDelta, Qt::KeyboardModifiers aMods) {
  if (aDelta == 0) return;
  const bool up = aDelta > 0;
  TImgSelection& s = fDoc.Selection();
  // With a selection and no Alt or Ctrl, the wheel reshapes the selection: Shift refines or thins
  // the outline, and no modifier scales it by 2.5% per event.
  if (fDoc.SelectionMode && s.Exists() && !(aMods & Qt::AltModifier) &&
      !(aMods & Qt::ControlModifier)) {
    const QList<QPointF> points = s.Points();
    if (aMods & Qt::ShiftModifier) {
      // Down: a point between every two farther apart than 2; up: every second
      // point dropped.
      QList<QPointF> changed;
      // Refinement works only on 3..1023 points. It adds a midpoint wherever the x and y gaps sum
      // to more than 2, including the closing edge from the last point to the first. Thinning
      // needs at least 8 points and keeps even indices, so 9 points become 5.
      if (!up && points.size() >= 3 && points.size() <= 1023) {
        for (int i = 0; i < points.size(); ++i) {
          changed << points[i];
          const QPointF next = points[(i + 1) % points.size()];
          if (std::abs(next.x() - points[i].x()) + std::abs(next.y() - points[i].y()) > 2)
            changed << (points[i] + next) / 2;
        }
      } else if (up && points.size() >= 8) {
        for (int i = 0; i < points.size(); i += 2) changed << points[i];
      }
      // An outline outside those limits is left as it was, with no repaint.
      if (changed.isEmpty()) return;
      s.SetPoints(changed, pstFree);
    } else {
      s.Scale(up ? 1.025 : 0.975);
    }
    if (fDoc.Filters.Any()) fComposedValid = false;
    InvalidatePicture();
    return;
  }
  if (aMods & Qt::AltModifier) {
    // Alt changes the alpha by 4 per event through the slider.
    nsAlpha->SetValue(nsAlpha->Value() + (up ? 4 : -4));
    return;
  }
  if ((aMods & Qt::ShiftModifier) && fControlPanel && fControlPanel->isVisible()) {
    fControlPanel->ChangeSize(up ? 1 : -1);
    return;
  }
  // The zoom changes by 0.025 per 120 units of delta, with at least one step. Example: a delta of
  // 360 changes it by 0.075.
  SetScaling(fDoc.Zoom + (up ? 0.025 : -0.025) * std::max(1, std::abs(aDelta) / 120));
  ShowInfo(QStringLiteral("%1%").arg(fDoc.Zoom * 100, 0, 'f', 0));
}
