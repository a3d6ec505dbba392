// Reading and writing notice documents: the canvas's document as one XML tree
// (root "RuzozaIcon": items, stored values, embedded pictures, font styles).
//
// Texts are written as they are held (never passed through the XML value
// decoder), so a text that happens to contain "&amp;" or "&#x41;" reads back
// exactly, and a document read and written again gives the same bytes.
#include "document/image_object.h"
#include "document/picture_names.h"
#include "document/ruzoza_drawer.h"

#include "base/code_page.h"
#include "base/date_utils.h"
#include "base/file_replace.h"
#include "graphics/bitmap32.h"
#include "graphics/picture_cache.h"
#include "xml/xml_data.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

const QString kDateTimeFormat = QStringLiteral("yyyy-mm-dd hh:nn:ss:zzz");
const char* const kSoftwareVersion = "2022.08.23";
// An inner size outside 1..kMaxInnerSide on either side is refused; an A3 sheet
// is 2970 x 4200 units.
constexpr int kMaxInnerSide = 10000;

[[noreturn]] void Fail(const char* aFormat, const QString& aArg = QString()) {
  QString text = QString::fromLatin1(aFormat);
  if (text.contains(QStringLiteral("%s"))) text.replace(QStringLiteral("%s"), aArg);
  throw std::runtime_error(text.toStdString());
}

// Appends an attribute whose value is stored as given.
void AppendRaw(TXmlData& aXml, const QString& aName, const QString& aValue) {
  XmlSetRawValue(aXml.AppendAttribute(aName, QString()), aValue);
}

void AppendRawEx(TXmlData& aXml, const QString& aName, const QString& aValue) {
  if (!aValue.trimmed().isEmpty()) AppendRaw(aXml, aName, aValue);
}

QString FontStyleLetters(TFontStyles aStyle) {
  QString s;
  if (aStyle & fsBold) s += u'B';
  if (aStyle & fsItalic) s += u'I';
  if (aStyle & fsUnderline) s += u'U';
  if (aStyle & fsStrikeOut) s += u'S';
  return s;
}

TFontStyles FontStyleFromLetters(QStringView aText) {
  TFontStyles style = 0;
  for (const QChar ch : aText) switch (ch.toUpper().unicode()) {
    case u'B':
      style |= fsBold;
      break;
    case u'I':
      style |= fsItalic;
      break;
    case u'U':
      style |= fsUnderline;
      break;
    case u'S':
      style |= fsStrikeOut;
      break;
    default:
      break;
    }
  return style;
}

// Attribute (or child element) present at all, even with an empty value.
bool HasValue(const TElement* aNode, QStringView aName) {
  return XmlFindAttribute(aNode, aName) || XmlFindElement(aNode, aName);
}

// A character-set code 0..255; anything else keeps aDefault.
int ReadCharset(const TElement* aNode, QStringView aName, int aDefault) {
  const int v = XmlReadInteger(aNode, aName, aDefault);
  return v >= 0 && v <= 255 ? v : aDefault;
}

// Coordinates and sizes beyond a hundred metres are damage, not design; they
// keep the default like any other value that is not a number.
constexpr double kMaxCoordinate = 1e6;

double ReadCoordinate(const TElement* aNode, QStringView aName, double aDefault) {
  const double v = XmlReadFloat(aNode, aName, aDefault);
  return std::fabs(v) <= kMaxCoordinate ? v : aDefault;
}

// A number truncated to an integer, its low 32 bits kept (so "-1" is 0xFFFFFFFF).
uint32_t ReadLow32(const TElement* aNode, QStringView aName, uint32_t aDefault) {
  const double v = XmlReadFloat(aNode, aName, std::numeric_limits<double>::quiet_NaN());
  if (!std::isfinite(v)) return aDefault;
  double low = std::fmod(std::trunc(v), 4294967296.0); // exact for every double
  if (low < 0) low += 4294967296.0;
  return uint32_t(low);
}

void WriteItem(TXmlData& aXml, const TCustomRuzozaDrawer& aDrawer, const TDrawObject& aItem) {
  aXml.OpenSection(QStringLiteral("Item"));
  AppendRaw(aXml, QStringLiteral("class"), aDrawer.DrawObjectClassName(aItem.ClassType()));
  AppendRawEx(aXml, QStringLiteral("Name"), aItem.Name);
  AppendRawEx(aXml, QStringLiteral("PrimaryCaption"), aItem.PrimaryCaption);
  AppendRawEx(aXml, QStringLiteral("SecondaryCaption"), aItem.SecondaryCaption);
  aXml.AppendAttribute(QStringLiteral("X"), aItem.X);
  aXml.AppendAttribute(QStringLiteral("Y"), aItem.Y);
  aXml.AppendAttribute(QStringLiteral("LayerIndex"), int(aItem.LayerIndex));
  aXml.AppendAttribute(QStringLiteral("Width"), aItem.Width);
  aXml.AppendAttribute(QStringLiteral("Height"), aItem.Height);
  aXml.AppendAttribute(QStringLiteral("Visible"), aItem.Visible ? 1 : 0);
  aXml.AppendAttribute(QStringLiteral("Color"), qint64(aItem.Color));
  aXml.AppendAttribute(QStringLiteral("InSize"), int(aItem.InSize));
  aXml.AppendAttribute(QStringLiteral("OutSize"), int(aItem.OutSize));
  aXml.AppendAttribute(QStringLiteral("ZOrder"), int(aItem.ZOrder));
  aXml.AppendAttribute(QStringLiteral("GroupIndex"), int(aItem.GroupIndex));
  aXml.AppendAttribute(QStringLiteral("Angle"), int(aItem.Angle));
  AppendRaw(aXml, QStringLiteral("ImageName"), aItem.ImageName);
  aXml.AppendAttribute(QStringLiteral("Alignment"), aItem.Alignment);
  AppendRaw(aXml, QStringLiteral("PrimaryStyle"), aItem.PrimaryFontStyle);
  AppendRaw(aXml, QStringLiteral("SecondaryStyle"), aItem.SecondaryFontStyle);
  aXml.AppendAttribute(QStringLiteral("LineHeight"), int(aItem.LineHeight));
  AppendRaw(aXml, QStringLiteral("priFontName"), aItem.PrimaryFont.Name);
  aXml.AppendAttribute(QStringLiteral("priFontCharSet"), aItem.PrimaryFont.Charset);
  aXml.AppendAttribute(QStringLiteral("priFontSize"), aItem.PrimaryFont.Size);
  AppendRaw(aXml, QStringLiteral("priFontStyle"), FontStyleLetters(aItem.PrimaryFont.Style));
  AppendRaw(aXml, QStringLiteral("secFontName"), aItem.SecondaryFont.Name);
  aXml.AppendAttribute(QStringLiteral("secFontCharSet"), aItem.SecondaryFont.Charset);
  aXml.AppendAttribute(QStringLiteral("secFontSize"), aItem.SecondaryFont.Size);
  AppendRaw(aXml, QStringLiteral("secFontStyle"), FontStyleLetters(aItem.SecondaryFont.Style));
  aXml.CloseSection();
}

void ReadFont(const TElement* aNode, const QString& aPrefix, TFont& aFont) {
  aFont.Name = XmlReadString(aNode, aPrefix + QStringLiteral("FontName"), aFont.Name);
  aFont.Charset = ReadCharset(aNode, aPrefix + QStringLiteral("FontCharSet"), aFont.Charset);
  aFont.Size = XmlReadInteger(aNode, aPrefix + QStringLiteral("FontSize"), aFont.Size);
  // Letters only add to the style Init left; nothing is taken away.
  aFont.Style |= FontStyleFromLetters(XmlReadString(aNode, aPrefix + QStringLiteral("FontStyle")));
}

void ReadItem(const TElement* aNode, TDrawObject& aItem) {
  aItem.Init();
  aItem.Name = XmlReadString(aNode, u"Name", aItem.Name);
  aItem.PrimaryCaption = XmlReadString(aNode, u"PrimaryCaption", aItem.PrimaryCaption);
  aItem.SecondaryCaption = XmlReadString(aNode, u"SecondaryCaption", aItem.SecondaryCaption);
  aItem.X = ReadCoordinate(aNode, u"X", aItem.X);
  aItem.Y = ReadCoordinate(aNode, u"Y", aItem.Y);
  aItem.LayerIndex = XmlReadInteger(aNode, u"LayerIndex", aItem.LayerIndex);
  aItem.Width = ReadCoordinate(aNode, u"Width", aItem.Width);
  aItem.Height = ReadCoordinate(aNode, u"Height", aItem.Height);
  if (HasValue(aNode, u"visible"))
    aItem.Visible = XmlReadString(aNode, u"visible").trimmed() == QLatin1String("1");
  aItem.Color = ReadLow32(aNode, u"color", aItem.Color);
  aItem.InSize = XmlReadInteger(aNode, u"InSize", aItem.InSize);
  aItem.OutSize = XmlReadInteger(aNode, u"OutSize", aItem.OutSize);
  aItem.ZOrder = XmlReadInteger(aNode, u"ZOrder", aItem.ZOrder);
  aItem.GroupIndex = XmlReadInteger(aNode, u"GroupIndex", aItem.GroupIndex);
  aItem.Angle = XmlReadInteger(aNode, u"Angle", aItem.Angle);
  aItem.ImageName = XmlReadString(aNode, u"ImageName", aItem.ImageName);
  aItem.Alignment = XmlReadInteger(aNode, u"Alignment", aItem.Alignment);
  aItem.PrimaryFontStyle = XmlReadString(aNode, u"PrimaryStyle", aItem.PrimaryFontStyle);
  aItem.SecondaryFontStyle = XmlReadString(aNode, u"SecondaryStyle", aItem.SecondaryFontStyle);
  aItem.LineHeight = XmlReadInteger(aNode, u"LineHeight", aItem.LineHeight);
  ReadFont(aNode, QStringLiteral("pri"), aItem.PrimaryFont);
  ReadFont(aNode, QStringLiteral("sec"), aItem.SecondaryFont);
}

// Sets name=value in a list of such lines: an existing name (trimmed, without
// regard to case) keeps its place and gets the new value.
void SetNameValue(QStringList& aList, const QString& aName, const QString& aValue) {
  const QString key = aName.trimmed();
  for (QString& line : aList) {
    const qsizetype eq = line.indexOf(u'=');
    const QString name = eq < 0 ? line : line.left(eq);
    if (name.trimmed().compare(key, Qt::CaseInsensitive) == 0) {
      line = aName + u'=' + aValue;
      return;
    }
  }
  aList.append(aName + u'=' + aValue);
}

struct TUpdateGuard {
  TCustomRuzozaDrawer& Drawer;
  explicit TUpdateGuard(TCustomRuzozaDrawer& aDrawer) : Drawer(aDrawer) { Drawer.BeginUpdate(); }
  ~TUpdateGuard() { Drawer.EndUpdate(); }
};

// A picture found outside the document: the file an absolute name names, or
// what the picture handler gives for the name.
bool LookupOutsidePicture(TCustomRuzozaDrawer& aDrawer, const QString& aImageName,
                          TBitmap32& aBitmap) {
  const QString name = aImageName.trimmed();
  if (name.isEmpty()) return false;
  if (IsPictureFilePath(name)) return LoadPictureFile(aBitmap, name, aDrawer.fGrayScale);
  if (!aDrawer.FOnImageBuffer) return false;
  aBitmap.SetSize(0, 0);
  aDrawer.FOnImageBuffer(&aDrawer, nullptr, name, aBitmap);
  return !aBitmap.Empty();
}

void WriteImage(TXmlData& aXml, const QString& aName, int aWidth, int aHeight,
                const QString& aDateTime, const QString& aData) {
  aXml.OpenSection(QStringLiteral("Image"));
  AppendRaw(aXml, QStringLiteral("Name"), aName);
  aXml.AppendAttribute(QStringLiteral("Width"), aWidth);
  aXml.AppendAttribute(QStringLiteral("Height"), aHeight);
  AppendRaw(aXml, QStringLiteral("DateTime"), aDateTime);
  XmlSetRawValue(aXml.AppendValue(QStringLiteral("Data"), QString()), aData);
  aXml.CloseSection();
}

// The stored creation date, or an invalid date-time when there is none or it
// could not be written and read back as the same moment (a bare day number far
// past the years dates are read in, say). Refusing it at the first read keeps
// a load-save-load-save cycle stable.
QDateTime ReadCreationDate(const TElement* aRoot) {
  const double created = ReadDateTimeFlexible(XmlReadString(aRoot, u"creationDate"), std::nan(""));
  if (std::isnan(created)) return QDateTime();
  const QDateTime result = XmlDayNumberToDateTime(created);
  if (!result.isValid()) return QDateTime();
  const double again =
      ReadDateTimeFlexible(XmlFormatDateTime(result, kDateTimeFormat), std::nan(""));
  if (std::isnan(again) || XmlDayNumberToDateTime(again) != result) return QDateTime();
  return result;
}

} // namespace

void TCustomRuzozaDrawer::SaveToXml(TXmlData& aXml, bool bStoreValues, bool bStoreImages,
                                    const TEmbedPictureFilter& aEmbed) {
  aXml.OpenSection(QStringLiteral("RuzozaIcon"));
  aXml.AppendAttributeDT(QStringLiteral("creationDate"), fCreationDate, kDateTimeFormat);
  aXml.AppendAttribute(QStringLiteral("softwareVersion"), kSoftwareVersion);
  aXml.AppendAttribute(QStringLiteral("innerWidth"), FInnerWidth);
  aXml.AppendAttribute(QStringLiteral("innerHeight"), FInnerHeight);
  AppendRaw(aXml, QStringLiteral("description"), FDescription);
  // The print-under picture travels with the document; documents without one
  // are written exactly as before.
  if (!fBackgroundImageName.trimmed().isEmpty()) {
    AppendRaw(aXml, QStringLiteral("backgroundImage"), fBackgroundImageName);
    aXml.AppendAttribute(QStringLiteral("backgroundAlpha"), fBackgroundImageAlpha);
  }

  for (const TDrawObject* item : FDrawList) WriteItem(aXml, *this, *item);

  if (bStoreValues && !FStoredVariables.isEmpty()) {
    aXml.OpenSection(QStringLiteral("Store"));
    for (const QString& line : FStoredVariables) {
      const qsizetype eq = line.indexOf(u'=');
      const QString name = eq < 0 ? line : line.left(eq);
      const QString value = eq < 0 ? QString() : line.mid(eq + 1);
      if (name.trimmed().isEmpty() || value.trimmed().isEmpty()) continue;
      PElement elem = aXml.OpenSection(QStringLiteral("Elem"));
      AppendRaw(aXml, QStringLiteral("name"), name);
      XmlSetRawValue(elem, value);
      aXml.CloseSection();
    }
    aXml.CloseSection();
  }

  if (bStoreImages) {
    // Every picture name in use, once (without regard to case), sorted; names
    // with a placeholder are the notice's own pictures and never embedded.
    QStringList names;
    for (const TDrawObject* item : FDrawList) {
      const QString& name = item->ImageName;
      if (name.trimmed().isEmpty() || name.contains(u'%')) continue;
      const auto at = std::lower_bound(names.begin(), names.end(), name, [](auto& a, auto& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
      });
      if (at == names.end() || QString::compare(*at, name, Qt::CaseInsensitive) != 0)
        names.insert(at, name);
    }
    const QString now = XmlFormatDateTime(QDateTime::currentDateTime(), kDateTimeFormat);
    aXml.OpenSection(QStringLiteral("Images"));
    for (const QString& name : names) {
      if (aEmbed && !aEmbed(name)) continue;
      // A picture this document brought along goes back out as it came in;
      // one found outside only stands in for a copy that cannot be shown.
      const int at = FPictureStore.IndexOf(name);
      TBitmap32 bitmap;
      if ((at < 0 || !FPictureStore.CanShow(at)) && LookupOutsidePicture(*this, name, bitmap)) {
        WriteImage(aXml, PictureNameAsPng(name), bitmap.Width(), bitmap.Height(), now,
                   EncodeEmbeddedPicture(bitmap));
      } else if (at >= 0) {
        const TEmbeddedPicture& p = FPictureStore.At(at);
        WriteImage(aXml, PictureNameAsPng(name), p.Width, p.Height, p.DateTime, p.Data);
      }
    }
    aXml.CloseSection();
  }

  if (!FFontStyles.empty()) {
    aXml.OpenSection(QStringLiteral("FontStyles"));
    for (const auto& [code, font] : FFontStyles) {
      if (code.trimmed().isEmpty()) continue;
      aXml.OpenSection(QStringLiteral("Font"));
      AppendRaw(aXml, QStringLiteral("code"), code);
      AppendRaw(aXml, QStringLiteral("name"), font.Name);
      aXml.AppendAttribute(QStringLiteral("charset"), font.Charset);
      aXml.AppendAttribute(QStringLiteral("size"), font.Size);
      // A signed integer, as platform colours (system colours included) are written.
      aXml.AppendAttribute(QStringLiteral("color"), int(int32_t(font.Color)));
      AppendRaw(aXml, QStringLiteral("style"), FontStyleLetters(font.Style));
      aXml.CloseSection();
    }
    aXml.CloseSection();
  }

  if (bStoreValues && !fApproval.Empty()) {
    aXml.OpenSection(QStringLiteral("Approval"));
    AppendRaw(aXml, QStringLiteral("by"), fApproval.By.trimmed());
    AppendRaw(aXml, QStringLiteral("at"), fApproval.At.toString(Qt::ISODate));
    AppendRaw(aXml, QStringLiteral("version"), fApproval.Version.trimmed());
    aXml.CloseSection();
  }
  aXml.CloseSection();
}

void TCustomRuzozaDrawer::SaveItemsToXml(TXmlData& aXml, const TDrawList& aItems) const {
  for (const TDrawObject* item : aItems) WriteItem(aXml, *this, *item);
}

void TCustomRuzozaDrawer::SaveToStream(QIODevice& aStream) {
  TXmlData xml;
  SaveToXml(xml, true, false);
  if (!xml.SaveToStream(aStream)) Fail("Cannot write the document");
}

void TCustomRuzozaDrawer::SaveAllToStream(QIODevice& aStream) {
  TXmlData xml;
  SaveToXml(xml, true, true);
  if (!xml.SaveToStream(aStream)) Fail("Cannot write the document");
}

namespace {

// Written beside the target and renamed over it, so a failed save leaves the
// previous file whole. A read-only target is refused as it could not be deleted.
template <class TWrite> void SaveAtomically(const QString& aFileName, TWrite aWrite) {
  if (ExistingFileRefusesReplace(aFileName)) Fail("Cannot override file %s", aFileName);
  QSaveFile file(aFileName);
  if (!file.open(QIODevice::WriteOnly))
    Fail("Cannot create file %s", aFileName + QStringLiteral(": ") + file.errorString());
  aWrite(file);
  if (!file.commit())
    Fail("Cannot write file %s", aFileName + QStringLiteral(": ") + file.errorString());
}

} // namespace

void TCustomRuzozaDrawer::SaveToFile(const QString& aFileName) {
  SaveAtomically(aFileName, [this](QIODevice& aFile) { SaveToStream(aFile); });
}

void TCustomRuzozaDrawer::SaveAllToFile(const QString& aFileName) {
  SaveAtomically(aFileName, [this](QIODevice& aFile) { SaveAllToStream(aFile); });
}

QString TCustomRuzozaDrawer::SaveToString() {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  SaveToStream(buffer);
  return AnsiToString(buffer.data());
}

bool TCustomRuzozaDrawer::LoadFromFile(const QString& aFileName) {
  if (!QFileInfo(aFileName).isFile()) Fail("File %s not found!", aFileName);
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly))
    Fail("Cannot read file %s", aFileName + QStringLiteral(": ") + file.errorString());
  return LoadFromStream(file);
}

bool TCustomRuzozaDrawer::LoadFromString(const QString& aString) {
  QByteArray bytes = StringToAnsi(aString);
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  return LoadFromStream(buffer);
}

bool TCustomRuzozaDrawer::LoadFromStream(QIODevice& aStream) {
  TUpdateGuard update(*this);
  TXmlData xml;
  if (!xml.LoadFromStream(aStream) || !xml.RootSection()) Fail("Failed to open XML file!");
  const TElement* root = xml.RootSection();

  Clear();
  FPictureStore.Clear();

  if (const QDateTime created = ReadCreationDate(root); created.isValid()) fCreationDate = created;
  const int width = XmlReadInteger(root, u"innerWidth", FInnerWidth);
  const int height = XmlReadInteger(root, u"innerHeight", FInnerHeight);
  if (width > 0 && height > 0 && width <= kMaxInnerSide && height <= kMaxInnerSide)
    SetInnerSize(width, height);
  FDescription = XmlReadString(root, u"description");
  fBackgroundImageName = XmlReadString(root, u"backgroundImage");
  fBackgroundImageAlpha = std::clamp(XmlReadInteger(root, u"backgroundAlpha", 127), 0, 255);

  // ReadItem starts every object from Init, so the placement Add works out
  // (walking all objects read so far, per object) would be thrown away.
  for (const TElement* node = XmlFindElement(root, u"Item"); node; node = XmlNextSibling(node)) {
    const TDrawObjectClass cls = DrawObjectClassFromName(XmlReadString(node, u"class"));
    TDrawObject* item = AddPlaced(cls, QPoint(0, 0), -1, true);
    ReadItem(node, *item);
    if (InheritsFrom(cls, TImageObject::StaticClass()) && item->Color == 0xFFC0C0C0u)
      item->Color = 0xFF000000u;
  }

  for (const TElement* node = XmlFindElement(XmlFindElement(root, u"Store"), u"Elem"); node;
       node = XmlNextSibling(node)) {
    QString name = XmlReadString(node, u"name");
    QString value = XmlElementValue(node);
    if (name.trimmed().isEmpty() || value.trimmed().isEmpty()) continue;
    // The list holds name=value lines, so neither side may keep an "=": a name
    // with one would split differently on the next save.
    value.remove(u'=');
    name.remove(u'=');
    if (name.trimmed().isEmpty()) continue;
    SetNameValue(FStoredVariables, name, value.trimmed());
  }

  FFontStyles.clear();
  for (const TElement* node = XmlFindElement(XmlFindElement(root, u"FontStyles"), u"Font"); node;
       node = XmlNextSibling(node)) {
    const QString code = XmlReadString(node, u"code");
    if (code.trimmed().isEmpty()) continue;
    TFont font = FFont;
    font.Charset = ReadCharset(node, u"charset", font.Charset);
    font.Name = XmlReadString(node, u"name", font.Name);
    font.Size = XmlReadInteger(node, u"size", font.Size);
    if (HasValue(node, u"color")) font.Color = ReadLow32(node, u"color", font.Color);
    if (HasValue(node, u"style")) font.Style = FontStyleFromLetters(XmlReadString(node, u"style"));
    FFontStyles[code] = font;
  }

  for (const TElement* node = XmlFindElement(XmlFindElement(root, u"Images"), u"Image"); node;
       node = XmlNextSibling(node)) {
    TEmbeddedPicture picture{XmlReadString(node, u"Name"), XmlReadInteger(node, u"Width"),
                             XmlReadInteger(node, u"Height"), XmlReadString(node, u"DateTime"),
                             XmlReadString(node, u"Data")};
    // A picture that cannot be used is left out; the rest of the document stands.
    FPictureStore.Add(std::move(picture));
  }
  // Handed over once all are read: a handler that keeps one under another name
  // (RenameEmbeddedPicture) knows every name the document uses, and may rename
  // the entries; each picture is taken by its place in the store.
  for (int at = 0; FOnLoadImage && at < FPictureStore.Count(); ++at) {
    try {
      const TBitmap32* decoded = FPictureStore.Bitmap(at);
      if (!decoded) continue;
      const TBitmap32 picture(*decoded);
      TBitmap32 bitmap(picture);
      FOnLoadImage(this, FPictureStore.At(at).Name.trimmed(), bitmap);
      if (at < FPictureStore.Count())
        SetImageCachedBuffer(FPictureStore.At(at).Name.trimmed(), picture);
    } catch (const std::exception&) {
      // One bad picture does not stop the others.
    }
  }
  if (const TElement* approval = XmlFindElement(root, u"Approval")) {
    fApproval.By = XmlReadString(approval, u"by").trimmed();
    fApproval.At = QDateTime::fromString(XmlReadString(approval, u"at"), Qt::ISODate);
    fApproval.Version = XmlReadString(approval, u"version").trimmed();
    if (fApproval.Empty()) fApproval = {};
  }

  SelectNone();
  RequestFullRedraw();
  return true;
}

QString TCustomRuzozaDrawer::HashString() const {
  TXmlData xml;
  xml.OpenSection(QStringLiteral("RuzozaIcon"));
  AppendRaw(xml, QStringLiteral("description"), FDescription);
  AppendRaw(xml, QStringLiteral("backgroundImage"), fBackgroundImageName);
  xml.AppendAttribute(QStringLiteral("backgroundAlpha"), fBackgroundImageAlpha);
  for (const TDrawObject* item : FDrawList) WriteItem(xml, *this, *item);
  xml.CloseSection();
  const QString text = AnsiToString(xml.SaveToString());

  uint32_t a = 0, b = 0;
  for (const QChar ch : QStringLiteral("Kaleno")) a += ch.unicode();
  for (const QChar ch : text) b += ch.unicode();
  return (QString::number(a * 13u, 16) + QString::number(b * 81u, 16)).toUpper();
}
