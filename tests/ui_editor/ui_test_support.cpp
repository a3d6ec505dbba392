/*
 * Builds the shared environment for the editor tests. One application object is created on first
 * use and then reused by every test. A sandbox points the data and settings folders at a temporary
 * directory through environment variables, copies the bundled sample and text library into it, and
 * swaps the editor's dialogs for lambdas that answer from its public fields. The helpers show an
 * editor on the sandbox root and type into its fields key by key, so a sandbox must exist before
 * ShowEditor is called.
 */
#include "ui_test_support.h"

#include "base/data_folders.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/parte_form.h"
#include "ui/editor/value_field_widget.h"
#include "ui/shell/kaleno_application.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

// argc and argv are static because the application keeps referring to them for its whole life. The
// object is never deleted in this file.
TKalenoApplication& TestApp() {
  static int argc = 1;
  static char name[] = "kaleno_ui_editor_tests";
  static char* argv[] = {name, nullptr};
  static TKalenoApplication* app = new TKalenoApplication(argc, argv);
  return *app;
}

TEditorSandbox::TEditorSandbox() {
  TestApp();
  qputenv("KALENO_DATA_DIR", (fDir.path() + QStringLiteral("/data")).toUtf8());
  qputenv("KALENO_CONFIG_DIR", (fDir.path() + QStringLiteral("/config")).toUtf8());
  // Runs after the variables are set, so the next folder lookup reads the new paths.
  ClearFolderCaches();
  QDir().mkpath(Root() + QStringLiteral("Vzory"));
  QFile::copy(QStringLiteral(KALENO_SOURCE_DIR "/data/Vzory/vzor01.kaleno"), Sample());
  QFile::copy(QStringLiteral(KALENO_SOURCE_DIR "/data/Library.xml"),
              Root() + QStringLiteral("Library.xml"));
  TEditorDialogs& d = EditorDialogs();
  // These lambdas capture this, which is why the destructor replaces EditorDialogs() before the
  // sandbox goes away.
  d.YesNo = [this](const QString&) {
    ++Questions;
    return YesNoAnswer;
  };
  d.YesNoCancel = [this](const QString&) {
    ++Questions;
    return YesNoCancelAnswer;
  };
  d.Warning = [this](const QString&) { ++Warnings; };
  d.SaveFile = [this](QWidget*, const QString&, const QString&, const QString&) {
    return SaveFileAnswer;
  };
  d.OpenFile = [this](QWidget*, const QString&, const QString&, const QString&) {
    return OpenFileAnswer;
  };
}

QString TEditorSandbox::BundledSample(const QString& aName) const {
  const QString file = Root() + QStringLiteral("Vzory/") + aName;
  // Copies only when the file is absent, so a second call keeps any changes a test made to the
  // sandbox's copy.
  if (!QFileInfo::exists(file))
    QFile::copy(QStringLiteral(KALENO_SOURCE_DIR "/data/Vzory/") + aName, file);
  return file;
}

TEditorSandbox::~TEditorSandbox() {
  EditorDialogs() = TEditorDialogs();
  qunsetenv("KALENO_DATA_DIR");
  qunsetenv("KALENO_CONFIG_DIR");
  ClearFolderCaches();
}

std::unique_ptr<TfParteForm> ShowEditor(TEditorSandbox& aBox, bool bActive, QSize aSize) {
  auto form = std::make_unique<TfParteForm>(nullptr, aBox.Root());
  form->resize(aSize);
  form->show();
  // Returns null when the window is not exposed, or not made active when bActive is set. Callers
  // must check for it.
  if (!QTest::qWaitForWindowExposed(form.get())) return nullptr;
  if (bActive) {
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get())) return nullptr;
  }
  return form;
}

void TypeInto(TfParteForm& aForm, const char* aFieldName, const QString& aText) {
  TValueFieldWidget* field = aForm.FieldWidget(QString::fromLatin1(aFieldName));
  Q_ASSERT(field);
  QWidget* editor = field->Editor();
  editor->setFocus();
  // Only a line edit is cleared first, so the typed text replaces its value. Other editors keep
  // their text.
  if (auto* line = qobject_cast<QLineEdit*>(editor)) line->clear();
  // Key by key as a keyboard sends them; accented letters carry their text.
  for (const QChar c : aText) {
    // Key code 0 with the character as the event's text lets accented letters arrive as typed
    // text.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(editor, &press);
    QApplication::sendEvent(editor, &release);
  }
  // Waits 50 ms past kLateInterval so the field's delayed change has fired before returning.
  QTest::qWait(TValueFieldWidget::kLateInterval + 50);
}
