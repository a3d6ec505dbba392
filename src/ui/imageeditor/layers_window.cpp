/*
 * Builds the layers tool window, a list of the layers with a row of buttons and an alpha slider,
 * and turns each button click, row choice and slider move into one integer code passed to
 * OnRequestLayer. The window itself only reads the document. Refresh rebuilds the list from
 * TImgDocument with the top layer first and the base picture last, selects the current layer, and
 * enables delete, visibility and alpha only for a real layer. Refresh sets fRefreshing while it
 * works, so the row change and slider value it causes are not sent back as requests.
 */
#include "ui/imageeditor/layers_window.h"

#include "imaging/img_document.h"
#include "ui/controls/nice_slider.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

TfLayers::TfLayers(QWidget* aParent, TImgDocument& aDocument)
    : QDialog(aParent, Qt::Tool), fDoc(aDocument) {
  setWindowTitle(QStringLiteral("Vrstvy"));
  setObjectName(QStringLiteral("fLayers"));
  auto* layout = new QVBoxLayout(this);
  lbLayers = new QListWidget(this);
  lbLayers->setObjectName(QStringLiteral("lbLayers"));
  layout->addWidget(lbLayers);
  auto* buttons = new QHBoxLayout;
  // Each button sends its fixed code when clicked; with no OnRequestLayer handler set, a click
  // does nothing.
  auto button = [this, buttons](const QString& aText, const QString& aHint, const char* aName,
                                int aCode) {
    auto* b = new QToolButton(this);
    b->setText(aText);
    b->setToolTip(aHint);
    b->setObjectName(QString::fromLatin1(aName));
    connect(b, &QToolButton::clicked, this, [this, aCode] {
      if (OnRequestLayer) OnRequestLayer(aCode);
    });
    buttons->addWidget(b);
    return b;
  };
  bAdd = button(QStringLiteral("+"), QStringLiteral("Přidat novou vrstvu"), "bAdd",
                TImgDocument::lrAddLayer);
  bDelete = button(QStringLiteral("-"), QStringLiteral("Smazat vrstvu"), "bDelete",
                   TImgDocument::lrDeleteLayer);
  bVisible = button(QStringLiteral("◉"), QStringLiteral("Zobrazit nebo skrýt vrstvu"), "bVisible",
                    TImgDocument::lrToggleVisible);
  nsAlpha = new TNiceSlider(this);
  nsAlpha->setObjectName(QStringLiteral("nsAlpha"));
  nsAlpha->SetRange(0, 255);
  nsAlpha->ResetValue = 255;
  nsAlpha->SetSteps(10);
  nsAlpha->SetMinStep(1);
  // The request is lrAlphaBase plus the rounded slider value, so a value of 128 sends lrAlphaBase
  // + 128.
  nsAlpha->OnChange = [this] {
    if (!fRefreshing && OnRequestLayer)
      OnRequestLayer(TImgDocument::lrAlphaBase + int(std::lround(nsAlpha->Value())));
  };
  buttons->addWidget(nsAlpha, 1);
  layout->addLayout(buttons);
  connect(lbLayers, &QListWidget::currentRowChanged, this, [this](int r) { RowChosen(r); });
  resize(260, 220);
}

// Row r stands for layer LayerCount - r. With 3 layers, row 0 asks for layer 3 and row 3, the base
// picture, asks for 0.
void TfLayers::RowChosen(int aRow) {
  if (fRefreshing || aRow < 0 || !OnRequestLayer) return;
  // Row 0 is the top layer, the last row the base picture.
  OnRequestLayer(fDoc.LayerCount() - aRow);
}

void TfLayers::Refresh() {
  fRefreshing = true;
  lbLayers->clear();
  for (int n = fDoc.LayerCount(); n >= 1; --n) {
    const TBitmap32Layer& layer = fDoc.Layer(n);
    const QString name = layer.FCaption.isEmpty()
                             ? QStringLiteral("  %1. vrstva").arg(n)
                             : QStringLiteral("  %1. %2").arg(n).arg(layer.FCaption);
    // An alpha of 128 shows as 50.2 %; a hidden layer shows 0% whatever its alpha.
    const QString alpha =
        layer.FIsVisible ? QStringLiteral("%1 %").arg(layer.AlphaValue() * 100.0 / 255, 0, 'f', 1)
                         : QStringLiteral("! 0%");
    lbLayers->addItem(QStringLiteral("%1\t%2").arg(name, alpha));
  }
  lbLayers->addItem(QStringLiteral("  Základní obrázek"));
  const int current = fDoc.CurrentLayer();
  // Current layer 0, the base, selects the last row, the same mapping RowChosen uses in reverse.
  lbLayers->setCurrentRow(fDoc.LayerCount() - current);
  const bool layer = current > 0;
  bDelete->setEnabled(layer);
  bVisible->setEnabled(layer);
  nsAlpha->setEnabled(layer);
  if (layer) nsAlpha->SetValue(fDoc.Layer(current).AlphaValue());
  fRefreshing = false;
}
