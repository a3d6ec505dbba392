// Reads arbitrary bytes as a translated page of the text library. A page that
// is refused leaves the library exactly as it was.
#include "library/library_exports.h"
#include "library/parte_library.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Fill(TParteLibrary& aLibrary) {
  TLibraryEntry* e = aLibrary.CreateNewItem(QStringLiteral("ZAVER.UVOD"));
  e->Caption = QStringLiteral("Závěr & <úvod>");
  e->Add(e->AllText, QStringLiteral("Dne %POHREB.DENKONANI% v %POHREB.CASKONANI% hodin"));
  e->Add(e->MenText, QStringLiteral("Odešel tiše"));
  TLibraryEntry* poems = aLibrary.CreateNewItem(QStringLiteral("BASEN.VYBER"));
  poems->Add(poems->AllText, QStringLiteral("Kdo v srdci žije,\r\nneumírá"), 7);
  aLibrary.SetDefTranslation(QStringLiteral("bSave.Caption"), QStringLiteral("Uložit"));
  TManualEntry* m = aLibrary.CreateNewManual(QStringLiteral("panZaver.bNic"), true);
  m->fCaption = QStringLiteral("Pozor");
  m->AllText = {QStringLiteral("První & druhý")};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
  const QByteArray page(reinterpret_cast<const char*>(aData), qsizetype(aSize));
  TParteLibrary library;
  Fill(library);
  // The translation page holds every text an import can change, and no date.
  const QByteArray before = ExportForTranslation(library);
  const TTranslationImport result = ImportTranslation(library, page);
  if (!result.Ok && (result.Error.isEmpty() || ExportForTranslation(library) != before))
    std::abort();
  (void)library.SaveToString();
  return 0;
}
