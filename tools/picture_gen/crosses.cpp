// Crosses and doves.
#include "picture_gen.h"

#include <QTransform>

using namespace ink;

namespace {

// Unites the rectangles one by one, then simplified merges the overlapping outlines so no shared
// edges remain inside the shape.
QPainterPath Bars(std::initializer_list<QRectF> aRects) {
  QPainterPath path;
  for (const QRectF& rect : aRects) {
    QPainterPath bar;
    bar.addRect(rect);
    path = path.united(bar);
  }
  return path.simplified();
}

void LatinCross(QPainter& p) {
  // Rectangles are x, y, width, height: the upright spans x 255 to 345 and the bar 70 to 530, both
  // centred on x 300 of the 600-wide canvas.
  const QPainterPath cross = Bars({{255, 40, 90, 920}, {70, 250, 460, 90}});
  Fill(p, cross);
  Engrave(p, cross, 16, 5);
}

void OrthodoxCross(QPainter& p) {
  // All three bars are centred on x 300: 265 + 35, 185 + 115 and 60 + 240.
  QPainterPath cross = Bars({{265, 30, 70, 940}, {185, 150, 230, 55}, {60, 290, 480, 70}});
  // The footrest slants: raised on the left as one looks at it.
  QPainterPath foot;
  // The left edge runs from y 680 to 740, the right from 770 to 830; smaller y is higher, so the
  // left end sits 90 above the right.
  foot.addPolygon(QPolygonF({{140, 680}, {460, 770}, {460, 830}, {140, 740}}));
  foot.closeSubpath();
  cross = cross.united(foot).simplified();
  Fill(p, cross);
  Engrave(p, cross, 14, 4);
}

void RadiantCross(QPainter& p) {
  const QPointF centre(400, 300);
  // 36 rays, one every 10 degrees, starting 120 from the centre; even ones reach 260 further with
  // width 6, odd ones 170 with width 4.
  for (int i = 0; i < 36; ++i) {
    const double angle = i * 10.0;
    const double length = i % 2 == 0 ? 260 : 170;
    QPainterPath ray(Along(centre, angle, 120));
    ray.lineTo(Along(centre, angle, 120 + length));
    Stroke(p, ray, i % 2 == 0 ? 6 : 4, kLight);
  }
  // Upright 368 to 432 and bar 268 to 332 centre the cross on the rays' centre (400, 300).
  const QPainterPath cross = Bars({{368, 50, 64, 910}, {180, 268, 440, 64}});
  // Cut runs before Fill on the same path, so the fill is painted last.
  Cut(p, cross, 40);
  Fill(p, cross);
  Engrave(p, cross, 11, 4);
}

// A cross whose arms end in three round buds.
void BuddedCross(QPainter& p) {
  // The upright is centred on x 350 and the bar on y 335, matching the tips in ends.
  QPainterPath cross = Bars({{315, 120, 70, 780}, {120, 300, 460, 70}});
  const struct {
    QPointF tip;
    double degrees; // the direction the arm points to
  } ends[] = {{{350, 110}, 90}, {{350, 910}, 270}, {{110, 335}, 180}, {{590, 335}, 0}};
  for (const auto& end : ends) {
    // Per arm end: a radius-46 bud 10 beyond the tip, and two radius-38 buds 52 to either side of
    // a point 40 back along the arm.
    cross = cross.united(Circle(Along(end.tip, end.degrees, 10), 46));
    cross = cross.united(Circle(Along(Along(end.tip, end.degrees, -40), end.degrees + 90, 52), 38));
    cross = cross.united(Circle(Along(Along(end.tip, end.degrees, -40), end.degrees - 90, 52), 38));
  }
  cross = cross.simplified();
  Fill(p, cross);
  Engrave(p, cross, 13, 4);
}

// A dove flying to the left with raised wings, on a 1000 x 800 canvas.
void DoveShape(QPainter& p) {
  QPainterPath farWing({250, 360});
  farWing.cubicTo(230, 240, 270, 130, 330, 50);
  farWing.quadTo(360, 120, 345, 130);
  farWing.quadTo(400, 170, 380, 185);
  farWing.quadTo(430, 230, 405, 245);
  farWing.quadTo(450, 300, 420, 310);
  farWing.lineTo(400, 380);
  farWing.closeSubpath();

  QPainterPath body({150, 285});
  body.cubicTo(240, 290, 310, 345, 440, 365);
  body.cubicTo(560, 385, 660, 360, 760, 325);
  body.lineTo(925, 265);
  body.quadTo(950, 300, 935, 320);
  body.quadTo(965, 345, 940, 365);
  body.quadTo(960, 395, 925, 405);
  body.lineTo(750, 410);
  body.cubicTo(620, 460, 450, 520, 320, 490);
  body.cubicTo(230, 470, 175, 420, 150, 375);
  body.closeSubpath();
  // Head circle of radius 52 at (150, 330); the beak triangle points left from it.
  body = body.united(Circle({150, 330}, 52));
  QPainterPath beak({110, 312});
  beak.lineTo(58, 338);
  beak.lineTo(112, 350);
  beak.closeSubpath();
  body = body.united(beak).simplified();

  QPainterPath nearWing({330, 390});
  nearWing.cubicTo(310, 250, 390, 120, 540, 30);
  nearWing.quadTo(590, 90, 565, 105);
  nearWing.quadTo(640, 140, 605, 160);
  nearWing.quadTo(670, 205, 630, 220);
  nearWing.quadTo(680, 270, 635, 282);
  nearWing.quadTo(665, 330, 610, 335);
  nearWing.quadTo(600, 385, 520, 395);
  nearWing.closeSubpath();

  // Back to front: far wing, then the body, then the near wing, each Cut along its outline before
  // its Fill so later parts overlap earlier ones.
  Fill(p, farWing, kMid);
  Cut(p, body.united(nearWing), 14);
  Fill(p, body);
  Cut(p, nearWing, 12);
  Fill(p, nearWing);
  // Lines of the flight feathers and the eye.
  for (const auto& [from, to] : {std::pair<QPointF, QPointF>{{420, 330}, {565, 105}},
                                 {{450, 345}, {605, 160}},
                                 {{480, 360}, {630, 220}},
                                 {{505, 372}, {635, 282}}}) {
    QPainterPath feather(from);
    // The control point is the midpoint moved 20 left, and the line stops 18 left of and 6 below
    // the wing tip it aims at.
    feather.quadTo((from.x() + to.x()) / 2 - 20, (from.y() + to.y()) / 2, to.x() - 18, to.y() + 6);
    Cut(p, feather, 5);
  }
  // The eye sits at (138, 318), inside the head circle.
  Cut(p, Circle({138, 318}, 3), 14);
}

void Dove(QPainter& p) {
  DoveShape(p);
}

void DoveWithTwig(QPainter& p) {
  p.save();
  // A shape point (x, y) lands at (90 + 0.9x, 60 + 0.9y), so the head centre (150, 330) moves to
  // (225, 357); restore keeps this transform off the twig.
  p.translate(90, 60);
  p.scale(0.9, 0.9);
  DoveShape(p);
  p.restore();
  // An olive twig held in the beak, hanging down to the left.
  const QPointF beak(120, 372);
  QPainterPath twig(beak);
  twig.cubicTo(95, 420, 60, 480, 30, 560);
  Stroke(p, twig, 8);
  const struct {
    double t, degrees, length;
  } leaves[] = {{0.25, 200, 90}, {0.4, 300, 80}, {0.6, 210, 95}, {0.75, 320, 85}, {0.98, 255, 90}};
  for (const auto& leaf : leaves) {
    // pointAtPercent places each leaf by fraction of the twig's length, from 0.25 to 0.98 measured
    // from the beak end.
    const QPointF at = twig.pointAtPercent(leaf.t);
    Fill(p, Leaf(at, leaf.degrees, leaf.length, 30, 0.08));
  }
  Fill(p, Circle(twig.pointAtPercent(0.5) + QPointF(28, 6), 14), kMid);
  Fill(p, Circle(twig.pointAtPercent(0.85) + QPointF(-30, 4), 13), kMid);
}

} // namespace

void AddCrossPictures(std::vector<TPicture>& aList) {
  // The two numbers are the canvas width and height each drawing is laid out in, such as 600 by
  // 1000 for the Latin cross and 1000 by 800 for the doves.
  aList.push_back({"Krize", "kriz_latinsky", 600, 1000, LatinCross});
  aList.push_back({"Krize", "kriz_pravoslavny", 600, 1000, OrthodoxCross});
  aList.push_back({"Krize", "kriz_s_paprsky", 800, 1000, RadiantCross});
  aList.push_back({"Krize", "kriz_trojlisty", 700, 1000, BuddedCross});
  aList.push_back({"Holubice", "holubice", 1000, 800, Dove});
  aList.push_back({"Holubice", "holubice_s_ratolesti", 1000, 800, DoveWithTwig});
}
