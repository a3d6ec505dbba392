// TKalenoKatalog: a catalogue of designs, an ordered list of entries kept in one
// ".katalog" file. Each page (TKalenoKatalogPage) holds a complete notice
// document byte for byte; the editor edits a page through a temporary copy of
// it on disk and writes the edited file back into the page.
//
// The file: root "Kalatog" with "Information" (CreationDate, LastModifiedDate,
// Author, Version, Caption, Popis) and "Items" (Count, then one "KalatogItem"
// per entry, in book order). A page's document is "StreamData": zlib at the
// fastest level, then Base64 in one line.
//
// What it promises:
// - Reading never leaves a half-read catalogue: the file is read into a
//   scratch catalogue that replaces this one only when every entry read; on
//   failure this catalogue is untouched and LastError() tells the user in
//   Czech what is wrong (for a damaged entry: which one and why).
// - Sizes are bounded: the file, every page after decompression
//   (PageSizeLimit()) and all pages together after decompression
//   (TotalSizeLimit(); decompression stops at what is left of it), so a
//   hostile file of one huge page or of many small ones fails cleanly
//   instead of exhausting memory. A page must hold a notice document (or
//   nothing).
// - SaveToFile writes beside the target and renames over it: a failed save
//   leaves the previous file whole. Saving and reading again keeps every
//   field, date (to the millisecond), tab flag, order and page byte.
// - Names taken from a file ("OriginalFileName") are reduced to their last
//   name component; temporary copies of pages are made only inside the
//   program's temporary folder, under names no other page of the catalogue
//   uses, and are deleted with their page.
// - Every change outside an update bracket (BeginUpdate/EndUpdate) calls
//   OnChange; EndUpdate itself fires nothing.
// Everything runs on one thread at a time.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TXmlData;
struct TElement;
class TKalenoKatalog;

// A page larger than a notice document may be is a damaged entry.
inline constexpr qint64 kMaxKatalogPageSize = qint64(512) << 20;
// A catalogue file larger than this is refused before it is read.
inline constexpr qint64 kMaxKatalogFileSize = qint64(512) << 20;
// A catalogue whose pages decompress to more than this together is refused.
inline constexpr qint64 kMaxKatalogTotalSize = qint64(1) << 30;

// Whether aBytes hold a notice document: an XML text whose root element is
// "RuzozaIcon" (after an optional BOM, declaration and comments).
bool IsNoticeDocument(const QByteArray& aBytes);

// An entry of a catalogue: caption, modification date, tab flag. Entries that
// are not pages are read and written back but carry nothing else.
class TKalenoKatalogItem {
public:
  explicit TKalenoKatalogItem(TKalenoKatalog* aKatalog);
  virtual ~TKalenoKatalogItem();
  TKalenoKatalogItem(const TKalenoKatalogItem&) = delete;
  TKalenoKatalogItem& operator=(const TKalenoKatalogItem&) = delete;

  virtual QString ClassName() const { return QStringLiteral("TKalenoKatalogItem"); }
  virtual bool IsPage() const { return false; }
  // Writes the entry's attributes and children into the tree's current section.
  virtual void WriteXml(TXmlData& aXml) const;
  // Resets the entry, then reads it from a "KalatogItem" element; false with
  // a Czech reason when the element cannot be this entry.
  virtual bool ReadXml(const TElement* aElement, QString& aReason);
  // The entry changed now: its date moves to now and the catalogue hears of it.
  virtual void Changed();
  // The values of a fresh entry.
  virtual void Initialize();

  TKalenoKatalog* Katalog() const { return fKatalog; }
  const QString& Caption() const { return fCaption; }
  void SetCaption(const QString& aCaption);
  double Modified() const { return fModified; }
  void SetModified(double aModified);
  bool TabVisible() const { return fTabVisible; }
  // A differing value is an unsaved change of the catalogue (the flag is saved).
  void SetTabVisible(bool aVisible);
  // Position in the catalogue's list, from 1; 0 without a catalogue.
  int GetPageNumber() const;

protected:
  friend class TKalenoKatalog;
  TKalenoKatalog* fKatalog = nullptr;
  QString fCaption;
  double fModified = 0;
  bool fTabVisible = false;
};

// An entry holding one notice document.
class TKalenoKatalogPage : public TKalenoKatalogItem {
public:
  explicit TKalenoKatalogPage(TKalenoKatalog* aKatalog);
  // Deletes the page's temporary copy.
  ~TKalenoKatalogPage() override;

  QString ClassName() const override { return QStringLiteral("TKalenoKatalogPage"); }
  bool IsPage() const override { return true; }
  void WriteXml(TXmlData& aXml) const override;
  bool ReadXml(const TElement* aElement, QString& aReason) override;
  void Initialize() override;

  const QByteArray& PageData() const { return fPageData; }
  // Replaces the document; a differing one is a change of the page.
  void SetPageData(const QByteArray& aData);
  const QString& PageOriginalFileName() const { return fPageOriginalFileName; }
  // Keeps only the last name component of aName.
  void SetPageOriginalFileName(const QString& aName);
  // The temporary copy made so far (no copy is made here); may be empty.
  const QString& LocalFileName() const { return fLocalFileName; }

  // Takes a notice document file as this page: data, source name, caption
  // (the name without extension). False with a Czech reason, and the page
  // unchanged, when the file is missing, unreadable, too large or no notice.
  bool LoadFromFile(const QString& aFileName, QString* aReason = nullptr);
  // The path of a temporary copy of the page data, written when there is no
  // copy holding exactly these bytes; empty when it cannot be written.
  QString GetLocalFileName();
  // Drops the temporary copy (the file too).
  void DeleteLocalFile();

private:
  QByteArray fPageData;
  QString fPageOriginalFileName;
  QString fLocalFileName;
};

class TKalenoKatalog {
public:
  explicit TKalenoKatalog(const QString& aFileName = QString());
  ~TKalenoKatalog();
  TKalenoKatalog(const TKalenoKatalog&) = delete;
  TKalenoKatalog& operator=(const TKalenoKatalog&) = delete;

  // Discards every entry and takes the values of a fresh catalogue.
  void Clear();

  TKalenoKatalogPage* AddPage();
  // A plain entry (only files bring them; the editor adds pages).
  TKalenoKatalogItem* AddItem();
  int Count() const { return int(fItems.size()); }
  // Entries by list index from 0; null outside the list.
  TKalenoKatalogItem* Item(int aIndex) const;
  int IndexOf(const TKalenoKatalogItem* aItem) const;
  // Discards the entry at aIndex (a page with its temporary copy).
  void Delete(int aIndex);
  // Moves the entry at aFrom to aTo (list indexes from 0); false when either
  // is outside the list or they are equal.
  bool Move(int aFrom, int aTo);

  int PageCount() const;
  // The page at position aPageNumber (from 1); null when that entry is no page.
  TKalenoKatalogPage* PageNumber(int aPageNumber) const;
  // The page whose temporary copy is aLocalFileName: an existing copy first,
  // then copies made on demand.
  TKalenoKatalogPage* FindPage(const QString& aLocalFileName);
  // The page whose temporary copy already is aLocalFileName; makes no copies.
  TKalenoKatalogPage* FindPageByCopy(const QString& aLocalFileName) const;

  void BeginUpdate() { ++fUpdateLock; }
  void EndUpdate() {
    if (fUpdateLock > 0) --fUpdateLock;
  }
  bool InUpdate() const { return fUpdateLock > 0; }
  // Marks an unsaved change now and notifies outside an update bracket.
  void DoInvalidate();

  const QString& FileName() const { return fFileName; }
  void SetFileName(const QString& aFileName) { fFileName = aFileName; }
  const QString& Caption() const { return fCaption; }
  void SetCaption(const QString& aValue);
  const QString& Author() const { return fAuthor; }
  void SetAuthor(const QString& aValue);
  const QString& Version() const { return fVersion; }
  void SetVersion(const QString& aValue);
  const QString& Popis() const { return fPopis; }
  void SetPopis(const QString& aValue);
  double CreationDate() const { return fCreationDate; }
  double LastModifiedDate() const { return fLastModifiedDate; }
  bool IsChanged() const { return fChanged; }
  void SetChanged(bool b) { fChanged = b; }

  std::function<void()> OnChange;

  // Reading (see the header comment); LoadFromFile remembers the name.
  bool LoadFromFile(const QString& aFileName);
  bool LoadFromStream(QIODevice& aStream);
  bool LoadFromBytes(const QByteArray& aBytes);
  // The Czech reason of the last failed load or save.
  const QString& LastError() const { return fLastError; }

  // Writing; SaveToFile is atomic and remembers the name on success.
  bool SaveToFile(const QString& aFileName);
  bool SaveToStream(QIODevice& aStream);
  QByteArray SaveToBytes();

  // The decompressed size above which a page counts as damaged.
  qint64 PageSizeLimit() const { return fPageSizeLimit; }
  void SetPageSizeLimit(qint64 aBytes) { fPageSizeLimit = aBytes; }
  // The decompressed size of all pages above which a file is refused.
  qint64 TotalSizeLimit() const { return fTotalSizeLimit; }
  void SetTotalSizeLimit(qint64 aBytes) { fTotalSizeLimit = aBytes; }
  // Where temporary copies of pages go (the program's Temp folder when empty).
  QString TempFolder() const;
  void SetTempFolder(const QString& aFolder) { fTempFolder = aFolder; }

private:
  friend class TKalenoKatalogItem;
  friend class TKalenoKatalogPage;
  void WriteTo(TXmlData& aXml);
  bool ReadFrom(const QByteArray& aBytes);
  void TakeOver(TKalenoKatalog& aOther);
  // A temporary name for aPage that no other page's copy uses.
  QString LocalNameFor(const TKalenoKatalogPage& aPage) const;

  QString fFileName;
  std::vector<std::unique_ptr<TKalenoKatalogItem>> fItems;
  int fUpdateLock = 0;
  QString fAuthor;
  QString fVersion;
  double fLastModifiedDate = 0;
  double fCreationDate = 0;
  bool fChanged = false;
  QString fCaption;
  QString fPopis;
  QString fLastError;
  qint64 fPageSizeLimit = kMaxKatalogPageSize;
  qint64 fTotalSizeLimit = kMaxKatalogTotalSize;
  qint64 fReadTotal = 0; // decompressed bytes of the pages read so far
  QString fTempFolder;
};
