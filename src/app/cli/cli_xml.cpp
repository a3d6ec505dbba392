// kaleno-cli xml FILE: parses any XML file with the program's tree and prints
// exactly what the tree's writer makes of it.
#include "cli.h"
#include "messages.h"

#include "xml/xml_data.h"

#include <QFileInfo>

QByteArray cli::RunXml(const QStringList& aArgs) {
  if (aArgs.size() != 1) throw UsageError(QStringLiteral("očekává právě jeden soubor"));
  TXmlData xml;
  if (!xml.LoadFromFile(aArgs[0])) {
    throw InputError(CannotRead(aArgs[0], QFileInfo(aArgs[0]).isFile()
                                              ? QStringLiteral("není to platný dokument XML")
                                              : QString()));
  }
  return xml.SaveToString();
}
