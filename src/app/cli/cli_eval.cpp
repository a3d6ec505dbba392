// Placeholder until the command is built; replace this whole file.
#include "cli.h"
QByteArray cli::RunEval(const QStringList&) { throw InputError("'eval' is not built yet"); }
