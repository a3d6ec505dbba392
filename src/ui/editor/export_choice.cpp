// Where the editor's exports and prints to a file go (see export_choice.h).
#include "ui/editor/export_choice.h"

#include "base/data_folders.h"
#include "base/settings_store.h"
#include "notice/document_commands.h"
#include "notice/notice_settings.h"
#include "notice/print_output.h"
#include "ui/editor/editor_dialogs.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>

#include <algorithm>

namespace {

// The chosen file with the wanted extension: a name without one, or whose
// "extension" is really part of the name ("P. Novák"), gets it added; another
// extension ("parte.kaleno", "x.png") is replaced.
QString WithExtension(const QString& aFileName, QStringView aExtension) {
  const QFileInfo info(aFileName);
  const QString suffix = info.suffix();
  if (suffix.compare(aExtension, Qt::CaseInsensitive) == 0) return aFileName;
  const bool isExtension =
      !suffix.isEmpty() && suffix.size() <= 6 &&
      std::all_of(suffix.begin(), suffix.end(), [](QChar c) { return c.isLetterOrNumber(); });
  const QString base =
      isExtension ? aFileName.left(aFileName.size() - suffix.size() - 1) : aFileName;
  return base + u'.' + aExtension.toString();
}

QString PrintFolderSection(const QString& aRootPath) {
  return RegistryOptionsName(aRootPath, QStringLiteral("kaleno"));
}

const QString kPrintFolderKey = QStringLiteral("ePrintFolder");

} // namespace

QString ChooseExportFile(QWidget* aParent, const QString& aRootPath, const QString& aName,
                         const QString& aCaption, QStringView aExtension, const QString& aFilter,
                         const QString& aOverwriteQuestion, QStringView aKind) {
  const QString folder = aRootPath + QStringLiteral("Tisky");
  ForceFolders(folder);
  QString start =
      QDir(folder).filePath(ExportFileName(QDate::currentDate(), aName, aExtension, aKind));
  for (;;) {
    QString file = EditorSaveFile(aParent, aCaption, start, aFilter);
    if (file.isEmpty()) return {};
    file = WithExtension(file, aExtension);
    if (!QFileInfo::exists(file)) return file;
    switch (EditorYesNoCancel(aOverwriteQuestion)) {
    case mrYes:
      return file;
    case mrNo:
      start = file;
      break;
    default:
      return {};
    }
  }
}

void ProposePrintFile(QPrinter& aPrinter, const QString& aRootPath) {
  QString folder =
      TSettingsStore().ReadString(PrintFolderSection(aRootPath), kPrintFolderKey, QString());
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    folder = aRootPath + QStringLiteral("Tisky");
    ForceFolders(folder);
  }
  // Naming a .pdf file switches the printer to writing PDF; a real printer
  // chosen before stays chosen (the dialog clears the file when it prints there).
  const QString printerName = aPrinter.printerName();
  const bool native = aPrinter.outputFormat() == QPrinter::NativeFormat;
  aPrinter.setOutputFileName(QDir(folder).filePath(PrintFileName(aPrinter.docName())));
  if (native && !printerName.isEmpty()) aPrinter.setPrinterName(printerName);
}

void RememberPrintFile(const QString& aRootPath, const QString& aFile) {
  if (aFile.isEmpty()) return;
  TSettingsStore store;
  store.WriteString(PrintFolderSection(aRootPath), kPrintFolderKey,
                    QFileInfo(aFile).absolutePath());
  store.Sync();
}
