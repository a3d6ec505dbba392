// Where the program finds its web service and whom it trusts there.
//
// Settings section "WebService" (values "Address", "CaFile", "ReleaseKey");
// the environment variables KALENO_WEB_SERVICE and KALENO_WEB_SERVICE_CA win
// over the settings (a service of one's own, tests). The gallery lives below
// ADDRESS + "gallery/", the cloud below ADDRESS + "cloud/", releases below
// ADDRESS + "update/".
#pragma once

#include <QString>

// The service's address, ending in "/".
QString WebServiceAddress();
QString GalleryAddress();
// A certificate authority file that replaces the system's, or empty.
QString WebServiceCaFile();
// The public key releases must be signed with; empty means the built-in key.
QString ReleasePublicKeySetting();
