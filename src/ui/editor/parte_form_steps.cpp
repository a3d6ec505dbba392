// TfParteForm: pages, the process steps, the data panels of each step and the
// design choosers of the first step.
#include "base/debug_log.h"
#include "base/text_utils.h"
#include "document/draw_object.h"
#include "document/kaleno_drawer.h"
#include "notice/document_commands.h"
#include "notice/layer_designs.h"
#include "notice/notice_pictures.h"
#include "ui/editor/katalog_editor.h"
#include "ui/editor/parte_form.h"
#include "ui/editor/process_steps.h"
#include "ui/editor/value_field_widget.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The picture panels of the cascade and the picture item each one needs.
const char* const kPicturePanels[] = {"panImage", "panDruhy", "panTreti", "panCtvrty", "panPaty"};

} // namespace

bool TfParteForm::IsDesignPage() const {
  return Pager && Pager->currentIndex() == pgDesign;
}

int TfParteForm::PressedStep() const {
  const int id = fProcessGroup->checkedId();
  return id > 0 ? id : -1;
}

bool TfParteForm::PanelBelongsToStep(QStringView aPanelName, int aStep) const {
  if (!IsDesignPage()) return true;
  if (aStep == -1) aStep = PressedStep();
  if (aStep < 0) return false;
  return ::PanelBelongsToStep(aPanelName, aStep);
}

QString TfParteForm::DesignText() {
  return fPainter ? fPainter->SaveToString().toUpper() : QString();
}

bool TfParteForm::CodeUsed(const QString& aDesignText, const QString& aCode) const {
  if (aCode.isEmpty()) return false;
  const QString code = aCode.toUpper();
  if (aDesignText.contains(u'%' + code + u'%') || aDesignText.contains(u'%' + code + u'.'))
    return true;
  return fValues.FindItemForCode(aCode) != nullptr;
}

void TfParteForm::PagerChange(QObject* Sender) {
  BeginUpdates();
  try {
    BuildPanTabs();
    const int page = Pager->currentIndex();
    if (page == pgUdaje) {
      fUdajeLayout->addWidget(scBoxDesign);
      scBoxDesign->setFrameShape(QFrame::StyledPanel);
      BuildValues();
    } else if (page == pgDesign) {
      fPanel10Layout->addWidget(scBoxDesign);
      scBoxDesign->setFrameShape(QFrame::NoFrame);
      UpdateDesignChoosers();
      BuildValues();
    }
  } catch (...) {
    DebugLogCurrentException(u"PagerChange.EXCEPTION1");
  }
  try {
    if (auto* b = findChild<QToolButton*>(QStringLiteral("bDesign")))
      b->setVisible(!IsDesignPage());
  } catch (...) {
    DebugLogCurrentException(u"PagerChange.EXCEPTION2");
  }
  EndUpdates(Sender != nullptr);
  LateRefresh(true);
}

void TfParteForm::bAnyProcessClick(QObject* Sender) {
  if (!IsDesignPage()) {
    Pager->setCurrentIndex(pgDesign);
  }
  PagerChange(nullptr);
  UpdateProcessButtons();
  // Focus: the first field with a red caption, else the highest field.
  TValueFieldWidget* chosen = nullptr;
  for (TValueFieldWidget* w : fBoxDesignControls) {
    if (w->IsMultiLine() || !w->isVisibleTo(fBoxContent) ||
        !w->parentWidget()->isVisibleTo(fBoxContent) || !w->isEnabled())
      continue;
    if (w->Missing()) {
      chosen = w;
      break;
    }
    if (!chosen || w->parentWidget()->y() < chosen->parentWidget()->y() ||
        (w->parentWidget() == chosen->parentWidget() && w->y() < chosen->y()))
      chosen = w;
  }
  if (chosen && Sender) {
    chosen->Editor()->setFocus(Qt::OtherFocusReason);
    scBoxDesign->ensureWidgetVisible(chosen);
  }
}

void TfParteForm::BuildValues() {
  BeginUpdates();
  DebugLog(u"ParteForm", u"BuildValues");
  try {
    const QString design = DesignText();
    const bool designPage = IsDesignPage();
    const int step = PressedStep();
    for (TPanel& p : fPanels) {
      p.Tag = PanelBelongsToStep(p.Name, -1) ? 0 : -100;
      // The design panels always name their chooser; data panels show their
      // caption on the data page, where all panels stand together.
      const bool designPanel = DesignPanelNames().contains(p.Name);
      p.CaptionLabel->setVisible((designPanel || !designPage) && !p.Caption.trimmed().isEmpty());
    }
    auto setTag = [&](const char* aName, int aTag) {
      if (TPanel* p = PanelByName(QString::fromLatin1(aName))) p->Tag = aTag;
    };
    if (designPage) {
      const bool vzhled = step == 1;
      for (const char* n : {"panDesignRamecek", "panDesignStyl"})
        if (TPanel* p = PanelByName(QString::fromLatin1(n))) p->Tag = p->Tag >= 0 && vzhled ? 1 : 0;
      if (TPanel* p = PanelByName(u"panDesignPozustali"))
        p->Tag = p->Tag >= 0 && (vzhled || step == 40) ? 1 : 0;
      setTag("panDesignBackground", vzhled ? 1 : 0);
      setTag("panDesignBackPrint", vzhled ? 1 : 0);
    } else {
      for (const QString& n : DesignPanelNames()) setTag(n.toLatin1().constData(), 1);
    }
    // The picture panels cascade: each needs the one before and its own item.
    bool previous = designPage ? step == 20 : true;
    for (int i = 0; i < 5; ++i) {
      previous = previous && fPainter && FindImageObject(*fPainter, i + 1);
      setTag(kPicturePanels[i], previous ? 1 : 0);
    }
    // The photograph's panel shows with its step: without a place it offers one.
    setTag("panFotografie", !designPage || step == 20 ? 1 : 0);
    // Catalogue pictures belong to catalogue pages only.
    const bool katalog = fKatalogEditor && fKatalogEditor->IsOpen();
    if (TPanel* p = PanelByName(u"panKatalogImages")) p->Tag = katalog ? 0 : -100;
    for (TValueFieldWidget* w : fKatalogImageFields)
      w->setVisible(katalog && CodeUsed(design, w->Field().Code()));
    // Other panels show when one of their fields is used by the design.
    for (TPanel& p : fPanels) {
      if (p.Tag != 0) continue;
      for (TValueFieldWidget* w : p.Fields)
        if (CodeUsed(design, w->Field().Code())) ++p.Tag;
    }
    // The two optional fields of the age panel show only when used.
    for (const char* n : {"eVekText", "eOsloveni"})
      if (TValueFieldWidget* w = FieldWidget(QString::fromLatin1(n)))
        w->setVisible(!designPage || CodeUsed(design, w->Field().Code()));
    for (TValueFieldWidget* w : fBoxDesignControls)
      if (!w->Field().Visible) w->setVisible(false);

    // Order: the ranked panels of the pressed step first, then designed order.
    std::vector<TPanel*> visible;
    for (TPanel& p : fPanels) {
      // A panel lent to a dialog (editing one value) stays there meanwhile.
      if (p.Frame->parentWidget() != fBoxContent) continue;
      p.Frame->setVisible(p.Tag > 0);
      if (p.Tag > 0) visible.push_back(&p);
    }
    std::stable_sort(visible.begin(), visible.end(), [&](const TPanel* a, const TPanel* b) {
      const int ta = designPage ? StepPanelTop(step, a->Name) : 0;
      const int tb = designPage ? StepPanelTop(step, b->Name) : 0;
      if (ta != tb) return ta < tb;
      return a->Order < b->Order;
    });
    for (TPanel* p : visible) fBoxLayout->removeWidget(p->Frame);
    int at = 0;
    QWidget* last = nullptr;
    for (TPanel* p : visible) {
      fBoxLayout->insertWidget(at++, p->Frame);
      for (TValueFieldWidget* w : p->Fields) {
        if (last) QWidget::setTabOrder(last, w->Editor());
        last = w->Editor();
      }
    }
    UpdatePicturePanels();
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.BuildValues.EXCEPTION");
  }
  EndUpdates(false);
}

bool TfParteForm::CheckProcessKategory(int aStep, QString& aMsg, bool& bComplete) {
  aMsg.clear();
  bComplete = true;
  bool hasFields = false;
  const QString design = DesignText();
  for (TPanel& p : fPanels) {
    if (!::PanelBelongsToStep(p.Name, aStep)) continue;
    try {
      for (TValueFieldWidget* w : p.Fields) {
        const TValueField& f = w->Field();
        // A picture counts when the design has its place; it is missing
        // while not chosen or while its file cannot be found.
        if (const int n = PictureFieldNumber(w); n > 0) {
          if (!fPainter || !FindImageObject(*fPainter, n)) continue;
          hasFields = true;
          if (const QString name = PictureFieldMessage(w); !name.isEmpty()) {
            bComplete = false;
            if (!aMsg.contains(name))
              aMsg += (aMsg.isEmpty() ? QString() : QStringLiteral(", ")) + name;
          }
          continue;
        }
        // A field marked as missing counts even when the design shows it only
        // through another text (a date inside the chosen day of the ceremony).
        if (!w->Missing() && (f.Code().isEmpty() || !fValues.FindItemForCode(f.Code()))) {
          if (!CodeUsed(design, f.Code())) continue;
        }
        hasFields = true;
        if (!w->Missing()) continue;
        if (f.IsSingleLine() && f.IsList() && f.Items.size() <= 1) continue;
        bComplete = false;
        QString name = f.Caption.trimmed();
        // A sentence (a sample's announcement that names other values than
        // the entered ones) is named by its panel.
        const bool sentence = IsComposedField(f);
        if (sentence && name.isEmpty()) name = p.Caption.trimmed();
        while (name.endsWith(u':')) name.chop(1); // "doplňte: ..." has its colon
        if ((f.IsSingleLine() || sentence) && !name.isEmpty() && !aMsg.contains(name))
          aMsg += (aMsg.isEmpty() ? QString() : QStringLiteral(", ")) + name;
      }
    } catch (...) {
      DebugLogCurrentException(u"ProcessControls(TPanel(C)).EXCEPTION");
    }
  }
  if (!hasFields) bComplete = false;
  return hasFields;
}

void TfParteForm::UpdateProcessButtons() {
  BeginUpdates();
  try {
    QString msg;
    QList<const TValueField*> missing;
    fValues.CheckStoringState(msg, &missing);
    for (TValueFieldWidget* w : fBoxDesignControls)
      w->SetMissing(missing.contains(&w->Field()) || PictureFieldMissing(w));
    Pager->widget(pgDesign)->setToolTip(msg);
    const auto& steps = ProcessSteps();
    for (int i = 0; i < kProcessStepCount; ++i) {
      if (steps[i].Step == 1) {
        fProcessHasFields[i] = true;
        fProcessTag[i] = fPainter && fPainter->HasLayer(1) && fPainter->HasLayer(2) ? 1 : 0;
        fProcessMessage[i].clear();
        continue;
      }
      bool complete = false;
      QString stepMsg;
      fProcessHasFields[i] = CheckProcessKategory(steps[i].Step, stepMsg, complete);
      fProcessTag[i] = fProcessHasFields[i] && complete ? 1 : 0;
      fProcessMessage[i] = stepMsg;
    }
    for (int i = 0; i < kProcessStepCount; ++i) PaintProcessButton(i);
    // The process menu follows the buttons' left positions.
    std::vector<QToolButton*> sorted = fProcessButtons;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](auto* a, auto* b) { return a->x() < b->x(); });
    // The check box marks the pressed step; the step's own caption goes
    // without the button's completeness mark.
    const QList<QAction*> actions = popMainPopup->actions();
    for (int i = 0; i < kProcessStepCount && i < actions.size(); ++i) {
      const auto at = std::find(fProcessButtons.begin(), fProcessButtons.end(), sorted[size_t(i)]);
      const TProcessStep& step = ProcessSteps()[size_t(at - fProcessButtons.begin())];
      actions[i]->setText(
          QStringLiteral("Design obsahu - %1").arg(QString::fromUtf8(step.Caption)));
      actions[i]->setChecked(sorted[size_t(i)]->isChecked());
    }
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.UpdateProcessButtons.EXCEPTION");
  }
  EndUpdates(false);
}

void TfParteForm::PaintProcessButton(int aIndex) {
  QToolButton* b = fProcessButtons[size_t(aIndex)];
  const bool has = fProcessHasFields[size_t(aIndex)];
  const bool complete = has && fProcessTag[size_t(aIndex)] == 1;
  const unsigned color = ProcessButtonColor(has, complete);
  b->setStyleSheet(
      QStringLiteral("QToolButton { color: #%1; font-weight: %2; padding: 2px 0px; %3}"
                     "QToolButton:checked { background: #dde8f6; border: 1px solid #7a9cc6; }")
          .arg(color & 0xFFFFFF, 6, 16, QLatin1Char('0'))
          .arg(complete ? QStringLiteral("bold") : QStringLiteral("normal"))
          .arg(fProcessCaptionPx > 0 ? QStringLiteral("font-size: %1px; ").arg(fProcessCaptionPx)
                                     : QString()));
  // The mark goes under the caption: beside it, the bold captions of seven
  // steps no longer fit the column and were cut on both sides.
  const TProcessStep& step = ProcessSteps()[size_t(aIndex)];
  b->setText(T(QString::fromLatin1(step.Name) + QStringLiteral(".Caption"),
               QString::fromUtf8(step.Caption)) +
             (complete ? QStringLiteral("\n✓") : QString()));
  if (b->isChecked()) {
    const TProcessStep& s = ProcessSteps()[size_t(aIndex)];
    lbProcess->setText(QStringLiteral("  %1\n%2")
                           .arg(QString::fromUtf8(s.Caption),
                                ProcessLabelSecondLine(fProcessMessage[size_t(aIndex)], complete,
                                                       QString::fromUtf8(s.Hint))));
  }
}

bool TfParteForm::StepHasFields(int aStep) const {
  const int i = ProcessStepIndex(aStep);
  return i >= 0 && fProcessHasFields[size_t(i)];
}

bool TfParteForm::StepComplete(int aStep) const {
  const int i = ProcessStepIndex(aStep);
  return i >= 0 && fProcessHasFields[size_t(i)] && fProcessTag[size_t(i)] == 1;
}

void TfParteForm::UpdateDesignChoosers() {
  // Each chooser offers the template designs of its layer made for the
  // paper's orientation (layer_designs.h).
  // A chooser shows the design the notice records for its layer (the last
  // one chosen, or what the opened document names), also when that design
  // is not among this computer's templates.
  const bool landscape = GetPaperWidth() > GetPaperHeight();
  const std::pair<QComboBox*, int> choosers[] = {
      {eDesignVrstvaRamecek, 1}, {eDesignVrstvaStyl, 2}, {eDesignVrstvaPozustali, 4}};
  for (const auto& [c, layer] : choosers) {
    if (c->hasFocus() || c->view()->isVisible()) continue;
    c->clear();
    c->addItem(QString());
    QStringList files = SharedLayerDesigns().Files(fSettings.ePathTemplate, layer, landscape);
    if (layer == 4) {
      // The chosen style's own survivor layouts (in a folder of its name) first.
      const QString style = fValues.DesignChoice(eDesignVrstvaStyl->objectName());
      const auto own = [&style](const QString& f) {
        return QDir::fromNativeSeparators(f).contains(u'/' + style + u'/', Qt::CaseInsensitive);
      };
      if (!style.isEmpty() && std::any_of(files.cbegin(), files.cend(), own))
        std::stable_partition(files.begin(), files.end(), own);
    }
    for (const QString& f : files) c->addItem(QFileInfo(f).completeBaseName(), f);
    const QString recorded = fValues.DesignChoice(c->objectName());
    int at = recorded.isEmpty() ? 0 : c->findText(recorded, Qt::MatchFixedString);
    if (at < 0) {
      c->addItem(recorded);
      at = c->count() - 1;
    }
    c->setCurrentIndex(at);
  }
  UpdateSwitchLayerChooser();
}

void TfParteForm::DesignChooserChanged(int aLayer, const QString& aFile) {
  if (fCommands->NewKalenoPending() && !fPainter->DrawList().Count()) return;
  if (!QFileInfo(aFile).isFile()) return;
  BeginUpdates();
  try {
    TKalenoDrawer source;
    const bool loaded = source.LoadFromFile(aFile);
    // Taking over a layer never leaves it empty: a file without items there
    // changes nothing.
    if (loaded &&
        std::none_of(source.DrawList().begin(), source.DrawList().end(),
                     [aLayer](const TDrawObject* i) { return i->LayerIndex == aLayer; })) {
      ShowNote(T(QStringLiteral("DesignChooser.EmptyLayer"),
                 QStringLiteral("Soubor \"%1\" nemá v této vrstvě žádné prvky, design zůstává."))
                   .arg(QFileInfo(aFile).completeBaseName()));
    } else if (loaded) {
      for (const auto& [chooser, layer] : {std::pair{eDesignVrstvaRamecek, 1},
                                           {eDesignVrstvaStyl, 2},
                                           {eDesignVrstvaPozustali, 4}})
        if (layer == aLayer && chooser)
          fValues.SetDesignChoice(chooser->objectName(), QFileInfo(aFile).completeBaseName());
      fPainter->BeginUpdate();
      if (aLayer == 2 || fPainter->FontStyles().empty()) fPainter->AssignFontStyles(source);
      // A style brings its picture places (the photograph, the symbol) from
      // the picture layer with it: they replace the places of the old style
      // there; the user's own pictures of that layer stay, and so does a
      // photograph already chosen when the new style has no place for it.
      std::vector<int> layers{aLayer};
      if (aLayer == 2 &&
          std::any_of(source.DrawList().begin(), source.DrawList().end(), [](const TDrawObject* i) {
            return i->LayerIndex == 3 && PictureSlotOf(*i) > 0;
          }))
        layers.push_back(3);
      auto taken = [&layers](const TDrawObject& aItem) {
        return aItem.LayerIndex == layers.front() ||
               (layers.size() > 1 && aItem.LayerIndex == 3 && PictureSlotOf(aItem) > 0);
      };
      QSet<QString> newPlaces;
      for (const TDrawObject* item : source.DrawList())
        if (taken(*item) && item->LayerIndex == 3) newPlaces.insert(item->Name.trimmed().toUpper());
      std::vector<TDrawObject*> old;
      QHash<QString, QString> pictures;
      for (TDrawObject* item : fPainter->DrawList())
        if (taken(*item)) {
          if (item->LayerIndex == 3 && PictureSlotOf(*item) == NoticePhotoNumber &&
              IsNotBlank(item->ImageName) && !newPlaces.contains(item->Name.trimmed().toUpper()))
            continue;
          old.push_back(item);
          if (!item->Name.isEmpty()) pictures.insert(item->Name.toUpper(), item->ImageName);
        }
      for (TDrawObject* item : source.DrawList()) {
        if (!taken(*item)) continue;
        TDrawObject* copy = fPainter->Add(item->ClassType(), true);
        copy->Assign(*item);
        const auto kept = pictures.constFind(item->Name.toUpper());
        if (!item->Name.isEmpty() && kept != pictures.constEnd() && IsNotBlank(kept.value()))
          copy->ImageName = kept.value();
      }
      for (TDrawObject* item : old) fPainter->Delete(item);
      fPainter->EndUpdate();
      fPainter->RequestFullRedraw();
      DataChanged();
      StoreValues();
    }
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.ReplaceLayerFromFile.EXCEPTION");
  }
  EndUpdates(false);
  PagerChange(nullptr);
  tmrCheckProcBtns->start();
}

void TfParteForm::OnFieldEntered(TValueFieldWidget* aField) {
  fLastActiveEditor = aField->Editor();
  fValues.SetActiveField(&aField->Field());
  // The user reads the field's Czech caption, never its value code.
  lbPosition->setText(FieldCaption(*aField));
  EnterAutoEdit(aField);
}

void TfParteForm::OnPaperClicked(QPoint aPoint, TDrawObject* aItem) {
  // Clicking an item on the design page brings its field (parte_form_autozoom.cpp).
  panPaperClick(aPoint, aItem);
}
