/*
 * Puts OpenCV's Telea inpainting and Haar-cascade face detection behind TBitmap32. InpaintMasked
 * finds the bounding box of the marked mask pixels and runs cv::inpaint on a BGR copy of only that
 * box plus a margin. It then writes into the marked pixels alone, blended by mask alpha.
 * DetectFaces loads the cascade named by FaceCascadeFile, searches a reduced, equalized grey copy
 * and maps the rectangles back to picture pixels.
 */
#include "imaging/photo_opencv.h"

#include "graphics/bitmap32.h"

#include <QFileInfo>

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#include <opencv2/photo.hpp>

#include <algorithm>

namespace {

// The picture's pixels as OpenCV sees them, without a copy: TBitmap32 keeps
// 0xAARRGGBB words, which are B, G, R, A bytes in memory.
cv::Mat BgraView(TBitmap32& aPicture, const QRect& aRect) {
  // The step is the whole picture's row, so the header addresses a sub-rectangle of aPicture in
  // place; writes through it would change the picture.
  return cv::Mat(aRect.height(), aRect.width(), CV_8UC4,
                 aPicture.PixelPtr(aRect.left(), aRect.top()), size_t(aPicture.Width()) * 4);
}

uint8_t Mix(uint32_t aFrom, uint32_t aTo, uint32_t aWeight) {
  // A rounded linear blend: weight 0 keeps aFrom and 255 gives aTo. From 100 to 200 at weight 128
  // gives (12700 + 25600 + 127) / 255 = 150.
  return uint8_t((aFrom * (255 - aWeight) + aTo * aWeight + 127) / 255);
}

} // namespace

QRect InpaintMasked(TBitmap32& aPicture, const TBitmap32& aMask, QPoint aMaskAt, int aRadius) {
  const QRect over = QRect(aMaskAt, aMask.BoundsRect().size()).intersected(aPicture.BoundsRect());
  if (over.isEmpty()) return {};
  // The bounds start inverted, so left > right afterwards means no pixel was marked.
  int left = over.right() + 1, right = over.left() - 1, top = over.bottom() + 1,
      bottom = over.top() - 1;
  for (int y = over.top(); y <= over.bottom(); ++y) {
    const TColor32* m = aMask.ScanLine(y - aMaskAt.y());
    for (int x = over.left(); x <= over.right(); ++x)
      if (m[x - aMaskAt.x()] >> 24) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  }
  if (left > right) return {};
  const QRect marked(QPoint(left, top), QPoint(right, bottom));
  const int radius = std::clamp(aRadius, 1, 50);
  // The fill reads only the band of its radius round the marked pixels.
  const QRect work =
      marked.adjusted(-2 * radius - 2, -2 * radius - 2, 2 * radius + 2, 2 * radius + 2)
          .intersected(aPicture.BoundsRect());
  cv::Mat bgr;
  // cv::inpaint takes 8-bit images of one or three channels, so alpha is dropped from the copy;
  // each pixel's own alpha is kept when writing back.
  cv::cvtColor(BgraView(aPicture, work), bgr, cv::COLOR_BGRA2BGR);
  // Margin pixels stay 0 in the mask, so they feed the fill but are not filled.
  cv::Mat mask(work.height(), work.width(), CV_8UC1, cv::Scalar(0));
  for (int y = marked.top(); y <= marked.bottom(); ++y) {
    const TColor32* m = aMask.ScanLine(y - aMaskAt.y());
    uint8_t* row = mask.ptr<uint8_t>(y - work.top());
    for (int x = marked.left(); x <= marked.right(); ++x)
      if (m[x - aMaskAt.x()] >> 24) row[x - work.left()] = 255;
  }
  cv::Mat filled;
  cv::inpaint(bgr, mask, filled, radius, cv::INPAINT_TELEA);
  for (int y = marked.top(); y <= marked.bottom(); ++y) {
    const TColor32* m = aMask.ScanLine(y - aMaskAt.y());
    const uint8_t* f = filled.ptr<uint8_t>(y - work.top());
    TColor32* p = aPicture.ScanLine(y);
    for (int x = marked.left(); x <= marked.right(); ++x) {
      // The mask alpha weights the fill: 255 replaces the colour, 1 ... 254 blends it through Mix,
      // and 0 leaves the pixel.
      const uint32_t w = m[x - aMaskAt.x()] >> 24;
      if (!w) continue;
      const int at = 3 * (x - work.left());
      const uint32_t b = f[at], g = f[at + 1], r = f[at + 2];
      const TColor32 old = p[x];
      if (w >= 255)
        p[x] = (old & 0xFF000000u) | r << 16 | g << 8 | b;
      else
        p[x] = (old & 0xFF000000u) | uint32_t(Mix((old >> 16) & 0xFF, r, w)) << 16 |
               uint32_t(Mix((old >> 8) & 0xFF, g, w)) << 8 | Mix(old & 0xFF, b, w);
    }
  }
  return marked;
}

QString FaceCascadeFile() {
  // A set variable is returned without checking the file; DetectFaces checks it.
  const QString given = qEnvironmentVariable("KALENO_FACE_CASCADE");
  if (!given.isEmpty()) return given;
  for (const char* name : {"/usr/share/opencv4/haarcascades/haarcascade_frontalface_alt2.xml",
                           "/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml",
                           "/usr/share/opencv/haarcascades/haarcascade_frontalface_alt2.xml"})
    if (QFileInfo(QString::fromUtf8(name)).isFile()) return QString::fromUtf8(name);
  return {};
}

std::vector<QRect> DetectFaces(const TBitmap32& aPicture, QString* aError) {
  if (aPicture.Empty()) return {};
  const QString file = FaceCascadeFile();
  cv::CascadeClassifier cascade;
  bool loaded = false;
  // cascade.load can throw cv::Exception, which counts as not loaded.
  try {
    loaded = !file.isEmpty() && QFileInfo(file).isFile() && cascade.load(file.toStdString());
  } catch (const cv::Exception&) {
    loaded = false;
  }
  if (!loaded) {
    if (aError)
      *aError = QStringLiteral("Hledání obličejů nemůže běžet: chybí soubor s popisem obličejů "
                               "(balíček opencv-data).");
    return {};
  }
  // A 4000 × 3000 picture gives scale 0.2 and an 800 × 600 copy, whose smallest face is max(12,
  // 18) = 18 pixels. Pictures of 800 pixels or less are used as they are.
  const double scale = std::min(1.0, 800.0 / std::max(aPicture.Width(), aPicture.Height()));
  // Only read: the view of constBits() never writes into the picture.
  const QImage& image = aPicture.Image();
  const cv::Mat bgra(image.height(), image.width(), CV_8UC4, const_cast<uchar*>(image.constBits()),
                     size_t(image.bytesPerLine()));
  cv::Mat small;
  if (scale < 1.0)
    cv::resize(bgra, small, cv::Size(), scale, scale, cv::INTER_AREA);
  else
    small = bgra;
  cv::Mat gray;
  cv::cvtColor(small, gray, cv::COLOR_BGRA2GRAY);
  cv::equalizeHist(gray, gray);
  const int least = std::max(12, int(std::min(gray.cols, gray.rows) * 0.03));
  std::vector<cv::Rect> found;
  cascade.detectMultiScale(gray, found, 1.1, 4, 0, cv::Size(least, least));
  std::vector<QRect> faces;
  for (const cv::Rect& r : found) {
    // Dividing by scale returns to picture pixels, truncated, and the result is then clipped to
    // the picture.
    const QRect face(int(r.x / scale), int(r.y / scale), int(r.width / scale),
                     int(r.height / scale));
    faces.push_back(face.intersected(aPicture.BoundsRect()));
  }
  // std::sort is not stable, so faces of equal area come in no set order.
  std::sort(faces.begin(), faces.end(), [](const QRect& a, const QRect& b) {
    return qint64(a.width()) * a.height() > qint64(b.width()) * b.height();
  });
  return faces;
}
