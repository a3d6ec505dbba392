/*
 * Holds the program's one set of installed dialog functions and answers each request through it,
 * with a fixed fallback where a function is missing: no for yes/no questions, cancel for three-way
 * questions, an empty name for file choices, the proposed text for input, and a log entry for
 * warnings.
 */
#include "ui/editor/editor_dialogs.h"

#include "base/debug_log.h"

TEditorDialogs& EditorDialogs() {
  // A function-local static, built on first use and shared by every caller.
  static TEditorDialogs dialogs;
  return dialogs;
}

bool EditorYesNo(const QString& aText) {
  const auto& f = EditorDialogs().YesNo;
  return f ? f(aText) : false;
}

void EditorWarning(const QString& aText) {
  const auto& f = EditorDialogs().Warning;
  if (f)
    f(aText);
  else
    DebugLog(u"ParteForm.Warning", aText);
}

int EditorYesNoCancel(const QString& aText) {
  const auto& f = EditorDialogs().YesNoCancel;
  return f ? f(aText) : mrCancel;
}

QString KalenoFileFilter() {
  return QStringLiteral("Soubor Kaleno (*.kaleno);;Všechny soubory (*)");
}

QString TemplateFileFilter() {
  return QStringLiteral("Soubor šablony (*.kaleno);;Všechny soubory (*)");
}

QString EditorOpenFile(QWidget* aParent, const QString& aCaption, const QString& aStart) {
  const auto& f = EditorDialogs().OpenFile;
  return f ? f(aParent, aCaption, aStart, KalenoFileFilter()) : QString();
}

QString EditorSaveFile(QWidget* aParent, const QString& aCaption, const QString& aStart,
                       const QString& aFilter) {
  const auto& f = EditorDialogs().SaveFile;
  return f ? f(aParent, aCaption, aStart, aFilter) : QString();
}

std::optional<QString> EditorInputText(QWidget* aParent, const QString& aQuestion,
                                       const QString& aDefault) {
  const auto& f = EditorDialogs().InputText;
  return f ? f(aParent, aQuestion, aDefault) : std::optional<QString>(aDefault);
}

QString EditorChooseSample(QWidget* aParent, const QString& aCaption, const QString& aStartFolder,
                           const QString& aTemplatesFolder, const TThumbnailPictures& aPictures) {
  const auto& f = EditorDialogs().ChooseSample;
  // Without a chooser, the open dialog with the Kaleno filter is used, and the templates folder
  // and pictures play no part.
  return f ? f(aParent, aCaption, aStartFolder, aTemplatesFolder, aPictures)
           : EditorOpenFile(aParent, aCaption, aStartFolder);
}

QString EditorChooseImage(QWidget* aParent, const QStringList& aFolders, const QString& aCurrent) {
  if (const auto& f = EditorDialogs().ChooseImage) return f(aParent, aFolders, aCurrent);
  const auto& open = EditorDialogs().OpenFile;
  // Without an image chooser, the plain open dialog with an image filter starts in the first
  // folder, or with an empty start when aFolders is empty; with neither function installed, no
  // file is chosen.
  return open ? open(aParent, QStringLiteral("Vyberte obrázek"), aFolders.value(0),
                     QStringLiteral("Obrázky (*.png *.jpg *.jpeg *.bmp)"))
              : QString();
}
