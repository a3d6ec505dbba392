/*
 * Shows a floating help box that follows the pointer and keyboard focus over the host window, or
 * over a modal window large enough to hold it. The box describes the control there using manual
 * pages read from the library. The application-wide event filter restarts tmrNapoveda on pointer
 * moves; 500 ms after the pointer stops, ShowHelpAt climbs from the widget under it to a
 * qualifying control. SetNapovedaControl stores that control in fNewNapovedaControl and restarts
 * tmrUpdate, so Rebuild runs 400 ms later, promotes it to fNapovedaControl and fills the text
 * blocks. UpdatePosition then places the box, and tmrLonger repeats that every 400 ms while the
 * box is visible. fLabelTop is both the estimated content height and the sign that there is
 * something to show: zero hides the box.
 */
#include "ui/library/napoveda.h"

#include "base/debug_log.h"
#include "base/text_utils.h"
#include "library/parte_library.h"
#include "ui/library/control_names.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Moves each channel of a toward b by aPercent with integer arithmetic, e.g. red 200 toward 100 at
// 25 gives 200 + (-100)*25/100 = 175.
QColor Mix(const QColor& a, const QColor& b, int aPercent) {
  auto step = [&](int x, int y) { return x + (y - x) * aPercent / 100; };
  return QColor(step(a.red(), b.red()), step(a.green(), b.green()), step(a.blue(), b.blue()));
}

// Windows line ends are replaced before lone ones; the other order would leave a stray "\r" in
// front of each <br>.
QString Escaped(const QString& aText) {
  QString html = aText.toHtmlEscaped();
  html.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
  html.replace(u'\n', QStringLiteral("<br>"));
  return html;
}

bool IsTextGrid(const QWidget* aWidget) {
  const QString n = aWidget ? aWidget->objectName() : QString();
  return n == u"gridTextAll" || n == u"gridTextMale" || n == u"gridTextFemale";
}

// Empty when there is no grid, no current row or no item in that column.
QString SelectedCell(const QTableWidget* aGrid, int aColumn) {
  const int row = aGrid ? aGrid->currentRow() : -1;
  const QTableWidgetItem* item = row >= 0 ? aGrid->item(row, aColumn) : nullptr;
  return item ? item->text().trimmed() : QString();
}

} // namespace

TfNapoveda::TfNapoveda(QWidget* aHost, TParteLibrary& aLibrary,
                       std::function<QString(const QString&, const QString&)> aTranslate)
    : QFrame(aHost), fHost(aHost), fLibrary(aLibrary), fTranslate(std::move(aTranslate)) {
  setObjectName(QStringLiteral("fNapoveda"));
  // Clicks pass through the box to the controls beneath it, and it never takes focus, so it does
  // not disturb the control it describes.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  setStyleSheet(
      QStringLiteral("#fNapoveda { background: palette(window); border: 1px solid #8890a0; }"));
  resize(520, 377);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(1, 1, 1, 1);
  col->setSpacing(0);
  scBox = new QScrollArea(this);
  scBox->setObjectName(QStringLiteral("scBox"));
  scBox->setFrameShape(QFrame::NoFrame);
  scBox->setWidgetResizable(true);
  scBox->setFocusPolicy(Qt::NoFocus);
  scBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fBoxContent = new QWidget(scBox);
  fBoxLayout = new QVBoxLayout(fBoxContent);
  fBoxLayout->setContentsMargins(8, 8, 8, 8);
  fBoxLayout->setSpacing(6);
  // The stretch stays the last layout item; AddBlock inserts blocks in front of it so they gather
  // at the top.
  fBoxLayout->addStretch(1);
  scBox->setWidget(fBoxContent);
  col->addWidget(scBox, 1);
  lbNapoveda = new QLabel(this);
  lbNapoveda->setObjectName(QStringLiteral("lbNapoveda"));
  lbNapoveda->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lbNapoveda->setStyleSheet(QStringLiteral("color: grey; padding: 2px 6px;"));
  lbNapoveda->setTextFormat(Qt::PlainText);
  lbNapoveda->setWordWrap(true);
  col->addWidget(lbNapoveda);
  hide();
  // Kept hidden and far off-screen until UpdatePosition gives it real geometry.
  move(0, -10000);
  // Start time for the introductory note, which Rebuild shows only within the first two minutes.
  fNapovedaStart = QDateTime::currentDateTime();

  tmrUpdate = new QTimer(this);
  tmrUpdate->setSingleShot(true);
  tmrUpdate->setInterval(400);
  // Single-shot and restarted on each call, so a burst of control changes produces one rebuild,
  // 400 ms after the last.
  connect(tmrUpdate, &QTimer::timeout, this, [this] { Rebuild(); });
  tmrNapoveda = new QTimer(this);
  tmrNapoveda->setSingleShot(true);
  tmrNapoveda->setInterval(500);
  connect(tmrNapoveda, &QTimer::timeout, this, [this] {
    try {
      // Exceptions are logged here so none escapes from the timer slot into the event loop.
      ShowHelpAt(QCursor::pos());
    } catch (...) {
      DebugLogCurrentException(u"tmrNapoveda.EXCEPTION");
    }
  });
  tmrLonger = new QTimer(this);
  tmrLonger->setSingleShot(true);
  tmrLonger->setInterval(400);
  connect(tmrLonger, &QTimer::timeout, this, [this] {
    if (isVisible()) {
      UpdatePosition();
      // Re-arms itself only while the box is visible, so the box follows a control that moves or
      // resizes and the loop ends once it is hidden.
      tmrLonger->start();
    }
  });
  // Filtering the whole application lets eventFilter see mouse and tooltip events of every widget;
  // the destructor removes it again.
  qApp->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* aNow) {
    // Focus moves, such as tabbing, retarget the help only while the box is already shown.
    if (fOn && isVisible() && aNow && OnHost(aNow)) SetNapovedaControl(aNow);
  });
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
    fActive = s == Qt::ApplicationActive;
    // Leaving the application hides the box; on returning, a rebuild is queued if help is on.
    if (!fActive)
      hide();
    else if (fOn)
      tmrUpdate->start();
  });
}

TfNapoveda::~TfNapoveda() {
  qApp->removeEventFilter(this);
}

QString TfNapoveda::T(const QString& aKey, const QString& aDefault) const {
  return fTranslate ? fTranslate(aKey, aDefault) : aDefault;
}

// Switching off forgets both controls and hides the blocks, so fLabelTop is zero, and returns the
// box to the host. Switching on shows nothing until the next pointer event starts tmrNapoveda.
void TfNapoveda::SetOn(bool bOn) {
  fOn = bOn;
  if (!fOn) {
    tmrUpdate->stop();
    tmrNapoveda->stop();
    fNapovedaControl = nullptr;
    fNewNapovedaControl = nullptr;
    HideBlocks();
    GoHome();
  }
}

// Picks the window the box is drawn in: the host for its own widgets, or the active modal window
// when the widget lies in it and that window is at least kLeastAnchor in size. The box itself and
// its children get null.
QWidget* TfNapoveda::AnchorOf(const QWidget* aWidget) const {
  if (!aWidget || aWidget == this || isAncestorOf(aWidget)) return nullptr;
  if (aWidget == fHost || fHost->isAncestorOf(aWidget)) return fHost;
  // While a modal window is open, the help follows the pointer over it,
  // when it is big enough to hold the box beside its controls.
  QWidget* modal = QApplication::activeModalWidget();
  if (modal && aWidget->window() == modal && modal->width() >= kLeastAnchor.width() &&
      modal->height() >= kLeastAnchor.height())
    return modal;
  return nullptr;
}

bool TfNapoveda::OnHost(const QWidget* aWidget) const {
  return AnchorOf(aWidget) != nullptr;
}

void TfNapoveda::GoHome() {
  hide();
  // Hidden before being reparented, so it does not flash in the host at a position computed for
  // another window.
  if (parentWidget() != fHost) setParent(fHost);
}

// A widget qualifies only if it has a non-anonymous name and an anchor window. It must also be an
// interactive control, a label carrying a helpKeyword, one of the two named classes, or a widget
// that accepts Tab focus.
bool TfNapoveda::Qualifies(const QWidget* w) const {
  if (!w || IsAnonymousName(w->objectName()) || !OnHost(w)) return false;
  if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
      qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
      qobject_cast<const QAbstractScrollArea*>(w))
    return true;
  if (qobject_cast<const QLabel*>(w) && !w->property("helpKeyword").toString().isEmpty())
    return true;
  const QString cls = QString::fromLatin1(w->metaObject()->className());
  return cls == u"TValueFieldWidget" || cls == u"TPaperView" || (w->focusPolicy() & Qt::TabFocus);
}

void TfNapoveda::SetNapovedaControl(QWidget* aControl) {
  if (!aControl || aControl == this || isAncestorOf(aControl)) return;
  QWidget* target = aControl;
  while (target && !Qualifies(target)) target = target->parentWidget();
  if (!target) return;
  // Recorded for tall controls, where UpdatePosition aligns the box with the pointer.
  fNapovedaMousePosition = QCursor::pos();
  // Table widgets are rebuilt even when unchanged, because their selected row feeds the generated
  // notes; any other unchanged control is only repositioned.
  if (target != fNapovedaControl || qobject_cast<QTableWidget*>(target)) {
    fNewNapovedaControl = target;
    tmrUpdate->start();
  } else {
    UpdatePosition();
  }
}

void TfNapoveda::ShowHelpAt(const QPoint& aGlobalPos) {
  if (!fOn) return;
  QWidget* under = QApplication::widgetAt(aGlobalPos);
  if (!under || !OnHost(under)) return;
  fNapovedaMousePosition = aGlobalPos;
  QWidget* target = under;
  while (target && !Qualifies(target)) target = target->parentWidget();
  // When nothing under the pointer qualifies, the current box stays and is only repositioned.
  if (target)
    SetNapovedaControl(target);
  else
    UpdatePosition();
}

void TfNapoveda::HideBlocks() {
  for (QLabel* label : fBlockLabels) {
    label->hide();
    // Cleared text marks a label as free for AddBlock to reuse; labels are hidden, not deleted.
    label->clear();
  }
  fLabelTop = 0;
}

QString TfNapoveda::BlockKind(const QString& aCaption, const QString& aDoporuceni) {
  const QString c = aCaption.trimmed().toLower();
  // Compares up to five leading characters with "pozor", so "poz" counts as a prefix match, while
  // longer captions must begin with "pozor". Example: "Pozor, tlačítko není aktivní" gives
  // "pozor".
  const qsizetype n = std::min<qsizetype>(c.size(), 5);
  if (n > 0 && c.left(n) == QStringLiteral("pozor").left(n)) return QStringLiteral("pozor");
  if (c.contains(u'!') || c.contains(u'?')) return QStringLiteral("faq");
  if (c.contains(u':')) return QStringLiteral("list");
  if (c.compare(aDoporuceni.trimmed(), Qt::CaseInsensitive) == 0) return QStringLiteral("hint");
  return {};
}

void TfNapoveda::AddBlock(const QString& aCaption, const QString& aText, int aStep) {
  // A block whose text contains the placeholder is dropped, so a control with no description adds
  // no block of its own. An empty placeholder drops nothing.
  if (fEmptyHelp.isEmpty() ? false : aText.contains(fEmptyHelp)) return;
  QLabel* label = nullptr;
  // Reuses the first hidden, cleared label before creating a new one.
  for (QLabel* l : fBlockLabels)
    if (l->isHidden() && l->text().isEmpty()) {
      label = l;
      break;
    }
  if (!label) {
    label = new QLabel(fBoxContent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    fBlockLabels << label;
  }
  // Blocks stay in the order they were shown: move the label to the end.
  fBoxLayout->removeWidget(label);
  fBoxLayout->insertWidget(fBoxLayout->count() - 1, label);
  const QString caption = fLibrary.TranslateNapoveda(aCaption).trimmed();
  const QString text = fLibrary.TranslateNapoveda(aText);
  label->setProperty("blockCaption", caption);
  label->setProperty("blockText", text);
  QFont font = QApplication::font();
  // aStep shrinks secondary blocks by one or two points relative to the application font, with a
  // floor of 6 points.
  font.setPointSizeF(std::max(6.0, font.pointSizeF() + aStep));
  label->setFont(font);
  const QPalette pal = fHost->palette();
  const QColor window = pal.color(QPalette::Window);
  const QColor windowText = pal.color(QPalette::WindowText);
  const QString kind =
      BlockKind(caption, T(QStringLiteral("Napoveda.Doporuceni"), QStringLiteral("doporučení")));
  QColor fg = kind == u"pozor"  ? QColor(0x80, 0, 0)
              : kind == u"faq"  ? QColor(0, 0, 0x80)
              : kind == u"list" ? QColor(0, 0x80, 0)
              : kind == u"hint" ? Mix(windowText, window, 25)
                                : Mix(windowText, window, 5);
  // Plain and hint blocks get the window colour lightened 20% toward white; warning, question and
  // list blocks get the window colour tinted 2% toward their text colour.
  const QColor bg =
      kind.isEmpty() || kind == u"hint" ? Mix(window, Qt::white, 20) : Mix(window, fg, 2);
  label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; padding: 8px; }")
                           .arg(fg.name(), bg.name()));
  label->setText(QStringLiteral("<b>%1</b><br>%2").arg(Escaped(caption), Escaped(text.trimmed())));
  label->show();
  // Adds the label's wrapped height at roughly the box's text width (at least 100 px) plus the 6
  // px layout spacing; UpdatePosition sizes the box from this sum.
  fLabelTop += label->heightForWidth(std::max(100, width() - 40)) + 6;
}

// Order matters here. Old blocks are cleared first, and the main block comes after the optional
// early note. The parent's pages, the selected manual page and the extra "popis" pages are
// appended to list and shown after the generated notes at the smallest size.
void TfNapoveda::Rebuild() {
  try {
    HideBlocks();
    if (!fOn) {
      hide();
      return;
    }
    // Promotes the control queued by SetNapovedaControl; without one, the previous control is
    // described again.
    if (fNewNapovedaControl) {
      fNapovedaControl = fNewNapovedaControl;
      fNewNapovedaControl = nullptr;
    }
    QWidget* control = fNapovedaControl;
    if (!control) {
      hide();
      return;
    }
    const QString name = GetControlName(control);
    QString defaultCaption;
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
      defaultCaption = ControlCaption(button);
      if (defaultCaption.isEmpty()) defaultCaption = button->toolTip();
    } else if (qobject_cast<QLabel*>(control)) {
      defaultCaption =
          QStringLiteral("%1 \"%2\"").arg(name, qobject_cast<QLabel*>(control)->text().trimmed());
    } else if (IsNamePanel(control)) {
      defaultCaption = name;
    } else {
      defaultCaption = ControlCaption(control);
    }
    fEmptyHelp = T(QStringLiteral("Napoveda.Neni"), QStringLiteral("Zatím tu není žádný popis."));

    QList<TManualEntry*> list;
    fLibrary.ReadManuals(name, list, false);
    QString caption = defaultCaption, text, parent;
    if (list.isEmpty()) {
      // A control with no page gets a new one carrying its default caption. Its text is the
      // placeholder, prefixed by the control name unless the caption already shows it.
      TManualEntry* page = fLibrary.CreateNewManual(name, true);
      page->fCaption = defaultCaption;
      text = defaultCaption.contains(name) ? fEmptyHelp
                                           : QStringLiteral("%1\r\n%2").arg(name, fEmptyHelp);
    } else {
      parent = list[0]->ParentComponentName();
      if (const QString c = list[0]->Caption(); !IsBlank(c)) caption = c;
      text = list[0]->AllText.join(QStringLiteral("\r\n")).trimmed();
      if (text.isEmpty()) text = fEmptyHelp;
      // Pages name.popis1 to name.popis9 are appended after the first page.
      for (int i = 1; i <= 9; ++i)
        fLibrary.ReadManuals(QStringLiteral("%1.popis%2").arg(name).arg(i), list, false);
    }
    const bool onMain = AnchorOf(control) == fHost;
    const qint64 age = fNapovedaStart.secsTo(QDateTime::currentDateTime());
    // Controls of the main window get the note about hiding the help first during the first 60
    // seconds, and last at a smaller size between 60 and 120 seconds.
    const bool firstNote = onMain && age < 60;
    const QString noteCaption =
        T(QStringLiteral("Napoveda.hideCaption"), QStringLiteral("Okno nápovědy programu Kaleno"));
    const QString noteText =
        T(QStringLiteral("Napoveda.hideText1"),
          QStringLiteral("Tohoto pomocníka schováte tlačítkem Nápověda vpravo nahoře."));
    if (firstNote) AddBlock(noteCaption, noteText, 0);
    AddBlock(caption.isEmpty() ? name : caption, text, 0);
    // The parent's pages are skipped when the parent is the control itself, which would repeat the
    // main block.
    if (!IsBlank(parent) && parent != name) fLibrary.ReadManuals(parent, list, true);

    auto* grid = qobject_cast<QTableWidget*>(control);
    const bool manualGrid = control->objectName() == u"gridManual";
    // In the manual grid, the page named in the selected row's first column is appended too.
    if (manualGrid)
      if (const QString page = SelectedCell(grid, 0); !page.isEmpty())
        fLibrary.ReadManuals(page, list, false);
    // The generated notes.
    const auto* entryLabel = fHost->findChild<QLabel*>(QStringLiteral("lbLibraryEntryName"));
    const QString entryName =
        entryLabel ? entryLabel->property("helpKeyword").toString() : QString();
    // Generated captions are prefixed with the shown entry's name, taken from the heading's
    // helpKeyword, e.g. "entry: nabídka textů pro muže".
    auto withEntry = [&](const QString& aCaption) {
      return entryName.isEmpty() ? aCaption : QStringLiteral("%1: %2").arg(entryName, aCaption);
    };
    if (auto* button = qobject_cast<QAbstractButton*>(control); button && !button->isEnabled()) {
      AddBlock(T(QStringLiteral("Napoveda.ButtonDisabled.Caption"),
                 QStringLiteral("Pozor, tlačítko není aktivní")),
               T(QStringLiteral("Napoveda.ButtonDisabled.Text"),
                 QStringLiteral("Nejsou splněny všechny podmínky nebo nyní nedává smysl.")),
               -1);
    } else if (grid && (manualGrid || IsTextGrid(grid))) {
      const QString rowText = SelectedCell(grid, 0);
      const QString rowCaption = SelectedCell(grid, 1);
      // The manual grid always describes its selected row. A text grid does so only when that row
      // has both a text and a caption; otherwise it lists every non-blank text of the grid.
      if (manualGrid || (!rowText.isEmpty() && !rowCaption.isEmpty())) {
        AddBlock(withEntry(rowCaption.isEmpty() ? T(QStringLiteral("Caption.missing"),
                                                    QStringLiteral("chybí nadpis"))
                                                : rowCaption),
                 rowText.isEmpty() ? fEmptyHelp : ChoiceTextToValue(rowText), -1);
      } else {
        QStringList texts;
        for (int r = 0; r < grid->rowCount(); ++r)
          if (const QTableWidgetItem* item = grid->item(r, 0); item && !IsBlank(item->text()))
            texts << ChoiceTextToValue(item->text());
        const QString n = grid->objectName();
        const QString what =
            n == u"gridTextMale"
                ? T(QStringLiteral("Napoveda.MenText"), QStringLiteral("nabídka textů pro muže"))
            : n == u"gridTextFemale"
                ? T(QStringLiteral("Napoveda.FemaleText"), QStringLiteral("nabídka textů pro ženy"))
                : T(QStringLiteral("Napoveda.AllText"), QStringLiteral("nabídka společných textů"));
        if (!texts.isEmpty()) AddBlock(withEntry(what), texts.join(QStringLiteral("\r\n")), -1);
      }
    }
    // Starts at 1 because the first page is already shown as the main block.
    for (int i = 1; i < list.size(); ++i) {
      const TManualEntry* m = list[i];
      const QString c = m->Caption();
      const QString t = m->AllText.join(QStringLiteral("\r\n")).trimmed();
      AddBlock(IsBlank(c) ? m->ComponentName : c, t.isEmpty() ? fEmptyHelp : t, -2);
    }
    if (onMain && !firstNote && age < 120) AddBlock(noteCaption, noteText, -2);

    QString footer = T(QStringLiteral("Napoveda.Caption"),
                       QStringLiteral("Nápovědu vypnete tlačítkem vpravo nahoře"));
    double latest = 0;
    for (const TManualEntry* m : list) latest = std::max(latest, m->Zapsano);
    if (latest > 0) {
      const QDateTime when =
          QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addSecs(qint64(latest * 86400.0));
      footer +=
          QStringLiteral(" - %1 %2")
              .arg(
                  T(QStringLiteral("Napoveda.MaxDate"), QStringLiteral("poslední aktualizace")),
                  QLocale(QLocale::Czech).toString(when.date(), QStringLiteral("dddd d. M. yyyy")));
    }
    lbNapoveda->setText(footer);
    tmrLonger->start();
    UpdatePosition();
  } catch (...) {
    DebugLogCurrentException(u"tmrUpdate.EXCEPTION");
  }
}

void TfNapoveda::UpdatePosition() {
  QWidget* control = fNapovedaControl;
  QWidget* host = control ? AnchorOf(control) : nullptr;
  if (!control || !host || !control->isVisible() || !fOn || !fActive || fLabelTop <= 0) {
    hide();
    return;
  }
  // The box is drawn inside the window that holds the control.
  if (parentWidget() != host) setParent(host);
  // Width is half the host minus 20, clamped to 260..520, e.g. 1200 px gives 580, so 520; 400 px
  // gives 180, so 260.
  const int w = std::min(520, std::max(260, host->width() / 2 - 20));
  // Height is the content estimate plus 40, capped at the host height minus 100 but never under
  // 128.
  const int h = std::max(128, std::min(fLabelTop + 40, host->height() - 100));
  const QRect c(control->mapTo(host, QPoint(0, 0)), control->size());
  QPoint anchor = c.topLeft() + QPoint(std::min(c.width(), 200), std::min(c.height(), 32));
  // For controls taller than 100 px, the vertical anchor follows the pointer when it is inside the
  // control, otherwise 32 px below the control's top.
  if (c.height() > 100) {
    const QPoint mouse = host->mapFromGlobal(fNapovedaMousePosition);
    anchor.setY(c.contains(mouse) ? mouse.y() : c.top() + 32);
  }
  QRect box(anchor + QPoint(18, 18), QSize(w, h));
  auto keepInside = [&] {
    // Past the right edge, the box first flips to the control's left side, then is clamped to 4 px
    // side margins, 16 px at the bottom and 40 px at the top; the right clamp runs last, so it
    // wins for a box wider than the host.
    if (box.right() > host->width() - 4) box.moveRight(c.left() - 18);
    if (box.left() < 4) box.moveLeft(4);
    if (box.right() > host->width() - 4) box.moveRight(host->width() - 4);
    if (box.bottom() > host->height() - 16) box.moveBottom(host->height() - 16);
    if (box.top() < 40) box.moveTop(40);
  };
  keepInside();
  // Keep clear of the pointer: the user must see what the help talks about.
  const QPoint mouse = host->mapFromGlobal(QCursor::pos());
  // Up to four tries: while the box grown by 20*i px holds the pointer, it moves 40*i px away on
  // each axis and is clamped again. Clamping can pull it back, so overlap may remain after the
  // fourth try.
  for (int i = 1; i <= 4 && box.adjusted(-20 * i, -20 * i, 20 * i, 20 * i).contains(mouse); ++i) {
    const QPoint away = box.center() - mouse;
    box.translate(i * (away.x() >= 0 ? 40 : -40), i * (away.y() >= 0 ? 40 : -40));
    keepInside();
  }
  setGeometry(box);
  raise();
  show();
}

// Captions and texts are the translated strings from before HTML escaping, listed in layout order
// for visible blocks only.
QList<QPair<QString, QString>> TfNapoveda::Blocks() const {
  QList<QPair<QString, QString>> blocks;
  for (int i = 0; i < fBoxLayout->count(); ++i)
    if (auto* label = qobject_cast<QLabel*>(fBoxLayout->itemAt(i)->widget());
        label && !label->isHidden())
      blocks.append(
          {label->property("blockCaption").toString(), label->property("blockText").toString()});
  return blocks;
}

QString TfNapoveda::Footer() const {
  return lbNapoveda->text();
}

bool TfNapoveda::eventFilter(QObject* aWatched, QEvent* aEvent) {
  // A modal window the box was drawn in goes away (and may be destroyed):
  // the box returns to the main window first.
  if (aEvent->type() == QEvent::Hide && aWatched == parentWidget() && aWatched != fHost) {
    GoHome();
    return false;
  }
  if (!fOn || !aWatched->isWidgetType()) return false;
  switch (aEvent->type()) {
  case QEvent::Enter:
  case QEvent::MouseMove:
  case QEvent::HoverMove:
    // Each move restarts the 500 ms timer, so help appears only once the pointer rests.
    if (OnHost(static_cast<QWidget*>(aWatched))) tmrNapoveda->start();
    break;
  case QEvent::ToolTip:
    // The help replaces the tooltips while it is on; panels keep theirs.
    if (OnHost(static_cast<QWidget*>(aWatched)) && !IsNamePanel(static_cast<QWidget*>(aWatched)))
      return true;
    break;
  default:
    break;
  }
  return false;
}
