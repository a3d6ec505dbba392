/*
 * Builds, loads and saves the XML tree. Nodes come from an arena of fixed blocks, and names and
 * values are pooled, so a node holds only pointers. Appends go under the current section, or under
 * the root when none is open; opening a section moves that cursor, while attributes and values
 * leave it where it is. Loading reads all input into bytes for LoadFromBytes, and SaveToFile
 * writes the WriteTo output to a temp file beside the target, syncs it, then renames it over the
 * target.
 */
#include "xml/xml_data.h"

#include "xml/string_pool.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

// Nodes come from fixed blocks that are released all at once, so freeing a tree
// never walks it (a deep tree cannot exhaust the stack).
struct TXmlData::TNodeArena {
  static constexpr size_t kBlock = 1024;
  std::vector<std::unique_ptr<TElement[]>> Blocks;
  // Used starts at kBlock, so the first New allocates a block and an arena with no nodes allocates
  // nothing.
  size_t Used = kBlock;

  TElement* New() {
    // Each block is its own heap array that never moves, so earlier node pointers survive new
    // blocks; for example, the 1025th node finds Used == 1024, gets slot 0 of a second block, and
    // leaves Used at 1.
    if (Used == kBlock) {
      Blocks.push_back(std::make_unique<TElement[]>(kBlock));
      Used = 0;
    }
    return &Blocks.back()[Used++];
  }
};

// ---- TElement ---------------------------------------------------------------

bool TElement::HasElements() const {
  // Walks the shared child list past any attributes, so the cost grows with the number of
  // children.
  return FirstElement() != nullptr;
}
bool TElement::HasAttributes() const {
  return FirstAttribute() != nullptr;
}

TElement* TElement::FirstElement() const {
  // Elements and attributes are interleaved in one list, so each of these lookups filters by
  // Flags.
  for (TElement* n = Child; n; n = n->Next)
    if (n->Flags == XmlFlagElement) return n;
  return nullptr;
}

TElement* TElement::FirstAttribute() const {
  for (TElement* n = Child; n; n = n->Next)
    if (n->Flags == XmlFlagAttribute) return n;
  return nullptr;
}

TElement* TElement::NextElement() const {
  for (TElement* n = Next; n; n = n->Next)
    if (n->Flags == XmlFlagElement) return n;
  return nullptr;
}

TElement* TElement::NextAttribute() const {
  for (TElement* n = Next; n; n = n->Next)
    if (n->Flags == XmlFlagAttribute) return n;
  return nullptr;
}

TElement* TElement::RootElement() {
  // A node without a parent, such as the root itself, returns itself.
  TElement* n = this;
  while (n->Parent) n = n->Parent;
  return n;
}

// ---- TXmlData: tree building ------------------------------------------------

TXmlData::TXmlData()
    : FNames(std::make_unique<TStringPairer>(true)),
      FValues(std::make_unique<TStringPairer>(false)), FNodes(std::make_unique<TNodeArena>()) {}

// Defaulted here, where TStringPairer and TNodeArena are complete types, as the unique_ptr members
// require.
TXmlData::~TXmlData() = default;

void TXmlData::Clear() {
  FRootElement = nullptr;
  FCurrentSection = nullptr;
  // Replacing the arena frees every node in one step, after the two node pointers are reset so
  // none dangles.
  FNodes = std::make_unique<TNodeArena>();
  // With KeepStringCache set, pooled entries outlive the nodes, so a reload reuses them and their
  // addresses stay valid.
  if (!FKeepStringCache) {
    FNames->Clear();
    FValues->Clear();
  }
}

const TStringPair* TXmlData::PoolName(QStringView aName) {
  return FNames->Add(aName);
}
const TStringPair* TXmlData::PoolValue(QStringView aValue) {
  return FValues->Add(aValue);
}

PElement TXmlData::NewNode(const TStringPair* aName, std::uint8_t aFlags) {
  PElement n = FNodes->New();
  // The owning tree is recorded so OpenExistingSection can refuse nodes of another tree.
  n->Xml = this;
  n->NameID = aName;
  n->Flags = aFlags;
  return n;
}

PElement TXmlData::AppendNode(PElement aNode) {
  PElement parent = FCurrentSection;
  // With nothing open, whatever is appended first becomes the root, with Level 0 and no parent;
  // later nodes go under that root.
  if (!parent) {
    if (!FRootElement) {
      FRootElement = aNode;
      return aNode;
    }
    parent = FRootElement;
  }
  aNode->Parent = parent;
  aNode->Level = parent->Level + 1;
  if (parent->LastChild)
    parent->LastChild->Next = aNode;
  else
    parent->Child = aNode;
  parent->LastChild = aNode;
  return aNode;
}

PElement TXmlData::OpenSectionP(const TStringPair* aName) {
  FCurrentSection = AppendNode(NewNode(aName, XmlFlagElement));
  return FCurrentSection;
}

PElement TXmlData::OpenSection(const QString& aName) {
  return OpenSectionP(PoolName(aName));
}

PElement TXmlData::OpenExistingSection(PElement aElement) {
  // A null or foreign node leaves the current section unchanged but is still returned.
  if (aElement && aElement->Xml == this) FCurrentSection = aElement;
  return aElement;
}

static bool SameName(const TStringPair* aName, QStringView aText) {
  // A null pool entry stands for the empty name; the exact comparison is tried before the
  // case-insensitive one.
  if (!aName) return aText.isEmpty();
  if (aName->Data == aText) return true;
  return aName->Data.compare(aText, Qt::CaseInsensitive) == 0;
}

PElement TXmlData::CloseSectionV(QStringView aName) {
  if (aName.isEmpty()) {
    // Closing with an empty name at the root makes the current section null, so later appends go
    // directly under the root.
    if (FCurrentSection) FCurrentSection = FCurrentSection->Parent;
    return FCurrentSection;
  }
  // Searches outward from the current section, so closing an outer name closes everything inside
  // it: after opening a, b and c, CloseSection("a") makes a's parent current.
  for (PElement n = FCurrentSection; n; n = n->Parent) {
    if (n->Flags == XmlFlagElement && SameName(n->NameID, aName)) {
      FCurrentSection = n->Parent;
      return FCurrentSection;
    }
  }
  return nullptr;
}

PElement TXmlData::CloseSection(const QString& aName) {
  return CloseSectionV(aName);
}

PElement TXmlData::AppendAttributeP(const TStringPair* aName, const TStringPair* aValue) {
  // The attribute joins the current section's child list; the current section does not change.
  PElement n = AppendNode(NewNode(aName, XmlFlagAttribute));
  n->ValueID = aValue;
  return n;
}

PElement TXmlData::AppendAttribute(const QString& aName, const QString& aValue) {
  // The text is decoded with the tree's settings before pooling, and an empty result pools to
  // null, which reads as an empty value.
  return AppendAttributeP(PoolName(aName), PoolValue(XmlDecodeValue(*this, aValue)));
}

PElement TXmlData::AppendAttribute(const QString& aName, int aValue) {
  return AppendAttributeP(PoolName(aName), PoolValue(QString::number(aValue)));
}

PElement TXmlData::AppendAttribute(const QString& aName, qint64 aValue) {
  return AppendAttributeP(PoolName(aName), PoolValue(QString::number(aValue)));
}

PElement TXmlData::AppendAttribute(const QString& aName, double aValue) {
  return AppendAttributeP(PoolName(aName), PoolValue(XmlFloatToStr(aValue)));
}

PElement TXmlData::AppendAttributeDT(const QString& aName, const QDateTime& aDateTime,
                                     const QString& aFormat) {
  return AppendAttributeP(PoolName(aName), PoolValue(XmlFormatDateTime(aDateTime, aFormat)));
}

PElement TXmlData::AppendAttributeDT(const QString& aName, double aDayNumber,
                                     const QString& aFormat) {
  // The day number becomes a local date-time first, then goes through the same formatting as a
  // QDateTime.
  return AppendAttributeDT(aName, XmlDayNumberToDateTime(aDayNumber), aFormat);
}

PElement TXmlData::AppendAttributeEx(const QString& aName, const QString& aValue) {
  // Blank means empty or whitespace only; a value that passes is stored untrimmed.
  if (aValue.trimmed().isEmpty()) return nullptr;
  return AppendAttribute(aName, aValue);
}

PElement TXmlData::AppendValueP(const TStringPair* aName, const TStringPair* aValue) {
  // A value element stays a leaf: it does not become the current section.
  PElement n = AppendNode(NewNode(aName, XmlFlagElement));
  n->ValueID = aValue;
  return n;
}

PElement TXmlData::AppendValue(const QString& aName, const QString& aValue) {
  return AppendValueP(PoolName(aName), PoolValue(XmlDecodeValue(*this, aValue)));
}

PElement TXmlData::AppendValue(const QString& aName, int aValue) {
  return AppendValueP(PoolName(aName), PoolValue(QString::number(aValue)));
}

PElement TXmlData::AppendValueDT(const QString& aName, const QDateTime& aDateTime,
                                 const QString& aFormat) {
  return AppendValueP(PoolName(aName), PoolValue(XmlFormatDateTime(aDateTime, aFormat)));
}

PElement TXmlData::AppendValueDT(const QString& aName, double aDayNumber, const QString& aFormat) {
  return AppendValueDT(aName, XmlDayNumberToDateTime(aDayNumber), aFormat);
}

// ---- loading and saving -----------------------------------------------------

namespace {
// Files larger than this are refused instead of being read into memory.
constexpr qint64 kMaxFileSize = qint64(512) << 20;

// "dir/name.ext" -> "dir/name~.ext"; "dir/name" -> "dir/name~".
QString TempNameFor(const QString& aFileName) {
  const qsizetype slash = aFileName.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = aFileName.lastIndexOf(QLatin1Char('.'));
  // A dot at the start of the last path part or before the last slash is not an extension:
  // "a/b.xml" gives "a/b~.xml", while "d.v2/name" and ".hidden" just get "~" appended.
  if (dot <= slash + 1) return aFileName + QLatin1Char('~');
  return aFileName.left(dot) + QLatin1Char('~') + aFileName.mid(dot);
}
} // namespace

bool TXmlData::LoadFromStream(QIODevice& aStream) {
  // Reads from the device's current position to its end; an empty device yields empty bytes for
  // the parser.
  return LoadFromBytes(aStream.readAll());
}

bool TXmlData::LoadFromString(const QByteArray& aXmlData) {
  return LoadFromBytes(aXmlData);
}

bool TXmlData::LoadFromFile(const QString& aFileName) {
  FLastError.clear();
  const QFileInfo info(aFileName);
  // Each failure clears the tree, so a tree from an earlier load never survives a failed one.
  if (!info.exists()) {
    Clear();
    FLastError = QStringLiteral("File not found!");
    return false;
  }
  QFile file(aFileName);
  if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
    Clear();
    FLastError = QStringLiteral("Failed to open XML file! %1").arg(file.errorString());
    return false;
  }
  // Checked before reading, so a file over 512 MiB is never read into memory.
  if (file.size() > kMaxFileSize) {
    Clear();
    FLastError = QStringLiteral("XML file is too large!");
    return false;
  }
  QByteArray data = file.readAll();
  // readAll can return partial data, so the device error is checked before parsing.
  if (file.error() != QFileDevice::NoError) {
    Clear();
    FLastError = QStringLiteral("Failed to read XML file! %1").arg(file.errorString());
    return false;
  }
  return LoadFromBytes(data);
}

QByteArray TXmlData::SaveToString() const {
  return SavePartToString(FRootElement);
}

QByteArray TXmlData::SavePartToString(const TElement* aElement) const {
  QByteArray out;
  if (aElement) WriteTo(out, aElement);
  return out;
}

bool TXmlData::SaveToStream(QIODevice& aStream) const {
  if (!FRootElement) return false;
  const QByteArray out = SaveToString();
  // A partial write counts as a failure.
  return aStream.write(out) == out.size();
}

bool TXmlData::SaveToFile(const QString& aFileName) {
  FLastError.clear();
  if (!FRootElement) {
    FLastError = QStringLiteral("Nothing to save, the XML tree is empty!");
    return false;
  }
  const QString temp = TempNameFor(aFileName);
  // The temp file is opened with NewOnly, which fails on an existing file, so a leftover one is
  // removed first.
  if (QFileInfo::exists(temp) && !QFile::remove(temp)) {
    FLastError = QStringLiteral("Unable to prepare temp file!");
    return false;
  }
  // Renaming over a read-only file works on POSIX; the file must still stay.
  const QFileInfo target(aFileName);
  if (target.exists()) {
    const bool anyWriteBit =
        target.permissions() &
        (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther);
    // The save is refused before any temp file exists when the target is a directory, is not
    // writable, or has no write permission bit.
    if (target.isDir() || !target.isWritable() || !anyWriteBit) {
      FLastError = QStringLiteral("Unable to store file!");
      return false;
    }
  }
  {
    QFile file(temp);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      FLastError = QStringLiteral("Cannot create file %1: %2").arg(temp, file.errorString());
      return false;
    }
    const QByteArray out = SaveToString();
    const bool written =
        file.write(out) == out.size() && file.flush() && ::fsync(file.handle()) == 0;
    file.close();
    // Closing can also report an error, so the state is checked after close; on failure the target
    // is left as it was.
    if (!written || file.error() != QFileDevice::NoError) {
      FLastError = QStringLiteral("Cannot write file %1: %2").arg(temp, file.errorString());
      QFile::remove(temp);
      return false;
    }
  }
  // rename replaces the target in one step, and encodeName gives the paths in the local file-name
  // encoding; on failure the temp file stays until the next save removes it.
  if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(aFileName).constData()) !=
      0) {
    FLastError = QStringLiteral("Unable to rename temp file!");
    return false;
  }
  return true;
}
