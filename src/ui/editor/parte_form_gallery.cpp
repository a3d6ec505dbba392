// TfParteForm: offering the notice to the gallery of designs.
#include "ui/editor/parte_form.h"

#include "base/data_folders.h"
#include "base/debug_log.h"
#include "base/unique_names.h"
#include "document/kaleno_drawer.h"
#include "notice/document_commands.h"
#include "notice/notice_thumbnails.h"
#include "notice/print_output.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/gallery/market_dlg.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

// Offers the current notice to the design gallery. It does nothing when the canvas has no items or
// the privacy check declines. Otherwise it writes a gallery copy of the document to a temporary
// file, loads that copy into a separate drawer, prepares it for print and exports a half-size JPEG
// preview from it. An empty or failed result gives a warning. Otherwise the caption, preview,
// document and the list of replaced items go to OfferToGallery, and a confirmation appears only
// when that returns true. An exception restores the cursor, is logged and is reported. Both
// temporary files are removed afterwards.
void TfParteForm::miSaveToMarketplaceClick() {
  if (fPainter->DrawList().Count() == 0) return;
  if (!CheckPrivacyBeforePublishing(QStringLiteral("galerie"))) return;
  const QString preview = TempFile(UniqueName() + QStringLiteral(".jpg"));
  const QString document = TempFile(UniqueName() + QStringLiteral(".kaleno"));
  try {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The preview is drawn from the copy that is sent, so what is left out or
    // replaced by samples there cannot show in the picture either.
    QStringList replaced;
    bool written = fCommands->SaveGalleryCopy(document, nullptr, &replaced);
    if (written) {
      TKalenoDrawer sent;
      written = sent.LoadFromFile(document);
      if (written) {
        PrepareNoticeForPrint(sent, {});
        written = ExportNoticeToJpeg(sent, preview, TJpegExportSize::Half);
      }
    }
    QApplication::restoreOverrideCursor();
    if (!written || QFileInfo(preview).size() == 0 || QFileInfo(document).size() == 0) {
      EditorWarning(QStringLiteral("Dokument pro galerii se nepodařilo připravit."));
    } else if (OfferToGallery(this, fCommands->GalleryCaption(), preview, document, replaced)) {
      EditorWarning(T(QStringLiteral("fParteForm.miSaveToMarketplace.OK"),
                      QStringLiteral("Dokument byl uložen do galerie.")));
    }
  } catch (...) {
    if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    DebugLogCurrentException(u"ParteForm.miSaveToMarketplaceClick.EXCEPTION");
    EditorWarning(QStringLiteral("Dokument se nepodařilo uložit do galerie."));
  }
  QFile::remove(preview);
  QFile::remove(document);
}
