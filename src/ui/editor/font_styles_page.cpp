/*
 * Builds the "Styly" page: one clickable sample label per entry of kStyles, each drawn in a
 * working TFont, with one button to show the font names and one to set a single typeface for all.
 * The labels are filled by ResetFontStyles at construction and later by LoadFontStyles from the
 * drawer. EditStyle and ChangeFont ask FChooseFont for a font, change the working copies, repaint,
 * store them into the drawer with a reload, and then fire FOnStylesEdited.
 * UpdateFontStylesTransparency fades labels by the styles the selection uses, and ShowLabel is the
 * one place a label's font, text and style sheet are set.
 */
#include "ui/editor/font_styles_page.h"

#include "document/draw_object.h"
#include "document/ruzoza_drawer.h"
#include "ui/editor/font_convert.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// One entry per style; the order of kStyles is the order of the labels on the page.
struct TStyleSample {
  const char* Style;   // the key stored in documents
  const char* Caption; // the name the user reads
  const char* Sample;
};

// The styles of a notice, top of the sheet first, with a sample of what each
// one usually shows.
constexpr TStyleSample kStyles[] = {
    {"Basen", "Báseň", "Odešla jsi tiše, jak jsi žila, v srdcích nám zůstáváš."},
    {"Sdeleni", "Sdělení", "S bolestí v srdci sdělujeme všem příbuzným, přátelům a známým,"},
    {"Oznameni", "Oznámení", "Hluboce zarmouceni oznamujeme, že..."},
    {"Titul", "Titul", "paní"},
    {"JmenoPrijmeni", "Jméno a příjmení", "Marie Nováková"},
    {"Dodatek", "Dodatek", "nás navždy opustila ve věku 82 let."},
    {"Rozlouceni", "Rozloučení", "Poslední rozloučení se bude konat v pátek 8. března v 10 hodin."},
    {"JmenemRodiny", "Jménem rodiny", "Jménem celé rodiny"},
    {"PozustaliVztah", "Vztah pozůstalých", "manžel, syn s rodinou"},
    {"PozustaliJmeno", "Jména pozůstalých", "Josef Novák, Petr Novák"},
    {"ProjevSoustrasti", "Projev soustrasti", "Za projevy soustrasti děkujeme."},
    {"Pata", "Pata stránky", "Pohřební služba, Náměstí 1, telefon 123 456 789"},
};

// A label that reports clicks.
class TClickLabel : public QLabel {
public:
  using QLabel::QLabel;
  // Called on a left click released inside the label; while unset, clicks do nothing.
  std::function<void()> FOnClick;

protected:
  void mouseReleaseEvent(QMouseEvent* aEvent) override {
    QLabel::mouseReleaseEvent(aEvent);
    // A press dragged off the label and released outside it is not a click.
    if (aEvent->button() == Qt::LeftButton && rect().contains(aEvent->position().toPoint()) &&
        FOnClick)
      FOnClick();
  }
};

} // namespace

// The key is matched trimmed and case-insensitively, so " titul" gives "Titul". An unknown key is
// returned unchanged, spaces included.
QString FontStyleCaption(const QString& aStyle) {
  for (const TStyleSample& s : kStyles)
    if (aStyle.trimmed().compare(QLatin1String(s.Style), Qt::CaseInsensitive) == 0)
      return QString::fromUtf8(s.Caption);
  return aStyle;
}

QString StyleFontDescription(const TFont& aFont) {
  QString text = QStringLiteral("%1, %2 b.").arg(aFont.Name).arg(aFont.Size);
  if (aFont.HasStyle(fsBold)) text += QStringLiteral(", tučné");
  if (aFont.HasStyle(fsItalic)) text += QStringLiteral(", kurzíva");
  if (aFont.HasStyle(fsUnderline)) text += QStringLiteral(", podtržené");
  if (aFont.HasStyle(fsStrikeOut)) text += QStringLiteral(", přeškrtnuté");
  return text;
}

TFontStylesPage::TFontStylesPage(QWidget* aParent) : QWidget(aParent) {
  setObjectName(QStringLiteral("tsStyl"));
  // The default dialog; since FChooseFont is public, a caller may put another one in its place.
  FChooseFont = ChooseFontDialog;
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(4, 4, 4, 4);
  auto* row = new QHBoxLayout();
  bShowFontNames = new QToolButton(this);
  bShowFontNames->setObjectName(QStringLiteral("bShowFontNames"));
  bShowFontNames->setText(QStringLiteral("zobrazovat font"));
  bShowFontNames->setCheckable(true);
  bShowFontNames->setAutoRaise(false);
  // Toggling repaints every label, with or without the description under the sample.
  connect(bShowFontNames, &QToolButton::toggled, this, [this] { UpdateFontStyles(); });
  row->addWidget(bShowFontNames);
  row->addStretch(1);
  bChangeFont = new QPushButton(QStringLiteral("Nastavit font"), this);
  bChangeFont->setObjectName(QStringLiteral("bChangeFont"));
  bChangeFont->setToolTip(QStringLiteral("Jedno písmo pro všechny styly; velikosti zůstanou"));
  connect(bChangeFont, &QPushButton::clicked, this, [this] { ChangeFont(); });
  row->addWidget(bChangeFont);
  col->addLayout(row);

  scFonts = new QScrollArea(this);
  scFonts->setObjectName(QStringLiteral("scFonts"));
  scFonts->setWidgetResizable(true);
  scFonts->setBackgroundRole(QPalette::Base);
  auto* box = new QWidget(scFonts);
  auto* labels = new QVBoxLayout(box);
  labels->setSpacing(2);
  // Labels are made in kStyles order, and fLabels keeps that order, which StyleNames returns.
  for (const TStyleSample& s : kStyles) {
    TStyleLabel entry;
    entry.Style = QString::fromLatin1(s.Style);
    entry.Sample = QString::fromUtf8(s.Sample);
    auto* label = new TClickLabel(box);
    label->setObjectName(QStringLiteral("lb") + entry.Style);
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    label->setCursor(Qt::PointingHandCursor);
    label->setToolTip(
        QStringLiteral("Klepnutím změníte písmo stylu „%1“").arg(QString::fromUtf8(s.Caption)));
    // The key is captured by value, so a click edits that label's style through Find.
    label->FOnClick = [this, style = entry.Style] { EditStyle(style); };
    labels->addWidget(label);
    entry.Label = label;
    fLabels.push_back(entry);
  }
  labels->addStretch(1);
  scFonts->setWidget(box);
  col->addWidget(scFonts, 1);
  // Every label gets its default font at once, so the page shows samples before any drawer is set.
  ResetFontStyles();
}

// The query is trimmed and matched case-insensitively. The returned pointer points into fLabels,
// which only the constructor grows.
TFontStylesPage::TStyleLabel* TFontStylesPage::Find(const QString& aStyle) {
  for (TStyleLabel& l : fLabels)
    if (l.Style.compare(aStyle.trimmed(), Qt::CaseInsensitive) == 0) return &l;
  return nullptr;
}

const TFontStylesPage::TStyleLabel* TFontStylesPage::Find(const QString& aStyle) const {
  // The const overload reuses the non-const search, which changes nothing.
  return const_cast<TFontStylesPage*>(this)->Find(aStyle);
}

QStringList TFontStylesPage::StyleNames() const {
  QStringList names;
  for (const TStyleLabel& l : fLabels) names << l.Style;
  return names;
}

const TFont* TFontStylesPage::StyleFont(const QString& aStyle) const {
  const TStyleLabel* l = Find(aStyle);
  return l ? &l->Font : nullptr;
}

QLabel* TFontStylesPage::StyleLabel(const QString& aStyle) const {
  const TStyleLabel* l = Find(aStyle);
  return l ? l->Label : nullptr;
}

int TFontStylesPage::StyleAlpha(const QString& aStyle) const {
  const TStyleLabel* l = Find(aStyle);
  // An unknown style reads as not faded.
  return l ? l->Alpha : 255;
}

QAbstractButton* TFontStylesPage::ShowFontNamesButton() const {
  return bShowFontNames;
}

QAbstractButton* TFontStylesPage::ChangeFontButton() const {
  return bChangeFont;
}

void TFontStylesPage::LoadFontStyles() {
  for (TStyleLabel& l : fLabels)
    if (const TFont* font = fDrawer ? fDrawer->GetFontStyle(l.Style) : nullptr) l.Font = *font;
  UpdateFontStyles();
}

void TFontStylesPage::StoreFontStyles(bool bReload) {
  if (fDrawer) {
    for (const TStyleLabel& l : fLabels) {
      const TFont* current = fDrawer->GetFontStyle(l.Style);
      // Storing requests a full redraw; an unchanged style needs none.
      if (!current || !(*current == l.Font)) fDrawer->SetFontStyle(l.Style, l.Font);
    }
  }
  // Fading depends on which styles the drawer holds, so it is worked out again after storing.
  UpdateFontStylesTransparency();
  // The reload shows each font as the drawer holds it after storing.
  if (bReload) LoadFontStyles();
}

void TFontStylesPage::ShowLabel(TStyleLabel& aLabel) {
  const bool names = bShowFontNames->isChecked();
  // The sample is escaped because the label shows rich text.
  QString html = aLabel.Sample.toHtmlEscaped();
  // The description span sets its own family, size, weight, slant and decoration, so it reads
  // plainly whatever the style's font is.
  if (names)
    html += QStringLiteral("<br><span style=\"font-family: sans-serif; font-size: 9pt; "
                           "font-weight: normal; font-style: normal; text-decoration: none;\">"
                           "styl %1 - %2</span>")
                .arg(FontStyleCaption(aLabel.Style).toHtmlEscaped(),
                     StyleFontDescription(aLabel.Font).toHtmlEscaped());
  // SheetQFont gives the size in pixels, so the sample is as large as on the sheet.
  aLabel.Label->setFont(SheetQFont(aLabel.Font));
  aLabel.Label->setText(html);
  // The text alpha does the fading. With names shown, the padding shrinks to 1 px and a grey rule
  // separates the labels; without them the padding is 10 px.
  aLabel.Label->setStyleSheet(
      QStringLiteral("QLabel { color: rgba(0, 0, 0, %1); padding: %2px; %3 }")
          .arg(aLabel.Alpha)
          .arg(names ? 1 : 10)
          .arg(names ? QStringLiteral("border-bottom: 1px solid #b0b0b0;") : QString()));
}

void TFontStylesPage::UpdateFontStyles() {
  // A pressed "zobrazovat font" looks flat, as the other toggles of the page.
  bShowFontNames->setAutoRaise(bShowFontNames->isChecked());
  for (TStyleLabel& l : fLabels) ShowLabel(l);
}

void TFontStylesPage::UpdateFontStylesTransparency() {
  QStringList used;
  // Blank style names of the selected items are skipped, and the others are trimmed.
  if (fDrawer)
    for (const TDrawObject* item : fDrawer->Selection())
      for (const QString& s : {item->PrimaryFontStyle, item->SecondaryFontStyle})
        if (!s.trimmed().isEmpty()) used << s.trimmed();
  for (TStyleLabel& l : fLabels) {
    int alpha = 255;
    // Example: if the selection uses only "titul", Titul stays at 255 (case is ignored), and every
    // other label whose style the drawer has drops to kFadedAlpha. Styles the drawer lacks stay at
    // 255, and a selection naming no style fades nothing.
    if (!used.isEmpty() && fDrawer && fDrawer->GetFontStyle(l.Style) &&
        !used.contains(l.Style, Qt::CaseInsensitive))
      alpha = kFadedAlpha;
    // Only labels whose alpha changed are repainted.
    if (alpha == l.Alpha) continue;
    l.Alpha = alpha;
    ShowLabel(l);
  }
}

void TFontStylesPage::ResetFontStyles() {
  // Every style starts as plain 10 pt Times New Roman, then gets its own size or emphasis. Only
  // the labels change; nothing is written to the drawer here.
  TFont base;
  base.Name = QStringLiteral("Times New Roman");
  base.Size = 10;
  base.Style = 0;
  for (TStyleLabel& l : fLabels) l.Font = base;
  if (TStyleLabel* l = Find(QStringLiteral("JmenoPrijmeni"))) l->Font.Size = 36;
  for (const char* s : {"Oznameni", "Rozlouceni"})
    if (TStyleLabel* l = Find(QString::fromLatin1(s))) l->Font.SetStyle(fsItalic, true);
  for (const char* s : {"Titul", "PozustaliJmeno", "ProjevSoustrasti"})
    if (TStyleLabel* l = Find(QString::fromLatin1(s))) l->Font.SetStyle(fsBold, true);
  if (TStyleLabel* l = Find(QStringLiteral("JmenemRodiny"))) l->Font.SetStyle(fsUnderline, true);
  UpdateFontStyles();
}

void TFontStylesPage::EditStyle(const QString& aStyle) {
  TStyleLabel* l = Find(aStyle);
  if (!l || !FChooseFont) return;
  TFont start = l->Font;
  // The colour is zeroed going into the dialog and again on the way out, so a label's style font
  // never carries a colour from here.
  start.Color = 0;
  const std::optional<TFont> chosen = FChooseFont(this, start);
  if (!chosen) return;
  l->Font = *chosen;
  l->Font.Color = 0;
  UpdateFontStyles();
  // Stores with a reload, so the label shows what the drawer kept.
  StoreFontStyles(true);
  if (FOnStylesEdited) FOnStylesEdited();
}

void TFontStylesPage::ChangeFont() {
  // The "Oznameni" style's font is where the dialog starts; without that label or without a dialog
  // nothing happens.
  const TStyleLabel* model = Find(QStringLiteral("Oznameni"));
  if (!model || !FChooseFont) return;
  const std::optional<TFont> chosen = FChooseFont(this, model->Font);
  if (!chosen) return;
  // Only name, colour and character set are copied, so each style keeps its size and emphasis.
  // Unlike EditStyle, the chosen colour is copied as the dialog gave it.
  for (TStyleLabel& l : fLabels) {
    l.Font.Name = chosen->Name;
    l.Font.Color = chosen->Color;
    l.Font.Charset = chosen->Charset;
  }
  UpdateFontStyles();
  StoreFontStyles(true);
  if (FOnStylesEdited) FOnStylesEdited();
}
