// Throughput of the XML tree's reader and writer on a document shaped like a
// large design: many objects with about ten attributes each and a text child.
#include "xml/xml_data.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray MakeDocument(int aObjects) {
  TXmlData xml;
  xml.OpenSection("RuzozaIcon");
  xml.AppendAttribute("Version", 3);
  xml.AppendAttribute("Width", 2100.0);
  xml.AppendAttribute("Height", 2970.0);
  const QString fonts[] = {"Times New Roman", "Arial", "Monotype Corsiva"};
  for (int i = 0; i < aObjects; ++i) {
    xml.OpenSection("Object");
    // Every third object, starting at i = 0, is TImageObject; the others are TTextObject.
    xml.AppendAttribute("Class", i % 3 ? "TTextObject" : "TImageObject");
    xml.AppendAttribute("Name", QString("Objekt%1").arg(i));
    // Values vary with i modulo differing numbers, e.g. i = 100 gives Left 100 + 3 * 17.25 =
    // 151.75.
    xml.AppendAttribute("Left", 100.0 + (i % 97) * 17.25);
    xml.AppendAttribute("Top", 50.0 + (i % 89) * 31.5);
    xml.AppendAttribute("Width", 400.0 + i % 13);
    xml.AppendAttribute("Height", 120.5);
    xml.AppendAttribute("Angle", double(i % 360) / 7);
    // Hex of 0x102030 + i in capitals after "$00", e.g. "$00102030" for i = 0.
    xml.AppendAttribute("Color", "$00" + QString::number(0x102030 + i, 16).toUpper());
    xml.AppendAttribute("FontName", fonts[i % 3]);
    xml.AppendAttribute("FontSize", 12 + i % 20);
    // The text mixes accented letters with '<', which XML text cannot hold unescaped.
    xml.AppendValue("Text", QString::fromUtf8("S hlubokým zármutkem oznamujeme, že nás navždy "
                                              "opustil pan %UDAJE.JMENO% <%1>")
                                .arg(i));
    xml.CloseSection();
  }
  xml.CloseSection();
  return xml.SaveToString();
}

const QByteArray& Document() {
  // 20000 objects, built and serialised once on first use, outside every timed loop.
  static const QByteArray doc = MakeDocument(20000);
  return doc;
}

void BM_XmlLoad(benchmark::State& state) {
  const QByteArray& doc = Document();
  for (auto _ : state) {
    // A fresh tree each iteration, so the time includes building it and freeing the one before.
    TXmlData xml;
    if (!xml.LoadFromString(doc)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(xml.RootSection());
  }
  state.SetBytesProcessed(state.iterations() * doc.size());
  state.counters["doc_MB"] = double(doc.size()) / (1 << 20);
}
BENCHMARK(BM_XmlLoad)->Unit(benchmark::kMillisecond);

void BM_XmlSave(benchmark::State& state) {
  TXmlData xml;
  // Loaded once outside the loop; only writing is timed.
  xml.LoadFromString(Document());
  for (auto _ : state) {
    const QByteArray out = xml.SaveToString();
    benchmark::DoNotOptimize(out.constData());
  }
  // The rate is counted on the loaded document's size, not on the written output.
  state.SetBytesProcessed(state.iterations() * Document().size());
}
BENCHMARK(BM_XmlSave)->Unit(benchmark::kMillisecond);

void BM_XmlReadValues(benchmark::State& state) {
  TXmlData xml;
  xml.LoadFromString(Document());
  for (auto _ : state) {
    double sum = 0;
    // Walks the root's children from the first object through its siblings, reading a float, an
    // integer and a string from each.
    for (PElement o = XmlFindElement(xml.RootSection(), u"object"); o; o = XmlNextSibling(o))
      sum += XmlReadFloat(o, u"left") + XmlReadInteger(o, u"fontsize") +
             XmlReadString(o, u"text").size();
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_XmlReadValues)->Unit(benchmark::kMillisecond);

} // namespace
