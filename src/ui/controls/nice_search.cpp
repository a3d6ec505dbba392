/*
 * Builds the editor's search and replace dialog and its word completion list. Every dialog button
 * goes through Finish, which stores the chosen action, adds the searched text to the history and
 * closes the dialog; the caller reads Action() and the getters afterwards. The history lives in
 * the user's settings: it is read again on each call and written back whole whenever a text is
 * added. The completion window fills its list in Open, and an event filter on the list turns
 * Return, Enter and Space into an insertion through the owner's ReplaceWordBeforeCaret, while any
 * other key closes the window and is passed on to the owner's MemoBox.
 */
#include "ui/controls/nice_search.h"

#include "ui/controls/nice_editor.h"
#include "ui/controls/nice_popups.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// Cap on remembered texts: ReadHistory clamps the stored count to it and AddToHistory drops the
// oldest texts beyond it.
constexpr int kMaxHistory = 30;

// Each call opens a new QSettings on the same user-scope INI store, so every dialog reads and
// writes one shared history.
QSettings HistorySettings() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Nice"),
                   QStringLiteral("NiceEditSearch"));
}

} // namespace

TNiceSearchDialog::TNiceSearchDialog(QWidget* aParent, bool bReplace, const QString& aProposal)
    : QDialog(aParent), fSearch(new QComboBox(this)),
      fFromStart(new QCheckBox(QStringLiteral("Vyhledat od začátku textu"), this)),
      fBackwards(new QCheckBox(QStringLiteral("Vyhledávat zpětně"), this)) {
  setWindowTitle(bReplace ? QStringLiteral("Nahradit...") : QStringLiteral("Vyhledat..."));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(bReplace ? QStringLiteral(" Zadejte text pro vyhledání a záměnu: ")
                                        : QStringLiteral(" Zadejte text pro vyhledání: "),
                               this));
  fSearch->setEditable(true);
  // NoInsert keeps typed text out of the item list; the history grows only through AddToHistory
  // when the dialog finishes.
  fSearch->setInsertPolicy(QComboBox::NoInsert);
  const QStringList history = ReadHistory();
  fSearch->addItems(history);
  // An empty proposal takes the last searched text.
  fSearch->setEditText(aProposal.isEmpty() ? history.value(history.size() - 1) : aProposal);
  layout->addWidget(fSearch);
  if (bReplace) {
    fReplace = new QLineEdit(this);
    layout->addWidget(fReplace);
  }
  layout->addWidget(fFromStart);
  layout->addWidget(fBackwards);
  auto* buttons = new QDialogButtonBox(this);
  if (bReplace) {
    auto* one = buttons->addButton(QStringLiteral("Z&aměnit"), QDialogButtonBox::AcceptRole);
    auto* all = buttons->addButton(QStringLiteral("Zaměnit &vše"), QDialogButtonBox::ActionRole);
    one->setDefault(true);
    connect(one, &QPushButton::clicked, this, [this] { Finish(Replace); });
    connect(all, &QPushButton::clicked, this, [this] { Finish(ReplaceAll); });
  } else {
    auto* search = buttons->addButton(QStringLiteral("Vyhled&at"), QDialogButtonBox::AcceptRole);
    search->setDefault(true);
    connect(search, &QPushButton::clicked, this, [this] { Finish(Search); });
  }
  auto* cancel = buttons->addButton(QStringLiteral("Stor&no"), QDialogButtonBox::RejectRole);
  // Cancel also passes through Finish, so the typed text enters the history even when the dialog
  // is rejected.
  connect(cancel, &QPushButton::clicked, this, [this] { Finish(Cancel); });
  layout->addWidget(buttons);
  fSearch->setFocus();
}

QString TNiceSearchDialog::SearchFor() const {
  return fSearch->currentText();
}
QString TNiceSearchDialog::ReplaceWith() const {
  // Empty for the plain search dialog, because fReplace is created only when bReplace is set.
  return fReplace ? fReplace->text() : QString();
}
bool TNiceSearchDialog::FromStart() const {
  return fFromStart->isChecked();
}
bool TNiceSearchDialog::Backwards() const {
  return fBackwards->isChecked();
}
void TNiceSearchDialog::SetBackwards(bool b) {
  fBackwards->setChecked(b);
}

void TNiceSearchDialog::Finish(TAction aAction) {
  fAction = aAction;
  AddToHistory(SearchFor());
  if (aAction == Cancel)
    reject();
  else
    accept();
}

QStringList TNiceSearchDialog::ReadHistory() {
  QSettings settings = HistorySettings();
  settings.beginGroup(QStringLiteral("List"));
  // A missing or non-numeric count reads as 0, and a count above 30 is cut to 30; empty items are
  // skipped, so the list can be shorter than count.
  const int count = std::clamp(settings.value(QStringLiteral("count"), 0).toInt(), 0, kMaxHistory);
  QStringList out;
  for (int i = 0; i < count; ++i) {
    const QString item = settings.value(QStringLiteral("item%1").arg(i)).toString();
    if (!item.isEmpty()) out << item;
  }
  return out;
}

void TNiceSearchDialog::AddToHistory(const QString& aText) {
  if (aText.isEmpty()) return;
  QStringList list = ReadHistory();
  // A repeated text is not moved to the end: with history [a, b], searching a again leaves [a, b],
  // so an empty proposal still shows b.
  if (list.contains(aText)) return;
  list << aText;
  while (list.size() > kMaxHistory) list.removeFirst();
  QSettings settings = HistorySettings();
  settings.beginGroup(QStringLiteral("List"));
  // Removing the empty key clears the whole group, so item keys beyond the new count do not
  // survive the rewrite.
  settings.remove(QString());
  for (int i = 0; i < list.size(); ++i) settings.setValue(QStringLiteral("item%1").arg(i), list[i]);
  settings.setValue(QStringLiteral("count"), int(list.size()));
}

TNiceAutoFillWindow::TNiceAutoFillWindow(TNiceEditor* aOwner)
    : QFrame(aOwner, Qt::Popup), fOwner(aOwner), fList(new QListWidget(this)) {
  FramePopup(this, fList);
  fList->setFrameShape(QFrame::NoFrame);
  fList->installEventFilter(this);
  // A click takes the list's current item, with no suffix.
  connect(fList, &QListWidget::itemClicked, this, [this] { Take(QString()); });
}

void TNiceAutoFillWindow::Open(const QStringList& aCandidates, const QPoint& aGlobalPos) {
  fList->clear();
  fList->addItems(aCandidates);
  fList->setCurrentRow(0);
  // The window is at most 10 rows tall and at least 120 pixels wide; with 25 candidates and a row
  // hint of 16 its height is 10 * 16 + 4 = 164.
  const int rows = std::min<int>(int(aCandidates.size()), 10);
  resize(std::max(fList->sizeHintForColumn(0) + 30, 120),
         rows * std::max(fList->sizeHintForRow(0), 12) + 4);
  move(aGlobalPos);
  show();
  // The list takes the focus so that key presses reach the event filter below.
  fList->setFocus(Qt::PopupFocusReason);
}

void TNiceAutoFillWindow::Take(const QString& aSuffix) {
  const QListWidgetItem* item = fList->currentItem();
  // The current item is read before hiding; with no current item the window just closes and
  // nothing is inserted.
  hide();
  if (item) fOwner->ReplaceWordBeforeCaret(item->text() + aSuffix);
}

bool TNiceAutoFillWindow::eventFilter(QObject* aObject, QEvent* aEvent) {
  if (aObject != fList || aEvent->type() != QEvent::KeyPress)
    return QFrame::eventFilter(aObject, aEvent);
  auto* e = static_cast<QKeyEvent*>(aEvent);
  switch (e->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    Take(QString());
    return true;
  case Qt::Key_Space:
    // Space inserts the word followed by a space, so typing can go on with the next word.
    Take(QStringLiteral(" "));
    return true;
  case Qt::Key_Up:
  case Qt::Key_Down:
  case Qt::Key_PageUp:
  case Qt::Key_PageDown:
    return false; // the list moves
  default: {
    // Any other key closes the list and goes on to the text.
    hide();
    // The key is rebuilt as a new event and sent to the editor's box, so the typed character still
    // lands in the text after the list closes.
    QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text());
    QApplication::sendEvent(fOwner->MemoBox(), &copy);
    return true;
  }
  }
}
