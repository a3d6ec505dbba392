/*
 * Builds the "Editace" panel, which shows and edits the selected canvas items, and holds the
 * helpers the quick-edit strip shares with it. The panel's top holds the layer and item choosers,
 * then the buttons that add items, then a scrolled column of fields, each recorded in fBindings
 * with the item property it writes. FillFromDrawer copies the first selected item into the fields
 * while fFilling is raised, so the OnChange this causes arms nothing. Typing arms a binding with
 * the selection; the delayed OnChangeLater, or CommitPending ahead of it, runs ApplyField, which
 * checks the text and writes it through ApplyToItems to the items selected when typing began.
 */
#include "ui/editor/item_edit_panel.h"

#include "base/debug_log.h"
#include "base/rounding.h"
#include "document/frame.h"
#include "document/image_object.h"
#include "document/kaleno_drawer.h"
#include "document/qr_code_object.h"
#include "graphics/color32.h"
#include "notice/picture_import.h"
#include "notice/value_fields.h"
#include "ui/controls/nice_edit.h"
#include "ui/editor/canvas_edit_dialogs.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/font_convert.h"
#include "ui/editor/font_styles_page.h"
#include "ui/editor/parte_form.h"
#include "ui/editor/value_field_widget.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Width given to each field's caption, which sits left of the field.
constexpr int kCaptionWidth = 170;
constexpr int kLateInterval = 200;
// Item names in the item chooser are cut to this many characters.
constexpr int kItemNameLength = 64;

// Style list offered when the document has no font styles of its own; "-" is its first choice.
const QStringList& DesignedStyleNames() {
  static const QStringList names = {
      QStringLiteral("-"),
      QStringLiteral("Standardní text"),
      QStringLiteral("Největší text"),
      QStringLiteral("Větší text"),
      QStringLiteral("Střední text"),
      QStringLiteral("Malý text"),
      QStringLiteral("Nejmenší text"),
      QStringLiteral("Drobný text"),
      QStringLiteral("Standardní dodatek"),
      QStringLiteral("Největší dodatek"),
      QStringLiteral("Větší dodatek"),
      QStringLiteral("Střední dodatek"),
      QStringLiteral("Malý dodatek"),
      QStringLiteral("Nejmenší dodatek"),
      QStringLiteral("Drobný dodatek"),
  };
  return names;
}

// Positions and sizes are shown in whole units.
QString Number(double aValue) {
  // The value is clamped to plus or minus 1e9 before Rnd rounds it to a whole number.
  return QString::number(Rnd(std::clamp(aValue, -1e9, 1e9)));
}

// Shown inside the colour field while its text cannot be read as a colour.
constexpr char kBadColour[] = " zadejte barvu jako #RRGGBB";

} // namespace

TItemEditDialogs& ItemEditDialogs() {
  // One function-local static shared by every caller. When its ChooseFont is set, EditFont uses it
  // in place of the program's font dialog.
  static TItemEditDialogs dialogs;
  return dialogs;
}

TItemEditPanel::TItemEditPanel(TfParteForm& aForm, QWidget* aParent)
    : QWidget(aParent), fForm(aForm) {
  setObjectName(QStringLiteral("panFullEdit"));
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  // CreateTop and CreateAddStrip append to the layout made just above, so it must exist first.
  // ClearFields needs the bindings that CreateFields records.
  CreateTop();
  CreateAddStrip();
  CreateFields();
  ClearFields();
}

TCustomRuzozaDrawer* TItemEditPanel::Drawer() const {
  // The form's painter may be null; every caller of Drawer checks for that.
  return fForm.Painter();
}

// ---- construction --------------------------------------------------------------------------

namespace {
TNiceEdit* NewEdit(QWidget* aParent, const char* aName, const QString& aCaption) {
  auto* e = new TNiceEdit(aParent);
  e->setObjectName(QString::fromLatin1(aName));
  e->SetCaption(aCaption);
  TCaptionOptions o = e->CaptionOptions();
  o.LabelPosition = olpLeft;
  o.Distance = kCaptionWidth;
  e->SetCaptionOptions(o);
  e->SetLateInterval(kLateInterval);
  return e;
}
} // namespace

void TItemEditPanel::CreateTop() {
  auto* col = static_cast<QVBoxLayout*>(layout());
  eEditingLayer = NewEdit(this, "eEditingLayer", QStringLiteral("Aktuální vrstva"));
  QStringList stored;
  // The stored values are layer indices as text, "0" for the first layer, so the chosen text
  // parses as the layer number.
  for (int i = 0; i < KalenoLayerCount; ++i) stored << QString::number(i);
  eEditingLayer->SetItems(QStringList(KalenoLayerNames().begin(), KalenoLayerNames().end()));
  eEditingLayer->SetItemsStored(stored);
  eEditingLayer->SetStyle(csDropDownList);
  eEditingLayer->SetInnerButtonStyle(ibsComboList);
  eEditingLayer->SetDropDownCount(KalenoLayerCount);
  connect(eEditingLayer, &TCustomNiceEditor::OnChangeLater, this, [this] { LayerChosen(); });
  col->addWidget(eEditingLayer);

  eEditingItem = NewEdit(this, "eEditingItem", QStringLiteral("Aktuální prvek"));
  eEditingItem->SetInnerButtonStyle(ibsComboList);
  eEditingItem->SetStyle(csDropDownList);
  // A single empty entry, so index 0 means no item. FillFromDrawer keeps this, listing the items
  // from index 1.
  eEditingItem->SetItems({QString()});
  connect(eEditingItem, &TCustomNiceEditor::OnChangeLater, this, [this] { ItemChosen(); });
  col->addWidget(eEditingItem);
}

void TItemEditPanel::CreateAddStrip() {
  panFullNew = new QWidget(this);
  panFullNew->setObjectName(QStringLiteral("panFullNew"));
  auto* grid = new QGridLayout(panFullNew);
  grid->setContentsMargins(0, 4, 0, 4);
  grid->setSpacing(2);
  grid->addWidget(new QLabel(QStringLiteral("Přidat nový:"), panFullNew), 0, 0, 1, 4);
  // Each button adds an item of its class through the form.
  const std::pair<const char*, std::pair<const char*, TDrawObjectClass>> kButtons[] = {
      {"bAddFrame", {"Ostrý rámeček", TFrame::StaticClass()}},
      {"bAddRectangle", {"Oblý rámeček", TRectangle::StaticClass()}},
      {"bAddVertical", {"Vertikálu", TVerticalLine::StaticClass()}},
      {"bAddHorizontal", {"Horizontálu", THorizontalLine::StaticClass()}},
      {"bAddText", {"Textový prvek", TTextObject::StaticClass()}},
      {"bAddImage", {"Obrázek", TImageObject::StaticClass()}},
      {"bAddCell", {"Kolečko plné", TCell::StaticClass()}},
      {"bAddCellBorder", {"Kruh", TCellBorder::StaticClass()}},
      {"bAddQrCode", {"QR kód", TQrCodeObject::StaticClass()}},
  };
  int i = 0;
  for (const auto& [name, def] : kButtons) {
    auto* b = new QPushButton(QString::fromUtf8(def.first), panFullNew);
    b->setObjectName(QString::fromLatin1(name));
    const TDrawObjectClass cls = def.second;
    connect(b, &QPushButton::clicked, this, [this, cls] { fForm.AddClassedItem(cls); });
    // Four columns under the label: buttons 0 to 3 go in row 1, 4 to 7 in row 2, and the ninth in
    // row 3, column 0. Smazat takes row 3, column 3.
    grid->addWidget(b, 1 + i / 4, i % 4);
    ++i;
  }
  bDelete = new QPushButton(QStringLiteral("Smazat"), panFullNew);
  bDelete->setObjectName(QStringLiteral("bDelete"));
  connect(bDelete, &QPushButton::clicked, this, [this] { fForm.bDeleteClick(); });
  grid->addWidget(bDelete, 3, 3);
  static_cast<QVBoxLayout*>(layout())->addWidget(panFullNew);
}

TNiceEdit* TItemEditPanel::AddField(const char* aName, const QString& aCaption,
                                    std::optional<TItemProperty> aProperty) {
  TNiceEdit* e = NewEdit(fFieldBox, aName, aCaption);
  fFieldBox->layout()->addWidget(e);
  // The lambdas find the binding again through Binding(e), because fBindings grows as fields are
  // added, and a pointer kept into it could dangle after a reallocation.
  fBindings.push_back({e, aProperty, {}, false});
  connect(e, &TCustomNiceEditor::OnChange, this, [this, e] {
    TBinding* b = Binding(e);
    // Changes made while FillFromDrawer runs (fFilling above zero) arm nothing.
    if (fFilling || !b) return;
    b->Committed = false;
    if (b->Armed || !Drawer()) return;
    // The items are recorded at the first keystroke; later keystrokes keep them until ApplyField
    // disarms the binding.
    b->Items = SelectedItemList(*Drawer());
    b->Armed = true;
  });
  connect(e, &TCustomNiceEditor::OnChangeLater, this, [this, e] {
    TBinding* b = Binding(e);
    // CommitPending applied this value already, so the delayed signal is skipped once.
    if (b && b->Committed) {
      b->Committed = false;
      return;
    }
    ApplyField(e);
  });
  return e;
}

TNiceEdit* TItemEditPanel::AddSpin(const char* aName, const QString& aCaption,
                                   TItemProperty aProperty, double aMin, double aMax,
                                   bool bPixels) {
  TNiceEdit* e = AddField(aName, aCaption, aProperty);
  e->SetInnerButtonStyle(ibsSpinEdit);
  e->SetNumbersOnly(true);
  e->SetRange(aMin, aMax);
  // Pixel fields show " px" inside the field.
  if (bPixels) {
    TCaptionOptions o = e->CaptionOptions();
    o.InnerCaption = QStringLiteral(" px");
    e->SetCaptionOptions(o);
  }
  return e;
}

void TItemEditPanel::CreateFields() {
  scFullEditBox = new QScrollArea(this);
  scFullEditBox->setObjectName(QStringLiteral("scFullEditBox"));
  scFullEditBox->setWidgetResizable(true);
  scFullEditBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fFieldBox = new QWidget(scFullEditBox);
  auto* col = new QVBoxLayout(fFieldBox);
  col->setContentsMargins(2, 2, 2, 2);
  col->setSpacing(3);
  using P = TItemProperty;
  // The ranges follow the paper; FillFromDrawer sets them from the canvas.
  eEditingX =
      AddSpin("eEditingX", QStringLiteral(" Pozice vlevo ( osa X )"), P::X, -2100, 2200, true);
  eEditingY =
      AddSpin("eEditingY", QStringLiteral(" Pozice nahoře ( osa Y )"), P::Y, -2970, 3070, true);
  eEditingHeight =
      AddSpin("eEditingHeight", QStringLiteral(" Základní výška (px)"), P::Height, 0, 3070, true);
  eEditingWidth =
      AddSpin("eEditingWidth", QStringLiteral(" Základní šířka (px)"), P::Width, 0, 2200, true);
  // Colour and alpha are bound to no property; ApplyField handles the two together.
  eEditingColor = AddField("eEditingColor", QStringLiteral(" Základní barva"), std::nullopt);
  eEditingColor->CisButtons().Add(bsColor, QStringLiteral("barva"));
  eEditingAlpha = AddField("eEditingAlpha", QStringLiteral(" Průhlednost"), std::nullopt);
  eEditingAlpha->SetInnerButtonStyle(ibsSpinEdit);
  eEditingAlpha->SetNumbersOnly(true);
  eEditingAlpha->SetRange(0, 255);
  eEditingName = AddField("eEditingName", QStringLiteral(" Určující název"), P::Name);
  eEditingEditLayer =
      AddField("eEditingEditLayer", QStringLiteral(" Umístění ve vrstvě"), P::LayerIndex);
  QStringList stored;
  for (int i = 0; i < KalenoLayerCount; ++i) stored << QString::number(i);
  // The same layer list as the top chooser. The stored index is what ApplyField parses for
  // LayerIndex.
  eEditingEditLayer->SetItems(QStringList(KalenoLayerNames().begin(), KalenoLayerNames().end()));
  eEditingEditLayer->SetItemsStored(stored);
  eEditingEditLayer->SetStyle(csDropDownList);
  eEditingEditLayer->SetInnerButtonStyle(ibsComboList);

  // Text fields get the document's placeholders as list entries (FillPlaceholderList), and a "..."
  // button that opens the text dialog through EditText.
  auto textField = [this](const char* aName, const QString& aCaption, P aProperty) {
    TNiceEdit* e = AddField(aName, aCaption, aProperty);
    e->SetInnerButtonStyle(ibsComboList);
    e->SetStyle(csDropDown);
    e->SetItemsStoredPreview(true);
    TCisButton* b = e->CisButtons().Add(bsDot, QStringLiteral("..."));
    b->SetDefaultFunction(false);
    connect(e, &TCustomNiceEditor::OnButtonClick, this,
            [this, e, aProperty] { EditText(e, aProperty); });
    return e;
  };
  eEditingPrimary =
      textField("eEditingPrimary", QStringLiteral(" Hlavní text (obsah)"), P::PrimaryCaption);
  eEditingSecondary =
      textField("eEditingSecondary", QStringLiteral(" Druhý text (popis)"), P::SecondaryCaption);

  // Font fields are read-only and bound to no property; their button or a double click opens the
  // font dialog instead.
  auto fontField = [this](const char* aName, const QString& aCaption, bool bPrimary) {
    TNiceEdit* e = AddField(aName, aCaption, std::nullopt);
    e->SetReadOnly(true);
    TCisButton* b = e->CisButtons().Add(bsNone, QStringLiteral("Font"));
    b->SetDefaultFunction(false);
    connect(e, &TCustomNiceEditor::OnButtonClick, this, [this, bPrimary] { EditFont(bPrimary); });
    connect(e, &TCustomNiceEditor::OnDblClick, this, [this, bPrimary] { EditFont(bPrimary); });
    return e;
  };
  eEditingPrimaryFont =
      fontField("eEditingPrimaryFont", QStringLiteral(" Font hlavního obsahu"), true);
  eEditingSecondaryFont =
      fontField("eEditingSecondaryFont", QStringLiteral(" Font druhého popisku"), false);

  eEditingInSize = AddSpin("eEditingInSize", QStringLiteral(" Vnitřní okraj (px)"), P::InSize,
                           -1000, 1000, false);
  eEditingOutSize = AddSpin("eEditingOutSize", QStringLiteral(" Vnější okraj (px)"), P::OutSize,
                            -1000, 1000, false);
  eEditingZOrder =
      AddSpin("eEditingZOrder", QStringLiteral(" Pořadí přes sebe"), P::ZOrder, 0, 0, false);

  eEditingImageName =
      AddField("eEditingImageName", QStringLiteral(" Použitý obrázek"), P::ImageName);
  eEditingImageName->SetInnerButtonStyle(ibsComboList);
  eEditingImageName->SetStyle(csDropDown);
  TCisButton* choose = eEditingImageName->CisButtons().Add(bsNone, QStringLiteral("vybrat"));
  choose->SetDefaultFunction(false);
  choose->setToolTip(QStringLiteral("Vyhledat obrázek mezi obrázky"));
  TCisButton* fromFile = eEditingImageName->CisButtons().Add(bsNone, QStringLiteral("ze souboru"));
  fromFile->setObjectName(QStringLiteral("bEditingImageFile"));
  fromFile->SetDefaultFunction(false);
  fromFile->setToolTip(QStringLiteral("Načíst obrázek ze souboru"));
  // One handler serves both buttons: "ze souboru" opens a file, and any other button opens the
  // picture chooser.
  connect(eEditingImageName, &TCustomNiceEditor::OnButtonClick, this,
          [this, fromFile](TCustomNiceEditor*, TCisButton* aButton) {
            if (aButton == fromFile)
              ChoosePictureFile();
            else
              ChoosePicture();
          });

  eEditingAlignment =
      AddField("eEditingAlignment", QStringLiteral(" Zarovnání textu"), P::Alignment);
  // The shown names map to stored 0, 1 and 2; FillFromDrawer clamps the item's alignment into this
  // range.
  eEditingAlignment->SetItems(
      {QStringLiteral("Vlevo"), QStringLiteral("Vpravo"), QStringLiteral("Na střed")});
  eEditingAlignment->SetItemsStored(
      {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
  eEditingAlignment->SetStyle(csDropDownList);
  eEditingAlignment->SetInnerButtonStyle(ibsComboList);

  eEditingPrimaryStyle =
      AddField("eEditingPrimaryStyle", QStringLiteral(" Použitý styl textu"), P::PrimaryFontStyle);
  eEditingSecondaryStyle = AddField("eEditingSecondaryStyle", QStringLiteral(" Použitý styl textu"),
                                    P::SecondaryFontStyle);
  for (TNiceEdit* e : {eEditingPrimaryStyle, eEditingSecondaryStyle}) {
    e->SetInnerButtonStyle(ibsComboList);
    e->SetStyle(csDropDownList);
    // Until an item is shown, the style fields offer an empty entry plus the designed names.
    FillStyleList(e, QStringList{QString()} + DesignedStyleNames(), QString());
  }
  eEditingAngle =
      AddSpin("eEditingAngle", QStringLiteral(" Úhel natočení"), P::Angle, -360, 360, false);

  col->addStretch(1);
  scFullEditBox->setWidget(fFieldBox);
  static_cast<QVBoxLayout*>(layout())->addWidget(scFullEditBox, 1);

  // Editing the item's look in the big fields makes the quick-edit strip refill.
  for (TNiceEdit* e : {eEditingColor, eEditingName, eEditingImageName, eEditingPrimary})
    e->LineBox()->installEventFilter(this);
}

// Finds a field by object name among the two choosers and every bound field; any other name gives
// nullptr.
TNiceEdit* TItemEditPanel::Field(QStringView aName) const {
  for (TNiceEdit* e : {eEditingLayer, eEditingItem})
    if (aName == e->objectName()) return e;
  for (const TBinding& b : fBindings)
    if (aName == b.Edit->objectName()) return b.Edit;
  return nullptr;
}

// ---- applying --------------------------------------------------------------------------------

std::vector<TDrawObject*> SelectedItemList(const TCustomRuzozaDrawer& aDrawer) {
  // Copies the selection in the drawer's order. ApplyToItems compares such lists element by
  // element, so the order matters.
  return std::vector<TDrawObject*>(aDrawer.Selection().begin(), aDrawer.Selection().end());
}

void ApplyToItems(TCustomRuzozaDrawer& aDrawer, const std::vector<TDrawObject*>& aItems,
                  const std::function<void()>& aApply) {
  const std::vector<TDrawObject*> current = SelectedItemList(aDrawer);
  // Applies directly when the targets are exactly the current selection, in the same order. While
  // the drawer is not editing, the callback also runs directly, on whatever is selected.
  if (current == aItems || !aDrawer.Editing()) {
    aApply();
    return;
  }
  // The apply callbacks take only the drawer, so the target items are made the selection for the
  // call. Items gone from the draw list are skipped.
  auto select = [&aDrawer](const std::vector<TDrawObject*>& aList) {
    aDrawer.SelectNone();
    for (TDrawObject* item : aList)
      if (aDrawer.DrawList().Contains(item) && !aDrawer.Selected(item))
        aDrawer.ChangeSelection(item);
  };
  // Inside one BeginUpdate/EndUpdate the selection is switched to the targets and back. Example:
  // the user typed with A selected, then clicked B before the delay ran out; A is selected,
  // changed, and B is selected again.
  aDrawer.BeginUpdate();
  select(aItems);
  // When none of the targets is left, nothing is applied, but the old selection is still restored.
  if (aDrawer.SelectionCount() > 0) aApply();
  select(current);
  aDrawer.EndUpdate();
}

TItemEditPanel::TBinding* TItemEditPanel::Binding(TNiceEdit* aEdit) {
  for (TBinding& b : fBindings)
    if (b.Edit == aEdit) return &b;
  return nullptr;
}

void TItemEditPanel::ApplyField(TNiceEdit* aField) {
  TCustomRuzozaDrawer* d = Drawer();
  TBinding* b = Binding(aField);
  if (fFilling || !d || !b) return;
  // The binding is disarmed at once, so the next keystroke arms a fresh selection even when this
  // call stops early.
  std::vector<TDrawObject*> items = b->Armed ? b->Items : SelectedItemList(*d);
  b->Armed = false;
  b->Items.clear();
  // Items removed meanwhile (deleted, or replaced by an undo) are left out.
  std::erase_if(items, [d](TDrawObject* aItem) { return !d->DrawList().Contains(aItem); });
  if (items.empty()) return;

  if (aField == eEditingColor || aField == eEditingAlpha) {
    // An empty colour field applies nothing and leaves the hint as it is.
    if (eEditingColor->DisplayText().trimmed().isEmpty()) return;
    // A colour that cannot be read changes nothing; the field says how to write it.
    const std::optional<int> typed = NiceColorValue(eEditingColor->Text());
    // The hint shows exactly while the colour text is unreadable.
    ShowColourHint(!typed);
    if (!typed) return;
    const TColor32 color = Color32FromWinColor(uint32_t(*typed));
    // An empty alpha field keeps the first item's alpha for every target.
    const int alpha = eEditingAlpha->DisplayText().trimmed().isEmpty()
                          ? AlphaComponent(items.front()->Color)
                          : eEditingAlpha->AsInteger();
    ApplyToItems(*d, items, [&] { ApplyItemColor(*d, color, alpha); });
    return;
  }
  // The font fields, which have no property, stop here.
  if (!b->Property) return;
  // A number field left empty means nothing, not zero.
  if ((aField->IsSpin() || aField->NumbersOnly()) && aField->DisplayText().trimmed().isEmpty())
    return;
  QString value = aField->Text();
  if (*b->Property == TItemProperty::ImageName) {
    // A path typed to a file outside the picture folders: the file is copied
    // in, so the design keeps its picture when the file is moved.
    const QString typed = value.trimmed();
    // Text starting with "%" is a placeholder. Relative names, and paths that are not an existing
    // file, are applied as typed.
    if (!typed.startsWith(u'%') && QDir::isAbsolutePath(QDir::fromNativeSeparators(typed)) &&
        QFileInfo(typed).isFile()) {
      // TakePictureFile gives the picture's name, and the field then shows that name instead of
      // the path; an empty name stops the change.
      value = fForm.TakePictureFile(typed).Name;
      if (value.isEmpty()) return;
      FillEdit(aField, value);
    }
  }
  if (*b->Property == TItemProperty::LayerIndex) {
    bool ok = false;
    const int layer = value.toInt(&ok);
    // The text must be a layer index from 0 to KalenoLayerCount - 1; anything else changes
    // nothing.
    if (!ok || layer < 0 || layer >= KalenoLayerCount) return;
    ApplyToItems(*d, items, [&] { ApplyItemProperty(*d, TItemProperty::LayerIndex, value); });
    // The moved items stay editable: their new layer becomes the current one.
    if (layer != d->EditingLayer()) {
      d->SetEditingLayer(layer);
      // After the layer switch, any moved item that is not selected is added back to the
      // selection.
      for (TDrawObject* item : items)
        if (d->DrawList().Contains(item) && !d->Selected(item)) d->ChangeSelection(item);
      fForm.UpdateDesignChoosers();
      // FillField leaves the top chooser alone while it has focus or a change waiting.
      FillField(eEditingLayer, QString::number(layer));
    }
    fForm.RequestEditingUpdate();
    return;
  }
  // Every other property gets the text as typed.
  ApplyToItems(*d, items, [&] { ApplyItemProperty(*d, *b->Property, value); });
}

void TItemEditPanel::ShowColourHint(bool bShown) {
  TCaptionOptions o = eEditingColor->CaptionOptions();
  const QString hint = bShown ? QString::fromUtf8(kBadColour) : QString();
  // An unchanged inner caption is not set again.
  if (o.InnerCaption == hint) return;
  o.InnerCaption = hint;
  eEditingColor->SetCaptionOptions(o);
}

void TItemEditPanel::CommitPending() {
  for (TBinding& b : fBindings)
    if (b.Edit->ChangeLaterPending() && !b.Committed) {
      // Applied now, ahead of its delay. Committed makes the delayed OnChangeLater skip once; new
      // typing clears it again.
      ApplyField(b.Edit);
      b.Committed = true;
    }
}

bool TItemEditPanel::eventFilter(QObject* aWatched, QEvent* aEvent) {
  // Focus entering one of the watched line boxes forgets the quick strip's item. The event is
  // passed on and never consumed.
  if (aEvent->type() == QEvent::FocusIn) fForm.ForgetFastItem();
  return QWidget::eventFilter(aWatched, aEvent);
}

// ---- filling ---------------------------------------------------------------------------------

bool FocusWithin(const QWidget* aWidget) {
  const QWidget* focus = QApplication::focusWidget();
  // True when the focus widget is the widget itself or any widget inside it.
  return focus && (focus == aWidget || aWidget->isAncestorOf(focus));
}

// Unlike FillField, sets the text even while the field has focus or a change waiting.
void FillEdit(TNiceEdit* aEdit, const QString& aText) {
  aEdit->BeginUpdate();
  aEdit->SetInnerText(aText);
  aEdit->EndUpdate();
}

void TItemEditPanel::FillField(TNiceEdit* aEdit, const QString& aText) {
  // Neither what is being typed nor a change waiting for its delay is overwritten.
  const bool typing = FocusWithin(aEdit) && aEdit->isEnabled() && !aEdit->ReadOnly();
  // Only a focused field that is enabled and editable counts as typing, so a read-only font field
  // is refreshed even while focused.
  if (typing || aEdit->ChangeLaterPending()) return;
  aEdit->BeginUpdate();
  if (aText.isEmpty() && aEdit->IsList() && aEdit->Style() != csDropDown) {
    // A fixed list keeps values outside its choices away; empty it as free text.
    const TComboStyle style = aEdit->Style();
    aEdit->SetStyle(csDropDown);
    aEdit->SetInnerText(QString());
    // The field's own style is put back after the text is emptied.
    aEdit->SetStyle(style);
  } else {
    aEdit->SetInnerText(aText);
  }
  aEdit->EndUpdate();
}

void TItemEditPanel::FillPlaceholderList(TNiceEdit* aEdit, const QString& aText,
                                         const QStringList& aCodes, const QStringList& aValues) {
  // Unlike FillField, read-only is not checked here.
  if ((FocusWithin(aEdit) && aEdit->isEnabled()) || aEdit->ChangeLaterPending()) return;
  aEdit->BeginUpdate();
  // Entry 0 is the item's own text, stored as empty; then come the "%NAME%" codes, stored with
  // their values. Example: the variable line "X=1" is shown as "%X%" and stored as "1".
  aEdit->SetItems(QStringList{aText} + aCodes);
  aEdit->SetItemsStored(QStringList{QString()} + aValues);
  aEdit->SetInnerText(aText);
  aEdit->EndUpdate();
}

void TItemEditPanel::FillStyleList(TNiceEdit* aEdit, const QStringList& aStyles,
                                   const QString& aText) {
  // The list shows the styles' Czech names and stores their keys.
  QStringList captions;
  for (const QString& style : aStyles) captions << FontStyleCaption(style);
  // The lists are replaced only when captions or keys differ, but the text is always offered
  // through FillField.
  if (aEdit->Items() != captions || aEdit->ItemsStored() != aStyles) {
    aEdit->BeginUpdate();
    aEdit->SetItems(captions);
    aEdit->SetItemsStored(aStyles);
    aEdit->EndUpdate();
  }
  FillField(aEdit, aText.trimmed());
}

void TItemEditPanel::FillFontField(TNiceEdit* aEdit, const QString& aStyle, const TFont& aFont) {
  // The font is editable only for text without a style. Example: 10 pt Times New Roman shows "10 -
  // Times New Roman"; a styled text shows "dle šablony" in a disabled field.
  const bool own = aStyle.trimmed().isEmpty();
  aEdit->setEnabled(own);
  FillField(aEdit, own ? QString::asprintf("%d - %s", aFont.Size, qUtf8Printable(aFont.Name))
                       : QStringLiteral("dle šablony"));
}

void TItemEditPanel::ClearFields() {
  // Every bound field is disabled and emptied, but FillField keeps the text of a field that is
  // focused or has a change waiting.
  for (TBinding& b : fBindings) {
    b.Edit->setEnabled(false);
    FillField(b.Edit, QString());
  }
  ShowColourHint(false);
  TCaptionOptions o = eEditingAlpha->CaptionOptions();
  // The alpha field's inner caption, the colour in hex, is cleared as well.
  o.InnerCaption.clear();
  eEditingAlpha->SetCaptionOptions(o);
}

void TItemEditPanel::FillFromDrawer(TCustomRuzozaDrawer& aDrawer) {
  fLastFill.start();
  // A counter, not a flag. Each way out lowers it again: the early return without an item, the
  // normal end, and the catch that rethrows.
  ++fFilling;
  try {
    const int layer = aDrawer.EditingLayer();
    FillField(eEditingLayer, QString::number(layer));

    TDrawObject* item = aDrawer.FirstSelected();
    fListedItems.clear();
    QStringList names{QString()};
    int chosen = 0;
    // Only items of the editing layer are listed, in draw-list order. chosen is the position plus
    // 1, because entry 0 is the empty one; it stays 0 when the first selected item is in another
    // layer, or when nothing is selected.
    for (TDrawObject* each : aDrawer.DrawList()) {
      if (each->LayerIndex != layer) continue;
      QString name = each->DisplayName();
      // CRLF is replaced first, so it becomes one ", " rather than two; lone LF and CR follow.
      // Example: "A\r\nB" becomes "A, B".
      name.replace(QStringLiteral("\r\n"), QStringLiteral(", "));
      name.replace(u'\n', QStringLiteral(", ")).replace(u'\r', QStringLiteral(", "));
      fListedItems.push_back(each);
      if (each == item) chosen = int(fListedItems.size());
      names << name.left(kItemNameLength);
    }
    eEditingItem->BeginUpdate();
    eEditingItem->SetItems(names);
    // The selected entry is not moved while the user is in the chooser or a choice is waiting.
    if (!FocusWithin(eEditingItem) && !eEditingItem->ChangeLaterPending())
      eEditingItem->SetItemIndex(chosen);
    eEditingItem->EndUpdate();

    // Delete is enabled only with a selected item while the drawer is editing.
    bDelete->setEnabled(item && aDrawer.Editing());
    if (!item) {
      ClearFields();
      // The other focused item is cleared only in editing mode.
      if (aDrawer.Editing()) aDrawer.SetOtherFocusedItem(nullptr);
      --fFilling;
      return;
    }
    for (TBinding& b : fBindings) b.Edit->setEnabled(true);
    aDrawer.SetOtherFocusedItem(item);

    const double w = aDrawer.InnerWidth(), h = aDrawer.InnerHeight();
    // Example: with an inner width of 2100, X ranges from -2100 to 2200 and the width from 0 to
    // 2200.
    eEditingX->SetRange(-w, w + 100);
    eEditingY->SetRange(-h, h + 100);
    eEditingWidth->SetRange(0, w + 100);
    eEditingHeight->SetRange(0, h + 100);
    FillField(eEditingX, Number(item->X));
    FillField(eEditingY, Number(item->Y));
    FillField(eEditingWidth, Number(item->Width));
    FillField(eEditingHeight, Number(item->Height));
    FillField(eEditingColor, NiceColorText(int(WinColorFromColor32(item->Color))));
    // The colour hint is cleared unless the user is in the colour field.
    if (!FocusWithin(eEditingColor)) ShowColourHint(false);
    FillField(eEditingAlpha, QString::number(AlphaComponent(item->Color)));
    TCaptionOptions o = eEditingAlpha->CaptionOptions();
    // Shows the whole stored colour, alpha included, as eight upper-case hex digits.
    o.InnerCaption = QStringLiteral(" #%1").arg(item->Color, 8, 16, QLatin1Char('0')).toUpper();
    eEditingAlpha->SetCaptionOptions(o);
    FillField(eEditingName, item->Name);
    FillField(eEditingEditLayer, QString::number(item->LayerIndex));

    QStringList variables = aDrawer.FTextVariables;
    variables.sort(Qt::CaseInsensitive);
    QStringList codes, values;
    for (const QString& line : variables) {
      const qsizetype eq = line.indexOf(u'=');
      // Lines without "=", or with an empty name ("=" first), are skipped; an empty value is kept.
      if (eq <= 0) continue;
      codes << u'%' + line.left(eq) + u'%';
      values << line.mid(eq + 1);
    }
    FillPlaceholderList(eEditingPrimary, item->PrimaryCaption, codes, values);
    FillPlaceholderList(eEditingSecondary, item->SecondaryCaption, codes, values);

    QStringList styles;
    for (const auto& [name, font] : aDrawer.FontStyles()) styles << name;
    // The document's style names, or the designed names when it has none, after an empty entry
    // that means no style.
    styles = QStringList{QString()} + (styles.isEmpty() ? DesignedStyleNames() : styles);
    // A style the item names but the document lacks stays choosable.
    for (const QString& own : {item->PrimaryFontStyle, item->SecondaryFontStyle})
      if (!own.trimmed().isEmpty() && !styles.contains(own.trimmed(), Qt::CaseInsensitive))
        styles << own.trimmed();
    FillStyleList(eEditingPrimaryStyle, styles, item->PrimaryFontStyle);
    FillStyleList(eEditingSecondaryStyle, styles, item->SecondaryFontStyle);
    FillFontField(eEditingPrimaryFont, item->PrimaryFontStyle, item->PrimaryFont);
    FillFontField(eEditingSecondaryFont, item->SecondaryFontStyle, item->SecondaryFont);
    // Working copies that EditFont starts its dialog on and changes.
    fPrimFont = item->PrimaryFont;
    fSecFont = item->SecondaryFont;

    FillField(eEditingInSize, QString::number(item->InSize));
    FillField(eEditingOutSize, QString::number(item->OutSize));
    FillField(eEditingZOrder, QString::number(item->ZOrder));
    QStringList pictures;
    // Names are deduplicated without regard to case, so a file name found in two folders is listed
    // once.
    for (const QString& file : fForm.fPictureFiles.Images()) {
      const QString name = QFileInfo(file).fileName();
      if (!pictures.contains(name, Qt::CaseInsensitive)) pictures << name;
    }
    if (eEditingImageName->Items() != pictures) {
      eEditingImageName->BeginUpdate();
      eEditingImageName->SetItems(pictures);
      eEditingImageName->EndUpdate();
    }
    FillField(eEditingImageName, item->ImageName);
    // An alignment outside 0 to 2 is shown as the nearest of the three.
    FillField(eEditingAlignment, QString::number(std::clamp(item->Alignment, 0, 2)));
    FillField(eEditingAngle, QString::number(item->Angle));
  } catch (...) {
    --fFilling;
    throw;
  }
  --fFilling;
}

// ---- actions ---------------------------------------------------------------------------------

void TItemEditPanel::AskForLayer() {
  // Focus moves first, then the list opens, so the choice lands in the chooser.
  eEditingLayer->LineBox()->setFocus(Qt::OtherFocusReason);
  eEditingLayer->DropDown();
}

void TItemEditPanel::ItemChosen() {
  TCustomRuzozaDrawer* d = Drawer();
  const int i = eEditingItem->ItemIndex();
  // Entry 0, the empty one, and any index past the list are ignored; index i maps to
  // fListedItems[i - 1].
  if (!d || i <= 0 || i > int(fListedItems.size())) return;
  TDrawObject* item = fListedItems[size_t(i - 1)];
  // A removed item, or one already selected, changes nothing.
  if (!d->DrawList().Contains(item) || d->Selected(item)) return;
  d->SelectNone();
  d->ChangeSelection(item);
  fForm.PageTarget(item);
  fForm.RequestEditingUpdate();
}

void TItemEditPanel::LayerChosen() {
  TCustomRuzozaDrawer* d = Drawer();
  bool ok = false;
  const int layer = eEditingLayer->Text().toInt(&ok);
  // Non-numeric text and out-of-range layers are ignored.
  if (!d || !ok || layer < 0 || layer >= KalenoLayerCount) return;
  d->SetEditingLayer(layer);
  fForm.UpdateDesignChoosers();
  fForm.RequestEditingUpdate();
  fForm.LateRefresh(false);
}

void TItemEditPanel::EditFont(bool bPrimary) {
  TCustomRuzozaDrawer* d = Drawer();
  if (!d || d->SelectionCount() == 0) return;
  TFont& working = bPrimary ? fPrimFont : fSecFont;
  const auto& choose = ItemEditDialogs().ChooseFont;
  // ItemEditDialogs().ChooseFont when set; otherwise the program's own font dialog.
  const std::optional<TFont> font =
      choose ? choose(this, working) : ChooseFontDialog(this, working);
  if (!font) return;
  working = *font;
  // The working copy keeps the chosen font, so the next dialog starts on it; ApplyItemFont writes
  // it to the drawer.
  ApplyItemFont(*d, bPrimary, working);
  fForm.RequestEditingUpdate();
}

void TItemEditPanel::EditText(TNiceEdit* aEdit, TItemProperty aProperty) {
  TCustomRuzozaDrawer* d = Drawer();
  TDrawObject* item = d ? d->FirstSelected() : nullptr;
  if (!item) return;
  // The dialog starts from the first item's stored text, not from the field's text.
  const QString text =
      aProperty == TItemProperty::PrimaryCaption ? item->PrimaryCaption : item->SecondaryCaption;
  const std::optional<QString> result =
      EditTextDialog(this, aEdit->Caption().trimmed(), text, true);
  // A cancel, or unchanged text, does nothing. Otherwise the text goes at once to the current
  // selection, not to a binding's armed items.
  if (!result || *result == text) return;
  FillEdit(aEdit, *result);
  ApplyItemProperty(*d, aProperty, *result);
  fForm.RequestEditingUpdate();
}

void TItemEditPanel::ChoosePicture() {
  TCustomRuzozaDrawer* d = Drawer();
  if (!d || d->SelectionCount() == 0) return;
  const QString text = eEditingImageName->Text().trimmed();
  // Text that PlaceholderCode reads as a code is not a file name, so it is handled here, and the
  // file chooser below is not opened.
  if (const QString code = PlaceholderCode(text); !code.isEmpty()) {
    // A picture of the notice's data is chosen in its own field.
    if (TValueField* field = fForm.Values().FindEditorByCode(code)) {
      fForm.SetActivePage(pgUdaje);
      if (TValueFieldWidget* w = fForm.FieldWidget(field->Name())) w->Editor()->setFocus();
      return;
    }
    QString value;
    // Looks for the code's value among the document's text variables.
    for (const QString& line : d->FTextVariables)
      if (line.startsWith(code + u'=', Qt::CaseInsensitive)) value = line.mid(code.size() + 1);
    // When the variable has a value, nothing more happens; only an unset placeholder opens the
    // text dialog.
    if (!value.isEmpty()) return;
    const std::optional<QString> result = EditTextDialog(
        this, eEditingImageName->Caption().trimmed(), eEditingImageName->Text(), true);
    if (!result) return;
    FillEdit(eEditingImageName, *result);
    ApplyField(eEditingImageName);
    return;
  }
  // The chooser searches the image source folder and the bundled folder, starting on the file the
  // current name resolves to.
  const QString file = EditorChooseImage(
      this, {fForm.fPictureFiles.GetImageSourcePath(), fForm.fPictureFiles.GetBundledFolder()},
      fForm.fPictureFiles.GetImageFileName(eEditingImageName->Text()));
  if (file.isEmpty()) return;
  QString value;
  const QString name = QFileInfo(file).fileName();
  // A chosen file whose name matches a list entry, ignoring case, is applied under that entry.
  for (const QString& entry : eEditingImageName->Items())
    if (QFileInfo(entry).fileName().compare(name, Qt::CaseInsensitive) == 0) {
      value = entry;
      break;
    }
  // A picture found elsewhere on the computer is copied to the pictures first.
  if (value.isEmpty()) value = fForm.TakePictureFile(file).Name;
  if (value.isEmpty()) return;
  FillEdit(eEditingImageName, value);
  // No binding is armed here, so ApplyField writes to the current selection.
  ApplyField(eEditingImageName);
}

void TItemEditPanel::ChoosePictureFile() {
  TCustomRuzozaDrawer* d = Drawer();
  if (!d || d->SelectionCount() == 0) return;
  // The selection is taken before the dialog opens; those items get the picture.
  const std::vector<TDrawObject*> items = SelectedItemList(*d);
  const auto& open = EditorDialogs().OpenFile;
  // Without an open-file hook nothing happens.
  if (!open) return;
  const QString file =
      open(this, QStringLiteral("Vyberte obrázek"), fForm.Settings().ePathImages,
           QStringLiteral("Obrázky (*.png *.bmp *.jpg *.jpeg);;Všechny soubory (*)"));
  if (file.isEmpty()) return;
  // The file is copied in under a name; an empty name stops.
  const QString name = fForm.TakePictureFile(file).Name;
  if (name.isEmpty()) return;
  // The dialog may have taken a while: the picture goes to the items chosen for it.
  std::vector<TDrawObject*> still = items;
  std::erase_if(still, [d](TDrawObject* aItem) { return !d->DrawList().Contains(aItem); });
  if (still.empty()) return;
  FillEdit(eEditingImageName, name);
  ApplyToItems(*d, still, [&] { ApplyItemProperty(*d, TItemProperty::ImageName, name); });
  fForm.RequestEditingUpdate();
}
