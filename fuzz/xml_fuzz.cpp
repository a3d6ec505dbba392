// Feeds arbitrary bytes to the XML reader; whatever loads must write out and load again.
#include "xml/xml_data.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
  TXmlData xml;
  if (!xml.LoadFromString(QByteArray(reinterpret_cast<const char*>(aData), qsizetype(aSize))))
    return 0;
  const QByteArray out = xml.SaveToString();
  TXmlData again;
  if (!again.LoadFromString(out)) {
    std::fprintf(stderr, "written tree does not load again:\n%s\n", out.constData());
    std::abort();
  }
  // The second generation must be stable: writing what was read back changes nothing.
  const QByteArray second = again.SaveToString();
  TXmlData third;
  if (!third.LoadFromString(second) || third.SaveToString() != second) {
    std::fprintf(stderr, "round trip is not stable:\n%s\n", second.constData());
    std::abort();
  }
  XmlReadString(xml.RootSection(), u"a");
  return 0;
}
