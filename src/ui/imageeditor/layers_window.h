// TfLayers: the tool window "Vrstvy" listing the image editor's base picture and
// layers (top layer first). It changes nothing itself: every wish goes to
// OnRequestLayer with the codes of TImgDocument::RequestLayer.
#pragma once

#include <QDialog>

#include <functional>

class QListWidget;
class QToolButton;
class TImgDocument;
class TNiceSlider;

class TfLayers : public QDialog {
public:
  TfLayers(QWidget* aParent, TImgDocument& aDocument);

  std::function<void(int aCode)> OnRequestLayer;
  // Rebuilds the list from the document.
  void Refresh();

private:
  void RowChosen(int aRow);

  TImgDocument& fDoc;
  QListWidget* lbLayers;
  QToolButton* bAdd;
  QToolButton* bDelete;
  QToolButton* bVisible;
  TNiceSlider* nsAlpha;
  bool fRefreshing = false;
};
