// TfParteForm: the interface texts through the text library. Every named
// control's caption ("<name>.Caption") and hint ("<name>.Hint") and every named
// menu item's caption become the library's translation, with the text the
// control shows as the default; at the first start those texts are recorded as
// the library's defaults, so a translator sees every key with its Czech text.
#include "ui/editor/parte_form.h"

#include "base/debug_log.h"
#include "library/parte_library.h"
#include "notice/notice_values.h"
#include "ui/editor/value_field_widget.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QToolButton>

namespace {

// Texts the form writes itself as it runs (file name, status, date, zoom, the
// step label): their keys would only record passing values.
bool SelfWritten(const QString& aName) {
  static const QStringList kNames = {
      QStringLiteral("lbCurrentFileName"), QStringLiteral("lbPosition"),
      QStringLiteral("lbProcessing"),      QStringLiteral("lbDate"),
      QStringLiteral("lbProcess"),         QStringLiteral("bZoomCurrent")};
  return kNames.contains(aName) || aName.startsWith(QStringLiteral("qt_")) ||
         aName.endsWith(QStringLiteral("_edit"));
}

bool IsRecorded(const TParteLibrary& aLibrary, const QString& aKey) {
  return aLibrary.GetDefTranslation(aKey) != aKey;
}

} // namespace

void TfParteForm::TranslateProgram() {
  if (!fLibrary) return;
  try {
    if (!IsRecorded(*fLibrary, QStringLiteral("fMainForm.Caption"))) {
      fLibrary->SetDefTranslation(QStringLiteral("fMainForm.Caption"), QStringLiteral("KALENO"));
      fLibrary->SetDefTranslation(QStringLiteral("fParteForm.Caption"), QStringLiteral("Kaleno"));
    }
    for (QWidget* w : findChildren<QWidget*>()) {
      const QString name = w->objectName();
      if (name.isEmpty() || SelfWritten(name)) continue;
      // The step buttons paint their captions from the steps (with T).
      if (std::find(fProcessButtons.begin(), fProcessButtons.end(), w) != fProcessButtons.end())
        continue;
      if (auto* label = qobject_cast<QLabel*>(w);
          label && !label->text().trimmed().isEmpty() && label->textFormat() != Qt::RichText)
        label->setText(T(name + QStringLiteral(".Caption"), label->text()));
      else if (auto* button = qobject_cast<QAbstractButton*>(w);
               button && !button->text().trimmed().isEmpty())
        button->setText(T(name + QStringLiteral(".Caption"), button->text()));
      if (!w->toolTip().trimmed().isEmpty())
        w->setToolTip(T(name + QStringLiteral(".Hint"), w->toolTip()));
    }
    // The labelled value fields; the three captions that follow the sex of the
    // deceased are translated where they are set.
    for (TValueFieldWidget* w : fBoxDesignControls) {
      TValueField& field = w->Field();
      if (field.Caption.trimmed().isEmpty() ||
          QStringList{QStringLiteral("eJmeno"), QStringLiteral("eJmenoDodatekSel"),
                      QStringLiteral("eJmenoPribehSel")}
              .contains(field.Name()))
        continue;
      field.Caption = T(field.Name() + QStringLiteral(".Caption"), field.Caption);
      w->UpdateFromModel(fcCaption);
    }
    TranslateMenu(popMainPopup);
    TranslateMenu(popEditor);
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.TranslateProgram.EXCEPTION");
  }
  DebugLog(u"ParteForm", u"FormCreate.AftTranslateProgram");
}

void TfParteForm::TranslateMenu(QMenu* aMenu) {
  if (!aMenu) return;
  // The step items take their captions from the step buttons.
  static const QRegularExpression kStepItem(QStringLiteral("^miF\\d$"));
  for (QAction* a : aMenu->actions()) {
    if (a->menu()) TranslateMenu(a->menu());
    const QString name = a->objectName();
    if (name.isEmpty() || kStepItem.match(name).hasMatch()) continue;
    if (!a->text().trimmed().isEmpty()) a->setText(T(name + QStringLiteral(".Caption"), a->text()));
    if (!a->toolTip().trimmed().isEmpty() && a->toolTip() != a->text())
      a->setToolTip(T(name + QStringLiteral(".Hint"), a->toolTip()));
  }
}
