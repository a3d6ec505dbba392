// Compressed data as text: zlib format (fastest level, 32 KiB window) encoded
// in Base64 (standard alphabet, padded), in lines of 76 characters separated by
// CR LF, or as one line. Documents, stored values and catalogue pages embed
// pictures and other bytes this way.
//
// Decoding is strict: characters outside the Base64 alphabet (line breaks and
// other blanks aside), a damaged or truncated zlib stream, or output above the
// decompression limit throw TCompressedTextError and leave the caller's stream
// untouched. The limit (512 MiB unless changed) keeps a hostile file from
// exhausting memory; it is far above any real picture of a notice.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <stdexcept>

class QIODevice;

class TCompressedTextError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Thrown where the user must see nothing: the caller stops what it was doing
// and the user-interface thread's handler ignores it.
class TSilentAbort : public std::runtime_error {
public:
  TSilentAbort() : std::runtime_error("Operation aborted") {}
};

// The whole of aStream, from its start; empty text for an empty or null stream.
QString CompressToText(QIODevice* aStream, bool aKeepLines = true);
QString CompressStringToText(QByteArrayView aBytes, bool aKeepLines = true);
// The same text (lines kept) as ASCII bytes, made for sending: content that is
// compressed already (JPEG, PNG, GIF, WebP, ZIP, gzip, or anything whose first
// 64 KiB do not shrink) is stored in the compressed stream without another
// attempt to compress it, which every reader of the text decodes alike.
QByteArray CompressToAsciiText(QByteArrayView aBytes);

// Blank text: false and nothing written. Otherwise the decoded bytes are
// written to aStream at its position and the result is true. Throws
// TCompressedTextError on bad input or when the output would pass aLimit
// (the process-wide limit when aLimit is negative), and std::runtime_error
// when aStream refuses the bytes.
bool DecompressText(QStringView aText, QIODevice* aStream, qint64 aLimit = -1);
// The decoded bytes of non-blank text (empty for blank text); bad input ends
// with TSilentAbort.
QByteArray DecompressTextToString(QStringView aText, qint64 aLimit = -1);
// The decoded bytes; throws TCompressedTextError like DecompressText. Blank
// text gives empty bytes.
QByteArray DecompressTextToBytes(QStringView aText, qint64 aLimit = -1);

// The process-wide limit of decompressed bytes.
qint64 DecompressLimit();
void SetDecompressLimit(qint64 aBytes);
