// Where the program finds its web service and whom it trusts there.
//
// One address serves every online service: settings section "WebService"
// (values "Address", "CaFile", "ReleaseKey"); the environment variables
// KALENO_WEB_SERVICE and KALENO_WEB_SERVICE_CA win over the settings (a
// service of one's own, tests). The cloud lives below ADDRESS + "cloud/", the
// gallery below ADDRESS + "gallery/", releases below ADDRESS + "update/".
// No address is built in: until one is named every address is empty and
// nothing is contacted.
#pragma once

#include <QString>

class TSettingsStore;

// The service's address, ending in "/"; empty when none is named.
QString WebServiceAddress();
QString CloudAddress();
QString GalleryAddress();
// A certificate authority file that replaces the system's, or empty.
QString WebServiceCaFile();
// The public key releases must be signed with; empty means the built-in key.
QString ReleasePublicKeySetting();

// Stores the address (empty: no service) and the authority
// file (empty: the system's authorities). False when the settings file could
// not be written.
bool SetWebServiceSettings(const QString& aAddress, const QString& aCaFile);

// Earlier versions kept the cloud's own address and authority in the editor's
// section aSection ("eCloudServer.InnerText", "eCloudCaFile.InnerText"). They
// become the service's settings unless those are set already (a cloud address
// "https://host/cloud/" gives the service "https://host/"), and are removed.
// True when anything was moved.
bool MigrateWebServiceSettings(TSettingsStore& aIni, const QString& aSection);
