// What the program sends to the storage service and how it reads the answers.
//
// Addresses below a cloud base that ends in "/" (e.g. "https://host/cloud/"):
// the listing base + "?dir=data/CODE", a stored file base + "data/CODE/file/NAME",
// writes base + "write.php" (multipart fields "filename" and "content"; the
// content "!" deletes). A write succeeded only when the answer is a 2xx status
// with the body "OK".
//
// A listing is accepted only whole: the header "[data/CODE]" (code without
// case), "count=n", exactly n entries "NAME=VALUE", lines ended by CR LF or LF.
// Anything else ("FAILED", an HTML page, a short or long list) is rejected,
// so a caller never mistakes a broken answer for an empty area.
#pragma once

#include "net/http_client.h"

#include <QList>
#include <QString>

#include <optional>

struct TCloudEntry {
  QString Path;  // "/file/NAME"
  QString Value; // "STAMP[,FILENAME,OFFICE]" (stamp "yyyymmddhhnnss") or "DEL"
  QString Line;  // the entry as listed
  bool Deleted() const { return Value.trimmed().compare(u"DEL", Qt::CaseInsensitive) == 0; }
  QString Stamp() const { return Value.section(u',', 0, 0).trimmed(); }
  // The stored file's own name and the office that sent it, when the service
  // lists them (percent-encoded there); empty otherwise.
  QString FileName() const;
  QString Office() const;
};

QString CloudListingUrl(const QString& aBase, const QString& aCode);
QString CloudFileUrl(const QString& aBase, const QString& aCode, const QString& aName);
QString CloudWriteUrl(const QString& aBase);
// "data/CODE/file/NAME", the "filename" of a write.
QString CloudTargetPath(const QString& aCode, const QString& aName);

// The entries of a listing, or nothing (with the reason in aError) when the
// answer is not a whole listing of aCode.
std::optional<QList<TCloudEntry>> ParseCloudListing(const QByteArray& aBody, const QString& aCode,
                                                    QString* aError = nullptr);

// The whole exchange: GET the listing; nothing when the request or the
// listing fails (aError tells why, aAnswer holds the answer as it came).
std::optional<QList<TCloudEntry>> RequestCloudListing(const THttpClient& aClient,
                                                      const QString& aBase, const QString& aCode,
                                                      QString* aError = nullptr,
                                                      THttpResult* aAnswer = nullptr);
// Writes aContent under NAME in the area; true only for the answer "OK".
bool WriteCloudText(const THttpClient& aClient, const QString& aBase, const QString& aCode,
                    const QString& aName, const QByteArray& aContent, QString* aError = nullptr);

// The same, signed with the installation's key in aKeyFile (gallery areas
// accept only signed writes): the fields "key" (Base64 of the raw Ed25519
// public key) and "signature" (over "data/CODE/file/NAME", a line break and
// the content) follow "filename" and "content".
bool WriteSignedCloudText(const THttpClient& aClient, const QString& aBase, const QString& aCode,
                          const QString& aName, const QByteArray& aContent, const QString& aKeyFile,
                          QString* aError = nullptr);

// The last component of a name that came from the network ("\\" counts as
// "/"), or "" for "", ".", ".." and names with control characters.
QString NetworkFileName(QString aName);

// "abcd..." : the code as it may appear in logs and messages.
QString MaskedCode(const QString& aCode);
