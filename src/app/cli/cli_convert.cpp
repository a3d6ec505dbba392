// Placeholder until the command is built; replace this whole file.
#include "cli.h"
QByteArray cli::RunConvert(const QStringList&) { throw InputError("'convert' is not built yet"); }
