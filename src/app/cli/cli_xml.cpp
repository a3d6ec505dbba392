// kaleno-cli xml FILE: parses any XML file with the program's tree and prints
// exactly what the tree's writer makes of it.
#include "cli.h"

#include "xml/xml_data.h"

QByteArray cli::RunXml(const QStringList& aArgs) {
  if (aArgs.size() != 1) throw UsageError(QStringLiteral("expected exactly one file"));
  TXmlData xml;
  if (!xml.LoadFromFile(aArgs[0])) {
    const QString why = xml.LastError().isEmpty() ? QStringLiteral("not a well-formed XML document")
                                                  : xml.LastError();
    throw InputError(QStringLiteral("%1: %2").arg(aArgs[0], why));
  }
  return xml.SaveToString();
}
