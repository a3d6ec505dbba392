// Placeholder until the command is built; replace this whole file.
#include "cli.h"
QByteArray cli::RunXml(const QStringList&) { throw InputError("'xml' is not built yet"); }
