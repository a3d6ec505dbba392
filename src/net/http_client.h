// The program's HTTP client: GET, POST and multipart-form POST over libcurl.
//
// Contract:
//  - Blocking. Call it from a worker thread only, never from the user-interface
//    thread: a request may take up to the connect timeout plus the idle timeout,
//    times the number of tries.
//  - Requests of one client, one after another, share a kept connection to
//    the same host (no new TLS handshake each time); a request made while
//    another runs on the same client uses a handle of its own, so clients
//    (and calls) on several threads run at once.
//  - HTTPS peers are verified in full (chain, host name, validity dates);
//    Options.CaFile replaces the system's authorities (tests use their own).
//  - The proxy is the system's: the http_proxy, https_proxy and no_proxy
//    variables of the environment.
//  - No cookies, no redirects, no caching; only https, and plain http only
//    to a loopback address (tests, a service on this computer): any other
//    http address is refused before anything is sent (status kNoRequest).
//  - A refused peer certificate is named by its cause (Tls, TlsFaultText).
//  - Response bodies are read in blocks and bounded by Options.MaxBody; a
//    longer body fails the request.
//  - A connection that cannot be made, or that stalls before any answer, is
//    tried again up to Options.Retries times; an answer is never asked twice.
//  - Options.Cancelled is polled while a request runs; when it answers true
//    the request ends at once with status kCancelled.
//  - Nothing throws: the result carries the status and a message.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

struct THttpOptions {
  QString CaFile; // empty: the system's certificate authorities
  int ConnectTimeoutS = 15;
  int IdleTimeoutS = 60; // no byte received for this long ends the request
  int Retries = 2;
  qint64 MaxBody = 64 * 1024 * 1024;
  std::function<bool()> Cancelled;
  QList<QByteArray> ExtraHeaders; // "Name: value" lines sent with every request
};

// Why a peer's certificate did not pass.
enum class TTlsFault { None, UnknownAuthority, WrongName, Expired, Other };
// The cause in Czech, for the user ("" for None).
QString TlsFaultText(TTlsFault aFault);
// True for an address the client may request: https, or http to a loopback host.
bool AllowedServiceAddress(const QString& aUrl);

struct THttpResult {
  // The HTTP status, or a negative one when no answer came:
  static constexpr int kTransportError = -1; // failed midway (message in Error)
  static constexpr int kNoHandle = -2;       // the library could not start a request
  static constexpr int kNoConnection = -3;   // no connection (name, connect, TLS peer refused)
  static constexpr int kNoRequest = -4;      // the request could not be formed (bad address)
  static constexpr int kCancelled = -5;
  int Status = kTransportError;
  QByteArray Body;
  QString Error;                   // empty on an answer
  bool TlsRefused = false;         // the peer's certificate did not pass
  TTlsFault Tls = TTlsFault::None; // and why
  // 2xx for a POST; a GET counts only 200 (see GetOk).
  bool Ok() const { return Status >= 200 && Status <= 299; }
  bool GetOk() const { return Status == 200; }
};

using TFormFields = QList<QPair<QString, QByteArray>>;

class THttpClient {
public:
  explicit THttpClient(THttpOptions aOptions = {});

  THttpResult Get(const QString& aUrl) const;
  // aBody sent as is with aContentType.
  THttpResult Post(const QString& aUrl, const QByteArray& aBody,
                   const QByteArray& aContentType = "application/octet-stream") const;
  // A multipart/form-data POST of the fields in order.
  THttpResult PostForm(const QString& aUrl, const TFormFields& aFields) const;
  // Stores a 200 answer's body into aFileName through a temporary file beside
  // it, replacing the file only when the body arrived whole.
  THttpResult GetToFile(const QString& aUrl, const QString& aFileName) const;

  const THttpOptions& Options() const { return fOptions; }

private:
  THttpResult Perform(const QString& aUrl, const QByteArray* aBody, const QByteArray& aContentType,
                      const TFormFields* aForm) const;
  THttpOptions fOptions;
  struct TKeptHandle;
  std::shared_ptr<TKeptHandle> fKept;
};
