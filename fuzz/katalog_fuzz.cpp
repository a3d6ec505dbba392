// Reads arbitrary bytes as a catalogue file under small size limits; a file
// that is refused must leave the open catalogue as it was, and a catalogue
// that reads is written again and must read back with the same pages.
#include "catalog/kaleno_katalog.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
  static QTemporaryDir temp;
  const QByteArray bytes(reinterpret_cast<const char*>(aData), qsizetype(aSize));
  TKalenoKatalog katalog;
  katalog.SetTempFolder(temp.path());
  katalog.SetPageSizeLimit(1 << 20);
  katalog.SetTotalSizeLimit(4 << 20);
  katalog.SetCaption(QStringLiteral("před"));
  if (!katalog.LoadFromBytes(bytes)) {
    if (katalog.LastError().isEmpty() || katalog.Count() != 0 ||
        katalog.Caption() != QStringLiteral("před"))
      std::abort();
    return 0;
  }
  const QByteArray written = katalog.SaveToBytes();
  TKalenoKatalog again;
  again.SetTempFolder(temp.path());
  again.SetPageSizeLimit(1 << 20);
  again.SetTotalSizeLimit(4 << 20);
  if (!again.LoadFromBytes(written) || again.Count() != katalog.Count()) {
    std::fprintf(stderr, "the written catalogue does not read back (%s):\n%s\n",
                 again.LastError().toUtf8().constData(), written.left(2000).constData());
    std::abort();
  }
  for (int i = 1; i <= katalog.Count(); ++i) {
    const TKalenoKatalogPage* a = katalog.PageNumber(i);
    const TKalenoKatalogPage* b = again.PageNumber(i);
    if ((a == nullptr) != (b == nullptr) || (a && a->PageData() != b->PageData())) std::abort();
  }
  return 0;
}
