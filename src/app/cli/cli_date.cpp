// Placeholder until the command is built; replace this whole file.
#include "cli.h"
QByteArray cli::RunDate(const QStringList&) { throw InputError("'date' is not built yet"); }
