// Loads arbitrary bytes as a notice document; a document that loads is written
// again, read back and must write the same bytes, and its pictures are decoded.
#include "document/kaleno_drawer.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
  QByteArray bytes(reinterpret_cast<const char*>(aData), qsizetype(aSize));
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  TKalenoDrawer drawer;
  try {
    drawer.LoadFromStream(in);
  } catch (const std::runtime_error&) {
    return 0; // refused cleanly
  }
  for (int n = 0; n < drawer.FPictureStore.Count(); ++n) drawer.FPictureStore.Bitmap(n);
  (void)drawer.HashString();

  QBuffer out;
  out.open(QIODevice::WriteOnly);
  drawer.SaveAllToStream(out);
  QByteArray written = out.data();

  TKalenoDrawer again;
  QBuffer in2(&written);
  in2.open(QIODevice::ReadOnly);
  again.LoadFromStream(in2); // what we wrote must load
  QBuffer out2;
  out2.open(QIODevice::WriteOnly);
  again.SaveAllToStream(out2);
  if (out2.data() != written) std::abort();
  return 0;
}
