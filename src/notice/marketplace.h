// The gallery of designs ("Galerie LUVENA"): records, previews and documents
// kept in three areas of the web service and mirrored in a local folder.
//
// A design is a triple: the record (".galerie", XML with the root
// "Marketplace"), the preview (JPEG) and the document (".kaleno"). Records
// arrive inside the listing of the record area; previews and documents are
// fetched when asked for.
//
// Promises:
//  - Names from the service are reduced to their last component ("", "." and
//    ".." refused) and records must end in ".galerie"; nothing is written
//    outside the gallery folder.
//  - A failed or malformed listing leaves the local files in use; a download
//    replaces its file only when it decoded whole.
//  - Records cannot be deleted: there is no operation that would.
//  - Every operation is serialised by the object's lock; the network calls
//    block, so a window runs them off its user-interface thread or under a
//    wait window.
#pragma once

#include "net/http_client.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <set>

enum class TParteMarketplaceFileType { ftXml, ftImg, ftKaleno };

// One record of the gallery.
class TMarketFile {
public:
  QString fAutor, fKalenoFileName, fKategorie, fImageFileName, fPopis, fCaption;
  QDateTime fDatum;     // upload time
  QDateTime fSchvaleno; // approval time; invalid when not approved
  QString fFileName;    // the record's own file
  qint64 fKalenoFileSize = 0, fImageFileSize = 0;

  void Clear();
  // False for a text whose root element is not "Marketplace".
  bool LoadFromString(const QByteArray& aXml);
  bool LoadFromFile(const QString& aFileName);
  QByteArray SaveToString() const;
  bool SaveToFile(const QString& aFileName) const;

  // The local preview and document: the name parts in aFolder.
  QString LocalImageFileName(const QString& aFolder) const;
  QString LocalKalenoFileName(const QString& aFolder) const;
  bool HasLocalFiles(const QString& aFolder) const;
};

// The gallery's views of the records ("Zobrazit dokumenty").
enum class TMarketView { All, Downloaded, Waiting, News };

// The values the personal-data fields of a notice are stored under: birth
// numbers, identity documents and every field of the orderer. A document
// offered to the gallery leaves them out.
bool IsPersonalValueName(const QString& aComponentName);
// Removes the personal "name=value" lines from stored variables.
void RemovePersonalValues(QStringList& aStoredVariables);

class TParteMarketplace {
public:
  struct TOptions {
    QString Base;      // the gallery service, ending in "/"
    QString Folder;    // the local gallery folder
    QString CacheFile; // the cached listing ("marketplace.list")
    // This installation's signing key (made on first use): the gallery lets
    // only the key that first wrote a record change or withdraw it.
    QString KeyFile;
    THttpOptions Http;
  };
  static QString Code(TParteMarketplaceFileType aType);

  explicit TParteMarketplace(TOptions aOptions);

  // Brings the records in: the cached listing when less than a minute old,
  // else a fresh one. False (aError set) when no listing could be used; the
  // local records are loaded in every case.
  bool Refresh(QString* aError = nullptr);
  // Loads the records already in the folder, without the network (the
  // category and author choices of a new record come from them).
  void LoadRecords();
  // Fetches a preview or document into the folder.
  bool DownloadFile(TParteMarketplaceFileType aType, const QString& aFileName);
  // The local path of a listed file with that name part, or empty.
  QString FindFile(TParteMarketplaceFileType aType, const QString& aFileName) const;
  // Uploads document, preview and record (in that order); aProgress gets the
  // step text and a fraction. False at the first step that fails.
  bool UploadMarketFile(const QString& aGalerieFile, const QString& aPreviewImageFile,
                        const QString& aKalenoFileName,
                        std::function<void(const QString&, double)> aProgress = {},
                        QString* aError = nullptr);

  QList<TMarketFile> Files() const;
  QStringList Kategorie() const;
  QStringList Autory() const;
  const QString& Folder() const { return fOptions.Folder; }
  // Tests count the listings asked for.
  int ListingRequests() const { return fListingRequests; }

  // The records of aView that match aSearch and aCategory, sorted by title.
  // aNews collects the records seen as news (kept by the window until it closes).
  QList<TMarketFile> Filtered(TMarketView aView, const QString& aSearch, const QString& aCategory,
                              const QDate& aToday, QStringList* aNews = nullptr) const;

private:
  void ApplyListing(const QByteArray& aListing);
  void LoadLocal();
  QString LocalName(const QString& aRemoteName) const;

  TOptions fOptions;
  mutable std::recursive_mutex fLock;
  QList<TMarketFile> fMarketFiles;
  QStringList fXmlFiles, fImgFiles, fKalenos;
  std::set<QString> fKnownFiles;
  int fListingRequests = 0;
};
