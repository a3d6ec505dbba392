// TItemEditPanel: the " Editace " page of the editor. It shows the properties
// of the selected items of the canvas and writes every change back to all of
// them, lists the layers and the items of the current layer, and holds the
// "Přidat nový:" strip with the add buttons and "Smazat".
//
// What it promises:
// - A field is applied on its delayed change only (a burst of typing is one
//   change of the document, so one undo step); filling the fields from the
//   canvas (FillFromDrawer) raises no change and skips the focused field, so
//   typing is never overwritten.
// - Without a selected item every property field is disabled and empty.
// - Colour and transparency are applied together; a font field follows its
//   style field ("dle šablony" while a style is used).
// - The font dialog goes through ItemEditDialogs(), which tests replace; a
//   cancelled dialog (font, text editor, picture file) changes nothing.
// - A picture chosen "ze souboru" (or a path typed to a file outside the
//   picture folders) is copied into the pictures folder first and the item
//   stores the copy's name (TfParteForm::TakePictureFile).
#pragma once

#include "document/draw_object.h"
#include "document/item_arrangement.h"

#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QPushButton;
class QScrollArea;
class TCustomNiceEditor;
class TCustomRuzozaDrawer;
class TNiceEdit;
class TfParteForm;

// The dialogs the page opens; empty functions fall back to the standard ones.
struct TItemEditDialogs {
  // The font dialog starting at aFont; nothing when cancelled.
  std::function<std::optional<TFont>(QWidget* aParent, const TFont& aFont)> ChooseFont;
};
TItemEditDialogs& ItemEditDialogs();

// Runs aApply with exactly aItems selected (those still in the document), then
// gives the canvas its own selection back. With aItems equal to the current
// selection it just runs aApply.
void ApplyToItems(TCustomRuzozaDrawer& aDrawer, const std::vector<TDrawObject*>& aItems,
                  const std::function<void()>& aApply);
std::vector<TDrawObject*> SelectedItemList(const TCustomRuzozaDrawer& aDrawer);

// Whether the focus is in aWidget or one of its children.
bool FocusWithin(const QWidget* aWidget);
// Sets a field's text without announcing a change.
void FillEdit(TNiceEdit* aEdit, const QString& aText);

class TItemEditPanel : public QWidget {
  Q_OBJECT
public:
  TItemEditPanel(TfParteForm& aForm, QWidget* aParent);

  // Fills the page from the canvas: the lists, the current layer and item,
  // every property field that has not the focus.
  void FillFromDrawer(TCustomRuzozaDrawer& aDrawer);
  // Applies the fields whose delayed change is still pending.
  void CommitPending();
  // The named field of the page (eEditingX ... eEditingAngle, eEditingLayer,
  // eEditingItem), nullptr for an unknown name.
  TNiceEdit* Field(QStringView aName) const;
  QPushButton* DeleteButton() const { return bDelete; }
  // Opens the layer list with the focus in it (adding in layer 0 asks for a layer).
  void AskForLayer();
  // The big fields the quick-edit strip mirrors.
  TNiceEdit* PrimaryField() const { return eEditingPrimary; }
  TNiceEdit* SecondaryField() const { return eEditingSecondary; }
  TNiceEdit* ImageField() const { return eEditingImageName; }
  TNiceEdit* ColorField() const { return eEditingColor; }
  // Applies a field's value to every selected item (also for the quick-edit strip).
  void ApplyField(TNiceEdit* aField);
  // The working fonts: they follow the selected item.
  const TFont& PrimFont() const { return fPrimFont; }
  const TFont& SecFont() const { return fSecFont; }
  // Milliseconds since the last FillFromDrawer (large before the first).
  qint64 MsSinceFill() const { return fLastFill.isValid() ? fLastFill.elapsed() : 1 << 30; }

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  struct TBinding {
    TNiceEdit* Edit = nullptr;
    std::optional<TItemProperty> Property; // none: colour, alpha and the fonts
    // The items selected when the typing began: a change that waits for its
    // delay belongs to them even when the user has meanwhile clicked another.
    std::vector<TDrawObject*> Items;
    bool Armed = false;
    // Applied ahead of its delay (CommitPending); the delayed call then does nothing.
    bool Committed = false;
  };
  TBinding* Binding(TNiceEdit* aEdit);

  TNiceEdit* AddField(const char* aName, const QString& aCaption,
                      std::optional<TItemProperty> aProperty);
  TNiceEdit* AddSpin(const char* aName, const QString& aCaption, TItemProperty aProperty,
                     double aMin, double aMax, bool bPixels);
  void CreateTop();
  void CreateAddStrip();
  void CreateFields();
  void FillField(TNiceEdit* aEdit, const QString& aText);
  void FillPlaceholderList(TNiceEdit* aEdit, const QString& aText, const QStringList& aCodes,
                           const QStringList& aValues);
  void FillStyleList(TNiceEdit* aEdit, const QStringList& aStyles, const QString& aText);
  void FillFontField(TNiceEdit* aEdit, const QString& aStyle, const TFont& aFont);
  void ClearFields();
  // The colour field tells inside its box that its text is no colour.
  void ShowColourHint(bool bShown);
  TCustomRuzozaDrawer* Drawer() const;

  void EditFont(bool bPrimary);
  void EditText(TNiceEdit* aEdit, TItemProperty aProperty);
  void ChoosePicture();
  // "ze souboru": a picture file from anywhere, copied into the pictures folder.
  void ChoosePictureFile();
  void ItemChosen();
  void LayerChosen();

  TfParteForm& fForm;
  std::vector<TBinding> fBindings;
  std::vector<TDrawObject*> fListedItems; // the items behind "Aktuální prvek", from entry 1
  TFont fPrimFont, fSecFont;
  int fFilling = 0;
  QElapsedTimer fLastFill;

  TNiceEdit* eEditingLayer = nullptr;
  TNiceEdit* eEditingItem = nullptr;
  QWidget* panFullNew = nullptr;
  QPushButton* bDelete = nullptr;
  QScrollArea* scFullEditBox = nullptr;
  QWidget* fFieldBox = nullptr;
  TNiceEdit* eEditingX = nullptr;
  TNiceEdit* eEditingY = nullptr;
  TNiceEdit* eEditingHeight = nullptr;
  TNiceEdit* eEditingWidth = nullptr;
  TNiceEdit* eEditingColor = nullptr;
  TNiceEdit* eEditingAlpha = nullptr;
  TNiceEdit* eEditingName = nullptr;
  TNiceEdit* eEditingEditLayer = nullptr;
  TNiceEdit* eEditingPrimary = nullptr;
  TNiceEdit* eEditingSecondary = nullptr;
  TNiceEdit* eEditingPrimaryFont = nullptr;
  TNiceEdit* eEditingSecondaryFont = nullptr;
  TNiceEdit* eEditingInSize = nullptr;
  TNiceEdit* eEditingOutSize = nullptr;
  TNiceEdit* eEditingZOrder = nullptr;
  TNiceEdit* eEditingImageName = nullptr;
  TNiceEdit* eEditingAlignment = nullptr;
  TNiceEdit* eEditingPrimaryStyle = nullptr;
  TNiceEdit* eEditingSecondaryStyle = nullptr;
  TNiceEdit* eEditingAngle = nullptr;
};
