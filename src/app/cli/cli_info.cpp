// kaleno-cli info FILE.kaleno: a JSON summary of a notice document.
//
// "root" holds the root's attributes as the file has them; "items" and
// "fontStyles" hold what the document writer would write for the loaded
// document, keyed by the same attribute names; "store" the stored values in
// order; "images" the pictures the document embeds that decode.
#include "cli.h"
#include "json_out.h"
#include "messages.h"

#include "document/kaleno_drawer.h"
#include "xml/xml_data.h"

#include <QFileInfo>
#include <QSet>

namespace {

using cli::JsonValue;

const QSet<QString>& FloatAttributes() {
  static const QSet<QString> names{"X", "Y", "Width", "Height"};
  return names;
}

const QSet<QString>& IntegerAttributes() {
  static const QSet<QString> names{
      "LayerIndex",     "Visible",     "Color",     "InSize",     "OutSize",        "ZOrder",
      "GroupIndex",     "Angle",       "Alignment", "LineHeight", "priFontCharSet", "priFontSize",
      "secFontCharSet", "secFontSize", "charset",   "size",       "color"};
  return names;
}

// One object per element: its attributes in order, numbers as JSON numbers.
JsonValue ElementToJson(const TElement* aNode) {
  JsonValue::Object object;
  for (const TElement* a = aNode->FirstAttribute(); a; a = a->NextAttribute()) {
    const QString name = XmlElementName(a);
    const QString value = XmlElementValue(a);
    bool ok = false;
    if (FloatAttributes().contains(name)) {
      const double v = XmlStrToFloat(value, 0);
      object.emplace_back(name, JsonValue(v));
      continue;
    }
    if (IntegerAttributes().contains(name)) {
      const qint64 v = value.toLongLong(&ok);
      if (ok) {
        object.emplace_back(name, JsonValue(int64_t(v)));
        continue;
      }
    }
    object.emplace_back(name, JsonValue(value));
  }
  return JsonValue(std::move(object));
}

JsonValue ChildrenToJson(const TElement* aParent, QStringView aName) {
  JsonValue::Array array;
  for (const TElement* n = XmlFindElement(aParent, aName); n; n = XmlNextSibling(n))
    array.push_back(ElementToJson(n));
  return JsonValue(std::move(array));
}

} // namespace

QByteArray cli::RunInfo(const QStringList& aArgs) {
  if (aArgs.size() != 1) throw UsageError("očekává právě jeden dokument");
  const QString& fileName = aArgs[0];

  TKalenoDrawer drawer;
  LoadNotice(drawer, fileName);
  // The root's attributes exactly as the file has them.
  TXmlData file;
  if (!file.LoadFromFile(fileName) || !file.RootSection())
    throw InputError(cli::CannotRead(fileName, QFileInfo(fileName).isFile()
                                                   ? QStringLiteral("není to platný dokument XML")
                                                   : QString()));
  JsonValue::Object root;
  for (const TElement* a = file.RootSection()->FirstAttribute(); a; a = a->NextAttribute())
    root.emplace_back(XmlElementName(a), JsonValue(XmlElementValue(a)));

  TXmlData written;
  drawer.SaveToXml(written, false, false);

  JsonValue::Array store;
  for (const QString& line : drawer.FStoredVariables) {
    const qsizetype eq = line.indexOf(u'=');
    store.push_back(
        JsonValue(JsonValue::Object{{"name", JsonValue(eq < 0 ? line : line.left(eq))},
                                    {"value", JsonValue(eq < 0 ? QString() : line.mid(eq + 1))}}));
  }

  JsonValue::Array images;
  for (int n = 0; n < drawer.FPictureStore.Count(); ++n) {
    if (!drawer.FPictureStore.CanShow(n)) continue; // listed only when it can be shown
    const TEmbeddedPicture& p = drawer.FPictureStore.At(n);
    images.push_back(JsonValue(JsonValue::Object{{"Name", JsonValue(p.Name)},
                                                 {"Width", JsonValue(p.Width)},
                                                 {"Height", JsonValue(p.Height)}}));
  }

  const JsonValue summary(JsonValue::Object{
      {"root", JsonValue(std::move(root))},
      {"items", ChildrenToJson(written.RootSection(), u"Item")},
      {"store", JsonValue(std::move(store))},
      {"images", JsonValue(std::move(images))},
      {"fontStyles", ChildrenToJson(XmlFindElement(written.RootSection(), u"FontStyles"), u"Font")},
  });
  return summary.Dump();
}
