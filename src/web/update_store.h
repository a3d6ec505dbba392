// The release service the program's update check talks to, served through a
// TWebServer prefix handler (normally "/update/").
//
// A release of a program is one file, ROOT/PROGRAM.release: the version line,
// the signature line (Base64 of the detached Ed25519 signature of the
// package text) and the package text (compressed XML of the files). It is
// replaced whole, so a reader never sees the parts of two releases.
//
// Requests:
//  - GET  PREFIX index.php?program=P&version=V&download=0   "ok" when the
//    stored release of P is newer than V, otherwise "no"
//  - GET  ...&download=1   the package text (404 without a release)
//  - GET  ...&download=2   the signature line (404 without a release)
//  - POST PREFIX index.php?store=P&version=V with the form fields "data" (the
//    package text) and "signature"; only with the header
//    "Authorization: Bearer TOKEN" where TOKEN is the service's release
//    credential (none set: every upload is refused). Answers "ok".
// Program names are single path components of letters, digits, "-" and "_".
#pragma once

#include "web/web_query.h"

#include <QString>

class TUpdateStore {
public:
  // aReleaseToken empty: uploads are refused.
  TUpdateStore(const QString& aRoot, QString aReleaseToken);

  void SetPrefix(const QString& aPrefix) { fPrefix = aPrefix; }
  void Handle(TQueryInfo& aQuery) const;

  static bool ValidProgram(const QString& aName);
  // Writes a release file; false when it could not be stored.
  bool StoreRelease(const QString& aProgram, const QString& aVersion, const QByteArray& aSignature,
                    const QByteArray& aPackage) const;

private:
  struct TRelease {
    QString Version;
    QByteArray Signature, Package;
  };
  bool ReadRelease(const QString& aProgram, TRelease& aRelease) const;
  bool Authorised(const TQueryInfo& aQuery) const;
  QString fRoot; // with '/'
  QString fPrefix = QStringLiteral("/update/");
  QByteArray fToken;
};
