// The record dialog of the gallery ("Záznam v galerii") and the offering of
// the current notice to the gallery.
#pragma once

#include "notice/marketplace.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class QFormLayout;

class TfMarketDlg : public QDialog {
  Q_OBJECT
public:
  enum TMode { Creating, Checking, Open, Download };

  TfMarketDlg(QWidget* aParent, TMode aMode, const TMarketFile& aRecord,
              const QString& aPreviewFile, const QString& aKalenoFile,
              const QStringList& aKategorie = {}, const QStringList& aAutory = {});
  // The record with what the user typed.
  TMarketFile Record() const;
  // Tells the user, beside the preview, which personal data the copy being
  // sent holds as sample values instead (GallerySampleNote).
  void ShowReplaced(const QStringList& aReplaced);

private:
  void Validate();
  QFormLayout* fForm = nullptr;
  TMode fMode;
  TMarketFile fRecord;
  QLineEdit *eCaption, *ePopis;
  QComboBox *eKategorie, *eAutor;
  QDateTimeEdit* eDatum;
  QPushButton* bOk;
};

// Offers the notice in aKalenoFile with its preview to the gallery: the
// record dialog for creating, then for the last check (records cannot be
// deleted), the upload with progress. aReplaced names the personal data the
// copy holds as sample values; both dialogs say so. True when the gallery
// confirmed.
bool OfferToGallery(QWidget* aParent, const QString& aCaption, const QString& aPreviewFile,
                    const QString& aKalenoFile, const QStringList& aReplaced = {});
// The sentence the dialogs show about the personal data of the copy.
QString GallerySampleNote(const QStringList& aReplaced);

// The gallery's options for this installation (address, folder, cache).
TParteMarketplace::TOptions GalleryOptions();
