// The gallery window ("Galerie LUVENA"): the records of the gallery as tiles
// with their previews, filtered by a search text, a category and a view;
// a design is downloaded and handed to the notice editor.
#pragma once

#include "notice/marketplace.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QScrollArea;

class TfPrintMarket : public QDialog {
  Q_OBJECT
public:
  // aOpenDocument opens a downloaded document in the editor; true on success.
  TfPrintMarket(QWidget* aParent, std::function<bool(const QString&)> aOpenDocument,
                bool bNews = false);
  ~TfPrintMarket() override;
  // True once a document was opened from the gallery.
  bool Opened() const { return fOpened; }

protected:
  void showEvent(QShowEvent* aEvent) override;

private:
  void RefreshGallery();
  void Fill();
  void TileActivated(const TMarketFile& aRecord);
  void TileMenu(const TMarketFile& aRecord, const QPoint& aAt);
  void ShowRecord(const TMarketFile& aRecord);
  // Edits a downloaded record and uploads it again; the gallery takes it
  // only from the record's author or an administrator.
  void CorrectRecord(const TMarketFile& aRecord);
  bool OpenRecord(const TMarketFile& aRecord);
  QWidget* MakeTile(const TMarketFile& aRecord);
  void LoadPreviewLater(const TMarketFile& aRecord, QLabel* aTarget);

  std::shared_ptr<TParteMarketplace> fGallery;
  std::function<bool(const QString&)> fOpenDocument;
  QLabel *lbTitle, *lbCount, *lbStatus;
  QLineEdit* eSearch;
  QComboBox *eKategorie, *eMarketView;
  QScrollArea* fScroll;
  QWidget* fTiles = nullptr;
  QTimer tmrFilter;
  QStringList fNews;
  bool fShown = false, fOpened = false, fFilling = false;
  std::shared_ptr<bool> fAlive = std::make_shared<bool>(true);
};
