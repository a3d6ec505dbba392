// Reads arbitrary bytes as the storage service's listing of an area. A refused
// listing always says why; from an accepted one, no file name leads out of the
// folder it is written to.
#include "net/cloud_endpoints.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool SafeName(const QString& aName) {
  if (aName.contains(u'/') || aName.contains(u'\\') || aName == u"." || aName == u"..")
    return false;
  for (const QChar c : aName)
    if (c.unicode() < 32) return false;
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
  const QByteArray body(reinterpret_cast<const char*>(aData), qsizetype(aSize));
  QString error;
  const auto entries = ParseCloudListing(body, QStringLiteral("fuzzfuzzfuzzfuzzfuzzfuzz01"), &error);
  if (!entries) {
    if (error.isEmpty()) std::abort();
    return 0;
  }
  for (const TCloudEntry& entry : *entries) {
    if (!SafeName(entry.FileName()) || !SafeName(NetworkFileName(entry.Path))) std::abort();
    const QString office = entry.Office();
    for (const QChar c : office)
      if (c.unicode() < 32) std::abort();
    (void)entry.Stamp();
    (void)entry.Deleted();
  }
  return 0;
}
