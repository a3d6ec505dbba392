// kaleno-cli convert IN.kaleno OUT.kaleno: reads a notice document and writes it
// again in the program's own layout, with its stored values and the pictures it
// embeds. OUT is replaced atomically and only when IN could be read.
#include "cli.h"

#include "document/kaleno_drawer.h"

QByteArray cli::RunConvert(const QStringList& aArgs) {
  if (aArgs.size() != 2) throw UsageError("expects an input and an output document");
  TKalenoDrawer drawer;
  LoadNotice(drawer, aArgs[0]);
  try {
    drawer.SaveAllToFile(aArgs[1]);
  } catch (const std::exception& e) {
    throw InputError(
        QStringLiteral("cannot write %1: %2").arg(aArgs[1], QString::fromUtf8(e.what())));
  }
  return {};
}
