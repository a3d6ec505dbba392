// Reading and writing "Library.xml" and the separate manual file.

#include "library/parte_library.h"

#include "base/app_version.h"
#include "base/date_utils.h"
#include "base/text_utils.h"
#include "xml/xml_data.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

#include <stdexcept>

namespace {

// Pattern handed to the XML writer's date-time appenders for "creation-date", "storing-date" and
// "Zapsano". ReadZapsano parses stored stamps with Qt's pattern "yyyy-MM-dd HH:mm:ss:zzz", so a
// change here must be matched there.
const QString kDateFormat = QStringLiteral("yyyy-mm-dd hh:nn:ss:zzz");
// Paragraph separator used when the manual file joins a page into one value. TextValueLines
// replaces it before splitting, so "\r\n" counts as one break and not two.
const QString kBreak = QStringLiteral("\r\n");

// Day number of the current moment. It stamps "storing-date" and stands in for a manual's unset or
// unreadable "Zapsano".
double Now() {
  return DateTimeToDayNumber(QDateTime::currentDateTime());
}

// Appends a child element holding aText exactly. The tree's append operations
// run values through the reference decoder, which would turn a literal
// "&amp;" of a user's text into "&"; the writer encodes the raw text instead.
PElement AppendRawValue(TXmlData& aXml, const QString& aName, const QString& aText) {
  PElement element = aXml.AppendValue(aName, QString());
  XmlSetRawValue(element, aText);
  return element;
}

// Attribute counterpart of AppendRawValue, so names and captions keep a literal "&amp;" exactly as
// typed.
PElement AppendRawAttribute(TXmlData& aXml, const QString& aName, const QString& aText) {
  PElement attribute = aXml.AppendAttribute(aName, QString());
  XmlSetRawValue(attribute, aText);
  return attribute;
}

// A line element "t" with its text and, for a number above 0, its key.
void AppendLine(TXmlData& aXml, const QString& aText, int aKey) {
  PElement line = aXml.OpenSection(QStringLiteral("t"));
  // Only keys above 0 are written. Readers default a missing key to -1, so a line with key 0 comes
  // back with key -1.
  if (aKey > 0) aXml.AppendAttribute(QStringLiteral("key"), aKey);
  XmlSetRawValue(line, aText.trimmed());
  aXml.CloseSection();
}

// Opens the "Manual" section and leaves it open. Each caller appends its "All" block and then
// closes the section itself.
void WriteManualHead(TXmlData& aXml, const TManualEntry& aManual, double aNow) {
  aXml.OpenSection(QStringLiteral("Manual"));
  AppendRawAttribute(aXml, QStringLiteral("ComponentName"), aManual.ComponentName);
  // A Zapsano of 0 means "not set" and is stamped with aNow, so every written manual carries a
  // date.
  aXml.AppendAttributeDT(QStringLiteral("Zapsano"), aManual.Zapsano != 0 ? aManual.Zapsano : aNow,
                         kDateFormat);
  aXml.AppendAttribute(QStringLiteral("Poradi"), aManual.Poradi);
  // A blank caption is left out. On reading, fCaption then comes back empty.
  if (!IsBlank(aManual.fCaption)) AppendRawValue(aXml, QStringLiteral("Caption"), aManual.fCaption);
}

// "Zapsano" is written as "yyyy-mm-dd hh:nn:ss:zzz"; anything else reads as now.
double ReadZapsano(const TElement* aManual, double aNow) {
  const QString text = XmlReadString(aManual, u"Zapsano").trimmed();
  const QDateTime stamp = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss:zzz"));
  // A stamp that does not parse falls back to aNow. One that parses but lies outside the valid day
  // range also falls back to aNow, on the next line.
  const double day = stamp.isValid() ? DateTimeToDayNumber(stamp) : aNow;
  return IsValidDayNumber(day) ? day : aNow;
}

// The lines of a value named "text" (attribute or child element).
QStringList TextValueLines(const TElement* aList) {
  QString text = XmlReadString(aList, u"text");
  if (text.isEmpty()) return {};
  // Example: "a\r\nb\r\n" becomes "a\nb\n" and splits into "a", "b", "". Only that single empty
  // item at the end is removed, leaving "a", "b".
  text.replace(kBreak, QStringLiteral("\n")).replace(u'\r', u'\n');
  QStringList lines = text.split(u'\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

void ReadManualHead(TManualEntry& aManual, const TElement* aElement, double aNow) {
  aManual.fCaption = XmlReadString(aElement, u"Caption");
  aManual.Zapsano = ReadZapsano(aElement, aNow);
  aManual.Poradi = XmlReadInteger(aElement, u"Poradi", 0);
}

void ReadEntryLines(TLibraryEntry& aEntry, TKeyedLines& aLines, const TElement* aList) {
  // A list that is absent from the file adds nothing.
  if (!aList) return;
  // Both stored forms are accepted. Lines of a "text" value skip blanks and get key -1. The "t"
  // children that follow skip empty lines and keep their "key", or -1 when it is missing.
  for (const QString& line : TextValueLines(aList))
    if (!IsBlank(line)) aEntry.Add(aLines, line, -1);
  for (PElement t = XmlFindElement(aList, u"t"); t; t = XmlNextSibling(t)) {
    const QString text = XmlElementValue(t).trimmed();
    if (!text.isEmpty()) aEntry.Add(aLines, text, XmlReadInteger(t, u"key", -1));
  }
}

// Copies the file about to be replaced to its backup, itself replaced atomically.
void WriteBackup(const QString& aFileName) {
  // The backup is a byte copy of the current file. Any read or write failure throws before the
  // target itself is replaced.
  QFile source(aFileName);
  if (!source.open(QIODevice::ReadOnly))
    throw std::runtime_error(
        QStringLiteral("Cannot override file %1: cannot read it for the backup (%2)")
            .arg(aFileName, source.errorString())
            .toStdString());
  const QByteArray bytes = source.readAll();
  const QString backup = TParteLibrary::BackupFileName(aFileName);
  QSaveFile file(backup);
  if (source.error() != QFileDevice::NoError || !file.open(QIODevice::WriteOnly) ||
      file.write(bytes) != bytes.size() || !file.commit())
    throw std::runtime_error(
        QStringLiteral("Cannot override file %1: cannot write the backup %2 (%3)")
            .arg(aFileName, backup, file.errorString())
            .toStdString());
}

} // namespace

// Keeps change notifications quiet while a file is being read.
class TParteLibrary::TLoadGuard {
public:
  // Sets fLoading for the guard's lifetime and clears it in the destructor, so an exception thrown
  // during a load cannot leave it set.
  explicit TLoadGuard(TParteLibrary& aLibrary) : fLibrary(aLibrary) { fLibrary.fLoading = true; }
  ~TLoadGuard() { fLibrary.fLoading = false; }

private:
  TParteLibrary& fLibrary;
};

bool TParteLibrary::LoadFromFile(const QString& aFileName) {
  QFile file(aFileName);
  // A missing file throws, while an unreadable or invalid one returns false with fLastError set.
  if (!file.exists())
    throw std::runtime_error(QStringLiteral("File %1 not found!").arg(aFileName).toStdString());
  if (!file.open(QIODevice::ReadOnly)) {
    fLastError =
        QStringLiteral("Cannot open library file %1: %2").arg(aFileName, file.errorString());
    // The recorded absolute path makes SaveToFile refuse to overwrite a file that exists but could
    // not be read.
    fUnreadableFileName = QFileInfo(aFileName).absoluteFilePath();
    return false;
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    fLastError =
        QStringLiteral("Cannot read library file %1: %2").arg(aFileName, file.errorString());
    fUnreadableFileName = QFileInfo(aFileName).absoluteFilePath();
    return false;
  }
  if (!LoadFromBytes(bytes, aFileName)) {
    fUnreadableFileName = QFileInfo(aFileName).absoluteFilePath();
    return false;
  }
  // fFileName changes only on success. A good load of the same path also lifts the overwrite
  // refusal.
  fFileName = aFileName;
  if (fUnreadableFileName == QFileInfo(aFileName).absoluteFilePath()) fUnreadableFileName.clear();
  return true;
}

bool TParteLibrary::LoadFromStream(QIODevice& aStream) {
  return LoadFromBytes(aStream.readAll(), QStringLiteral("library stream"));
}

bool TParteLibrary::LoadFromString(const QByteArray& aString) {
  return LoadFromBytes(aString, QStringLiteral("library text"));
}

bool TParteLibrary::LoadFromBytes(const QByteArray& aBytes, const QString& aSource) {
  // Every check runs before Clear(), so rejected input leaves the library's current contents
  // untouched.
  if (aBytes.isEmpty()) {
    fLastError = QStringLiteral("%1 is empty").arg(aSource);
    return false;
  }
  TXmlData xml;
  if (!xml.LoadFromString(aBytes) || !xml.RootSection()) {
    fLastError = QStringLiteral("%1 is not well-formed XML").arg(aSource);
    return false;
  }
  const TElement* root = xml.RootSection();
  // The root element name is compared without regard to case.
  if (XmlElementName(root).compare(u"ParteLibrary", Qt::CaseInsensitive) != 0) {
    fLastError = QStringLiteral("%1 is not a text library (root element \"%2\")")
                     .arg(aSource, XmlElementName(root));
    return false;
  }
  const double created = ReadDateTimeFlexible(XmlReadString(root, u"creation-date"), 0);
  // Written as a negation so that a NaN date also fails, along with anything below 1000.
  if (!(created >= 1000)) {
    fLastError = QStringLiteral("%1 has no valid creation date").arg(aSource);
    return false;
  }

  TLoadGuard quiet(*this);
  // One timestamp serves every manual of this load whose "Zapsano" is unusable.
  const double now = Now();
  Clear();
  fCreationDate = created;

  const TElement* translations = XmlFindElement(root, u"Translations");
  for (PElement t = XmlFindElement(translations, u"t"); t; t = XmlNextSibling(t)) {
    const QString name = XmlReadString(t, u"n");
    if (!IsBlank(name)) SetTranslation(name, XmlElementValue(t));
  }

  const TElement* manuals = XmlFindElement(root, u"Manuals");
  for (PElement m = XmlFindElement(manuals, u"Manual"); m; m = XmlNextSibling(m)) {
    const QString name = XmlReadString(m, u"ComponentName");
    if (IsBlank(name)) continue;
    TManualEntry* manual = CreateNewManual(name, true);
    ReadManualHead(*manual, m, now);
    const TElement* all = XmlFindElement(m, u"All");
    // Lines of a "text" value drop blanks here. The "t" elements below do not.
    for (const QString& line : TextValueLines(all))
      if (!IsBlank(line)) manual->AllText << line;
    // Every line is kept, blank and repeated ones too: they are the page's
    // paragraphs and spacing.
    for (PElement t = XmlFindElement(all, u"t"); t; t = XmlNextSibling(t))
      manual->AllText << XmlElementValue(t).trimmed();
  }

  const TElement* items = XmlFindElement(root, u"Items");
  for (PElement e = XmlFindElement(items, u"Entry"); e; e = XmlNextSibling(e)) {
    QString name = XmlReadString(e, u"Name").trimmed();
    // Entries whose name contains "KATALOG." are skipped. "UDAJE.POVOLANI" is read in under the
    // name "UDAJE.OSLOVENI".
    if (name.isEmpty() || name.contains(u"KATALOG.", Qt::CaseInsensitive)) continue;
    if (name.compare(u"UDAJE.POVOLANI", Qt::CaseInsensitive) == 0)
      name = QStringLiteral("UDAJE.OSLOVENI");
    TLibraryEntry* entry = CreateNewItem(name);
    const QString caption = XmlReadString(e, u"Caption");
    if (!IsBlank(caption)) entry->Caption = caption.trimmed();
    ReadEntryLines(*entry, entry->AllText, XmlFindElement(e, u"All"));
    ReadEntryLines(*entry, entry->FemText, XmlFindElement(e, u"Female"));
    ReadEntryLines(*entry, entry->MenText, XmlFindElement(e, u"Male"));
  }

  // A fresh load counts as unchanged even though Clear() and the adds ran.
  fChanged = false;
  fLastError.clear();
  return true;
}

void TParteLibrary::WriteTree(TXmlData& xml, double aStoringDate) const {
  xml.OpenSection(QStringLiteral("ParteLibrary"));
  xml.AppendValueDT(QStringLiteral("creation-date"), fCreationDate, kDateFormat);
  xml.AppendValueDT(QStringLiteral("storing-date"), aStoringDate, kDateFormat);

  xml.OpenSection(QStringLiteral("Translations"));
  for (const TTranslationLine& line : fTranslations) {
    // Translations with a blank name are dropped. LoadFromBytes skips them too.
    if (IsBlank(line.Name)) continue;
    PElement t = xml.OpenSection(QStringLiteral("t"));
    AppendRawAttribute(xml, QStringLiteral("n"), line.Name);
    XmlSetRawValue(t, line.Value);
    xml.CloseSection();
  }
  xml.CloseSection();

  xml.OpenSection(QStringLiteral("Manuals"));
  for (const auto& manual : fManuals) {
    // WriteManualHead leaves the "Manual" section open for the "All" block. The CloseSection after
    // that block ends it.
    WriteManualHead(xml, *manual, aStoringDate);
    if (!manual->AllText.isEmpty()) {
      xml.OpenSection(QStringLiteral("All"));
      // Every paragraph is written, blank ones included, and AppendLine trims it. LoadFromBytes
      // keeps blank "t" lines, so spacing between paragraphs survives a round trip.
      for (const QString& line : manual->AllText) AppendLine(xml, line, -1);
      xml.CloseSection();
    }
    xml.CloseSection();
  }
  xml.CloseSection();

  xml.OpenSection(QStringLiteral("Items"));
  for (const auto& entry : fLibraries) {
    xml.OpenSection(QStringLiteral("Entry"));
    AppendRawAttribute(xml, QStringLiteral("Name"), entry->Name);
    if (!IsBlank(entry->Caption))
      AppendRawAttribute(xml, QStringLiteral("Caption"), entry->Caption.trimmed());
    // The element names here must match the ones LoadFromBytes looks up: "All", "Female" and
    // "Male".
    const std::pair<const char*, const TKeyedLines*> lists[] = {
        {"All", &entry->AllText}, {"Female", &entry->FemText}, {"Male", &entry->MenText}};
    for (const auto& [listName, lines] : lists) {
      if (lines->IsEmpty()) continue;
      xml.OpenSection(QString::fromLatin1(listName));
      for (const TKeyedLine& line : lines->Lines())
        if (!IsBlank(line.Text)) AppendLine(xml, line.Text, line.Key);
      xml.CloseSection();
    }
    xml.CloseSection();
  }
  xml.CloseSection();
}

QByteArray TParteLibrary::SaveToString() const {
  TXmlData xml;
  WriteTree(xml, Now());
  return xml.SaveToString();
}

void TParteLibrary::SaveToStream(QIODevice& aStream) {
  const QByteArray bytes = SaveToString();
  // A short write throws and leaves fChanged set. The flag is cleared only after every byte is
  // written.
  if (aStream.write(bytes) != bytes.size())
    throw std::runtime_error(
        QStringLiteral("Cannot write the library: %1").arg(aStream.errorString()).toStdString());
  fChanged = false;
}

QString TParteLibrary::BackupFileName(const QString& aFileName) {
  const QFileInfo info(aFileName);
  // completeBaseName drops only the last suffix: "Library.xml" becomes "Library.bak" and "a.b.xml"
  // becomes "a.b.bak", in the same directory.
  return info.dir().filePath(info.completeBaseName() + QStringLiteral(".bak"));
}

void TParteLibrary::SaveToFile(const QString& aFileName) {
  const QFileInfo target(aFileName);
  // A path that failed to load and still exists is never overwritten, so its contents stay
  // available for recovery.
  if (!fUnreadableFileName.isEmpty() && target.absoluteFilePath() == fUnreadableFileName &&
      target.exists())
    throw std::runtime_error(
        QStringLiteral("Cannot override file %1: it could not be read and is kept as it is")
            .arg(aFileName)
            .toStdString());
  // The backup is made only over an existing regular file. If it fails, it throws before the
  // target is touched.
  if (target.isFile()) WriteBackup(aFileName);
  TXmlData xml;
  WriteTree(xml, Now());
  if (!xml.SaveToFile(aFileName))
    throw std::runtime_error(QStringLiteral("Cannot override file %1 (%2)")
                                 .arg(aFileName, xml.LastError())
                                 .toStdString());
  // Reached only after the XML writer reports success.
  fChanged = false;
}

bool TParteLibrary::LoadManualsFromFile(const QString& aFileName) {
  TXmlData xml;
  // fManuals is cleared only after the file has parsed, so a failed read keeps the current pages.
  if (!xml.LoadFromFile(aFileName) || !xml.RootSection()) {
    fLastError =
        QStringLiteral("Cannot read manual file %1: %2")
            .arg(aFileName, xml.LastError().isEmpty() ? QStringLiteral("not well-formed XML")
                                                      : xml.LastError());
    // Only an existing file is marked unreadable. A missing one does not block a later
    // SaveManualsToFile to that path.
    if (QFileInfo::exists(aFileName))
      fUnreadableManualFileName = QFileInfo(aFileName).absoluteFilePath();
    return false;
  }
  if (fUnreadableManualFileName == QFileInfo(aFileName).absoluteFilePath())
    fUnreadableManualFileName.clear();
  const double now = Now();
  fManuals.clear();
  const TElement* manuals = XmlFindElement(xml.RootSection(), u"Manuals");
  for (PElement m = XmlFindElement(manuals, u"Manual"); m; m = XmlNextSibling(m)) {
    const QString name = XmlReadString(m, u"ComponentName");
    if (IsBlank(name)) continue;
    TManualEntry* manual = CreateNewManual(name, true);
    ReadManualHead(*manual, m, now);
    const TElement* all = XmlFindElement(m, u"All");
    // A "text" value takes priority and keeps blank paragraphs. The "t" children are read only
    // when that value yields no lines.
    manual->AllText = TextValueLines(all);
    if (manual->AllText.isEmpty())
      for (PElement t = XmlFindElement(all, u"t"); t; t = XmlNextSibling(t))
        manual->AllText << XmlElementValue(t).trimmed();
  }
  // Unlike LoadFromBytes, this runs without TLoadGuard and reports the change.
  DoChanged();
  return true;
}

void TParteLibrary::SaveManualsToFile(const QString& aFileName) const {
  const QFileInfo target(aFileName);
  if (!fUnreadableManualFileName.isEmpty() &&
      target.absoluteFilePath() == fUnreadableManualFileName && target.exists())
    throw std::runtime_error(
        QStringLiteral("Cannot override manual file %1: it could not be read and is kept as it is")
            .arg(aFileName)
            .toStdString());
  // One timestamp stands in for every manual without a "Zapsano" in this save.
  const double now = Now();
  TXmlData xml;
  // The manual file has its own root, "Kaleno", holding the program version and the pages. No
  // backup is written before replacing it.
  xml.OpenSection(QStringLiteral("Kaleno"));
  AppendRawValue(xml, QStringLiteral("Version"), ProgramVersion());
  xml.OpenSection(QStringLiteral("Manuals"));
  for (const auto& manual : fManuals) {
    WriteManualHead(xml, *manual, now);
    if (!manual->AllText.isEmpty()) {
      xml.OpenSection(QStringLiteral("All"));
      // Each page goes out as a single "Text" child, with paragraphs joined by "\r\n". The library
      // file instead writes one "t" element per line.
      AppendRawValue(xml, QStringLiteral("Text"), manual->AllText.join(kBreak));
      xml.CloseSection();
    }
    xml.CloseSection();
  }
  xml.CloseSection();
  xml.CloseSection();
  if (!xml.SaveToFile(aFileName))
    throw std::runtime_error(QStringLiteral("Cannot write manual file %1 (%2)")
                                 .arg(aFileName, xml.LastError())
                                 .toStdString());
}
