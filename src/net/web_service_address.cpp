#include "net/web_service_address.h"

#include "base/settings_store.h"

namespace {

QString Setting(const char* aEnv, const char* aName) {
  const QString env = qEnvironmentVariable(aEnv).trimmed();
  if (!env.isEmpty()) return env;
  return TSettingsStore()
      .ReadString(QStringLiteral("WebService"), QString::fromLatin1(aName), QString())
      .trimmed();
}

} // namespace

QString WebServiceAddress() {
  QString address = qEnvironmentVariable("KALENO_WEB_SERVICE").trimmed();
  if (address.isEmpty())
    address = TSettingsStore().ReadString(QStringLiteral("WebService"), QStringLiteral("Address"),
                                          QStringLiteral("https://sluzby.kaleno.cz/"));
  if (!address.endsWith(u'/')) address += u'/';
  return address;
}

QString GalleryAddress() {
  return WebServiceAddress() + QStringLiteral("gallery/");
}

QString WebServiceCaFile() {
  return Setting("KALENO_WEB_SERVICE_CA", "CaFile");
}

QString ReleasePublicKeySetting() {
  return TSettingsStore()
      .ReadString(QStringLiteral("WebService"), QStringLiteral("ReleaseKey"), QString())
      .trimmed();
}
