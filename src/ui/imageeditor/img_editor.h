// TfImgEditor: the modal window "Úprava obrázku" in which the user retouches one
// picture: brushes, selections, filters, layers, lines, cropping, flipping and
// pasting. The editing itself lives in TImgDocument (src/imaging); this window
// shows it at a zoom, turns the pointer and keys into document calls and keeps
// the panels (tools, filters, layers) in step.
//
// A picture file with more pixels than the program takes is named so and
// offered reduced to the largest size it takes (the file stays as it was).
//
// "Oříznout na obličej" finds the faces of the picture and crops round one to
// the proportions of the frame the picture is for (3 : 4 unless the caller
// names them); with several faces the user clicks the one to keep.
//
// Entry points: EditImage edits a bitmap in place and returns true when the user
// closed with "Uložit"; EditImageFile edits a picture file as the program's only
// window; CreateNewImage asks for a size, edits a new white picture and writes it
// as PNG when the user chose a file for it.
//
// Unsaved edits are never dropped without a word: closing the window (its close
// button, Alt+X, or "Zavřít" of the program's only window) with edits not yet
// handed back or written to a file asks whether to save them ("Ano" saves, "Ne"
// discards, "Storno" or closing the question keeps the window open). Only the
// button "Storno" (close without saving) discards without asking.
#pragma once

#include "imaging/img_document.h"
#include "imaging/img_preview.h"
#include "imaging/img_view_buffer.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <array>
#include <memory>
#include <vector>

class TfImgView;
class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QToolButton;
class QDragEnterEvent;
class QDropEvent;
class TfControlPanel;
class TfLayers;
class TNiceButtonsPanel;
class TNiceSlider;

// The paint area: the composed picture at the editor's zoom, the selection
// outline, line handles and the floating picture.
class TImgPaintBox : public QWidget {
public:
  explicit TImgPaintBox(class TfImgEditor& aEditor);

protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

private:
  TfImgEditor& fEditor;
};

// The preview in the filter panel: the whole picture with its filters and a
// frame round the part the paint area shows; pressing or dragging in it moves
// that part there. The wheel zooms it (0.25 ... 100 times the fitted size,
// gliding towards the target); zoomed in, it shows the surroundings of the part
// the paint area shows.
class TImgPreview : public QWidget {
public:
  explicit TImgPreview(class TfImgEditor& aEditor);
  void SetPicture(const QImage& aImage);
  double Scaling() const { return fScaling; }
  void SetScaling(double aScaling);
  // The factor of the picture's size the preview wants to be rendered at.
  double WantedScale() const;

protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

private:
  double FitFactor() const;
  QPointF Centre() const;
  QPointF ToWidget(QPointF aPicturePoint) const;
  void MoveView(QPointF aPos);
  TfImgEditor& fEditor;
  QImage fImage;
  double fScaling = 1, fDestScaling = 1;
  QPointF fCentre;
  QTimer tmrZoom;
};

class TfImgEditor : public QDialog {
public:
  // The tools of the tool bar.
  enum TTool {
    itSelection,
    itCircle,
    itSquare,
    itClear,
    itFilling,
    itPicker,
    itLine,
    itRepair, // marks a scratch; let go, the marks are filled from their surroundings
  };

  explicit TfImgEditor(QWidget* aParent);
  ~TfImgEditor() override;

  // aFrameAspect: width / height of the frame the picture fills (0: 3 : 4).
  static bool EditImage(TBitmap32& aBitmap, QString& aFileName, QWidget* aParent,
                        double aFrameAspect = 0);
  static bool EditImageFile(const QString& aFileName);
  static bool CreateNewImage(QWidget* aParent);

  TImgDocument& Document() { return fDoc; }
  void SetSource(TBitmap32* aBitmap);
  bool LoadFile(const QString& aFileName);
  QString SourceFileName() const { return fSourceFileName; }
  void SetSourceFileName(const QString& aName);
  // The "Uložit" button reads "Zavřít" and "Storno" is hidden.
  void SetStandalone();

  double Scaling() const { return fDoc.Zoom; }
  void SetScaling(double aZoom);
  void ZoomFit();
  void SetTool(TTool aTool, int aSize, int aShape = -1);
  TTool Tool() const { return fTool; }
  // Slider of a filter by its caption order: 0 "Výplň barvou" ... 10 "Originál",
  // then 11 "Světlejší / tmavší", 12 "Kontrast", 13 "Automaticky vyrovnat",
  // 14 "Rozostření".
  static constexpr int kFilterCount = 15;
  TNiceSlider* FilterSlider(int aIndex) const { return fSliders[size_t(aIndex)]; }
  void ApplyFilters();
  void ResetFilters();
  void Undo();
  void Redo();
  // "Uložit": bakes the filters and closes with OK. When lines or visible
  // layers change the picture, asks whether they go into it. As the program's
  // only window ("Zavřít") it first asks about unsaved edits.
  bool Save();
  // Edits since the picture was set or last written to a file (pending
  // filters and a floating picture count).
  bool HasUnsavedEdits() const;
  // Closing (the window's close button, Alt+X): asks about unsaved edits first.
  void reject() override;
  bool SaveToFile(const QString& aFileName);
  // A picture file with more pixels than the program takes, reduced to the
  // largest size it takes once the user agrees; false (and a message unless
  // the user said no) otherwise, also for a file that is not too large.
  bool ReadReducedPicture(const QString& aFileName, TBitmap32& aPicture);
  // "Oříznout na obličej": crops round the only face found, or shows the
  // faces to choose from (FacesToChoose) when there are several. False when
  // nothing was cropped (no face: a message says so).
  bool CropToFace();
  const std::vector<QRect>& FacesToChoose() const { return fFaces; }
  // Crops round the face shown at aPos (picture pixels); false when none is.
  bool ChooseFace(QPointF aPos);
  void SetFrameAspect(double aAspect);
  TfLayers* LayersWindow(bool bShow);
  TfControlPanel* ControlPanel(bool bShow);
  // Pastes a picture file as the floating picture centred on aAt (picture
  // pixels; the picture's centre when outside), into a new layer captioned with
  // the file's name when the layers window is open. False when it cannot be read.
  bool DropPicture(const QString& aFileName, QPointF aAt);
  // Pastes aPicture as the floating picture centred on aAt, as DropPicture.
  bool PastePictureAt(const TBitmap32& aPicture, QPointF aAt, const QString& aCaption);
  // "Zkopírovat výběr do okna": the selection (or the floating picture) in a
  // picture window of its own; dragged back over the picture it returns.
  void CopyToWindow();
  // The picture window opened last by CopyToWindow (null when none or closed).
  TfImgView* LastPictureWindow() const;
  // The part of the picture the paint area shows, in picture pixels.
  QRectF VisiblePart() const;
  // Scrolls so that the picture point aCentre is in the middle of the paint area.
  void CentreOn(QPointF aCentre);

  // "Získat barvu z obrazovky": the brush takes the colour of the screen at
  // aGlobal (the picture's pixel there when the screen cannot be read) and
  // the tool goes back to a brush. False when no colour was found.
  bool PickScreenColor(QPoint aGlobal);

  // The display buffer was invalidated (repaint after a quiet 20 ms).
  void InvalidatePicture();
  // Whether the tool bar shows the compact selection button and "▼" instead of
  // the seven shape buttons (it does when less than 150 pixels remain for them).
  bool CompactSelectionButtons() const;
  void RelayoutToolBar();
  // The preview is made anew after a quiet 400 ms.
  void RequestPreview();
  // The preview's newest picture has arrived (tests wait for it).
  quint64 PreviewTicket() const { return fPreviewShown; }

private:
  friend class TImgPaintBox;

  void BuildTools(class QHBoxLayout* aBar, class QHBoxLayout* aBar2);
  void BuildMenu();
  QWidget* BuildFilterPanel();
  QAction* AddAction(QMenu* aMenu, const QString& aCaption, QKeySequence aKey,
                     std::function<void()> aWork);
  void UpdateCaption();
  void SizeWindow();
  void UpdateButtons();
  void FiltersChanged();
  void RebuildBuffer();
  // The pixels, lines or layers changed (not only the filters or the selection).
  void PictureChanged();
  void ShowInfo(const QString& aText);
  void ChooseColor();
  void NewPicture();
  void LoadDialog();
  // True when the picture was written to the chosen file.
  bool SaveDialog();
  // The window after a change of the picture's size, layers or filter values
  // (a crop, its undo or redo).
  void AfterWholeChange();
  void SyncFilterSliders();
  // Asks about unsaved edits before the window closes; true when it may close
  // (after saving them when the user chose so).
  bool MayClose();
  void Paste(bool bTransparent);
  void Copy(bool bCut);
  void CutOut(bool bClearBase);
  void CropToSelection();
  // Fills the repair stroke's marks or the selection from their surroundings.
  void RepairMarked();
  void RepairSelection();
  void RequestLayer(int aCode, const QString& aCaption = {});
  void PlaceFloating();
  QRect FloatingRect() const;
  int BrushSize() const;

  // Pointer handling (img_editor_tools.cpp), positions in picture pixels.
  void PointerDown(QPointF aPos, Qt::MouseButton aButton, Qt::KeyboardModifiers aMods);
  void PointerMove(QPointF aPos, Qt::MouseButtons aButtons, Qt::KeyboardModifiers aMods);
  void PointerUp(QPointF aPos, Qt::MouseButton aButton);
  void PointerDoubleClick(QPointF aPos);
  void Wheel(QPointF aPos, int aDelta, Qt::KeyboardModifiers aMods);
  void SelectionDrag(QPointF aPos, Qt::KeyboardModifiers aMods);
  void Stamp(QPointF aPos, Qt::KeyboardModifiers aMods, bool bFirst);
  void LineStep(QPointF aPos);
  void ResetToolState();

  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

  // Panels (img_editor_panels.cpp).
  QWidget* BuildPalette();
  void RecolourPalette();
  void BuildActionPanel();
  void UpdateActionPanel();
  void UpdatePreview();
  void SetColor(TColor32 aRGB);
  void RefreshAfterEdit();
  // Stores the undo step of line changes that have not rested yet.
  void StorePendingLineUndo();

  TImgDocument fDoc;
  QString fSourceFileName;
  quint64 fEdits = 0, fSavedEdits = 0; // PictureChanged calls, all and at the last save
  TTool fTool = itSelection;
  int fToolSize = 1;
  int fSelectionShape = 0; // 0 rectangle ... 6 ellipse from the centre
  TImgViewBuffer fView;
  TBitmap32 fComposed; // the display: at the zoom when below 1, filters included
  bool fComposedValid = false;

  // Pointer state.
  bool fDown = false;
  QPointF fDownPos, fLastPos, fLastStampPos, fLastMagic{-1e9, -1e9};
  int fMovingPoint = -1;
  bool fMovingSelection = false;
  bool fPolygonMode = false;
  QElapsedTimer fLastStamp;
  TDrawing* fCreatingDrawing = nullptr;
  QPointF fMouse;
  QPointF fFloatCentre;
  double fFloatScale = 1.0;
  bool fFloatCropped = false;
  QElapsedTimer fLastAction;

  QScrollArea* sbPicture = nullptr;
  TImgPaintBox* pbxPicture = nullptr;
  QPointer<TfImgView> fLastView;
  QToolButton* bSave = nullptr;
  bool fStandalone = false;
  QToolButton* bCancel = nullptr;
  QToolButton* bUndo = nullptr;
  QToolButton* bRedo = nullptr;
  QToolButton* bColor = nullptr;
  QList<QToolButton*> fToolButtons;
  QList<QToolButton*> fShapeButtons;
  QToolButton* bCreateSelection = nullptr;
  QToolButton* bNextShape = nullptr;
  class QHBoxLayout* fToolBar = nullptr;
  QToolButton* bApply = nullptr;
  TNiceSlider* nsAlpha = nullptr;
  QWidget* panFilters = nullptr;
  QWidget* panPalette = nullptr;
  QWidget* panTools2 = nullptr;
  TNiceButtonsPanel* fPalette = nullptr;
  int fPaletteOffset = 0;
  TNiceButtonsPanel* fActions = nullptr;
  TImgPreview* fPreview = nullptr;
  std::unique_ptr<TImgPreviewJobs> fPreviewJobs;
  quint64 fPreviewShown = 0;
  QPointer<TfControlPanel> fControlPanel;
  QTimer tmrPreview, tmrActions;
  QMenu* popMenu = nullptr;
  std::array<TNiceSlider*, kFilterCount> fSliders{};
  QPointer<TfLayers> fLayers;
  QTimer tmrInvalidate, tmrInvalidateFilters, tmrFilter, tmrInfo, tmrStoreUndoDrawing, tmrToolBar;
  int fBlink = 0;
  bool fPlaced = false;
  QString fPbxInfoText;
  std::vector<QRect> fFaces; // found faces waiting for the user's choice
  double fFrameAspect;
};
