// "Oříznout na obličej": the portrait cut round a face (proportions, room
// above the head, the picture's borders, pictures too small for it), the face
// a click chooses among several, the crop of the document with its undo, and
// the detector on a face drawn the way the cascade sees faces.
#include "graphics/bitmap32.h"
#include "imaging/face_crop.h"
#include "imaging/img_document.h"
#include "imaging/photo_opencv.h"

#include "../support/drawn_face.h"

#include "gradient_picture.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(PortraitCrop, KeepsTheFramesProportionsAndRoomAboveTheHeadInsideThePicture) {
  struct TCase {
    const char* Name;
    QRect Face;
    QSize Picture;
    double Aspect;
    QRect Cut;
  } cases[] = {
      // 2.8 x 100 high, 3 : 4, the face's centre at 42 % of the height.
      {"middle", QRect(400, 300, 100, 100), QSize(1000, 1000), 0.75, QRect(345, 232, 210, 280)},
      {"top left corner", QRect(10, 10, 100, 100), QSize(1000, 1000), 0.75, QRect(0, 0, 210, 280)},
      {"bottom right corner", QRect(900, 900, 100, 100), QSize(1000, 1000), 0.75,
       QRect(790, 720, 210, 280)},
      // Too wide and then too high for the picture: shrinks keeping 3 : 4.
      {"small picture", QRect(100, 100, 200, 200), QSize(400, 300), 0.75, QRect(88, 0, 225, 300)},
      {"landscape frame", QRect(400, 300, 100, 100), QSize(1000, 1000), 4.0 / 3,
       QRect(264, 232, 373, 280)},
  };
  for (const TCase& c : cases) {
    const QRect cut = PortraitCropRect(c.Face, c.Picture, c.Aspect);
    EXPECT_EQ(cut, c.Cut) << c.Name;
    EXPECT_TRUE(QRect(QPoint(0, 0), c.Picture).contains(cut)) << c.Name;
    EXPECT_NEAR(double(cut.width()) / cut.height(), c.Aspect, 1.0 / cut.height()) << c.Name;
  }
  // Room above the head: more than half a face between the cut's top and the
  // face's, and the chin well inside.
  const QRect face(400, 300, 100, 100);
  const QRect cut = PortraitCropRect(face, QSize(1000, 1000));
  EXPECT_GT(face.top() - cut.top(), face.height() / 2);
  EXPECT_GT(cut.bottom() - face.bottom(), face.height());
}

TEST(PortraitCrop, AClickChoosesTheSmallestFaceUnderIt) {
  const std::vector<QRect> faces = {QRect(0, 0, 100, 100), QRect(20, 20, 30, 30),
                                    QRect(200, 0, 50, 50)};
  EXPECT_EQ(FaceAt(faces, QPointF(25, 25)), 1);
  EXPECT_EQ(FaceAt(faces, QPointF(5, 5)), 0);
  EXPECT_EQ(FaceAt(faces, QPointF(210, 10)), 2);
  EXPECT_EQ(FaceAt(faces, QPointF(150, 150)), -1);
}

TEST(PortraitCrop, TheDocumentCropsAtFullResolutionAndItsUndoKeepsTheCutSelected) {
  TBitmap32 picture = Gradient(300, 400);
  const TBitmap32 before(picture);
  TImgDocument doc(false);
  doc.SetSource(&picture);
  const QRect face(100, 100, 50, 50);
  const QRect cut = PortraitCropRect(face, picture.Size());
  ASSERT_TRUE(doc.CropToFace(face, kPortraitAspect));
  ASSERT_EQ(picture.Size(), cut.size());
  for (const QPoint p : {QPoint(0, 0), QPoint(cut.width() - 1, cut.height() - 1), QPoint(17, 33)})
    EXPECT_EQ(picture.Pixel(p.x(), p.y()), before.Pixel(cut.left() + p.x(), cut.top() + p.y()));
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(picture.Size(), before.Size());
  EXPECT_EQ(doc.Selection().BoundsRect(), cut);
}

// A drawn face (tests/support/drawn_face.h) aSize wide, centred at
// (1.5 aSize, aSize) on a mid-grey ground.
QImage DrawnFace(int aSize) {
  QImage image(aSize * 3, aSize * 2, QImage::Format_ARGB32);
  image.fill(QColor(110, 110, 110));
  QPainter p(&image);
  DrawFace(p, QPointF(aSize * 1.5, aSize), aSize);
  return image;
}

// Several faces: each found, and a click on one crops round it.
TEST(FaceDetection, FindsEachOfAGroupAndTheChosenOneIsCropped) {
  ASSERT_FALSE(FaceCascadeFile().isEmpty()) << "no face cascade: scripts/setup-deps.sh installs it";
  QImage image(1200, 600, QImage::Format_ARGB32);
  image.fill(QColor(110, 110, 110));
  {
    QPainter p(&image);
    for (const double x : {200.0, 600.0, 1000.0}) DrawFace(p, QPointF(x, 300), 160);
  }
  TBitmap32 picture;
  picture.AssignImage(image);
  const std::vector<QRect> faces = DetectFaces(picture);
  ASSERT_EQ(faces.size(), 3u);
  const int chosen = FaceAt(faces, QPointF(1000, 300));
  ASSERT_GE(chosen, 0);
  const QRect cut = PortraitCropRect(faces[size_t(chosen)], picture.Size());
  EXPECT_TRUE(cut.contains(1000, 300));
  EXPECT_FALSE(cut.contains(600, 300));
}

TEST(FaceDetection, FindsADrawnFaceAndNothingInAGradient) {
  ASSERT_FALSE(FaceCascadeFile().isEmpty()) << "no face cascade: scripts/setup-deps.sh installs it";
  for (int size : {120, 300}) {
    TBitmap32 picture;
    picture.AssignImage(DrawnFace(size));
    QString error;
    const std::vector<QRect> faces = DetectFaces(picture, &error);
    ASSERT_EQ(faces.size(), 1u) << size << " " << error.toStdString();
    // The detector's box lies round the eyes, nose and mouth of the drawing.
    const QPointF centre = QRectF(faces[0]).center();
    EXPECT_NEAR(centre.x(), size * 1.5, size * 0.15) << size;
    EXPECT_NEAR(centre.y(), size * 1.0, size * 0.2) << size;
  }
  EXPECT_TRUE(DetectFaces(Gradient(400, 300)).empty());
}

TEST(FaceDetection, AMissingCascadeIsNamedInCzech) {
  qputenv("KALENO_FACE_CASCADE", "/nonexistent/cascade.xml");
  QString error;
  EXPECT_TRUE(DetectFaces(Gradient(200, 200), &error).empty());
  qunsetenv("KALENO_FACE_CASCADE");
  EXPECT_TRUE(error.contains(QStringLiteral("opencv-data"))) << error.toStdString();
}

} // namespace
