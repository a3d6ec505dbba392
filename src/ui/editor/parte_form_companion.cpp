// TfParteForm: "Navazující tisky" - the companion prints made from the open
// notice (companion_prints.h), opened as a new notice in the editor.
#include "base/debug_log.h"
#include "document/kaleno_drawer.h"
#include "notice/companion_prints.h"
#include "notice/document_commands.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/parte_form.h"

#include <QAction>
#include <QMenu>

namespace {

constexpr int kColumnChoicesMm[] = {45, 92};

} // namespace

void TfParteForm::FillCompanionMenu(QMenu* aMenu) {
  for (const TCompanionKindInfo& info : CompanionKinds()) {
    if (info.Kind != TCompanionKind::Noviny) {
      QAction* a = aMenu->addAction(
          info.Caption, this, [this, kind = info.Kind] { MakeCompanion(kind, kDefaultColumnMm); });
      a->setObjectName(QStringLiteral("miNavazujici_") + info.Key);
      continue;
    }
    for (const int mm : kColumnChoicesMm) {
      QAction* a = aMenu->addAction(info.Caption + QStringLiteral(", sloupec %1 mm").arg(mm), this,
                                    [this, mm] { MakeCompanion(TCompanionKind::Noviny, mm); });
      a->setObjectName(QStringLiteral("miNavazujici_noviny%1").arg(mm));
    }
    QAction* other =
        aMenu->addAction(info.Caption + QStringLiteral(", jiná šířka sloupce..."), this, [this] {
          const auto mm = AskColumnWidth();
          if (mm) MakeCompanion(TCompanionKind::Noviny, *mm);
        });
    other->setObjectName(QStringLiteral("miNavazujici_noviny"));
  }
}

std::optional<int> TfParteForm::AskColumnWidth() {
  QString question = T(QStringLiteral("Navazujici.SirkaSloupce"),
                       QStringLiteral("Šířka sloupce novin v milimetrech (%1 až %2):"))
                         .arg(kMinColumnMm)
                         .arg(kMaxColumnMm);
  QString answer = QString::number(kDefaultColumnMm);
  for (;;) {
    const std::optional<QString> text = EditorInputText(this, question, answer);
    if (!text) return std::nullopt;
    bool ok = false;
    const int mm = text->trimmed().toInt(&ok);
    if (ok && mm >= kMinColumnMm && mm <= kMaxColumnMm) return mm;
    answer = *text;
  }
}

std::optional<TCompanionSource> TfParteForm::CompanionSource() const {
  return CompanionSourceFrom(
      [this](const QString& aName) { return fValues.KeptStoredText(aName); });
}

void TfParteForm::MakeCompanion(TCompanionKind aKind, int aColumnMm) {
  if (!fCommands || !fPainter) return;
  // The new print takes the open notice's place: it is saved first when the
  // user wants it, and the reference then names its file.
  if (!fCommands->CloseQuery()) return;
  StoreValues();
  TCompanionRequest request;
  request.Kind = aKind;
  request.SourceDocument = fCommands->DocumentBytes(true);
  request.SourceFile = fCommands->FileName();
  request.ColumnMm = aColumnMm;
  request.Library = fLibrary.get();
  QByteArray bytes;
  try {
    TKalenoDrawer companion;
    BuildCompanion(companion, request);
    bytes = CompanionDocumentBytes(companion);
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.MakeCompanion.EXCEPTION");
    EditorWarning(T(QStringLiteral("Navazujici.Chyba"),
                    QStringLiteral("Navazující tisk se nepodařilo vytvořit: chybí jeho návrh "
                                   "ve složce Navazujici nebo parte nelze přečíst.")));
    return;
  }
  fCommands->OpenCreatedDocument(bytes, CompanionKindInfo(aKind).Caption);
}

void TfParteForm::ShowCompanionState() {
  const std::optional<TCompanionSource> source = CompanionSource();
  const bool gray = source && CompanionIsMonochrome(*source);
  if (fPainter && fPainter->fGrayScale != gray) {
    // Pictures cached in colour are loaded again in grey, and back.
    fPainter->fGrayScale = gray;
    fPainter->ClearImagesBuffer(true);
    fPainter->RequestFullRedraw();
  }
}

QString TfParteForm::CompanionCaption() {
  const std::optional<TCompanionSource> source = CompanionSource();
  if (!source) return {};
  QString caption = CompanionSourceLabel(*source);
  // The print keeps the values it was made with; a later change of the notice
  // is only pointed out, never copied over what the user may have edited here.
  if (SourceChanged(*source))
    caption += T(QStringLiteral("Navazujici.ZdrojZmenen"),
                 QStringLiteral(", parte se od té doby změnilo"));
  return caption;
}
