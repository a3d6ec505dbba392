/*
 * Picks the portrait cut for one face rectangle and the face that a click selects; both results
 * depend only on the arguments.
 */
#include "imaging/face_crop.h"

#include <algorithm>
#include <cmath>

QRect PortraitCropRect(const QRect& aFace, QSize aPicture, double aAspect) {
  if (aPicture.isEmpty()) return {};
  // An aspect outside 0.05 ... 20 falls back to 3 : 4.
  const double aspect = aAspect > 0.05 && aAspect < 20 ? aAspect : kPortraitAspect;
  const QRect face = aFace.intersected(QRect(QPoint(0, 0), aPicture));
  // Without a face inside the picture, a centred face a third of the picture's height stands in.
  const double faceH = std::max(1, face.isEmpty() ? aPicture.height() / 3 : face.height());
  const QPointF centre = face.isEmpty() ? QPointF(aPicture.width() / 2.0, aPicture.height() / 2.0)
                                        : QRectF(face).center();
  double h = 2.8 * faceH, w = h * aspect;
  // Picture 400 x 250, face 100 high: h is 280 and w 210; that is too high, so h becomes 250 and w
  // 187.5, rounded to 188.
  if (w > aPicture.width()) w = aPicture.width(), h = w / aspect;
  if (h > aPicture.height()) h = aPicture.height(), w = h * aspect;
  const int width = std::clamp(int(std::lround(w)), 1, aPicture.width());
  const int height = std::clamp(int(std::lround(h)), 1, aPicture.height());
  const int left =
      std::clamp(int(std::lround(centre.x() - width / 2.0)), 0, aPicture.width() - width);
  const int top =
      std::clamp(int(std::lround(centre.y() - 0.42 * height)), 0, aPicture.height() - height);
  return QRect(left, top, width, height);
}

int FaceAt(const std::vector<QRect>& aFaces, QPointF aPoint) {
  int found = -1;
  for (size_t i = 0; i < aFaces.size(); ++i) {
    if (!QRectF(aFaces[i]).contains(aPoint)) continue;
    // Equal areas keep the earlier face; the areas are multiplied in 64 bits.
    if (found < 0 || qint64(aFaces[i].width()) * aFaces[i].height() <
                         qint64(aFaces[size_t(found)].width()) * aFaces[size_t(found)].height())
      found = int(i);
  }
  return found;
}
