// SHA-256 through OpenSSL, which uses the processor's hashing instructions
// where there are any (several times the speed of a portable implementation;
// the synchronisation hashes every file it sends or checks).
//
// Add bytes in any number of pieces; Result() gives the 32-byte digest and
// may be called once. Not shared between threads.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

class QIODevice;
struct evp_md_ctx_st;

class TSha256 {
public:
  TSha256();
  ~TSha256();
  TSha256(const TSha256&) = delete;
  TSha256& operator=(const TSha256&) = delete;

  void Add(QByteArrayView aBytes);
  // Reads aDevice to its end; false when it could not be read.
  bool Add(QIODevice& aDevice);
  QByteArray Result();

private:
  struct TFree {
    void operator()(evp_md_ctx_st* aContext) const;
  };
  std::unique_ptr<evp_md_ctx_st, TFree> fContext;
};
