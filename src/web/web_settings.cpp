/*
 * Turns the text of webserver.ini into a TWebServerSettings. ParseWebServerIni walks the lines
 * while tracking the current section, and uses ParsePortList, ParseForwarders, ParseInt and
 * ParseFlag for the values. ReadWebServerIni adds the file access and a size limit, and
 * WebServerIni reads the file once and keeps the result for every later call. Bad values throw
 * std::runtime_error; only WebServerIni catches these, and it then leaves the defaults in place.
 */
#include "web/web_settings.h"

#include "base/data_folders.h"
#include "base/debug_log.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace {

std::runtime_error SettingError(const QString& aKey, const QString& aValue) {
  return std::runtime_error(
      QStringLiteral("webserver.ini: invalid value of %1: %2").arg(aKey, aValue).toStdString());
}

// A value that is not an integer throws, and one out of range is clamped rather than refused:
// keep-alive "99999" gives 3600 and "-5" gives -1.
int ParseInt(const QString& aKey, const QString& aValue, int aMin, int aMax) {
  bool ok = false;
  const int value = aValue.toInt(&ok);
  if (!ok) throw SettingError(aKey, aValue);
  return std::clamp(value, aMin, aMax);
}

// Only the exact text "1" turns a flag on; "true" or "yes" leave it off.
bool ParseFlag(const QString& aValue) {
  return aValue.trimmed() == u"1";
}

} // namespace

QMap<QString, QString> TWebServerSettings::DefaultContentTypes() {
  // Without a type a browser ignores a stylesheet or a script of a page.
  return {{QStringLiteral("css"), QStringLiteral("text/css; charset=utf-8")},
          {QStringLiteral("js"), QStringLiteral("text/javascript; charset=utf-8")},
          {QStringLiteral("svg"), QStringLiteral("image/svg+xml")},
          {QStringLiteral("png"), QStringLiteral("image/png")},
          {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
          {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
          {QStringLiteral("gif"), QStringLiteral("image/gif")},
          {QStringLiteral("html"), QStringLiteral("text/html; charset=utf-8")},
          {QStringLiteral("htm"), QStringLiteral("text/html; charset=utf-8")},
          {QStringLiteral("txt"), QStringLiteral("text/plain; charset=utf-8")},
          {QStringLiteral("ico"), QStringLiteral("image/x-icon")},
          {QStringLiteral("json"), QStringLiteral("application/json")}};
}

QString TWebServerSettings::ContentTypeOf(QStringView aExtension) const {
  return ContentTypes.value(aExtension.toString().toLower(), QStringLiteral("*/*"));
}

QList<quint16> ParsePortList(QStringView aText) {
  QList<quint16> ports;
  for (QStringView item : aText.split(u',')) {
    item = item.trimmed();
    if (item.isEmpty()) continue;
    bool ok = false;
    // toUInt fails on "-1" or a name, and anything above 65535 also throws; 0 is accepted and
    // kept.
    const uint port = item.toUInt(&ok);
    if (!ok || port > 65535)
      throw std::runtime_error(
          QStringLiteral("invalid port number: %1").arg(item.toString()).toStdString());
    ports << quint16(port);
  }
  return ports;
}

QList<TWebForwarder> ParseForwarders(QStringView aText) {
  QList<TWebForwarder> result;
  for (QStringView entry : aText.split(u';')) {
    entry = entry.trimmed();
    const qsizetype comma = entry.indexOf(u',');
    // Entries without a comma are skipped, and that includes the empty entry after a trailing ';'.
    if (comma < 0) continue;
    const QStringView destination = entry.mid(comma + 1);
    // The last colon splits the destination, so an address that holds colons keeps all but the
    // last: "8081,::1:80" gives address "::1" and port 80.
    const qsizetype colon = destination.lastIndexOf(u':');
    TWebForwarder forwarder;
    const QList<quint16> port = ParsePortList(entry.left(comma));
    bool ok = false;
    const uint destPort = colon < 0 ? 0 : destination.mid(colon + 1).trimmed().toUInt(&ok);
    // An empty source port gives an empty list and throws here; a missing colon leaves destPort 0,
    // and a leading colon (colon 0) means an empty address, so both throw as well.
    if (port.size() != 1 || colon <= 0 || !ok || destPort == 0 || destPort > 65535)
      throw std::runtime_error(
          QStringLiteral("invalid forwarder: %1").arg(entry.toString()).toStdString());
    forwarder.Port = port.front();
    forwarder.DestAdr = destination.left(colon).trimmed().toString();
    forwarder.DestPort = quint16(destPort);
    // Catches an address that is empty only after trimming, such as " :80".
    if (forwarder.DestAdr.isEmpty())
      throw std::runtime_error(
          QStringLiteral("invalid forwarder: %1").arg(entry.toString()).toStdString());
    result << forwarder;
  }
  return result;
}

TWebServerSettings ParseWebServerIni(const QByteArray& aText, const QString& aProgramFolder) {
  TWebServerSettings s;
  QString section;
  const QString text = QString::fromUtf8(aText);
  for (QStringView line : QStringView(text).split(u'\n')) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      // Lines before the first section header leave section empty, so their keys match no branch
      // and are ignored.
      section = line.mid(1, line.size() - 2).trimmed().toString().toLower();
      continue;
    }
    const qsizetype eq = line.indexOf(u'=');
    // Lines without '=' or starting with '=' are skipped without an error.
    if (eq <= 0) continue;
    const QString key = line.left(eq).trimmed().toString();
    const QString lowKey = key.toLower();
    const QString value = line.mid(eq + 1).trimmed().toString();
    // Prefixes the program folder onto the TLS file names, while an empty value stays empty so
    // that no file is set.
    auto file = [&](const QString& aName) {
      return aName.isEmpty() ? QString() : aProgramFolder + aName;
    };
    if (section == u"server") {
      try {
        if (lowKey == u"http") {
          s.Http = ParsePortList(value);
          s.HttpGiven = true;
        } else if (lowKey == u"https")
          s.Https = ParsePortList(value);
        else if (lowKey == u"fwd")
          s.Forwarders = ParseForwarders(value);
      } catch (const std::exception&) {
        // Any parse failure of http, https or fwd is thrown again with the key and the raw value;
        // a repeated key replaces the earlier list.
        throw SettingError(key, value);
      }
      // "web" becomes "web/", and an empty root stays empty.
      if (lowKey == u"root")
        s.Root = value.isEmpty() || value.endsWith(u'/') ? value : value + u'/';
      else if (lowKey == u"keep-alive")
        s.KeepAlive = ParseInt(key, value, -1, 3600);
      else if (lowKey == u"max-connections")
        s.MaxConnections = ParseInt(key, value, 1, 100000);
      else if (lowKey == u"max-connections-per-address")
        s.MaxConnectionsPerAddress = ParseInt(key, value, 1, 100000);
      else if (lowKey == u"log")
        s.LogRequests = ParseFlag(value);
      else if (lowKey == u"ssl_active")
        s.SslActive = ParseFlag(value);
      else if (lowKey == u"ssl_rootcert")
        s.SslRootCert = file(value);
      else if (lowKey == u"ssl_cert")
        s.SslCert = file(value);
      else if (lowKey == u"ssl_key")
        s.SslKey = file(value);
      else if (lowKey == u"ssl_keypass")
        s.SslKeyPass = value;
      else if (lowKey == u"ssl_verifyclientcert")
        s.SslVerifyClientCert = ParseFlag(value);
    } else if (section == u"modules") {
      // "name=lib.so,8080" gives FileName "lib.so" and Port 8080, with the port clamped to
      // 0..65535; without a comma the port stays 0.
      TWebModule module;
      const qsizetype comma = value.indexOf(u',');
      module.FileName = (comma < 0 ? value : value.left(comma)).trimmed();
      if (comma >= 0) module.Port = ParseInt(key, value.mid(comma + 1).trimmed(), 0, 65535);
      // A module is a library the program loads: only a plain name beside the
      // program is accepted, never a path that could point anywhere else.
      if (module.FileName.isEmpty() || module.FileName.contains(u'/') ||
          module.FileName.contains(u'\\') || module.FileName == u"." || module.FileName == u"..")
        throw std::runtime_error(
            QStringLiteral("webserver.ini: module %1 must name a file in the program's folder")
                .arg(key)
                .toStdString());
      // The lower-cased handler name is the key, so a repeated name replaces the earlier module.
      s.Modules.insert(lowKey, module);
    } else if (section == u"content-type") {
      // Adds an extension to the defaults or replaces its default type; the value is not checked.
      s.ContentTypes.insert(lowKey, value);
    }
  }
  return s;
}

// A missing file yields the defaults, while a file that cannot be opened or is over 1 MiB throws.
TWebServerSettings ReadWebServerIni(const QString& aFileName, const QString& aProgramFolder) {
  QFile file(aFileName);
  if (!file.exists()) return {};
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error(QStringLiteral("cannot read %1").arg(aFileName).toStdString());
  constexpr qint64 kMaxIniSize = 1024 * 1024;
  if (file.size() > kMaxIniSize)
    throw std::runtime_error(QStringLiteral("%1 is too large").arg(aFileName).toStdString());
  return ParseWebServerIni(file.readAll(), aProgramFolder);
}

const TWebServerSettings& WebServerIni() {
  static TWebServerSettings settings;
  static std::once_flag once;
  // Runs once per process: if reading throws, the exception is logged and settings keeps its
  // defaults, because it is assigned only when ReadWebServerIni returns.
  std::call_once(once, [] {
    try {
      // Beside the program; an installed program finds the bundled copy in the
      // data folder.
      QString file = ProgramFolder() + QStringLiteral("webserver.ini");
      // A copy beside the program takes precedence, and only when none is there is the one in the
      // data folder read; TLS names are still based on the program folder.
      if (!QFileInfo::exists(file)) file = DataFolder() + QStringLiteral("webserver.ini");
      settings = ReadWebServerIni(file, ProgramFolder());
    } catch (...) {
      DebugLogCurrentException(u"WebServerIni.EXCEPTION");
    }
  });
  return settings;
}
