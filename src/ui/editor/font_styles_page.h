// TFontStylesPage: the page "Styly" of the editor, where the document's named
// font styles are shown and edited.
//
// One sample label per style (stored under keys such as "Oznameni" and
// "JmenoPrijmeni", shown by Czech names such as "Oznámení" and "Jméno a
// příjmení", see FontStyleCaption), each written
// in its style's font; clicking a label opens the font dialog for that style,
// "Nastavit font" gives every style one typeface (sizes and styles stay),
// "zobrazovat font" adds the style name and font description under each sample.
//
// What it promises:
// - The labels' fonts are the working copy; StoreFontStyles writes all of them
//   into the canvas, LoadFontStyles reads the canvas's styles back (a style the
//   canvas lacks keeps the label's font). Nothing else writes the styles.
// - After a user's edit the styles are stored and FOnStylesEdited fires once,
//   so the editor records one undo step; a cancelled dialog changes nothing.
// - While the selection names styles, the styles it does not use are faded.
#pragma once

#include "document/font.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QToolButton;
class QPushButton;
class QVBoxLayout;
class TCustomRuzozaDrawer;

class TFontStylesPage : public QWidget {
public:
  static constexpr int kFadedAlpha = 92;

  explicit TFontStylesPage(QWidget* aParent = nullptr);

  void SetDrawer(TCustomRuzozaDrawer* aDrawer) { fDrawer = aDrawer; }

  // The style names in the order of the labels.
  QStringList StyleNames() const;
  // The label's (working) font of a style; nullptr for an unknown name.
  const TFont* StyleFont(const QString& aStyle) const;
  QLabel* StyleLabel(const QString& aStyle) const;
  // 255, or kFadedAlpha while the label is faded.
  int StyleAlpha(const QString& aStyle) const;
  QAbstractButton* ShowFontNamesButton() const;
  QAbstractButton* ChangeFontButton() const;

  // Canvas styles -> labels (a style the canvas lacks keeps its label's font).
  void LoadFontStyles();
  // Labels -> canvas styles; with bReload LoadFontStyles follows.
  void StoreFontStyles(bool bReload);
  // Captions, margins and look of the labels ("zobrazovat font").
  void UpdateFontStyles();
  // Fades the styles the selection does not use (see the header comment).
  void UpdateFontStylesTransparency();
  // Times New Roman 10 for all, with the designed sizes and emphasis.
  void ResetFontStyles();
  // The font dialog for one style (a click on its label).
  void EditStyle(const QString& aStyle);
  // "Nastavit font": one typeface for every style.
  void ChangeFont();

  // The user changed a style (stored already): record an undo step, redraw.
  std::function<void()> FOnStylesEdited;
  // The font dialog; the default is the toolkit's font dialog. Returns the
  // chosen font, or nothing when cancelled.
  std::function<std::optional<TFont>(QWidget* aParent, const TFont& aFont)> FChooseFont;

private:
  struct TStyleLabel {
    QString Style;
    QString Sample;
    QLabel* Label = nullptr;
    TFont Font;
    int Alpha = 255;
  };
  TStyleLabel* Find(const QString& aStyle);
  const TStyleLabel* Find(const QString& aStyle) const;
  void ShowLabel(TStyleLabel& aLabel);

  TCustomRuzozaDrawer* fDrawer = nullptr;
  std::vector<TStyleLabel> fLabels;
  QToolButton* bShowFontNames = nullptr;
  QPushButton* bChangeFont = nullptr;
  QScrollArea* scFonts = nullptr;
};

// "Times New Roman, 36 b., tučné".
QString StyleFontDescription(const TFont& aFont);

// The name the user reads for a style key ("JmenoPrijmeni" -> "Jméno a
// příjmení"); a key that is not one of the page's styles is shown as it is.
QString FontStyleCaption(const QString& aStyle);
