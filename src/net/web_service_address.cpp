/*
 * Reads the web service's settings, where a non-blank environment variable wins over the stored
 * value, and derives the cloud and gallery addresses from the service address, which is always
 * given a trailing slash so the suffixes join directly. Writing trims each value and deletes
 * entries left blank. Migration copies the editor's old cloud settings into this section only
 * where this section has no value yet.
 */
#include "net/web_service_address.h"

#include "base/settings_store.h"

namespace {

const QString kSection = QStringLiteral("WebService");

// A value of only whitespace in the environment counts as unset and falls through to the settings
// store.
QString Setting(const char* aEnv, const char* aName) {
  const QString env = qEnvironmentVariable(aEnv).trimmed();
  if (!env.isEmpty()) return env;
  return TSettingsStore().ReadString(kSection, QString::fromLatin1(aName), QString()).trimmed();
}

QString WithSlash(QString aAddress) {
  if (!aAddress.endsWith(u'/')) aAddress += u'/';
  return aAddress;
}

} // namespace

QString WebServiceAddress() {
  const QString address = Setting("KALENO_WEB_SERVICE", "Address");
  return address.isEmpty() ? QString() : WithSlash(address);
}

QString CloudAddress() {
  const QString base = WebServiceAddress();
  return base.isEmpty() ? QString() : base + QStringLiteral("cloud/");
}

QString GalleryAddress() {
  const QString base = WebServiceAddress();
  return base.isEmpty() ? QString() : base + QStringLiteral("gallery/");
}

QString WebServiceCaFile() {
  return Setting("KALENO_WEB_SERVICE_CA", "CaFile");
}

QString ReleasePublicKeySetting() {
  return TSettingsStore().ReadString(kSection, QStringLiteral("ReleaseKey"), QString()).trimmed();
}

bool SetWebServiceSettings(const QString& aAddress, const QString& aCaFile) {
  TSettingsStore ini;
  const auto put = [&ini](const QString& aName, const QString& aValue) {
    if (aValue.trimmed().isEmpty())
      ini.DeleteValue(kSection, aName);
    else
      ini.WriteString(kSection, aName, aValue.trimmed());
  };
  put(QStringLiteral("Address"), aAddress);
  put(QStringLiteral("CaFile"), aCaFile);
  return ini.Sync();
}

bool MigrateWebServiceSettings(TSettingsStore& aIni, const QString& aSection) {
  bool moved = false;
  // Each old value is deleted and counted as moved even when it is empty or the new value already
  // exists, so a second migration finds nothing to do.
  const auto move = [&](const QString& aOld, const QString& aNew, auto aConvert) {
    if (!aIni.ValueExists(aSection, aOld)) return;
    const QString value = aConvert(aIni.ReadString(aSection, aOld, QString()).trimmed());
    if (!value.isEmpty() && aIni.ReadString(kSection, aNew, QString()).trimmed().isEmpty())
      aIni.WriteString(kSection, aNew, value);
    aIni.DeleteValue(aSection, aOld);
    moved = true;
  };
  move(QStringLiteral("eCloudServer.InnerText"), QStringLiteral("Address"), [](QString aCloud) {
    if (aCloud.isEmpty()) return aCloud;
    aCloud = WithSlash(aCloud);
    if (aCloud.endsWith(QStringLiteral("/cloud/"))) aCloud.chop(6);
    return aCloud;
  });
  move(QStringLiteral("eCloudCaFile.InnerText"), QStringLiteral("CaFile"),
       [](const QString& aFile) { return aFile; });
  return moved;
}
