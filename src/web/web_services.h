// The whole web service of the program on one server: the cloud storage
// below "/cloud/" (areas in ROOT/data), the gallery of designs below
// "/gallery/" (areas in ROOT/gallery/data, its three areas made at start) and
// the releases below "/update/" (ROOT/update). Other URIs get 404.
#pragma once

#include "web/cloud_store.h"
#include "web/update_store.h"

#include <QString>
#include <QStringList>

class TWebServer;

class TWebServices {
public:
  // The gallery's areas: records, previews, documents.
  static QStringList GalleryCodes();

  // aReleaseToken: the credential of release uploads (empty: refused).
  // aGalleryAdminKeys: the gallery administrators' public keys (Base64 of the
  // raw Ed25519 bytes); the gallery accepts only signed writes (cloud_store.h).
  TWebServices(const QString& aRoot, const QString& aReleaseToken,
               const QList<QByteArray>& aGalleryAdminKeys = {});
  // Registers one prefix handler for "/" on aServer.
  void Install(TWebServer& aServer);
  // Lets the cloud and the gallery read their fault file (tests only).
  void EnableTestFaults(bool bEnabled) {
    fCloud.EnableFaults(bEnabled);
    fGallery.EnableFaults(bEnabled);
  }

private:
  TCloudStore fCloud;
  TCloudStore fGallery;
  TUpdateStore fUpdate;
};
