/*
 * Holds one OpenSSL digest context set up for SHA-256, so a missing algorithm throws in the
 * constructor rather than later; Add feeds bytes, or a device in 256 KiB blocks, into that context
 * and Result finalises it.
 */
#include "net/sha256.h"

#include <QIODevice>

#include <openssl/evp.h>

#include <stdexcept>

void TSha256::TFree::operator()(evp_md_ctx_st* aContext) const {
  EVP_MD_CTX_free(aContext);
}

TSha256::TSha256() : fContext(EVP_MD_CTX_new()) {
  if (!fContext || EVP_DigestInit_ex(fContext.get(), EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 is not available");
}

TSha256::~TSha256() = default;

void TSha256::Add(QByteArrayView aBytes) {
  if (!aBytes.isEmpty()) EVP_DigestUpdate(fContext.get(), aBytes.data(), size_t(aBytes.size()));
}

bool TSha256::Add(QIODevice& aDevice) {
  QByteArray block(256 * 1024, Qt::Uninitialized);
  for (;;) {
    const qint64 read = aDevice.read(block.data(), block.size());
    if (read < 0) return false;
    if (read == 0) return true;
    Add(QByteArrayView(block.constData(), read));
  }
}

QByteArray TSha256::Result() {
  // EVP_MAX_MD_SIZE is only an upper bound, so the buffer is cut to the length OpenSSL reports, 32
  // for SHA-256.
  QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
  unsigned length = 0;
  EVP_DigestFinal_ex(fContext.get(), reinterpret_cast<unsigned char*>(digest.data()), &length);
  digest.resize(int(length));
  return digest;
}
