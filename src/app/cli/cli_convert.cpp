// kaleno-cli convert IN.kaleno OUT.kaleno: reads a notice document and writes it
// again in the program's own layout, with its stored values and the pictures it
// embeds. A design that spreads its texts by itself is written with them spread
// for its stored values, as the editor shows it on opening. OUT is replaced
// atomically and only when IN could be read.
#include "cli.h"
#include "messages.h"
#include "picture_finder.h"

#include "document/content_flow.h"
#include "document/kaleno_drawer.h"
#include "library/parte_library.h"
#include "notice/notice_values.h"

#include <memory>

QByteArray cli::RunConvert(const QStringList& aArgs) {
  if (aArgs.size() != 2) throw UsageError("očekává vstupní a výstupní dokument");
  TKalenoDrawer drawer;
  LoadNotice(drawer, aArgs[0]);
  if (FlowsByItself(drawer) && !drawer.FStoredVariables.isEmpty()) {
    const std::unique_ptr<TParteLibrary> library = cli::OpenLibrary();
    TNoticeValues model(library.get());
    model.SetPainter(&drawer);
    model.LoadStoredValues(drawer.FStoredVariables);
    model.StoreValues();
    drawer.FTextVariables.clear();
  }
  try {
    drawer.SaveAllToFile(aArgs[1]);
  } catch (const std::exception& e) {
    throw InputError(cli::CannotWrite(aArgs[1]));
  }
  return {};
}
