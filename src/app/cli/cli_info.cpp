// Placeholder until the command is built; replace this whole file.
#include "cli.h"
QByteArray cli::RunInfo(const QStringList&) { throw InputError("'info' is not built yet"); }
