// Ornaments, frames and the symbols of several faiths.
#include "picture_gen.h"

#include <cmath>
#include <numbers>

using namespace ink;

namespace {

// An Archimedean curl from aCentre outwards, aTurns turns, ending aRadius away.
QPainterPath Curl(QPointF aCentre, double aRadius, double aTurns, double aStartDegrees,
                  bool bClockwise) {
  // The curl uses sixty straight steps per turn. Its radius grows linearly from 12% to all of
  // aRadius while the angle sweeps aTurns*360 degrees, anticlockwise unless bClockwise, so 1.3
  // turns sweep 468 degrees.
  QPainterPath curl;
  const int steps = int(aTurns * 60);
  for (int i = 0; i <= steps; ++i) {
    const double f = double(i) / steps;
    const double degrees = aStartDegrees + (bClockwise ? -1 : 1) * f * aTurns * 360;
    const QPointF point = Along(aCentre, degrees, aRadius * (0.12 + 0.88 * f));
    if (i == 0)
      curl.moveTo(point);
    else
      curl.lineTo(point);
  }
  return curl;
}

void Corner(QPainter& p) {
  // Draws an L-shaped double border with dots at the line ends, then a stem, a curl and two veined
  // leaves in the corner, and three small leaves along each inner line.
  QPainterPath outer({60, 940});
  outer.lineTo(60, 60);
  outer.lineTo(940, 60);
  Stroke(p, outer, 12);
  QPainterPath inner({100, 700});
  inner.lineTo(100, 100);
  inner.lineTo(700, 100);
  Stroke(p, inner, 5);
  Fill(p, Circle({940, 60}, 16));
  Fill(p, Circle({60, 940}, 16));
  Fill(p, Circle({700, 100}, 10));
  Fill(p, Circle({100, 700}, 10));
  // A curl in the corner with a leaf on each side.
  QPainterPath stem({100, 100});
  stem.cubicTo(180, 150, 260, 200, 300, 300);
  Stroke(p, stem, 8);
  const QPainterPath curl = Curl({260, 250}, 70, 1.3, 60, true);
  Stroke(p, curl, 8);
  Fill(p, Leaf({200, 160}, -5, 220, 60, 0.1));
  Fill(p, Leaf({160, 200}, -85, 220, 60, -0.1));
  Cut(p, LeafVein({200, 160}, -5, 220, 0.1), 5);
  Cut(p, LeafVein({160, 200}, -85, 220, -0.1), 5);
  for (double d : {200.0, 300.0, 400.0}) {
    // The small leaves sit at 360, 415 and 470 along the top at 25 degrees, and at the same
    // distances down the left side at 245 degrees.
    Fill(p, Leaf({100 + d * 0.55 + 150, 100}, 25, 70, 22), kMid);
    Fill(p, Leaf({100, 100 + d * 0.55 + 150}, 245, 70, 22), kMid);
  }
}

void Divider(QPainter& p) {
  // Lines thinning out towards the ends.
  for (double side : {-1.0, 1.0}) {
    // Each half is a wedge running from a point at the edge (500±470) to 12 units tall at 500±120.
    // A curl sits above its inner end and a leaf lies at it.
    QPainterPath line({500 + side * 470, 125});
    line.quadTo(500 + side * 300, 121, 500 + side * 120, 119);
    line.lineTo(500 + side * 120, 131);
    line.quadTo(500 + side * 300, 129, 500 + side * 470, 125);
    Fill(p, line);
    Stroke(p, Curl({500 + side * 85, 102}, 48, 1.2, side > 0 ? 270 : 270, side > 0), 6);
    Fill(p, Leaf({500 + side * 135, 125}, side > 0 ? 20 : 160, 110, 30, side * 0.1), kMid);
  }
  QPainterPath diamond;
  diamond.addPolygon(QPolygonF({{500, 60}, {545, 125}, {500, 190}, {455, 125}}));
  diamond.closeSubpath();
  Fill(p, diamond);
  Engrave(p, diamond, 10, 3);
}

// A laurel branch along an arc, from aStartDegrees to aEndDegrees.
void LaurelArc(QPainter& p, QPointF aCentre, double aRadius, double aStartDegrees,
               double aEndDegrees) {
  QPainterPath arc;
  const int steps = 48;
  // The arc is built from 48 straight steps, so it runs whichever way aStartDegrees to aEndDegrees
  // goes.
  for (int i = 0; i <= steps; ++i) {
    const double degrees = aStartDegrees + (aEndDegrees - aStartDegrees) * i / steps;
    const QPointF point = Along(aCentre, degrees, aRadius);
    if (i == 0)
      arc.moveTo(point);
    else
      arc.lineTo(point);
  }
  Stroke(p, arc, 10);
  // Adding direction*90 to a point's angle gives the tangent pointing the way the arc travels.
  const double direction = aEndDegrees > aStartDegrees ? 1 : -1;
  for (int i = 0; i < 12; ++i) {
    // Twelve leaf pairs sit at fractions (i+0.5)/12.5 of the sweep, from 0.04 to 0.92, which
    // leaves the last stretch for the end leaf.
    const double degrees = aStartDegrees + (aEndDegrees - aStartDegrees) * (i + 0.5) / 12.5;
    const QPointF at = Along(aCentre, degrees, aRadius);
    const double tangent = degrees + direction * 90;
    Fill(p, Leaf(at, tangent + 35, 120, 44, 0.06));
    Fill(p, Leaf(at, tangent - 35, 120, 44, -0.06), kMid);
  }
  Fill(p, Leaf(Along(aCentre, aEndDegrees, aRadius), aEndDegrees + direction * 90, 110, 40));
}

void Wreath(QPainter& p) {
  const QPointF centre(500, 480);
  // Both arcs start at the bottom, 10 degrees apart. One climbs the left side to 110 degrees and
  // the other the right side to 430 (70) degrees, leaving a gap at the top. The bow at (500, 822)
  // sits at the circle's bottom, y 820.
  LaurelArc(p, centre, 340, 265, 110);
  LaurelArc(p, centre, 340, 275, 430);
  QPainterPath knot = Circle({500, 822}, 28);
  QPainterPath left({500, 822});
  left.cubicTo(430, 770, 360, 820, 400, 860);
  left.cubicTo(430, 885, 470, 850, 500, 822);
  QPainterPath tail({500, 822});
  tail.cubicTo(470, 880, 440, 920, 400, 965);
  for (const QPainterPath& path : {left, MirrorX(left, 500), tail, MirrorX(tail, 500)}) {
    // Cutting 36 wide and then stroking 20 wide leaves 8 units clear on each side, and the knot is
    // filled last over the ribbon ends.
    Cut(p, path, 36);
    Stroke(p, path, 20, kMid);
  }
  Fill(p, knot);
}

void OvalFrame(QPainter& p) {
  QPainterPath outer;
  outer.addEllipse(QPointF(400, 500), 330, 440);
  QPainterPath inner;
  inner.addEllipse(QPointF(400, 500), 300, 410);
  Stroke(p, outer, 14);
  Stroke(p, inner, 4);
  for (double y : {60.0, 940.0}) {
    const double dir = y < 500 ? 1 : -1;
    Cut(p, Circle({400, y}, 40), 30);
    // dir flips the bend so the bottom ornament curves as the top one mirrored.
    Fill(p, Leaf({400, y}, 0, 110, 38, -dir * 0.12));
    Fill(p, Leaf({400, y}, 180, 110, 38, dir * 0.12));
    Fill(p, Circle({400, y}, 18));
  }
}

// Two triangles drawn as double-lined bands, the second over the first.
void StarOfDavid(QPainter& p) {
  // The vertices lie 430 from the centre: up at 90, 210 and 330 degrees, and down at 270, 30 and
  // 150.
  const QPointF centre(500, 500);
  QPainterPath up, down;
  for (int i = 0; i < 3; ++i) {
    const QPointF a = Along(centre, 90 + i * 120, 430);
    const QPointF b = Along(centre, 270 + i * 120, 430);
    if (i == 0) {
      up.moveTo(a);
      down.moveTo(b);
    } else {
      up.lineTo(a);
      down.lineTo(b);
    }
  }
  up.closeSubpath();
  down.closeSubpath();
  const auto band = [&p](const QPainterPath& aPath) {
    Cut(p, aPath, 84);
    Stroke(p, aPath, 56, kDark);
    Cut(p, aPath, 18);
  };
  band(up);
  band(down);
}

void CrescentAndStar(QPainter& p) {
  const QPainterPath crescent =
      Circle({440, 500}, 340).subtracted(Circle({540, 470}, 290)).simplified();
  Fill(p, crescent);
  Fill(p, Star({690, 470}, 140, 56, 5, 162));
}

void Chalice(QPainter& p) {
  QPainterPath cup({110, 150});
  cup.lineTo(590, 150);
  cup.cubicTo(590, 380, 480, 520, 380, 530);
  cup.lineTo(380, 640);
  cup.lineTo(320, 640);
  cup.lineTo(320, 530);
  cup.cubicTo(220, 520, 110, 380, 110, 150);
  cup.closeSubpath();
  QPainterPath knot;
  knot.addEllipse(QPointF(350, 650), 70, 38);
  QPainterPath foot({320, 660});
  foot.lineTo(380, 660);
  foot.lineTo(380, 790);
  foot.cubicTo(390, 860, 520, 880, 560, 920);
  foot.lineTo(140, 920);
  foot.cubicTo(180, 880, 310, 860, 320, 790);
  foot.closeSubpath();
  QPainterPath base;
  base.addRoundedRect(QRectF(120, 910, 460, 40), 20, 20);
  // The four parts are united and simplified so the silhouette fills without seams. Engraving then
  // follows each part's own outline.
  const QPainterPath chalice = cup.united(knot).united(foot).united(base).simplified();
  Fill(p, chalice);
  Engrave(p, cup, 16, 5);
  QPainterPath rim({130, 190});
  rim.lineTo(570, 190);
  Stroke(p, rim, 5, kLight);
  Engrave(p, knot, 10, 4);
  Engrave(p, base, 9, 4);
}

void DharmaWheel(QPainter& p) {
  const QPointF centre(500, 500);
  // The rim lies between radii 300 and 360. The eight spokes sit at 22.5 degrees plus multiples of
  // 45, so none is vertical. Each has a bead at radius 190 and a knob at 425 on a stalk outside
  // the rim.
  Fill(p, Circle(centre, 360).subtracted(Circle(centre, 300)));
  Engrave(p, Circle(centre, 360).subtracted(Circle(centre, 300)), 10, 4);
  for (int i = 0; i < 8; ++i) {
    const double degrees = i * 45.0 + 22.5;
    QPainterPath spoke(Along(centre, degrees, 60));
    spoke.lineTo(Along(centre, degrees, 305));
    Stroke(p, spoke, 26);
    Fill(p, Circle(Along(centre, degrees, 190), 30));
    QPainterPath stalk(Along(centre, degrees, 355));
    stalk.lineTo(Along(centre, degrees, 410));
    Stroke(p, stalk, 22);
    Fill(p, Circle(Along(centre, degrees, 425), 36));
  }
  // The hub covers the spoke ends at radius 60, and a ring at radius 30 is cut into it.
  Fill(p, Circle(centre, 95));
  Engrave(p, Circle(centre, 95), 16, 5);
  Cut(p, Circle(centre, 30), 14);
}

void Lotus(QPainter& p) {
  const QPointF base(500, 620);
  const struct {
    double degrees, length, width;
  } back[] = {{60, 360, 150}, {120, 360, 150}, {30, 320, 140}, {150, 320, 140}};
  for (const auto& petal : back) {
    // Back petals are mid grey, and front petals are cut around and then filled. Every petal gets
    // a 6-wide vein cut.
    Fill(p, Leaf(base, petal.degrees, petal.length, petal.width), kMid);
    Cut(p, LeafVein(base, petal.degrees, petal.length), 6);
  }
  const struct {
    double degrees, length, width;
  } front[] = {{8, 330, 120}, {172, 330, 120}, {45, 390, 150}, {135, 390, 150}, {90, 450, 180}};
  for (const auto& petal : front) {
    const QPainterPath leaf = Leaf(base, petal.degrees, petal.length, petal.width);
    Cut(p, leaf, 14);
    Fill(p, leaf);
    Cut(p, LeafVein(base, petal.degrees, petal.length), 6);
  }
  for (double y : {690.0, 740.0}) {
    QPainterPath wave({140 + (y - 690), y});
    for (int i = 0; i < 6; ++i)
      wave.quadTo(200 + (y - 690) + i * 120, y - 18 * ((i % 2) ? -1 : 1), 260 + (y - 690) + i * 120,
                  y);
    Stroke(p, wave, 7, kLight);
  }
}

// Two hands pressed together in prayer, seen from the front: the right hand is
// drawn and mirrored into the left.
void PrayingHands(QPainter& p) {
  // The finger tips step down from the middle finger to the little one.
  QPainterPath hand({350, 60});
  hand.quadTo(392, 58, 398, 132);
  hand.quadTo(430, 128, 436, 205);
  hand.quadTo(468, 210, 468, 290);
  hand.cubicTo(488, 380, 495, 450, 490, 520);
  hand.cubicTo(485, 600, 462, 660, 450, 760);
  hand.lineTo(350, 760);
  hand.closeSubpath();
  // One right hand, from the centre line x 350 out to its fingertips, is united with its mirror
  // into a single outline.
  const QPainterPath both = hand.united(MirrorX(hand, 350)).simplified();
  Fill(p, both);
  for (double sign : {1.0, -1.0}) {
    // x reflects about 350 when sign is -1, so the same coordinates draw the lines, thumb and
    // sleeve on both hands: 392 becomes 308.
    const auto x = [sign](double aX) { return 350 + sign * (aX - 350); };
    // Lines between the fingers, following the back of the hand.
    for (const auto& [from, to] : {std::pair<QPointF, QPointF>{{392, 128}, {402, 360}},
                                   {{430, 202}, {440, 400}},
                                   {{464, 286}, {470, 430}}}) {
      QPainterPath line(QPointF(x(from.x()), from.y()));
      // x(from.x() - 6) puts the control point 6 units towards the centre on either hand.
      line.quadTo(QPointF(x(from.x() - 6), (from.y() + to.y()) / 2), QPointF(x(to.x()), to.y()));
      Cut(p, line, 6);
    }
    // The thumb lying along the other hand.
    QPainterPath thumb(QPointF(x(356), 650));
    thumb.cubicTo(QPointF(x(372), 560), QPointF(x(380), 470), QPointF(x(372), 420));
    thumb.cubicTo(QPointF(x(395), 440), QPointF(x(420), 540), QPointF(x(440), 640));
    Cut(p, thumb, 6);
    // The sleeve.
    QPainterPath sleeve({x(352), 772});
    sleeve.lineTo(x(450), 772);
    sleeve.lineTo(x(480), 960);
    sleeve.lineTo(x(352), 960);
    sleeve.closeSubpath();
    Fill(p, sleeve, kMid);
    QPainterPath cuff({x(354), 800});
    cuff.lineTo(x(455), 800);
    Cut(p, cuff, 6);
  }
  QPainterPath seam({350, 74});
  seam.lineTo(350, 960);
  // The seam cut from y 74 downwards separates the two hands and the two sleeves.
  Cut(p, seam, 6);
}

} // namespace

void AddSymbolPictures(std::vector<TPicture>& aList) {
  aList.push_back({"Ornamenty", "roh", 1000, 1000, Corner});
  aList.push_back({"Ornamenty", "oddelovac", 1000, 250, Divider});
  aList.push_back({"Ornamenty", "vavrinovy_venec", 1000, 1000, Wreath});
  aList.push_back({"Ornamenty", "ovalny_ramecek", 800, 1000, OvalFrame});
  aList.push_back({"Symboly", "davidova_hvezda", 1000, 1000, StarOfDavid});
  aList.push_back({"Symboly", "pulmesic_s_hvezdou", 1000, 1000, CrescentAndStar});
  aList.push_back({"Symboly", "kalich", 700, 1000, Chalice});
  aList.push_back({"Symboly", "kolo_dharmy", 1000, 1000, DharmaWheel});
  aList.push_back({"Symboly", "lotos", 1000, 800, Lotus});
  aList.push_back({"Symboly", "sepjate_ruce", 700, 1000, PrayingHands});
}
