// TXmlData: the program's own XML tree, used for every XML file it reads or writes
// (notice documents, the text library, catalogues, gallery and update records,
// clipboard copies of canvas items).
//
// Contract:
// - The reader is tolerant, not validating. It accepts 8-bit input in the
//   platform code page (Windows-1250; UTF-8 when the declaration before the root
//   says so) and UTF-16 little-endian input. Names are looked up without regard
//   to case. Nesting deeper than XmlMaxDepth fails the load cleanly.
// - The writer always produces one fixed layout: no declaration, CR LF lines,
//   indentation step Ident (2), and, with EnableXmlEncoding on, pure ASCII
//   (every UTF-16 code unit >= 0x80 becomes "&#xHEX;").
// - Nodes (TElement) live in the tree's own arena; they stay valid until Clear,
//   the next load or the tree's destruction. A node is only used with its own tree.
// - File operations return false and leave an English message in LastError;
//   SaveToFile is atomic (a failed save leaves the previous file whole).
// - A tree is used by one thread at a time.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>

class QIODevice;
class TXmlData;
class TStringPairer;

// One pooled string: equal names (or values) of a tree share one of these.
struct TStringPair {
  QString Data;   // the text, never empty
  QString Folded; // lower-cased form, filled for names only (case-insensitive lookups)
  int Index = 0;  // running number within its pool
};

enum : std::uint8_t { XmlFlagElement = 0, XmlFlagAttribute = 1 };

// A node of the tree: an element or an attribute. Both kinds share their
// parent's child list, in the order they were appended.
struct TElement {
  TXmlData* Xml = nullptr;
  TElement* Parent = nullptr;
  TElement* Child = nullptr;     // first of the child list
  TElement* LastChild = nullptr; // last of the child list (appends are O(1))
  TElement* Next = nullptr;      // next sibling
  const TStringPair* NameID = nullptr;
  const TStringPair* ValueID = nullptr; // null means empty
  std::uint32_t Level = 0;              // distance from the root of its tree
  std::uint8_t Flags = XmlFlagElement;

  bool IsAttribute() const { return Flags == XmlFlagAttribute; }
  bool HasElements() const;
  bool HasAttributes() const;
  TElement* FirstElement() const;
  TElement* FirstAttribute() const;
  TElement* NextElement() const;
  TElement* NextAttribute() const;
  TElement* RootElement();
};
using PElement = TElement*;

enum class TXmlEncoding { Ansi, Utf8 };

// Elements nested deeper than this make a load fail.
constexpr int XmlMaxDepth = 500;

class TXmlData {
public:
  TXmlData();
  ~TXmlData();
  TXmlData(const TXmlData&) = delete;
  TXmlData& operator=(const TXmlData&) = delete;

  // Frees every node; keeps the string pools only when KeepStringCache is set.
  void Clear();

  bool LoadFromFile(const QString& aFileName);
  // Clear, then parse from the device's current position to its end.
  bool LoadFromStream(QIODevice& aStream);
  bool LoadFromString(const QByteArray& aXmlData);

  // Atomic save beside the target; false with LastError on failure.
  bool SaveToFile(const QString& aFileName);
  // Writes the tree; false (nothing written) for an empty tree or a failed write.
  bool SaveToStream(QIODevice& aStream) const;
  QByteArray SaveToString() const;
  // The subtree of aElement written as if it were the root; empty for null.
  QByteArray SavePartToString(const TElement* aElement) const;

  PElement OpenSection(const QString& aName);
  PElement OpenExistingSection(PElement aElement);
  // Empty name: the parent of the current section becomes current. Otherwise the
  // nearest open element of that name (case-insensitive) is closed; null and no
  // change when there is none. Returns the new current section.
  PElement CloseSection(const QString& aName = QString());

  PElement AppendAttribute(const QString& aName, const QString& aValue); // value decoded
  PElement AppendAttribute(const QString& aName, const char* aValue) {
    return AppendAttribute(aName, QString::fromUtf8(aValue));
  }
  PElement AppendAttribute(const QString& aName, int aValue);
  PElement AppendAttribute(const QString& aName, qint64 aValue);
  PElement AppendAttribute(const QString& aName, double aValue); // see XmlFloatToStr
  // Date-time with a format string such as "yyyy-mm-dd hh:nn:ss:zzz" (see XmlFormatDateTime).
  PElement AppendAttributeDT(const QString& aName, const QDateTime& aDateTime,
                             const QString& aFormat = QStringLiteral("yyyy-mm-dd hh:nn:ss:zzz"));
  PElement AppendAttributeDT(const QString& aName, double aDayNumber,
                             const QString& aFormat = QStringLiteral("yyyy-mm-dd hh:nn:ss:zzz"));
  // Appends only when aValue is not blank; returns null otherwise.
  PElement AppendAttributeEx(const QString& aName, const QString& aValue);
  PElement AppendValue(const QString& aName, const QString& aValue); // value decoded
  PElement AppendValue(const QString& aName, const char* aValue) {
    return AppendValue(aName, QString::fromUtf8(aValue));
  }
  PElement AppendValue(const QString& aName, int aValue);
  PElement AppendValueDT(const QString& aName, const QDateTime& aDateTime,
                         const QString& aFormat = QStringLiteral("yyyy-mm-dd hh:nn:ss:zzz"));
  PElement AppendValueDT(const QString& aName, double aDayNumber,
                         const QString& aFormat = QStringLiteral("yyyy-mm-dd hh:nn:ss:zzz"));

  PElement RootSection() const { return FRootElement; }
  PElement CurrentSection() const { return FCurrentSection; }
  TXmlEncoding Encoding() const { return FEncoding; }
  void SetEncoding(TXmlEncoding aEncoding) { FEncoding = aEncoding; }
  const QString& LastError() const { return FLastError; }
  int Ident() const { return FIdent; }
  void SetIdent(int aIdent) { FIdent = aIdent < 0 ? 0 : aIdent; }
  bool TrimCData() const { return FTrimCData; }
  void SetTrimCData(bool b) { FTrimCData = b; }
  bool EnableXmlEncoding() const { return FEnableXmlEncoding; }
  void SetEnableXmlEncoding(bool b) { FEnableXmlEncoding = b; }
  bool KeepStringCache() const { return FKeepStringCache; }
  void SetKeepStringCache(bool b) { FKeepStringCache = b; }

  // Node-level primitives used by the free functions and the reader.
  const TStringPair* PoolName(QStringView aName);
  const TStringPair* PoolValue(QStringView aValue);

private:
  friend class TXmlReader;
  PElement NewNode(const TStringPair* aName, std::uint8_t aFlags);
  PElement AppendNode(PElement aNode);
  PElement OpenSectionP(const TStringPair* aName);
  PElement AppendAttributeP(const TStringPair* aName, const TStringPair* aValue);
  PElement AppendValueP(const TStringPair* aName, const TStringPair* aValue);
  PElement CloseSectionV(QStringView aName);
  bool LoadFromBytes(const QByteArray& aData);
  void WriteTo(QByteArray& aOut, const TElement* aRoot) const;

  struct TNodeArena;
  PElement FRootElement = nullptr;
  PElement FCurrentSection = nullptr;
  bool FTriedLoadingW = false;
  bool FTriedLoadingA = false;
  std::unique_ptr<TStringPairer> FNames;
  std::unique_ptr<TStringPairer> FValues;
  std::unique_ptr<TNodeArena> FNodes;
  TXmlEncoding FEncoding = TXmlEncoding::Ansi;
  QString FLastError;
  int FIdent = 2;
  bool FTrimCData = true;
  bool FEnableXmlEncoding = true;
  bool FKeepStringCache = false;
};

// Name and value of a node; empty when not set or when the node is null.
// The name of the first element of an XML text (after a BOM, the declaration,
// comments and a document type), or empty; read without parsing the rest.
QString XmlRootElementName(const QByteArray& aBytes);
QString XmlElementName(const TElement* aNode);
QString XmlElementValue(const TElement* aNode);
// Stores aText as the value unchanged (empty stores null).
void XmlSetRawValue(PElement aNode, const QString& aText);
// Stores aText after the value decoder with the node's tree settings (CDATA
// unwrapping, references). The UTF-8 step belongs to reading files: text handed
// in by the program is already decoded.
void XmlSetValue(PElement aNode, const QString& aText);

// First child element / attribute of aParent named aName (case-insensitive).
PElement XmlFindElement(const TElement* aParent, QStringView aName);
PElement XmlFindAttribute(const TElement* aParent, QStringView aName);
// The next sibling element after aNode with aNode's name (case-insensitive).
PElement XmlNextSibling(const TElement* aNode);

// The attribute aName of aNode, else its child element aName, else aDefault.
// A present but empty attribute yields the empty text.
QString XmlReadString(const TElement* aNode, QStringView aName,
                      const QString& aDefault = QString());
// As XmlReadString, converted; text that is not an integer yields aDefault.
// Decimal with an optional sign, or hexadecimal after "$" or "0x".
int XmlReadInteger(const TElement* aNode, QStringView aName, int aDefault = 0);
qint64 XmlReadInt64(const TElement* aNode, QStringView aName, qint64 aDefault = 0);
double XmlReadFloat(const TElement* aNode, QStringView aName, double aDefault = 0.0);
// A decimal number with "." or "," as separator; aDefault when not a finite number.
double XmlStrToFloat(QStringView aText, double aDefault = 0.0);
// "%.10f" with trailing zeros dropped down to one decimal: 3 -> "3.0", 12.5 -> "12.5".
QString XmlFloatToStr(double aValue);

// The value decoder: UTF-8 step (when aEncoding is Utf8 the text is taken back to
// 8-bit bytes and decoded as UTF-8), CDATA unwrapping (bTrimCData), then one pass
// of references: "&#xHEX;" and the five named ones; anything else stays literal.
QString XmlDecodeValue(QStringView aValue, TXmlEncoding aEncoding = TXmlEncoding::Ansi,
                       bool bTrimCData = true);
// What the tree applies to appended string values (see XmlSetValue).
QString XmlDecodeValue(const TXmlData& aXml, QStringView aValue);
// The writer's value encoding: the five special characters as named references
// and, with bEnableXmlEncoding, every code unit >= 0x80 as "&#xHEX;"; the result
// is in the 8-bit code page.
QByteArray XmlEncodeValue(QStringView aValue, bool bEnableXmlEncoding = true);

// Date-time formatting with the program's format letters: yyyy/yy year, mm/m
// month (minutes right after h or hh), dd/d day, hh/h hour, nn/n minute, ss/s
// second, zzz/z millisecond; text in quotes and any other character literal.
QString XmlFormatDateTime(const QDateTime& aDateTime, QStringView aFormat);
// A day number (day 0 is 30 December 1899, fraction is the time of day) as local time.
QDateTime XmlDayNumberToDateTime(double aDayNumber);
