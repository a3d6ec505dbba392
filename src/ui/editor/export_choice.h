// Where the editor's exports and prints to a file go.
//
// ChooseExportFile asks for an export's file with the save dialog, starting in
// the root folder's "Tisky" on the proposed name (ExportFileName, aKind telling
// a proof and a print shop's file from the plain export), and forces the
// extension. An existing file is replaced after "Ano"; "Ne" opens the dialog
// again on the chosen name; Escape gives the export up. Empty when the user
// stops.
//
// ProposePrintFile gives the print dialog its file for a print to PDF: the
// print job's title (PrintFileName) in the folder the last print to a file
// went to (RememberPrintFile, kept in the installation's settings), at first
// the root folder's "Tisky".
#pragma once

#include <QString>
#include <QStringView>

class QPrinter;
class QWidget;

QString ChooseExportFile(QWidget* aParent, const QString& aRootPath, const QString& aName,
                         const QString& aCaption, QStringView aExtension, const QString& aFilter,
                         const QString& aOverwriteQuestion, QStringView aKind = {});

void ProposePrintFile(QPrinter& aPrinter, const QString& aRootPath);
void RememberPrintFile(const QString& aRootPath, const QString& aFile);
