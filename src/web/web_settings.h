// Settings of the preview web server, read from "webserver.ini".
//
// The file is an INI text: "[Section]" lines, "key=value" lines, ";" or "#"
// comment lines. Section and key names match without regard to case and
// surrounding blanks; values are trimmed. The program reads the file once at
// start (WebServerIni) and every start of the server works from that copy, so
// edits made while the program runs are not seen.
//
// Section "Server": http, https (port lists), fwd (forwarders), root (the web
// folder), keep-alive (seconds), max-connections, max-connections-per-address, log, SSL_Active,
// SSL_RootCert, SSL_Cert, SSL_Key, SSL_KeyPass, SSL_VerifyClientCert. Section "Modules": handler
// name -> library file name[,port]. Section "Content-Type": file extension -> MIME type.
#pragma once

#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct TWebForwarder {
  quint16 Port = 0;
  QString DestAdr;
  quint16 DestPort = 0;
  bool operator==(const TWebForwarder&) const = default;
};

struct TWebModule {
  QString FileName;
  int Port = 0; // 0: served on every port
};

struct TWebServerSettings {
  static constexpr int kDefaultKeepAlive = 5;
  static constexpr int kDefaultMaxConnections = 2000;
  static constexpr int kDefaultMaxConnectionsPerAddress = 256;

  QList<quint16> Http{8900};
  bool HttpGiven = false; // the file named the HTTP ports
  QList<quint16> Https;
  QList<TWebForwarder> Forwarders;
  QString Root; // with a trailing '/'; empty until the caller sets the web folder
  int KeepAlive = kDefaultKeepAlive;
  int MaxConnections = kDefaultMaxConnections;
  int MaxConnectionsPerAddress = kDefaultMaxConnectionsPerAddress;
  bool SslActive = false;
  QString SslRootCert, SslCert, SslKey; // full names
  QString SslKeyPass;                   // never logged
  bool SslVerifyClientCert = false;
  // "log": one log line per request and per forwarded exchange; off by default,
  // as formatting and storing them costs a busy server a third of its speed.
  bool LogRequests = false;
  QMap<QString, TWebModule> Modules; // key: lower-case handler name
  // key: lower-case extension without the dot; the usual web types are there
  // from the start, and the ini's section adds to them or replaces them.
  QMap<QString, QString> ContentTypes = DefaultContentTypes();
  // Where the listeners bind; the server serves the local network by default.
  QHostAddress BindAddress = QHostAddress::AnyIPv4;

  static QMap<QString, QString> DefaultContentTypes();
  // The MIME type for a file extension (without the dot); "*/*" when unknown.
  QString ContentTypeOf(QStringView aExtension) const;
};

// "80, 8080,,x" -> {80, 8080}: items trimmed, empty items skipped. Throws
// std::runtime_error for an item that is not a port number (0 ... 65535).
QList<quint16> ParsePortList(QStringView aText);
// "8081,host:80;8082,other:81" -> forwarders; entries without "," are skipped,
// entries with a missing address or a destination port that is not positive
// throw std::runtime_error.
QList<TWebForwarder> ParseForwarders(QStringView aText);

// Parses the INI text; aProgramFolder (with a trailing '/') is put before the
// TLS file names. Throws std::runtime_error with the key for a bad value, and
// for a module file name that holds a path (modules load only from the
// program's folder).
TWebServerSettings ParseWebServerIni(const QByteArray& aText, const QString& aProgramFolder);
// The settings of aFileName; defaults when the file does not exist.
TWebServerSettings ReadWebServerIni(const QString& aFileName, const QString& aProgramFolder);

// The copy read from "webserver.ini" beside the program on the first call.
const TWebServerSettings& WebServerIni();
