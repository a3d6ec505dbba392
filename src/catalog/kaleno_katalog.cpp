/*
 * Implements the catalogue, its plain entries and its pages. Each entry holds a pointer back to
 * its catalogue and reports changes through DoInvalidate, which marks the catalogue changed and
 * calls OnChange unless an update bracket is open. Reading parses the XML and builds every entry
 * in a scratch catalogue that copies this one's limits and temporary folder. Only after all
 * entries and the stored count check out does TakeOver move them here. Pages decompress their
 * stored document within the page limit and what is left of the total allowance, and write a
 * temporary copy of themselves when the editor asks for one.
 */
#include "catalog/kaleno_katalog.h"

#include "base/compressed_text.h"
#include "base/data_folders.h"
#include "base/date_utils.h"
#include "base/debug_log.h"
#include "xml/xml_data.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cctype>

namespace {

// One format serves every stored date, and ReadDate uses it to check that a date it reads comes
// back the same after writing.
const QString kDateFormat = QStringLiteral("yyyy-mm-dd hh:nn:ss:zzz");

// Dates are held as day numbers in doubles; 0 stands for no date.
double Now() {
  return DateTimeToDayNumber(QDateTime::currentDateTime());
}

// A date read from the file; 0 when it cannot be read.
// A stored date, or 0 when there is none or it would not read back as the
// same moment once written (a time of day alone, say): a catalogue that reads
// must read again after it is saved.
double ReadDate(const TElement* aNode, QStringView aName) {
  const double d = ReadDateTimeFlexible(XmlReadString(aNode, aName), 0);
  if (!IsValidDayNumber(d)) return 0;
  const QDateTime moment = XmlDayNumberToDateTime(d);
  const double again = ReadDateTimeFlexible(XmlFormatDateTime(moment, kDateFormat), 0);
  return IsValidDayNumber(again) && XmlDayNumberToDateTime(again) == moment ? d : 0;
}

// The last name component of a name from a file; empty for ".", ".." and a
// name that ends in a folder delimiter.
QString SafeFileName(const QString& aName) {
  return FileNamePart(aName.trimmed());
}

} // namespace

// Only the root element's name is compared, without regard to case; the rest of the document is
// not checked here.
bool IsNoticeDocument(const QByteArray& aBytes) {
  return XmlRootElementName(aBytes).compare(u"RuzozaIcon", Qt::CaseInsensitive) == 0;
}

// -- TKalenoKatalogItem --

TKalenoKatalogItem::TKalenoKatalogItem(TKalenoKatalog* aKatalog) : fKatalog(aKatalog) {
  fCaption = QStringLiteral("Item");
}

TKalenoKatalogItem::~TKalenoKatalogItem() = default;

// ReadXml calls this before reading, so an entry that fails to read keeps these values, not its
// earlier ones; fields are set directly, so no DoInvalidate fires.
void TKalenoKatalogItem::Initialize() {
  fCaption = QStringLiteral("Item");
  fModified = 0;
  fTabVisible = false;
}

void TKalenoKatalogItem::Changed() {
  // Stamps the entry with now, then invalidates the catalogue, which stamps its own
  // LastModifiedDate too.
  fModified = Now();
  if (fKatalog) fKatalog->DoInvalidate();
}

void TKalenoKatalogItem::SetCaption(const QString& aCaption) {
  if (aCaption == fCaption) return;
  fCaption = aCaption;
  Changed();
}

void TKalenoKatalogItem::SetModified(double aModified) {
  if (aModified == fModified) return;
  fModified = aModified;
  // Changed() would move the date to now again; only the catalogue hears of it.
  if (fKatalog) fKatalog->DoInvalidate();
}

void TKalenoKatalogItem::SetTabVisible(bool aVisible) {
  if (aVisible == fTabVisible) return;
  fTabVisible = aVisible;
  if (fKatalog) fKatalog->DoInvalidate();
}

// IndexOf searches the list from the start, so the cost grows with Count.
int TKalenoKatalogItem::GetPageNumber() const {
  return fKatalog ? fKatalog->IndexOf(this) + 1 : 0;
}

void TKalenoKatalogItem::WriteXml(TXmlData& aXml) const {
  // ReadFrom chooses the entry type from this attribute when the catalogue is read back.
  aXml.AppendAttribute(QStringLiteral("Class"), ClassName());
  aXml.AppendAttribute(QStringLiteral("Caption"), fCaption);
  aXml.AppendAttributeDT(QStringLiteral("Modified"), fModified, kDateFormat);
  // Written as 1 or 0; ReadXml takes only a trimmed "1" as true and any other text as false.
  aXml.AppendAttribute(QStringLiteral("TabVisible"), fTabVisible ? 1 : 0);
}

bool TKalenoKatalogItem::ReadXml(const TElement* aElement, QString& aReason) {
  Initialize();
  if (!aElement ||
      XmlElementName(aElement).trimmed().compare(u"KalatogItem", Qt::CaseInsensitive) != 0) {
    aReason = QStringLiteral("není to položka katalogu");
    return false;
  }
  // Pages read only their own class; any other class is a plain entry.
  const QString cls = XmlReadString(aElement, u"Class").trimmed();
  // ReadFrom builds the entry type from the same comparison, so during loading the two agree; a
  // mismatch comes only from calling ReadXml on an entry of the other kind.
  const bool isPageClass = cls.compare(u"TKalenoKatalogPage", Qt::CaseInsensitive) == 0;
  if (isPageClass != IsPage()) {
    aReason = QStringLiteral("neznámý druh položky");
    return false;
  }
  fCaption = XmlReadString(aElement, u"Caption");
  // A date that fails ReadDate's check becomes 0 rather than an error.
  fModified = ReadDate(aElement, u"Modified");
  fTabVisible = XmlReadString(aElement, u"TabVisible").trimmed() == u"1";
  return true;
}

// -- TKalenoKatalogPage --

TKalenoKatalogPage::TKalenoKatalogPage(TKalenoKatalog* aKatalog) : TKalenoKatalogItem(aKatalog) {
  fCaption = QStringLiteral("Page");
}

TKalenoKatalogPage::~TKalenoKatalogPage() {
  DeleteLocalFile();
}

void TKalenoKatalogPage::Initialize() {
  TKalenoKatalogItem::Initialize();
  fCaption = QStringLiteral("Page");
  // Beyond the base reset, the document and source name are dropped and any temporary copy is
  // removed from disk.
  fPageData.clear();
  fPageOriginalFileName.clear();
  DeleteLocalFile();
}

void TKalenoKatalogPage::DeleteLocalFile() {
  // The name is cleared even when removal fails, so afterwards the page points at no copy.
  if (!fLocalFileName.isEmpty() && QFileInfo::exists(fLocalFileName)) QFile::remove(fLocalFileName);
  fLocalFileName.clear();
}

void TKalenoKatalogPage::SetPageData(const QByteArray& aData) {
  // The bytes are compared, so setting the same document again leaves the date and the changed
  // flag as they are.
  if (aData == fPageData) return;
  fPageData = aData;
  Changed();
}

void TKalenoKatalogPage::SetPageOriginalFileName(const QString& aName) {
  // The reduced name is what gets compared, so a full path and its last component count as the
  // same name.
  const QString name = SafeFileName(aName);
  if (name == fPageOriginalFileName) return;
  fPageOriginalFileName = name;
  Changed();
}

void TKalenoKatalogPage::WriteXml(TXmlData& aXml) const {
  TKalenoKatalogItem::WriteXml(aXml);
  // An empty document is written as an empty StreamData value, which ReadXml reads back as a page
  // with no document.
  aXml.AppendValue(QStringLiteral("OriginalFileName"), fPageOriginalFileName);
  aXml.AppendValue(QStringLiteral("StreamData"),
                   fPageData.isEmpty() ? QString() : CompressStringToText(fPageData, false));
}

bool TKalenoKatalogPage::ReadXml(const TElement* aElement, QString& aReason) {
  if (!TKalenoKatalogItem::ReadXml(aElement, aReason)) return false;
  const QString original = XmlReadString(aElement, u"OriginalFileName");
  fPageOriginalFileName = SafeFileName(original);
  // A non-blank stored name that reduces to nothing, such as "..", makes the entry damaged instead
  // of being emptied quietly.
  if (!original.trimmed().isEmpty() && fPageOriginalFileName.isEmpty()) {
    aReason = QStringLiteral("neplatný název souboru stránky");
    return false;
  }
  fPageData.clear();
  const QString stream = XmlReadString(aElement, u"StreamData");
  // An empty document skips the size limits and the notice check and adds nothing to the running
  // total.
  if (stream.trimmed().isEmpty()) return true;
  // Without a catalogue only the fixed page bound applies.
  qint64 limit = fKatalog ? fKatalog->PageSizeLimit() : kMaxKatalogPageSize;
  // What is left of the whole catalogue's allowance bounds the page too.
  bool byTotal = false;
  if (fKatalog) {
    // Held at 0 so that an overshoot never gives a negative limit. With a total limit of 1024 MB
    // and 1000 MB already read, 24 MB is left; that replaces a larger page limit, so a failure is
    // then reported against the total.
    const qint64 left = std::max<qint64>(0, fKatalog->fTotalSizeLimit - fKatalog->fReadTotal);
    if (left < limit) {
      limit = left;
      byTotal = true;
    }
  }
  try {
    fPageData = DecompressTextToBytes(stream, limit);
  } catch (const TCompressedTextError& e) {
    DebugLogFmt(u"Katalog", QStringLiteral("ReadXml %1: %2"), fCaption,
                QString::fromUtf8(e.what()));
    // Too large and damaged are told apart only by the word "limit" in the exception text; any
    // other text counts as damaged data.
    const bool tooBig = QString::fromUtf8(e.what()).contains(u"limit", Qt::CaseInsensitive);
    aReason = !tooBig ? QStringLiteral("data stránky jsou poškozená")
              : byTotal
                  ? QStringLiteral("stránky katalogu jsou po rozbalení dohromady větší než %1 MB, "
                                   "katalog takové velikosti program neotevře")
                        .arg(fKatalog->fTotalSizeLimit >> 20)
                  : QStringLiteral("stránka je větší, než dokument parte smí být");
    fPageData.clear();
    return false;
  }
  // The bytes are counted before the notice check, but a page that fails that check aborts the
  // whole load anyway.
  if (fKatalog) fKatalog->fReadTotal += fPageData.size();
  if (!IsNoticeDocument(fPageData)) {
    aReason = QStringLiteral("stránka není dokument parte");
    fPageData.clear();
    return false;
  }
  return true;
}

bool TKalenoKatalogPage::LoadFromFile(const QString& aFileName, QString* aReason) {
  auto fail = [aReason](const QString& aText) {
    if (aReason) *aReason = aText;
    return false;
  };
  const QFileInfo info(aFileName);
  if (!info.isFile()) return fail(QStringLiteral("Soubor neexistuje."));
  const qint64 limit = fKatalog ? fKatalog->PageSizeLimit() : kMaxKatalogPageSize;
  // The size is checked before reading, so an oversized file is never read into memory.
  if (info.size() > limit) return fail(QStringLiteral("Soubor je příliš velký na dokument parte."));
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly))
    return fail(QStringLiteral("Soubor nelze přečíst (chybí oprávnění, nebo je poškozený disk)."));
  const QByteArray bytes = file.readAll();
  // A short read, such as a file that shrank after its size was taken, is refused rather than
  // stored in part.
  if (bytes.size() != info.size() || file.error() != QFileDevice::NoError)
    return fail(QStringLiteral("Soubor nelze přečíst celý."));
  if (!IsNoticeDocument(bytes))
    return fail(QStringLiteral("Soubor není dokument parte programu Kaleno."));
  if (fKatalog) fKatalog->BeginUpdate();
  fPageData = bytes;
  fPageOriginalFileName = SafeFileName(info.fileName());
  fCaption = info.completeBaseName();
  if (fKatalog) fKatalog->EndUpdate();
  // The fields above are assigned directly, so this is the single notification: it stamps the date
  // and invalidates the catalogue.
  Changed();
  return true;
}

QString TKalenoKatalogPage::GetLocalFileName() {
  // An existing copy is reused only when its size and every byte match the current data; a copy
  // edited on disk, or left stale by SetPageData, is removed and written again.
  if (!fLocalFileName.isEmpty()) {
    QFile file(fLocalFileName);
    if (file.size() == fPageData.size() && file.open(QIODevice::ReadOnly) &&
        file.readAll() == fPageData)
      return fLocalFileName;
  }
  DeleteLocalFile();
  // Without a catalogue the program-wide temporary folder and a fixed name are used.
  const QString folder = fKatalog ? fKatalog->TempFolder() : ::TempFolder();
  // An empty folder means no copy is written and the result is empty.
  if (folder.isEmpty()) return {};
  const QString name =
      fKatalog ? fKatalog->LocalNameFor(*this) : QStringLiteral("stranka.tmkaleno");
  const QString path = QDir(folder).filePath(name);
  QFile::remove(path);
  QSaveFile out(path);
  if (!out.open(QIODevice::WriteOnly) || out.write(fPageData) != fPageData.size() ||
      !out.commit()) {
    DebugLogFmt(u"Katalog", QStringLiteral("GetLocalFileName %1 FAILED"), path);
    return {};
  }
  // The path is stored only after commit succeeds, so a failed write leaves the page with no copy
  // at all.
  fLocalFileName = path;
  return fLocalFileName;
}

// -- TKalenoKatalog --

TKalenoKatalog::TKalenoKatalog(const QString& aFileName) {
  // A new catalogue starts unchanged, with its creation date stamped now by Clear.
  Clear();
  fFileName = aFileName;
  fChanged = false;
}

TKalenoKatalog::~TKalenoKatalog() = default;

void TKalenoKatalog::Clear() {
  // Destroying the entries runs each page's destructor, which removes its temporary copy; Clear
  // neither calls DoInvalidate nor touches fChanged.
  fItems.clear();
  fAuthor.clear();
  fVersion = QStringLiteral("1.0");
  fLastModifiedDate = 0;
  fCreationDate = Now();
  fCaption = QStringLiteral("Katalog");
  fPopis.clear();
}

QString TKalenoKatalog::TempFolder() const {
  // A set folder comes back with a trailing delimiter. The program-wide fallback may throw; that
  // is logged and becomes an empty result, which callers treat as no folder.
  if (!fTempFolder.isEmpty()) return WithDelimiter(fTempFolder);
  try {
    return ::TempFolder();
  } catch (...) {
    DebugLogCurrentException(u"Katalog.TempFolder.EXCEPTION");
    return {};
  }
}

TKalenoKatalogPage* TKalenoKatalog::AddPage() {
  // The catalogue owns every entry through unique_ptr; the raw pointer returned stays valid until
  // the entry is deleted or the list is cleared or replaced by a load.
  auto page = std::make_unique<TKalenoKatalogPage>(this);
  TKalenoKatalogPage* result = page.get();
  fItems.push_back(std::move(page));
  DoInvalidate();
  return result;
}

TKalenoKatalogItem* TKalenoKatalog::AddItem() {
  fItems.push_back(std::make_unique<TKalenoKatalogItem>(this));
  DoInvalidate();
  return fItems.back().get();
}

TKalenoKatalogItem* TKalenoKatalog::Item(int aIndex) const {
  return aIndex >= 0 && aIndex < Count() ? fItems[size_t(aIndex)].get() : nullptr;
}

int TKalenoKatalog::IndexOf(const TKalenoKatalogItem* aItem) const {
  for (int i = 0; i < Count(); ++i)
    if (fItems[size_t(i)].get() == aItem) return i;
  return -1;
}

void TKalenoKatalog::Delete(int aIndex) {
  if (aIndex < 0 || aIndex >= Count()) return;
  // Erasing destroys the entry; a page removes its temporary copy in its destructor.
  fItems.erase(fItems.begin() + aIndex);
  DoInvalidate();
}

bool TKalenoKatalog::Move(int aFrom, int aTo) {
  // With Count 4, Move(0, 3) takes the first entry out, leaving 3, and inserts it at index 3, so
  // it becomes last while the others shift down one place.
  if (aFrom < 0 || aFrom >= Count() || aTo < 0 || aTo >= Count() || aFrom == aTo) return false;
  auto item = std::move(fItems[size_t(aFrom)]);
  fItems.erase(fItems.begin() + aFrom);
  fItems.insert(fItems.begin() + aTo, std::move(item));
  DoInvalidate();
  return true;
}

int TKalenoKatalog::PageCount() const {
  return int(
      std::count_if(fItems.begin(), fItems.end(), [](const auto& i) { return i->IsPage(); }));
}

TKalenoKatalogPage* TKalenoKatalog::PageNumber(int aPageNumber) const {
  // Page numbers count every entry, page or not: for the entries [item, page], PageNumber(1) is
  // null and PageNumber(2) is the page.
  TKalenoKatalogItem* item = Item(aPageNumber - 1);
  return item && item->IsPage() ? static_cast<TKalenoKatalogPage*>(item) : nullptr;
}

TKalenoKatalogPage* TKalenoKatalog::FindPage(const QString& aLocalFileName) {
  const QString wanted = aLocalFileName.trimmed();
  if (wanted.isEmpty()) return nullptr;
  // A copy that already exists may hold edits not yet taken into its page:
  // it is found by its path, never rewritten on the way.
  if (TKalenoKatalogPage* page = FindPageByCopy(wanted)) return page;
  // GetLocalFileName writes a copy for any page whose copy is missing or stale, so this search can
  // create files; paths are compared without regard to case.
  for (int i = 1; i <= Count(); ++i)
    if (TKalenoKatalogPage* page = PageNumber(i))
      if (page->GetLocalFileName().compare(wanted, Qt::CaseInsensitive) == 0) return page;
  return nullptr;
}

TKalenoKatalogPage* TKalenoKatalog::FindPageByCopy(const QString& aLocalFileName) const {
  const QString wanted = aLocalFileName.trimmed();
  if (wanted.isEmpty()) return nullptr;
  for (int i = 1; i <= Count(); ++i)
    if (TKalenoKatalogPage* page = PageNumber(i))
      if (page->LocalFileName().compare(wanted, Qt::CaseInsensitive) == 0) return page;
  return nullptr;
}

QString TKalenoKatalog::LocalNameFor(const TKalenoKatalogPage& aPage) const {
  QString source = aPage.PageOriginalFileName();
  if (source.isEmpty()) source = QStringLiteral("stranka");
  // A file named "parte.xml" gives the source "parte", while ".parte", whose only dot is at
  // position 0, is kept whole.
  const qsizetype dot = source.lastIndexOf(u'.');
  if (dot > 0) source.truncate(dot);
  const QString stem =
      QStringLiteral("%1_katFile_page%2_%3")
          .arg(XmlFormatDateTime(DayNumberToDateTime(fCreationDate), u"yyyy-mm-dd"))
          .arg(aPage.GetPageNumber())
          .arg(source);
  // Pages moved around, or taken from the same file, would otherwise share a copy.
  const QString folder = TempFolder();
  // Tries stem.tmkaleno, then stem_2.tmkaleno, stem_3.tmkaleno and so on, until no other page's
  // current copy has that full path.
  for (int n = 1;; ++n) {
    const QString name = FileNamePart(n == 1 ? stem + QStringLiteral(".tmkaleno")
                                             : QStringLiteral("%1_%2.tmkaleno").arg(stem).arg(n));
    if (name.isEmpty()) continue;
    const QString path = QDir(folder).filePath(name);
    bool used = false;
    for (const auto& item : fItems)
      if (item.get() != &aPage && item->IsPage() &&
          static_cast<const TKalenoKatalogPage*>(item.get())->LocalFileName() == path)
        used = true;
    if (!used) return name;
  }
}

void TKalenoKatalog::DoInvalidate() {
  fChanged = true;
  fLastModifiedDate = Now();
  // The flag and the date change even inside a bracket; only the callback is held back, and
  // EndUpdate does not replay it.
  if (!InUpdate() && OnChange) OnChange();
}

void TKalenoKatalog::SetCaption(const QString& aValue) {
  if (aValue == fCaption) return;
  fCaption = aValue;
  DoInvalidate();
}

void TKalenoKatalog::SetAuthor(const QString& aValue) {
  if (aValue == fAuthor) return;
  fAuthor = aValue;
  DoInvalidate();
}

void TKalenoKatalog::SetVersion(const QString& aValue) {
  if (aValue == fVersion) return;
  fVersion = aValue;
  DoInvalidate();
}

void TKalenoKatalog::SetPopis(const QString& aValue) {
  if (aValue == fPopis) return;
  fPopis = aValue;
  DoInvalidate();
}

// -- writing --

void TKalenoKatalog::WriteTo(TXmlData& aXml) {
  BeginUpdate();
  aXml.Clear();
  aXml.OpenSection(QStringLiteral("Kalatog"));
  aXml.OpenSection(QStringLiteral("Information"));
  aXml.AppendValueDT(QStringLiteral("CreationDate"), fCreationDate, kDateFormat);
  aXml.AppendValueDT(QStringLiteral("LastModifiedDate"), fLastModifiedDate, kDateFormat);
  aXml.AppendValue(QStringLiteral("Author"), fAuthor);
  aXml.AppendValue(QStringLiteral("Version"), fVersion);
  aXml.AppendValue(QStringLiteral("Caption"), fCaption);
  aXml.AppendValue(QStringLiteral("Popis"), fPopis);
  aXml.CloseSection(QStringLiteral("Information"));
  aXml.OpenSection(QStringLiteral("Items"));
  // Count goes ahead of the entries so that ReadFrom can tell a file cut off between two entries.
  aXml.AppendValue(QStringLiteral("Count"), Count());
  for (const auto& item : fItems) {
    aXml.OpenSection(QStringLiteral("KalatogItem"));
    item->WriteXml(aXml);
    aXml.CloseSection(QStringLiteral("KalatogItem"));
  }
  aXml.CloseSection(QStringLiteral("Items"));
  aXml.CloseSection(QStringLiteral("Kalatog"));
  EndUpdate();
}

QByteArray TKalenoKatalog::SaveToBytes() {
  TXmlData xml;
  WriteTo(xml);
  return xml.SaveToString();
}

bool TKalenoKatalog::SaveToStream(QIODevice& aStream) {
  const QByteArray bytes = SaveToBytes();
  // Succeeds only when a single write call takes every byte.
  return aStream.write(bytes) == bytes.size();
}

bool TKalenoKatalog::SaveToFile(const QString& aFileName) {
  fLastError.clear();
  const QByteArray bytes = SaveToBytes();
  QSaveFile file(aFileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    DebugLogFmt(u"Katalog", QStringLiteral("SaveToFile %1 FAILED: %2"), aFileName,
                file.errorString());
    fLastError = QStringLiteral("Katalog se nepodařilo uložit do souboru %1.").arg(aFileName);
    return false;
  }
  // The remembered name changes only after commit; fChanged is not cleared here.
  fFileName = aFileName;
  return true;
}

// -- reading --

bool TKalenoKatalog::LoadFromFile(const QString& aFileName) {
  fLastError.clear();
  const QFileInfo info(aFileName);
  if (!info.isFile()) {
    fLastError = QStringLiteral("Soubor katalogu neexistuje.");
    return false;
  }
  // The size is checked before reading, so an oversized file is never read into memory.
  if (info.size() > kMaxKatalogFileSize) {
    fLastError = QStringLiteral("Soubor je příliš velký na katalog.");
    return false;
  }
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly)) {
    fLastError =
        QStringLiteral("Soubor katalogu nelze přečíst (chybí oprávnění, nebo je poškozený disk).");
    return false;
  }
  // On failure fFileName keeps its earlier value.
  if (!ReadFrom(file.readAll())) return false;
  fFileName = aFileName;
  return true;
}

bool TKalenoKatalog::LoadFromStream(QIODevice& aStream) {
  fLastError.clear();
  if (aStream.bytesAvailable() > kMaxKatalogFileSize) {
    fLastError = QStringLiteral("Soubor je příliš velký na katalog.");
    return false;
  }
  return ReadFrom(aStream.readAll());
}

bool TKalenoKatalog::LoadFromBytes(const QByteArray& aBytes) {
  fLastError.clear();
  return ReadFrom(aBytes);
}

bool TKalenoKatalog::ReadFrom(const QByteArray& aBytes) {
  auto fail = [this](const QString& aText) {
    fLastError = aText;
    DebugLogFmt(u"Katalog", QStringLiteral("Load FAILED: %1"), aText);
    return false;
  };
  const QString notKatalog = QStringLiteral("Soubor není katalog programu Kaleno.");
  TXmlData xml;
  if (aBytes.trimmed().isEmpty()) return fail(notKatalog);
  if (!xml.LoadFromString(aBytes))
    return fail(aBytes.trimmed().startsWith("<Kalatog")
                    ? QStringLiteral("Soubor katalogu je poškozený nebo neúplný.")
                    : notKatalog);
  const TElement* root = xml.RootSection();
  if (!root || XmlElementName(root).trimmed().compare(u"Kalatog", Qt::CaseInsensitive) != 0)
    return fail(notKatalog);
  const TElement* info = XmlFindElement(root, u"Information");
  const TElement* items = XmlFindElement(root, u"Items");
  if (!info || !items)
    return fail(QStringLiteral("Soubor katalogu je poškozený: chybí údaje o katalogu."));
  const TElement* first = XmlFindElement(items, u"KalatogItem");
  // A catalogue with no entries is refused outright, even when its Count says 0.
  if (!first) return fail(QStringLiteral("Katalog neobsahuje žádnou stránku."));
  const double created = ReadDate(info, u"CreationDate");
  // ReadDate gives 0 for a missing date or one that fails its check, so both end up here.
  if (created <= 0)
    return fail(QStringLiteral("Soubor katalogu je poškozený: chybí datum vytvoření."));

  // A scratch catalogue: this one changes only once the whole file has read.
  TKalenoKatalog scratch;
  scratch.fPageSizeLimit = fPageSizeLimit;
  scratch.fTotalSizeLimit = fTotalSizeLimit;
  scratch.fTempFolder = fTempFolder;
  scratch.BeginUpdate();
  scratch.fCreationDate = created;
  scratch.fLastModifiedDate = ReadDate(info, u"LastModifiedDate");
  scratch.fAuthor = XmlReadString(info, u"Author");
  scratch.fVersion = XmlReadString(info, u"Version");
  scratch.fCaption = XmlReadString(info, u"Caption");
  scratch.fPopis = XmlReadString(info, u"Popis");
  int read = 0;
  // Every sibling after the first is read as an entry whatever its element name; ReadXml then
  // refuses one that is not named KalatogItem.
  for (const TElement* e = first; e; e = XmlNextSibling(e)) {
    ++read;
    const bool page =
        XmlReadString(e, u"Class").trimmed().compare(u"TKalenoKatalogPage", Qt::CaseInsensitive) ==
        0;
    std::unique_ptr<TKalenoKatalogItem> item;
    if (page)
      item = std::make_unique<TKalenoKatalogPage>(&scratch);
    else
      item = std::make_unique<TKalenoKatalogItem>(&scratch);
    scratch.fItems.push_back(std::move(item));
    QString reason;
    if (!scratch.fItems.back()->ReadXml(e, reason)) {
      // The message gives the entry's position in the file, counted from 1, and its caption when
      // it has one, for example "stránka 3 (Smuteční): data stránky jsou poškozená".
      const QString caption = XmlReadString(e, u"Caption").trimmed();
      return fail(caption.isEmpty()
                      ? QStringLiteral("Soubor katalogu je poškozený: stránka %1: %2.")
                            .arg(read)
                            .arg(reason)
                      : QStringLiteral("Soubor katalogu je poškozený: stránka %1 (%2): %3.")
                            .arg(read)
                            .arg(caption, reason));
    }
  }
  // A file cut off between two entries still parses: the count says so.
  bool countOk = false;
  const int count = XmlReadString(items, u"Count").trimmed().toInt(&countOk);
  // A Count that does not parse as a number is ignored; a parsed one must match, so Count 5 with 4
  // entries read fails.
  if (countOk && count != read)
    return fail(QStringLiteral("Soubor katalogu je neúplný: má mít %1 stránek, obsahuje %2.")
                    .arg(count)
                    .arg(read));
  scratch.EndUpdate();
  // Only the entries and the descriptive fields move over; the limits, the temporary folder and
  // the file name stay as they were.
  TakeOver(scratch);
  // A loaded catalogue starts unchanged, and the load fires no OnChange.
  fChanged = false;
  return true;
}

void TKalenoKatalog::TakeOver(TKalenoKatalog& aOther) {
  // The move assignment destroys the old entries, and each page among them removes its temporary
  // copy.
  fItems = std::move(aOther.fItems);
  // Leaves scratch with an empty list, so its destructor has no entries to destroy.
  aOther.fItems.clear();
  // The entries were built with a pointer to scratch, which is destroyed when ReadFrom returns, so
  // each must point here.
  for (auto& item : fItems) item->fKatalog = this;
  fAuthor = aOther.fAuthor;
  fVersion = aOther.fVersion;
  fLastModifiedDate = aOther.fLastModifiedDate;
  fCreationDate = aOther.fCreationDate;
  fCaption = aOther.fCaption;
  fPopis = aOther.fPopis;
}
