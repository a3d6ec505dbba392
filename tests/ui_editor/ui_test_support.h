// Shared set-up of the editor tests: one application object for the test
// program (the desktop program's own, so its exception handler is testable),
// private data and settings folders, and a root folder holding the bundled
// samples and text library.
#pragma once

#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class TKalenoApplication;
class TfParteForm;

TKalenoApplication& TestApp();

// A fresh root folder with the bundled "Vzory" and "Library.xml"; the data and
// settings folders point into it for the life of the object.
class TEditorSandbox {
public:
  TEditorSandbox();
  ~TEditorSandbox();
  QString Root() const { return fDir.path() + u'/'; }
  QString Sample() const { return Root() + QStringLiteral("Vzory/vzor01.kaleno"); }
  // A bundled sample ("vzor05.kaleno") copied into the sandbox's "Vzory" when
  // it is not there yet; its path there.
  QString BundledSample(const QString& aName) const;
  // Answers the editor's questions and file dialogs.
  int YesNoCancelAnswer = 2;
  bool YesNoAnswer = false;
  QString SaveFileAnswer, OpenFileAnswer;
  int Questions = 0, Warnings = 0;

private:
  QTemporaryDir fDir;
};

// A new editor of the sandbox, aSize (1300 x 900 unless given), shown (and made
// the active window with bActive, for tests that need the keyboard focus). Null
// when the window could not be shown.
std::unique_ptr<TfParteForm> ShowEditor(TEditorSandbox& aBox, bool bActive = false,
                                        QSize aSize = QSize(1300, 900));

// Types into a value field of the form and waits for its delayed change.
void TypeInto(TfParteForm& aForm, const char* aFieldName, const QString& aText);
