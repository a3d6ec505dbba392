/*
 * Builds the cloud store, the gallery store and the update store under one root folder, and routes
 * requests to them through a single prefix handler by the start of the URI. The gallery's area
 * folders are made by PreparedGalleryRoot inside the member initializer list, so they exist before
 * fGallery is constructed (the members are declared fCloud, fGallery, fUpdate). Install's handler
 * captures this, so the object has to stay alive for as long as the server may call that handler.
 */
#include "web/web_services.h"

#include "web/web_server.h"

#include <QDir>

namespace {

// Absolute root plus "/gallery/", with data/<code>/file made for each gallery code, e.g. root
// "/srv" gives "/srv/gallery/data/<code>/file"; mkpath results are not checked.
QString PreparedGalleryRoot(const QString& aRoot) {
  const QString root = QDir(aRoot).absolutePath() + QStringLiteral("/gallery/");
  for (const QString& code : TWebServices::GalleryCodes())
    QDir().mkpath(root + QStringLiteral("data/") + code + QStringLiteral("/file"));
  return root;
}

} // namespace

QStringList TWebServices::GalleryCodes() {
  return {QStringLiteral("4718MUZORKAPJW"), QStringLiteral("9063TUFOSNADHV"),
          QStringLiteral("6152WOBIKUSTNEDYC")};
}

TWebServices::TWebServices(const QString& aRoot, const QString& aReleaseToken,
                           const QList<QByteArray>& aGalleryAdminKeys)
    : fCloud(aRoot), fGallery(PreparedGalleryRoot(aRoot)),
      fUpdate(QDir(aRoot).absolutePath() + QStringLiteral("/update"), aReleaseToken) {
  // A gallery record is changed or withdrawn only by its author or an administrator.
  fGallery.RequireSignedWrites(aGalleryAdminKeys, GalleryCodes().front());
  fCloud.SetPrefix(QStringLiteral("/cloud/"));
  fGallery.SetPrefix(QStringLiteral("/gallery/"));
  fUpdate.SetPrefix(QStringLiteral("/update/"));
}

void TWebServices::Install(TWebServer& aServer) {
  // Registered for "/", so every URI that starts with a slash reaches this one handler; each store
  // gets the query only for its own prefix.
  aServer.SetPrefixProc(QStringLiteral("/"), [this](TQueryInfo& aQuery, quintptr) {
    if (aQuery.URL.startsWith(u"/cloud/"))
      fCloud.Handle(aQuery);
    else if (aQuery.URL.startsWith(u"/gallery/"))
      fGallery.Handle(aQuery);
    else if (aQuery.URL.startsWith(u"/update/"))
      fUpdate.Handle(aQuery);
    else {
      // Any URI outside the three prefixes gets 404 with an empty text body.
      aQuery.Status = 404;
      aQuery.ContentType = QStringLiteral("text/plain; charset=utf-8");
      aQuery.OutputText.clear();
    }
  });
}
