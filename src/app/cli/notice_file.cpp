// kaleno-cli: reading a notice document for the commands that need one.
#include "cli.h"

#include "document/ruzoza_drawer.h"

void cli::LoadNotice(TCustomRuzozaDrawer& aDrawer, const QString& aFileName) {
  try {
    aDrawer.LoadFromFile(aFileName);
  } catch (const std::exception& e) {
    throw InputError(
        QStringLiteral("cannot read %1: %2").arg(aFileName, QString::fromUtf8(e.what())));
  }
}
