/*
 * Every request of THttpClient goes through Perform, which Get, Post and PostForm call with a raw
 * body, a form or neither, and which GetToFile wraps to store a GET's answer. Perform checks the
 * address, then takes the client's kept libcurl handle when no other call holds it, or a fresh
 * handle of its own. It sets every option anew for each try and maps libcurl's outcome to a
 * status. A per-try TTransfer is shared with the write and progress callbacks, which record an
 * overrun or a cancellation that Perform reads once the transfer ends.
 */
#include "net/http_client.h"

#include <QSaveFile>
#include <QUrl>

#include <curl/curl.h>
#include <openssl/x509_vfy.h>

#include <memory>
#include <mutex>

namespace {

constexpr const char* kAgent = "Dorvala Agent";

// call_once makes curl_global_init run a single time however many clients are built, on whatever
// threads.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The state of one try, handed to both callbacks as their user pointer; Options points at the
// client's own options.
struct TTransfer {
  const THttpOptions* Options = nullptr;
  QByteArray Body;
  bool TooLarge = false;
  bool Cancelled = false;
};

// The limit counts the whole body so far: with MaxBody 100 and 80 bytes held, a block of 30 sets
// TooLarge, and Perform reports the failure as an oversized answer.
size_t WriteBlock(char* aData, size_t aSize, size_t aCount, void* aUser) {
  auto* transfer = static_cast<TTransfer*>(aUser);
  const qint64 bytes = qint64(aSize * aCount);
  if (transfer->Body.size() + bytes > transfer->Options->MaxBody) {
    transfer->TooLarge = true;
    return 0; // ends the transfer with a write error
  }
  transfer->Body.append(aData, bytes);
  return size_t(bytes);
}

// libcurl calls this repeatedly while the transfer runs, and the four counts are ignored; the
// Cancelled flag is what Perform checks to report kCancelled.
int Progress(void* aUser, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<TTransfer*>(aUser);
  if (transfer->Options->Cancelled && transfer->Options->Cancelled()) {
    transfer->Cancelled = true;
    return 1;
  }
  return 0;
}

// Failures after which nothing of the request reached the peer's handler, so
// trying again asks nothing twice.
bool ConnectFailure(CURLcode aCode) {
  // A timeout and an empty reply allow another try here but are reported as kTransportError below,
  // not kNoConnection.
  return aCode == CURLE_COULDNT_CONNECT || aCode == CURLE_COULDNT_RESOLVE_HOST ||
         aCode == CURLE_COULDNT_RESOLVE_PROXY || (aCode == CURLE_OPERATION_TIMEDOUT) ||
         aCode == CURLE_GOT_NOTHING;
}

// After any of these codes Perform asks TlsFaultOf for the cause and makes no further try.
bool TlsFailure(CURLcode aCode) {
  return aCode == CURLE_PEER_FAILED_VERIFICATION || aCode == CURLE_SSL_CACERT_BADFILE ||
         aCode == CURLE_SSL_CONNECT_ERROR || aCode == CURLE_SSL_CERTPROBLEM;
}

// These deleters let unique_ptr free libcurl objects on every return path of Perform, including
// returns from inside the retry loop.
struct TCurlDeleter {
  void operator()(CURL* aCurl) const { curl_easy_cleanup(aCurl); }
};
struct TSlistDeleter {
  void operator()(curl_slist* aList) const { curl_slist_free_all(aList); }
};
struct TMimeDeleter {
  void operator()(curl_mime* aMime) const { curl_mime_free(aMime); }
};

// The cause of a refused peer from the verification result of the TLS
// library; a chain that verified but was refused names another host.
TTlsFault TlsFaultOf(CURL* aHandle, CURLcode aCode) {
  // It starts at X509_V_OK, so a handle that reports no result falls into the OK case below.
  long verify = X509_V_OK;
  curl_easy_getinfo(aHandle, CURLINFO_SSL_VERIFYRESULT, &verify);
  switch (verify) {
  case X509_V_ERR_CERT_HAS_EXPIRED:
  case X509_V_ERR_CERT_NOT_YET_VALID:
  case X509_V_ERR_CRL_HAS_EXPIRED:
    return TTlsFault::Expired;
  case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
  case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
  case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
  case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
  case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
  case X509_V_ERR_CERT_UNTRUSTED:
    return TTlsFault::UnknownAuthority;
  case X509_V_ERR_HOSTNAME_MISMATCH:
  case X509_V_ERR_IP_ADDRESS_MISMATCH:
    return TTlsFault::WrongName;
  case X509_V_OK:
  case X509_V_ERR_UNSPECIFIED:
    // The library checks the host name before it records the chain's result
    // (which stays "unspecified" until then): a refusal here is the name.
    return aCode == CURLE_PEER_FAILED_VERIFICATION ? TTlsFault::WrongName : TTlsFault::Other;
  default:
    return TTlsFault::Other;
  }
}

// "localhost", 127.0.0.0/8 written in four decimal parts, or "::1".
bool LoopbackHost(const QString& aHost) {
  if (aHost.compare(u"localhost", Qt::CaseInsensitive) == 0 || aHost == u"::1" ||
      aHost == u"0:0:0:0:0:0:0:1")
    return true;
  const QStringList parts = aHost.split(u'.');
  if (parts.size() != 4 || parts[0] != u"127") return false;
  for (const QString& part : parts) {
    bool ok = false;
    if (part.isEmpty() || part.size() > 3 || part.toUInt(&ok) > 255 || !ok) return false;
  }
  return true;
}

} // namespace

// Other, and any value the switch does not name, falls through to the general text after it.
QString TlsFaultText(TTlsFault aFault) {
  switch (aFault) {
  case TTlsFault::None:
    return {};
  case TTlsFault::UnknownAuthority:
    return QStringLiteral("certifikát služby vydala neznámá certifikační autorita");
  case TTlsFault::WrongName:
    return QStringLiteral("certifikát patří jinému serveru, než je zadaná adresa");
  case TTlsFault::Expired:
    return QStringLiteral("platnost certifikátu služby vypršela");
  case TTlsFault::Other:
    break;
  }
  return QStringLiteral("certifikát služby není platný");
}

// Perform applies this same test after its own validity check and before anything is sent.
bool AllowedServiceAddress(const QString& aUrl) {
  const QUrl url(aUrl, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty()) return false;
  return scheme == u"https" || (scheme == u"http" && LoopbackHost(url.host()));
}

// Held through shared_ptr, so copies of a client share one kept handle and the lock that guards
// it.
struct THttpClient::TKeptHandle {
  std::mutex Lock;
  std::unique_ptr<CURL, TCurlDeleter> Handle;
};

THttpClient::THttpClient(THttpOptions aOptions)
    : fOptions(std::move(aOptions)), fKept(std::make_shared<TKeptHandle>()) {
  GlobalInit();
}

THttpResult THttpClient::Get(const QString& aUrl) const {
  return Perform(aUrl, nullptr, {}, nullptr);
}

THttpResult THttpClient::Post(const QString& aUrl, const QByteArray& aBody,
                              const QByteArray& aContentType) const {
  return Perform(aUrl, &aBody, aContentType, nullptr);
}

THttpResult THttpClient::PostForm(const QString& aUrl, const TFormFields& aFields) const {
  return Perform(aUrl, nullptr, {}, &aFields);
}

// Only a 200 answer is written. A failed open, short write or commit leaves the old file untouched
// and turns the result into kTransportError, with the body still attached.
THttpResult THttpClient::GetToFile(const QString& aUrl, const QString& aFileName) const {
  THttpResult result = Get(aUrl);
  if (!result.GetOk()) return result;
  QSaveFile file(aFileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(result.Body) != result.Body.size() ||
      !file.commit()) {
    result.Status = THttpResult::kTransportError;
    result.Error = QStringLiteral("cannot write ") + aFileName;
  }
  return result;
}

THttpResult THttpClient::Perform(const QString& aUrl, const QByteArray* aBody,
                                 const QByteArray& aContentType, const TFormFields* aForm) const {
  THttpResult result;
  const QUrl url(aUrl, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
    result.Status = THttpResult::kNoRequest;
    result.Error = QStringLiteral("bad address: ") + aUrl;
    return result;
  }
  // A code or a key must never cross the network in the clear.
  if (!AllowedServiceAddress(aUrl)) {
    result.Status = THttpResult::kNoRequest;
    result.Error = QStringLiteral("plain http only to this computer: ") + url.host();
    return result;
  }
  const QByteArray urlBytes = url.toEncoded();

  // The kept handle holds the open connection; reset clears its options only.
  std::unique_lock kept(fKept->Lock, std::try_to_lock);
  std::unique_ptr<CURL, TCurlDeleter> own;
  // Retries 2 gives at most three tries; a negative value still gives one.
  for (int attempt = 0; attempt <= std::max(0, fOptions.Retries); ++attempt) {
    CURL* h = nullptr;
    if (kept.owns_lock()) {
      if (fKept->Handle)
        curl_easy_reset(fKept->Handle.get());
      else
        fKept->Handle.reset(curl_easy_init());
      h = fKept->Handle.get();
    } else {
      own.reset(curl_easy_init());
      h = own.get();
    }
    if (!h) {
      result.Status = THttpResult::kNoHandle;
      result.Error = QStringLiteral("cannot start a request");
      return result;
    }
    TTransfer transfer;
    transfer.Options = &fOptions;
    // libcurl fills this buffer during perform. It is set on every try because curl_easy_reset
    // clears the option.
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // With redirects off, a 3xx answer comes back as the result's status rather than being
    // followed.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, kAgent);
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = fOptions.CaFile.toLocal8Bit();
    if (!caFile.isEmpty()) {
      curl_easy_setopt(h, CURLOPT_CAINFO, caFile.constData());
      // With CAPATH cleared, only the given file supplies authorities, so tests trust just their
      // own.
      curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, long(fOptions.ConnectTimeoutS));
    // Less than one byte a second for the idle time ends the request.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(fOptions.IdleTimeoutS));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteBlock);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    // This lets libcurl refuse an answer whose announced length exceeds MaxBody; WriteBlock bounds
    // bodies that announce no length.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(fOptions.MaxBody));

    // The empty "Expect:" stops libcurl waiting for a 100-continue before larger POST bodies.
    curl_slist* headers = curl_slist_append(nullptr, "Pragma: no-cache");
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Expect:");
    // Lines containing CR or LF are skipped, so one configured line cannot add further headers.
    for (const QByteArray& line : fOptions.ExtraHeaders)
      if (!line.contains('\n') && !line.contains('\r'))
        headers = curl_slist_append(headers, line.constData());
    QByteArray contentType;
    if (aBody) {
      contentType = "Content-Type: " + aContentType;
      headers = curl_slist_append(headers, contentType.constData());
      // POSTFIELDS does not copy the data, so aBody, the caller's argument, must outlive perform,
      // and it does.
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, aBody->constData());
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(aBody->size()));
    }
    std::unique_ptr<curl_slist, TSlistDeleter> headerList(headers);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    std::unique_ptr<curl_mime, TMimeDeleter> mime;
    if (aForm) {
      mime.reset(curl_mime_init(h));
      for (const auto& [name, value] : *aForm) {
        curl_mimepart* part = curl_mime_addpart(mime.get());
        // curl_mime_name and curl_mime_data copy their arguments, so the temporary UTF-8 name is
        // enough.
        curl_mime_name(part, name.toUtf8().constData());
        curl_mime_data(part, value.constData(), size_t(value.size()));
      }
      curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.get());
    }

    const CURLcode code = curl_easy_perform(h);
    // This clears the previous try's result, so no Error, body or TLS flag carries over into this
    // one.
    result = {};
    if (code == CURLE_OK) {
      long status = 0;
      curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
      result.Status = int(status);
      result.Body = std::move(transfer.Body);
      return result;
    }
    // libcurl's detailed message is preferred; the generic text for the code is used when the
    // buffer stayed empty.
    result.Error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
    if (transfer.Cancelled) {
      result.Status = THttpResult::kCancelled;
      result.Error = QStringLiteral("cancelled");
      return result;
    }
    if (transfer.TooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      result.Status = THttpResult::kTransportError;
      result.Error = QStringLiteral("the answer is larger than %1 bytes").arg(fOptions.MaxBody);
      return result;
    }
    if (TlsFailure(code)) {
      result.Status = THttpResult::kNoConnection;
      result.TlsRefused = true;
      result.Tls = TlsFaultOf(h, code);
      return result; // a refused peer is not asked again
    }
    if (code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL) {
      result.Status = THttpResult::kNoRequest;
      return result;
    }
    // Only name and connect failures become kNoConnection; every other transport error is
    // kTransportError.
    result.Status = code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST ||
                            code == CURLE_COULDNT_RESOLVE_PROXY
                        ? THttpResult::kNoConnection
                        : THttpResult::kTransportError;
    if (!ConnectFailure(code)) return result;
    // A POST whose body may have been taken is not sent twice.
    long requestSize = 0;
    // REQUEST_SIZE counts the request bytes sent. For a POST or a form, any byte sent means the
    // service may have acted, so only a GET or an unsent body is tried again.
    curl_easy_getinfo(h, CURLINFO_REQUEST_SIZE, &requestSize);
    if ((aBody || aForm) && requestSize > 0) return result;
  }
  // Reached when every try failed with a retryable code; the result is that of the last try.
  return result;
}
