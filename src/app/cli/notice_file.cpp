// kaleno-cli: reading a notice document for the commands that need one.
#include "cli.h"
#include "messages.h"

#include "document/ruzoza_drawer.h"

#include <QFileInfo>

void cli::LoadNotice(TCustomRuzozaDrawer& aDrawer, const QString& aFileName) {
  try {
    aDrawer.LoadFromFile(aFileName);
  } catch (const std::exception&) {
    // The reader's own words are English; the user gets the cause in Czech.
    const QFileInfo info(aFileName);
    throw InputError(
        CannotRead(aFileName, info.isFile() && info.isReadable()
                                  ? QStringLiteral("není to dokument parte, nebo je poškozený")
                                  : QString()));
  }
}
