// The storage service the program's cloud synchronisation talks to: areas
// kept as folders of a root, served through a TWebServer prefix handler.
//
// Layout: an area named by its code is the folder ROOT/data/CODE/file; the
// operator makes that folder for every code the service accepts, so an
// unknown code gets "FAILED" and can store nothing.
//
// Requests below the prefix (normally "/cloud/"):
//  - GET  PREFIX?dir=data/CODE        the listing: "[data/CODE]", "count=n",
//    then n lines "/file/NAME=VALUE", each ended by CR LF, names sorted;
//    VALUE is "DEL" for a deleted file, otherwise "STAMP,FILENAME,OFFICE":
//    the stamp of the stored text's FILEDATE line (the file's own time when
//    it has none), its FILENAME and the sender's office, both percent-encoded
//    (a text without either is listed with its stamp alone).
//  - GET  PREFIX files.php?dir=data/CODE  the same listing with the stored
//    texts inside: "/file/NAME=STAMP,LENGTH,TEXT" (STAMP the file's UTC time
//    "yyyymmddhhnnss", LENGTH the bytes of TEXT); a text of more than
//    kMaxListedContent bytes or of several lines is listed with length 0.
//  - GET  PREFIX data/CODE/file/NAME  the stored text byte for byte (404 when
//    absent).
//  - POST PREFIX write.php            multipart fields "filename"
//    ("data/CODE/file/NAME") and "content"; answers "OK". The content "!"
//    marks the file deleted.
// Signed writes (RequireSignedWrites, the gallery): a write carries the fields
// "key" (Base64 of a raw Ed25519 public key) and "signature" (Base64, over
// the "filename" value, a line break and the content). The first key that
// writes a name owns it (kept as ".NAME.key" beside it, never listed); only
// that key or an administrator's key may change or withdraw ("!") it later.
// In the approval area only an administrator may store a record that holds
// an approval ("Schvaleno"). Anything else is refused.
// A name from the request is used only as a last path component: "", ".",
// "..", and names with a separator, a control character or "=" are refused,
// and the resolved path must lie inside the area.
//
// Faults for tests, only after EnableFaults(true) (test builds, or the
// service's explicit test switch): the file "faults.txt" in the root, read at
// every request,
// holds lines "URI FAULT [ARG]" (URI as sent, with its query; a trailing "*"
// matches every URI that begins so). FAULT is one of
//   status N    answer status N (400, 404, 500, 503) with an empty body
//   stall MS    wait MS milliseconds before answering
//   truncate    send only the first half of the answer
//   count       a listing whose count is one too many
//   html        an HTML page with status 200
#pragma once

#include "web/web_query.h"

#include <QList>
#include <QString>

class TWebServer;

// The value of the multipart form field aName of a request; empty when absent.
QByteArray FormField(const TQueryInfo& aQuery, const char* aName);

class TCloudStore {
public:
  static constexpr const char* kFaultFile = "faults.txt";
  static constexpr qint64 kMaxListedContent = 256 * 1024;

  explicit TCloudStore(const QString& aRoot);

  // Registers the handler on aServer for URIs beginning with aPrefix.
  void Install(TWebServer& aServer, const QString& aPrefix = QStringLiteral("/cloud/"));
  // Sets the prefix for a caller that routes requests to Handle itself.
  void SetPrefix(const QString& aPrefix) { fPrefix = aPrefix; }
  void Handle(TQueryInfo& aQuery) const;
  // Writes must be signed, see above; aAdminKeys are the administrators'
  // public keys (Base64 of the raw bytes), aApprovalArea the records' code.
  void RequireSignedWrites(QList<QByteArray> aAdminKeys, const QString& aApprovalArea);
  // Off unless a test asks: a service in use never reads the fault file.
  void EnableFaults(bool bEnabled) { fFaults = bEnabled; }

  // The area folder of aCode ("" when the code is not a valid single name).
  QString AreaFolder(const QString& aCode) const;
  // True for a name usable as one path component.
  static bool ValidName(const QString& aName);

private:
  void Listing(const QString& aCode, TQueryInfo& aQuery, bool bWrongCount, bool bWithContent) const;
  void StoredFile(const QString& aCode, const QString& aName, TQueryInfo& aQuery) const;
  void Write(TQueryInfo& aQuery) const;
  QString fRoot; // canonical, with '/'
  QString fPrefix;
  bool fFaults = false;
  bool fSigned = false;
  QList<QByteArray> fAdminKeys;
  QString fApprovalArea;
};
