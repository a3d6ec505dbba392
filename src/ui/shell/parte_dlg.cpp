/*
 * Builds the program's one question and message window and the functions through which callers
 * reach it. RunDialog creates a TfParteDlg on the user-interface thread, owned by the visible main
 * window when there is one, runs it modally and hands back its numeric answer. YesNoDlgProc,
 * WarningProc and MessageDlgProc pick the kind and read that answer. InstallShellDialogs registers
 * them, together with Qt's file and input dialogs and the program's pickers, as the handlers of
 * the message layer and of the editor. The answer lives in fResult, which starts at 2, so closing
 * the window without a button reads as "Storno".
 */
#include "ui/shell/parte_dlg.h"

#include "base/messages.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/sample_chooser.h"
#include "ui/imagebrowser/img_browser.h"
#include "ui/shell/kaleno_explorer.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

namespace {

// Prefers the visible top-level window named "fMainForm". Otherwise it falls back to the active
// window, which may be null and leaves the dialog without a parent.
QWidget* DialogOwner() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QStringLiteral("fMainForm") && w->isVisible()) return w;
  return QApplication::activeWindow();
}

// Runs aWork on the user-interface thread and waits for it.
template <class F> auto OnUiThread(F aWork) {
  using R = decltype(aWork());
  // Without an application, or when already on its thread, the work runs directly. Otherwise a
  // blocking queued call runs it on the application object's thread and waits, which is why
  // capturing result and aWork by reference is valid. The user-interface thread must not itself be
  // waiting for the caller.
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) return aWork();
  // R must be default-constructible, because the result is assigned on the other thread.
  R result{};
  QMetaObject::invokeMethod(
      app, [&] { result = aWork(); }, Qt::BlockingQueuedConnection);
  return result;
}

// Result() is read inside the work, before the stack dialog is destroyed, and only that int
// crosses threads.
int RunDialog(TfParteDlg::TKind aKind, const QString& aMessage) {
  return OnUiThread([&] {
    TfParteDlg dlg(aKind, aMessage, DialogOwner());
    dlg.exec();
    return dlg.Result();
  });
}

} // namespace

// The label is plain text, so a message is never read as rich text. A question gets a blank line
// between title and message, a warning a single line break.
TfParteDlg::TfParteDlg(TKind aKind, const QString& aMessage, QWidget* aParent) : QDialog(aParent) {
  setObjectName(QStringLiteral("fParteDlg"));
  setWindowTitle(QStringLiteral("KALENO"));
  auto* root = new QVBoxLayout(this);
  fLabel = new QLabel(this);
  fLabel->setAlignment(Qt::AlignCenter);
  fLabel->setWordWrap(true);
  fLabel->setTextFormat(Qt::PlainText);
  QFont big = fLabel->font();
  big.setPointSize(big.pointSize() + 4);
  fLabel->setFont(big);
  const QString title = TitleFor(aKind, aMessage);
  fLabel->setText(title + (aKind == dkWarning ? QStringLiteral("\n") : QStringLiteral("\n\n")) +
                  aMessage);
  fLabel->installEventFilter(this);
  root->addWidget(fLabel, 1);
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("panButtons"));
  bar->setStyleSheet(QStringLiteral("#panButtons { background: #e8e8e8; }"));
  auto* row = new QHBoxLayout(bar);
  bCancel = new QPushButton(QStringLiteral("Storno"), bar);
  bYes = new QPushButton(aKind == dkWarning ? QStringLiteral("OK") : QStringLiteral("Ano"), bar);
  bNo = new QPushButton(QStringLiteral("Ne"), bar);
  row->addWidget(bCancel);
  row->addStretch(1);
  row->addWidget(bYes);
  row->addWidget(bNo);
  // dkYesNo shows Ano and Ne; dkWarning shows only the yes button, labelled OK; dkYesNoCancel
  // shows all three.
  bCancel->setVisible(aKind == dkYesNoCancel);
  bNo->setVisible(aKind != dkWarning);
  bYes->setDefault(true);
  connect(bYes, &QPushButton::clicked, this, [this] { Answer(6); });
  connect(bNo, &QPushButton::clicked, this, [this] { Answer(7); });
  connect(bCancel, &QPushButton::clicked, this, [this] { Answer(2); });
  root->addWidget(bar);
  // Text is wrapped at 480 px, the 520 px width less 40. Without a primary screen, a height of
  // 1000 is assumed.
  const int width = 520;
  const QRect textRect = fLabel->fontMetrics().boundingRect(QRect(0, 0, width - 40, 10000),
                                                            Qt::TextWordWrap, fLabel->text());
  const QScreen* screen = QApplication::primaryScreen();
  setFixedSize(
      width, FittedHeight(textRect.height(), screen ? screen->availableGeometry().height() : 1000));
}

// For warnings, a '!' anywhere in the message gives "Pozor", else "Oznámení". Questions of both
// question kinds always get "Dotaz programu".
QString TfParteDlg::TitleFor(TKind aKind, const QString& aMessage) {
  if (aKind == dkWarning)
    return aMessage.contains(u'!') ? QStringLiteral("Pozor") : QStringLiteral("Oznámení");
  return QStringLiteral("Dotaz programu");
}

// Example: text 150 and screen 1000 give 242. Text 900 gives 992, capped to 800. A screen of 300
// caps at max(200, 100) = 200, so the result is never below 200.
int TfParteDlg::FittedHeight(int aTextHeight, int aScreenHeight) {
  const int h = aTextHeight + 92;
  return std::max(200, std::min(h, std::max(200, aScreenHeight - 200)));
}

// The answer is stored before accept(), so Result() after exec() sees it.
void TfParteDlg::Answer(int aResult) {
  fResult = aResult;
  accept();
}

// A answers yes even in a warning. N acts only while "Ne" is visible, so it does nothing in a
// warning. Esc is turned into answer 2 rather than QDialog's own rejection.
void TfParteDlg::keyPressEvent(QKeyEvent* aEvent) {
  switch (aEvent->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_A:
    Answer(6);
    return;
  case Qt::Key_N:
    if (bNo->isVisible()) Answer(7);
    return;
  case Qt::Key_Escape:
    Answer(2);
    return;
  default:
    QDialog::keyPressEvent(aEvent);
  }
}

bool TfParteDlg::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aWatched == fLabel && aEvent->type() == QEvent::MouseButtonDblClick) {
    Answer(6);
    return true;
  }
  return QDialog::eventFilter(aWatched, aEvent);
}

// Records the press offset from the frame corner. The next handler then moves the window with a
// held left button, so the dialog can be dragged by its own area.
void TfParteDlg::mousePressEvent(QMouseEvent* aEvent) {
  fDragFrom = aEvent->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TfParteDlg::mouseMoveEvent(QMouseEvent* aEvent) {
  if (aEvent->buttons() & Qt::LeftButton) move(aEvent->globalPosition().toPoint() - fDragFrom);
}

// True only for "Ano"; "Ne", Esc or closing give false.
bool YesNoDlgProc(const QString& aMessage) {
  return RunDialog(TfParteDlg::dkYesNo, aMessage) == 6;
}

void WarningProc(const QString& aMessage) {
  RunDialog(TfParteDlg::dkWarning, aMessage);
}

// Returns 6, 7 or 2 as the header maps them.
int MessageDlgProc(const QString& aMessage) {
  return RunDialog(TfParteDlg::dkYesNoCancel, aMessage);
}

// The message layer and the editor get the same three dialogs, so every question in the program
// looks alike.
void InstallShellDialogs() {
  TMessageHandlers handlers;
  handlers.Warning = [](const QString& t) { WarningProc(t); };
  handlers.Confirmation = [](const QString& t) { return YesNoDlgProc(t); };
  handlers.YesNoCancel = [](const QString& t) { return MessageDlgProc(t); };
  SetMessageHandlers(handlers);
  TEditorDialogs& d = EditorDialogs();
  d.YesNo = [](const QString& t) { return YesNoDlgProc(t); };
  d.Warning = [](const QString& t) { WarningProc(t); };
  d.YesNoCancel = [](const QString& t) { return MessageDlgProc(t); };
  d.OpenFile = [](QWidget* p, const QString& c, const QString& s, const QString& f) {
    return QFileDialog::getOpenFileName(p, c, s, f);
  };
  d.OpenFiles = [](QWidget* p, const QString& c, const QString& s, const QString& f) {
    return QFileDialog::getOpenFileNames(p, c, s, f);
  };
  d.NewDocument = [](QDialog& aDialog) { return aDialog.exec(); };
  d.ChooseImage = [](QWidget* p, const QStringList& aFolders, const QString& aCurrent) {
    return TfImgBrowser::ChooseImage(p, aFolders, aCurrent);
  };
  d.ChooseImages = [](QWidget* p, const QStringList& aFolders) {
    return TfImgBrowser::ChooseImages(p, aFolders);
  };
  // QStringList::value yields an empty string past the end, so fewer than five entries leave the
  // remaining folders empty.
  d.FileManager = [](QWidget* p, const QStringList& f) {
    TfKalenoExplorer::ShowFileManager(
        p, WorkingFolders(f.value(0), f.value(1), f.value(2), f.value(3), f.value(4)));
  };
  // Note the order: the caller's t goes last to Choose, after the pictures.
  d.ChooseSample = [](QWidget* p, const QString& c, const QString& s, const QString& t,
                      const TThumbnailPictures& aPictures) {
    return TSampleChooser::Choose(p, c, s, aPictures, t);
  };
  // The extension and the question before replacing a file are the caller's:
  // a document and an exported picture need different ones.
  d.SaveFile = [](QWidget* p, const QString& c, const QString& s, const QString& f) {
    return QFileDialog::getSaveFileName(p, c, s, f, nullptr, QFileDialog::DontConfirmOverwrite);
  };
  // Cancel or closing gives nullopt, so an accepted empty text stays distinct from a cancel. The
  // width is at least 460.
  d.InputText = [](QWidget* p, const QString& q, const QString& v) -> std::optional<QString> {
    QInputDialog dialog(p);
    dialog.setWindowTitle(QStringLiteral("Kaleno"));
    dialog.setLabelText(q);
    dialog.setTextValue(v);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Storno"));
    dialog.resize(std::max(dialog.width(), 460), dialog.height());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
  };
}
