// The request record a web handler receives, and the helpers that fill it.
//
// A handler is called on a connection thread, possibly on several connections
// at once, and must be safe for that. It reads the record and sets Status
// (200 for success; the record starts at 201, which is answered "400 Bad
// Request"), OutputText or Output, and optionally ContentType, URL with
// bnRedirect / bnRefresh, and bnKeepClose.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct TQueryInfo {
  QString ProcName;   // the handler name taken from the URI
  QStringList Params; // "name=value", query and form parameters
  QString User;
  QString Ip;  // the client's address
  QString URL; // the URI as received; target of "Location" and "Refresh"
  // "data" -> the request body, then one entry per multipart part named by its
  // first header line.
  QList<QPair<QString, QByteArray>> InputStreams;
  std::unique_ptr<QIODevice> Output; // the response body when set (taken over)
  QByteArray OutputText = "true";    // the response body when Output is not set
  int Status = 201;
  QString ContentType; // empty: detected from OutputText
  bool bnFreeOutput = false, bnCloseTable = false, bnShowError = false, bnConvertHtml = false,
       bnHeaderLine = false;
  bool bnRedirect = false;  // adds "Location"
  bool bnKeepClose = false; // closes the connection after the response
  bool bnRefresh = false;   // adds "Refresh"
  quint8 Method = 0;
  QString ErrorMsg, WorkStr;
  QStringList WorkList;
  QStringList Headers; // "Name= value" of each request header line
  std::function<void(const QString&)> WebLog;
  QByteArray FormParams; // the request body
  QString InputContentType;

  // The value of a parameter or header (names compared without case); empty
  // when absent.
  QString Param(QStringView aName) const;
  QString Header(QStringView aName) const;
};

// Handler procedure: the request and the data word it was registered with.
using TWebProc = std::function<void(TQueryInfo& aQuery, quintptr aData)>;

// The handler name of a URI: the text after a leading '/' or '\' up to '?' or
// the end; empty when the URI does not begin so or when a blank, ',', '.', '/'
// or '\' comes first (such URIs are file requests).
QString WebProcName(QStringView aUri);

// Sets parameters from the query of aUri (after "/name?") and from a form
// body that contains '=' (see the cpp for the exact rules).
void ParseWebParams(QStringView aUri, qsizetype aNameLength, const QByteArray& aBody,
                    QStringList& aParams);

// Splits a multipart body into (first header line, content) parts; the
// delimiter is the body's first line. An empty delimiter gives no parts, and
// at most aMaxParts parts are taken.
QList<QPair<QString, QByteArray>> SplitMultipart(const QByteArray& aBody, int aMaxParts = 256);

// "Tue, 5 Mar 2024 14:03:01 +0100": the local time in the RFC 822 form with
// English names, no leading zero in the day.
QByteArray Rfc822Date(const class QDateTime& aTime);
