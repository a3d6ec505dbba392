// TfParteForm: the text library at start. The manual comes from its working
// copy when that is newer than the library; every value field gets its entry,
// seeded with the items the field is designed with; a library that changed on
// the way is saved at once. Manual pages the user edits are saved into the
// working copy a second after the last edit.
#include "ui/editor/parte_form.h"

#include "base/debug_log.h"
#include "library/manual_startup.h"
#include "library/parte_library.h"
#include "notice/notice_values.h"
#include "ui/editor/value_field_widget.h"
#include "ui/library/control_names.h"

#include <QFileInfo>
#include <QTimer>

QString TfParteForm::LastManualFile() const {
  return LastManualFileName(fRootPath);
}

void TfParteForm::InitLibrary() {
  ExtractBuiltInManualInto(fRootPath);
  fLibrary = std::make_unique<TParteLibrary>(fSettings.ePathLibrary);
  if (!fLibrary->LastError().isEmpty()) DebugLog(u"ParteLibrary", fLibrary->LastError());
  UpdateManualsFromLast(*fLibrary, LastManualFile());
  DebugLogFmt(u"ParteLibrary", QStringLiteral("ParteLibrary loaded %1"), fSettings.ePathLibrary);
  // "%caption%" headings of the manual read the caption of the control itself.
  fLibrary->SetCaptionResolver(
      [this](const QString& aName) { return FindControlCaption(window(), aName); });
  SetControlCaptionHook([](const QWidget* aControl) {
    if (const auto* field = qobject_cast<const TValueFieldWidget*>(aControl))
      return field->Field().Caption;
    return QString();
  });
  tmrManualSave = new QTimer(this);
  tmrManualSave->setObjectName(QStringLiteral("tmrManualSave"));
  tmrManualSave->setSingleShot(true);
  tmrManualSave->setInterval(1000);
  connect(tmrManualSave, &QTimer::timeout, this, [this] {
    DebugLog(u"tmrManualSave", u"tick");
    if (fLibrary) SaveLastManual(*fLibrary, LastManualFile());
  });
}

void TfParteForm::ManualEdited() {
  if (tmrManualSave) tmrManualSave->start();
}

void TfParteForm::SeedLibraryEntries() {
  std::vector<TEntrySeed> seeds;
  for (const TValueField& field : fValues.Fields())
    if (!field.Code().trimmed().isEmpty()) seeds.push_back({field.Code(), field.Items});
  try {
    ::SeedLibraryEntries(*fLibrary, seeds);
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.SeedLibraryEntries.EXCEPTION");
  }
}

void TfParteForm::SaveLibraryAtStart() {
  // The library panel lists the translation table and the manual as topics.
  fLibrary->CreateNewItem(QStringLiteral("MANUALS"));
  fLibrary->CreateNewItem(QStringLiteral("TRANSLATION"));
  if (!fLibrary->Changed()) return;
  try {
    fLibrary->SaveToFile(fSettings.ePathLibrary);
    DebugLogFmt(u"ParteLibrary", QStringLiteral("ParteLibrary saved %1"), fSettings.ePathLibrary);
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.SaveLibraryAtStart.EXCEPTION");
  }
}
