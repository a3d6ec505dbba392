// A PNG file that announces a size far beyond what the program takes: a valid
// signature and header chunk, then a short picture chunk that does not hold
// the announced rows. Enough for every check that reads only the header,
// without gigabytes of test data.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <zlib.h>

inline QByteArray PngChunk(const char* aType, const QByteArray& aData) {
  QByteArray chunk;
  quint32 length = qToBigEndian(quint32(aData.size()));
  chunk.append(reinterpret_cast<const char*>(&length), 4);
  const QByteArray body = QByteArray(aType, 4) + aData;
  chunk.append(body);
  const quint32 crc = qToBigEndian(
      quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
  chunk.append(reinterpret_cast<const char*>(&crc), 4);
  return chunk;
}

inline bool WriteOversizedPng(const QString& aFile, quint32 aWidth = 20000,
                              quint32 aHeight = 20000) {
  QByteArray header(13, '\0');
  qToBigEndian(aWidth, header.data());
  qToBigEndian(aHeight, header.data() + 4);
  header[8] = 8; // bit depth
  header[9] = 6; // RGBA
  const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) +
                         PngChunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) +
                         PngChunk("IEND", {});
  QFile file(aFile);
  return file.open(QIODevice::WriteOnly) && file.write(png) == png.size();
}
