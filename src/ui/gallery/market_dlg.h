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

class TfMarketDlg : public QDialog {
  Q_OBJECT
public:
  enum TMode { Creating, Checking, Open, Download };

  TfMarketDlg(QWidget* aParent, TMode aMode, const TMarketFile& aRecord,
              const QString& aPreviewFile, const QString& aKalenoFile,
              const QStringList& aKategorie = {}, const QStringList& aAutory = {});
  // The record with what the user typed.
  TMarketFile Record() const;

private:
  void Validate();
  TMode fMode;
  TMarketFile fRecord;
  QLineEdit *eCaption, *ePopis;
  QComboBox *eKategorie, *eAutor;
  QDateTimeEdit* eDatum;
  QPushButton* bOk;
};

// Offers the notice in aKalenoFile with its preview to the gallery: the
// record dialog for creating, then for the last check (records cannot be
// deleted), the upload with progress. True when the gallery confirmed.
bool OfferToGallery(QWidget* aParent, const QString& aCaption, const QString& aPreviewFile,
                    const QString& aKalenoFile);

// The gallery's options for this installation (address, folder, cache).
TParteMarketplace::TOptions GalleryOptions();
