#include "graphics/image_thumbnails.h"

#include "base/data_folders.h"
#include "base/rounding.h"
#include "graphics/picture_io.h"
#include "graphics/picture_reduce.h"
#include "graphics/png_io.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <turbojpeg.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

struct TjHandleCloser {
  void operator()(void* aHandle) const { tjDestroy(aHandle); }
};

QImage FromRaw(TRawPicture&& aRaw) {
  QImage image(aRaw.Width, aRaw.Height, QImage::Format_ARGB32);
  for (int y = 0; y < aRaw.Height; ++y)
    std::copy_n(aRaw.Pixels.data() + size_t(y) * aRaw.Width, aRaw.Width,
                reinterpret_cast<uint32_t*>(image.scanLine(y)));
  return image;
}

// A JPEG decoded at the smallest of the decoder's scales that still gives
// three times the thumbnail's size (a photograph of 3000 x 2000 is read at
// an eighth); a null image when the data is no JPEG the decoder takes.
QImage DecodeJpegReduced(const QByteArray& aData, int aSide) {
  std::unique_ptr<void, TjHandleCloser> handle(tjInitDecompress());
  if (!handle) return {};
  const auto* data = reinterpret_cast<const unsigned char*>(aData.constData());
  const auto size = static_cast<unsigned long>(aData.size());
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(handle.get(), data, size, &width, &height, &subsampling, &colorspace) !=
      0)
    return {};
  try {
    CheckPictureSize(width, height, kMaxPicturePixels);
  } catch (...) {
    return {};
  }
  int count = 0;
  const tjscalingfactor* factors = tjGetScalingFactors(&count);
  int w = width, h = height;
  const int wanted = 3 * aSide;
  for (int i = 0; factors && i < count; ++i) {
    const int sw = TJSCALED(width, factors[i]), sh = TJSCALED(height, factors[i]);
    if (std::max(sw, sh) >= wanted && sw * sh < w * h && factors[i].num <= factors[i].denom) {
      w = sw;
      h = sh;
    }
  }
  QImage image(w, h, QImage::Format_ARGB32);
  const int rc = tjDecompress2(handle.get(), data, size, image.bits(), w, int(image.bytesPerLine()),
                               h, TJPF_BGRA, TJFLAG_FASTDCT);
  if (rc != 0 && tjGetErrorCode(handle.get()) == TJERR_FATAL) return {};
  return image;
}

// Three times the thumbnail's side across, as the JPEG reading gives.
constexpr int64_t kReducedThumbnailPixels = int64_t(9) * kImageThumbnailSide * kImageThumbnailSide;

QImage Unreadable() {
  QImage image(96, 128, QImage::Format_ARGB32);
  image.fill(kUnreadableThumbnailColor);
  return image;
}

// A cached thumbnail is its pixels as they lie in memory, behind a small
// header: reading one is a single read with no decoding, which keeps a
// folder of hundreds of pictures quick to show from the cache. The check sum
// catches a damaged file, so it is made again instead of shown.
//   "KTH1", width, height (uint32 each), CRC-32 of the pixels, then
//   width x height 0xAARRGGBB words (straight alpha, little-endian).
constexpr char kCacheMagic[4] = {'K', 'T', 'H', '1'};
constexpr qsizetype kCacheHeader = 16;
constexpr int kCacheMaxSide = 1024;

quint32 PixelsChecksum(const uchar* aPixels, qsizetype aBytes) {
  return quint32(crc32(crc32(0, nullptr, 0), aPixels, uInt(aBytes)));
}

QByteArray EncodeCacheFile(const QImage& aThumbnail) {
  static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "pixel words are stored as they lie in memory");
  const QImage image = aThumbnail.format() == QImage::Format_ARGB32
                           ? aThumbnail
                           : aThumbnail.convertToFormat(QImage::Format_ARGB32);
  const qsizetype row = qsizetype(image.width()) * 4;
  QByteArray out(kCacheHeader + row * image.height(), Qt::Uninitialized);
  auto* pixels = reinterpret_cast<uchar*>(out.data()) + kCacheHeader;
  for (int y = 0; y < image.height(); ++y)
    std::copy_n(image.constScanLine(y), row, pixels + row * y);
  const quint32 header[4] = {0, quint32(image.width()), quint32(image.height()),
                             PixelsChecksum(pixels, row * image.height())};
  std::memcpy(out.data(), header, sizeof header);
  std::memcpy(out.data(), kCacheMagic, sizeof kCacheMagic);
  return out;
}

// The thumbnail of a cache file; a null image when the file is not one whole
// and undamaged.
QImage ReadCacheFile(QFile& aFile) {
  quint32 header[4];
  if (aFile.read(reinterpret_cast<char*>(header), kCacheHeader) != kCacheHeader ||
      std::memcmp(header, kCacheMagic, sizeof kCacheMagic) != 0)
    return {};
  const int width = int(std::min<quint32>(header[1], kCacheMaxSide + 1));
  const int height = int(std::min<quint32>(header[2], kCacheMaxSide + 1));
  if (width < 1 || height < 1 || width > kCacheMaxSide || height > kCacheMaxSide) return {};
  const qsizetype bytes = qsizetype(width) * height * 4;
  if (aFile.size() != kCacheHeader + bytes) return {};
  QImage image(width, height, QImage::Format_ARGB32);
  if (image.isNull() || image.bytesPerLine() != qsizetype(width) * 4 ||
      aFile.read(reinterpret_cast<char*>(image.bits()), bytes) != bytes ||
      PixelsChecksum(image.constBits(), bytes) != header[3])
    return {};
  return image;
}

bool InFolder(const QString& aFile, const QString& aFolder) {
  return !aFolder.isEmpty() &&
         QFileInfo(aFile).absolutePath() + u'/' == QDir::fromNativeSeparators(aFolder);
}

} // namespace

QString ImageThumbnailFolder() {
  // Asked for every cell painted: the folder is made once per data folder.
  static std::mutex lock;
  static QString base, folder;
  const QString data = AppDataFolder();
  std::lock_guard guard(lock);
  if (data != base || folder.isEmpty()) {
    folder = AppDataSubfolder(u"Nahledy");
    base = data;
  }
  return folder;
}

QString ImageThumbnailFile(const QString& aPicture) {
  const QFileInfo info(aPicture);
  if (!info.isFile()) return {};
  const QString folder = ImageThumbnailFolder();
  if (folder.isEmpty()) return {};
  if (InFolder(aPicture, folder)) return info.absoluteFilePath();
  const QString key = QStringLiteral("picture|%1|%2|%3|%4")
                          .arg(info.absoluteFilePath())
                          .arg(info.size())
                          .arg(info.lastModified().toMSecsSinceEpoch())
                          .arg(kImageThumbnailSide);
  return folder +
         QString::fromLatin1(
             QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex()) +
         QStringLiteral(".thumb");
}

QSize ImageThumbnailSize(QSize aSize) {
  if (aSize.width() < 1 || aSize.height() < 1) return {};
  const int longer = std::max(aSize.width(), aSize.height());
  const int shorter = std::min(aSize.width(), aSize.height());
  const int s = std::max(1, int(Rnd(double(shorter) / longer * kImageThumbnailSide)));
  return aSize.width() >= aSize.height() ? QSize(kImageThumbnailSide, s)
                                         : QSize(s, kImageThumbnailSide);
}

QImage MakeImageThumbnail(const QString& aPicture) {
  QFile file(aPicture);
  if (!file.open(QIODevice::ReadOnly)) return Unreadable();
  const QByteArray data = file.readAll();
  QImage picture;
  if (PictureKindOf(data) == TPictureKind::JPEG)
    picture = DecodeJpegReduced(data, kImageThumbnailSide);
  if (picture.isNull()) {
    try {
      picture = FromRaw(DecodePicture(data));
    } catch (const PictureTooLargeError&) {
      // Too large to open, not broken: its thumbnail comes from a reduced
      // reading that never holds the whole picture.
      try {
        picture = FromRaw(ReducePictureFile(aPicture, kReducedThumbnailPixels));
      } catch (...) {
        return Unreadable();
      }
    } catch (...) {
      return Unreadable();
    }
  }
  const QSize size = ImageThumbnailSize(picture.size());
  if (!size.isValid()) return Unreadable();
  if (picture.size() == size) return picture;
  return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_ARGB32);
}

bool StoreImageThumbnail(const QString& aPicture) {
  const QString target = ImageThumbnailFile(aPicture);
  if (target.isEmpty()) return false;
  if (QFileInfo::exists(target)) return true;
  const QByteArray data = EncodeCacheFile(MakeImageThumbnail(aPicture));
  if (WriteFileAtomically(target, data)) return true;
  // The cache folder may have been cleared meanwhile.
  return ForceFolders(QFileInfo(target).absolutePath()) && WriteFileAtomically(target, data);
}

TImageThumbnails::TImageThumbnails()
    : fQueue(
          kImageThumbnailWorkers, [](const QString& aPicture) { StoreImageThumbnail(aPicture); },
          QStringLiteral("ImageLoaderThread.Execute")) {
  fQueue.OnReady = [this](const QString& aPicture) {
    if (OnReady) OnReady(aPicture);
  };
}

bool TImageThumbnails::Load(const QString& aPicture, QImage& aThumbnail) {
  const QString cache = ImageThumbnailFile(aPicture);
  if (cache.isEmpty()) return false;
  const bool own = cache == QFileInfo(aPicture).absoluteFilePath();
  QFile file(cache);
  if (file.open(QIODevice::ReadOnly)) {
    QImage image;
    if (own) {
      try {
        image = FromRaw(DecodePicture(file.readAll()));
      } catch (...) {
        image = QImage();
      }
    } else {
      image = ReadCacheFile(file);
    }
    file.close();
    if (!image.isNull()) {
      aThumbnail = image;
      return true;
    }
    if (!own) QFile::remove(cache);
  }
  fQueue.Request(aPicture);
  return false;
}
