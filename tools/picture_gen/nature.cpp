// Flowers, candles, trees and branches.
#include "picture_gen.h"

#include <QRadialGradient>

#include <cmath>
#include <cstdint>

using namespace ink;

namespace {

// The direction of a path at aT, in paper degrees.
double AngleAt(const QPainterPath& aPath, double aT) {
  // Qt measures this angle anticlockwise from the x axis with y up, the same convention Along and
  // Leaf take. aT is a fraction of the path's length, from 0 to 1.
  return aPath.angleAtPercent(aT);
}

void VeinedLeaf(QPainter& p, QPointF aBase, double aDegrees, double aLength, double aWidth,
                double aBend = 0, const QColor& aColor = kDark) {
  Fill(p, Leaf(aBase, aDegrees, aLength, aWidth, aBend), aColor);
  // The vein cut is 8% of the leaf's width, so a 95-wide leaf gets a 7.6-wide gap through the leaf
  // and anything behind it.
  Cut(p, LeafVein(aBase, aDegrees, aLength, aBend), aWidth * 0.08);
}

void Rose(QPainter& p) {
  // The rose is drawn back to front: stem, thorns and leaves first, then the back petals in mid
  // grey, then bud, spiral and front petal, so each later cut carves into what is already there.
  QPainterPath stem({350, 470});
  stem.cubicTo(335, 640, 385, 800, 360, 970);
  Stroke(p, stem, 16);
  for (double t : {0.3, 0.55, 0.8}) {
    const QPointF at = stem.pointAtPercent(t);
    QPainterPath thorn(at + QPointF(6, -14));
    thorn.lineTo(at + QPointF(34, -30));
    thorn.lineTo(at + QPointF(6, 6));
    Fill(p, thorn);
  }
  VeinedLeaf(p, stem.pointAtPercent(0.38), 165, 200, 95, 0.08);
  VeinedLeaf(p, stem.pointAtPercent(0.62), 20, 185, 88, -0.08);

  QPainterPath back({195, 300});
  back.cubicTo(200, 170, 290, 130, 350, 185);
  back.cubicTo(410, 130, 500, 170, 505, 300);
  back.cubicTo(505, 400, 430, 460, 350, 465);
  back.cubicTo(270, 460, 195, 400, 195, 300);
  Fill(p, back, kMid);

  QPainterPath bud({285, 300});
  bud.cubicTo(270, 200, 330, 170, 360, 175);
  bud.cubicTo(420, 185, 430, 260, 415, 300);
  bud.closeSubpath();
  // Cutting before filling clears a band 6 wide just outside the bud's outline in the back petals.
  // The fill then covers the inner half of the cut.
  Cut(p, bud, 12);
  Fill(p, bud);
  QPainterPath spiral({350, 250});
  spiral.cubicTo(330, 225, 365, 200, 385, 225);
  spiral.cubicTo(405, 255, 370, 290, 335, 275);
  Cut(p, spiral, 8);

  QPainterPath front({205, 300});
  front.cubicTo(255, 345, 300, 355, 350, 335);
  front.cubicTo(400, 355, 450, 345, 495, 300);
  front.cubicTo(495, 420, 430, 485, 350, 485);
  front.cubicTo(270, 485, 205, 420, 205, 300);
  Cut(p, front, 12);
  Fill(p, front);
  QPainterPath fold({350, 340});
  fold.cubicTo(335, 390, 330, 430, 345, 480);
  Cut(p, fold, 7);
  VeinedLeaf(p, {350, 478}, 215, 90, 34);
  VeinedLeaf(p, {350, 478}, 325, 90, 34);
}

void Lily(QPainter& p) {
  const QPointF centre(400, 350);
  QPainterPath stem({400, 420});
  stem.cubicTo(410, 600, 385, 780, 400, 980);
  Stroke(p, stem, 14);
  VeinedLeaf(p, stem.pointAtPercent(0.55), 120, 330, 60, -0.12);
  VeinedLeaf(p, stem.pointAtPercent(0.75), 55, 300, 55, 0.12);

  // The back petals at 90, 210 and 330 degrees are mid grey. The front three at 30, 150 and 270
  // are cut around first so they stand apart from the back ones.
  for (double angle : {90.0, 210.0, 330.0}) VeinedLeaf(p, centre, angle, 300, 110, 0.06, kMid);
  for (double angle : {30.0, 150.0, 270.0}) {
    Cut(p, Leaf(centre, angle, 300, 110, -0.06), 12);
    VeinedLeaf(p, centre, angle, 300, 110, -0.06);
  }
  for (int i = 0; i < 6; ++i) {
    // Six stamens fan from 60 to 120 degrees in 12-degree steps. Odd ones reach 30 units further,
    // with filaments 150 or 180 long and anthers centred 10 beyond the end.
    const double angle = 60 + i * 12;
    QPainterPath filament(centre);
    filament.lineTo(Along(centre, angle, 150 + (i % 2) * 30));
    // The cut clears the petals under the filament before the thin mid-grey stroke goes on.
    Cut(p, filament, 14);
    Stroke(p, filament, 5, kMid);
    QPainterPath anther;
    anther.addEllipse(Along(centre, angle, 160 + (i % 2) * 30), 11, 18);
    Fill(p, anther);
  }
}

void Tulip(QPainter& p) {
  QPainterPath stem({300, 430});
  stem.cubicTo(305, 600, 290, 800, 300, 970);
  Stroke(p, stem, 14);
  VeinedLeaf(p, {300, 940}, 108, 470, 110, -0.1);
  VeinedLeaf(p, {300, 930}, 70, 400, 95, 0.12);

  QPainterPath back({300, 120});
  back.cubicTo(380, 170, 405, 300, 385, 390);
  back.cubicTo(350, 450, 250, 450, 215, 390);
  back.cubicTo(195, 300, 220, 170, 300, 120);
  Fill(p, back, kMid);
  QPainterPath left({170, 160});
  left.cubicTo(140, 270, 170, 390, 260, 450);
  left.lineTo(320, 450);
  left.cubicTo(275, 360, 255, 240, 170, 160);
  left.closeSubpath();
  // Mirroring about the stem's x makes the right petal, so x 170 maps to 430.
  const QPainterPath right = MirrorX(left, 300);
  Cut(p, left, 12);
  Fill(p, left);
  Cut(p, right, 12);
  Fill(p, right);
}

// A small flower of five round petals.
void Blossom(QPainter& p, QPointF aCentre, double aRadius) {
  QPainterPath flower;
  for (int i = 0; i < 5; ++i)
    flower = flower.united(Circle(Along(aCentre, 90 + i * 72, aRadius * 0.62), aRadius * 0.48));
  Fill(p, flower);
  Cut(p, Circle(aCentre, aRadius * 0.16), aRadius * 0.12);
}

void Spray(QPainter& p) {
  // Seven stems fan from the knot to their tips, and kind picks a blossom, a leaf pair or a bud at
  // each end. Four short stems hang below, and the bow drawn last covers the knot.
  const QPointF knot(400, 690);
  const struct {
    QPointF tip;
    int kind; // 0 blossom, 1 leaves, 2 bud
  } stems[] = {{{150, 260}, 1}, {{230, 150}, 0}, {{330, 90}, 2}, {{430, 60}, 0},
               {{520, 110}, 2}, {{610, 170}, 0}, {{670, 290}, 1}};
  for (const auto& s : stems) {
    QPainterPath stem(knot);
    // The control point is the midpoint pushed out by 10% of the horizontal span, so outer stems
    // bow away from the centre. For example, tip (150, 260) gives (250, 475).
    stem.quadTo((knot.x() + s.tip.x()) / 2 + (s.tip.x() - knot.x()) * 0.1,
                (knot.y() + s.tip.y()) / 2, s.tip.x(), s.tip.y());
    Stroke(p, stem, 7);
    // The direction near the tip also angles the side leaves and the tip decoration.
    const double dir = AngleAt(stem, 0.99);
    VeinedLeaf(p, stem.pointAtPercent(0.55), dir + 40, 85, 34);
    VeinedLeaf(p, stem.pointAtPercent(0.4), dir - 40, 80, 32);
    if (s.kind == 0) Blossom(p, s.tip, 60);
    if (s.kind == 1) {
      VeinedLeaf(p, s.tip, dir + 20, 110, 44);
      VeinedLeaf(p, s.tip, dir - 20, 100, 40);
    }
    if (s.kind == 2) {
      QPainterPath bud;
      bud.addEllipse(s.tip, 26, 38);
      Fill(p, bud);
      VeinedLeaf(p, s.tip + QPointF(0, 30), dir + 150, 50, 22);
      VeinedLeaf(p, s.tip + QPointF(0, 30), dir - 150, 50, 22);
    }
  }
  for (double x : {350.0, 385.0, 420.0, 455.0}) {
    QPainterPath stem(knot);
    stem.quadTo(knot.x() + (x - 400) * 0.5, 820, x, 960);
    Stroke(p, stem, 7);
  }
  // The ribbon bow over the stems.
  QPainterPath bow;
  QPainterPath loopLeft(knot);
  loopLeft.cubicTo(300, 600, 240, 700, 300, 730);
  loopLeft.cubicTo(340, 745, 380, 715, 400, 690);
  QPainterPath loopRight = MirrorX(loopLeft, 400);
  QPainterPath tails(knot);
  tails.cubicTo(370, 760, 330, 820, 300, 880);
  QPainterPath tail2(knot);
  tail2.cubicTo(430, 770, 460, 830, 500, 870);
  for (const QPainterPath* path : {&loopLeft, &loopRight, &tails, &tail2}) {
    // Cutting 34 wide and then stroking 18 wide leaves 8 units clear on each side of the ribbon,
    // over the stems.
    Cut(p, *path, 34);
    Stroke(p, *path, 18, kMid);
  }
  Fill(p, Circle(knot, 22));
}

void CandleAt(QPainter& p, double aCentreX, double aBottom, double aHeight, double aWidth) {
  // aBottom is the base line. The body rises aHeight above it, the wick rises 40 more to
  // flameBase, and the flame rises 1.1*aWidth above that.
  const double top = aBottom - aHeight, left = aCentreX - aWidth / 2, right = aCentreX + aWidth / 2;
  const double flameBase = top - 40;
  QRadialGradient glow(QPointF(aCentreX, flameBase - 60), aWidth * 1.4);
  glow.setColorAt(0, QColor(150, 150, 150, 110));
  glow.setColorAt(1, QColor(150, 150, 150, 0));
  // The glow fades from translucent grey at its centre to transparent at radius 1.4*aWidth. It is
  // drawn first so everything else lies over it, and the brush is cleared afterwards so it does
  // not stay in the painter's state.
  p.setBrush(glow);
  p.drawEllipse(QPointF(aCentreX, flameBase - 60), aWidth * 1.4, aWidth * 1.4);
  p.setBrush(Qt::NoBrush);

  QPainterPath body({left, top + 18});
  body.quadTo(aCentreX, top - 6, right, top + 18);
  body.lineTo(right, aBottom);
  body.lineTo(left, aBottom);
  body.closeSubpath();
  // A drop of wax run down the side.
  QPainterPath drip({right - aWidth * 0.3, top + 10});
  drip.cubicTo(right - aWidth * 0.28, top + 70, right - aWidth * 0.12, top + 90,
               right - aWidth * 0.16, top + 40);
  Fill(p, body, kMid);
  // kMid is passed as the fill colour because the body was filled with kMid, not the default
  // kDark.
  Engrave(p, body, 12, 4, kLight, kMid);
  Fill(p, drip.united(Circle({right - aWidth * 0.21, top + 75}, aWidth * 0.085)), kMid);

  QPainterPath wick({aCentreX, top + 8});
  wick.lineTo(aCentreX, flameBase);
  Stroke(p, wick, 6);
  const double h = aWidth * 1.1;
  QPainterPath flame({aCentreX, flameBase - h});
  flame.cubicTo(aCentreX + h * 0.35, flameBase - h * 0.45, aCentreX + h * 0.32, flameBase + 10,
                aCentreX, flameBase + 12);
  flame.cubicTo(aCentreX - h * 0.32, flameBase + 10, aCentreX - h * 0.35, flameBase - h * 0.45,
                aCentreX, flameBase - h);
  Fill(p, flame);
  QTransform inner;
  // Scaling about (aCentreX, flameBase) shrinks the flame to 45% width and 50% height while
  // keeping its base at the wick.
  inner.translate(aCentreX, flameBase);
  inner.scale(0.45, 0.5);
  inner.translate(-aCentreX, -flameBase);
  Fill(p, inner.map(flame), kLight);
}

// The flat dish the candles stand on.
void Plate(QPainter& p, QPointF aCentre, double aRadiusX, double aRadiusY) {
  QPainterPath plate;
  plate.addEllipse(aCentre, aRadiusX, aRadiusY);
  Fill(p, plate);
  Engrave(p, plate, 8, 4);
}

void Candle(QPainter& p) {
  CandleAt(p, 250, 920, 560, 160);
  Plate(p, {250, 930}, 170, 34);
}

void ThreeCandles(QPainter& p) {
  CandleAt(p, 450, 920, 560, 150);
  CandleAt(p, 230, 920, 420, 140);
  CandleAt(p, 670, 920, 330, 140);
  // The plate is drawn last so it covers the bases of all three candles.
  Plate(p, {450, 935}, 420, 40);
}

void Tree(QPainter& p) {
  QPainterPath crown;
  const struct {
    double x, y, r;
  } puffs[] = {{450, 170, 130}, {330, 220, 130}, {570, 220, 130}, {230, 320, 125}, {670, 320, 125},
               {450, 300, 150}, {320, 420, 140}, {580, 420, 140}, {180, 450, 105}, {720, 450, 105},
               {450, 470, 130}, {260, 540, 95},  {640, 540, 95}};
  // Thirteen circles are united and simplified into one mid-grey crown.
  for (const auto& puff : puffs) crown = crown.united(Circle({puff.x, puff.y}, puff.r));
  Fill(p, crown.simplified(), kMid);

  QPainterPath trunk({400, 940});
  trunk.cubicTo(430, 880, 425, 760, 425, 600);
  trunk.lineTo(475, 600);
  trunk.cubicTo(475, 760, 470, 880, 500, 940);
  trunk.closeSubpath();
  QPainterPath branches;
  for (const auto& [from, to] : {std::pair<QPointF, QPointF>{{440, 640}, {300, 470}},
                                 {{460, 620}, {610, 450}},
                                 {{450, 610}, {450, 380}},
                                 {{420, 560}, {240, 450}},
                                 {{470, 570}, {670, 470}}}) {
    QPainterPath branch(from);
    // The control point lies at the horizontal midpoint, 30 units above the start, so each branch
    // arches upwards.
    branch.quadTo((from.x() + to.x()) / 2, from.y() - 30, to.x(), to.y());
    branches.addPath(branch);
  }
  // Trunk and branches are cut before they are drawn, which leaves a clear margin of 7 units
  // around each against the crown and each other: the trunk gets a 14-wide cut, and the branches a
  // 30-wide cut under a 16-wide stroke.
  Cut(p, trunk, 14);
  Fill(p, trunk);
  Cut(p, branches, 30);
  Stroke(p, branches, 16);
  QPainterPath ground({140, 950});
  ground.quadTo(450, 920, 760, 950);
  Stroke(p, ground, 8);
}

void WeepingWillow(QPainter& p) {
  QPainterPath trunk({430, 950});
  trunk.cubicTo(460, 800, 420, 600, 470, 360);
  QPainterPath crown({470, 360});
  crown.cubicTo(380, 200, 200, 220, 140, 380);
  QPainterPath crown2({470, 360});
  crown2.cubicTo(560, 200, 740, 220, 780, 380);
  Stroke(p, trunk, 44);
  Stroke(p, crown, 16);
  Stroke(p, crown2, 16);
  // A fixed seed gives the same strand lengths on every run. Each call steps a linear congruential
  // sequence in wrapping 32-bit unsigned arithmetic and keeps the top 24 bits as a fraction in [0,
  // 1).
  std::uint32_t seed = 7;
  const auto random = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / double(1 << 24);
  };
  for (const QPainterPath* arc : {&crown, &crown2})
    for (int i = 0; i < 18; ++i) {
      const QPointF from = arc->pointAtPercent(0.08 + i * 0.05);
      const double length = 300 + 330 * random();
      // Sway grows with the distance from x 460, so left strands drift left and right strands
      // drift right.
      const double sway = (from.x() - 460) * 0.12;
      QPainterPath strand(from);
      strand.cubicTo(from.x() + sway, from.y() + length * 0.3, from.x() + sway * 1.3,
                     from.y() + length * 0.7, from.x() + sway * 0.6, from.y() + length);
      Stroke(p, strand, 4, kMid);
      // Each strand gets ten leaves, at t from 0.12 to 0.93, pointing down-left or down-right by
      // parity.
      for (double t = 0.12; t < 1.0; t += 0.09) {
        const QPointF at = strand.pointAtPercent(t);
        Fill(p, Leaf(at, (i + int(t * 100)) % 2 ? 250 : 290, 34, 11), kMid);
      }
    }
  QPainterPath ground({150, 955});
  ground.quadTo(450, 930, 750, 955);
  Stroke(p, ground, 8);
}

// Draws a slightly bowed limb, then recurses from its end into two children turned spread degrees
// either way, each 68 to 78% as long and 68% as wide, stopping at aDepth 0. Limbs with aDepth
// above 3 may add a shorter middle child two levels shallower. aSeed is shared by reference, so
// the order of the calls fixes the whole shape.
void Branch(QPainter& p, QPointF aFrom, double aDegrees, double aLength, double aWidth, int aDepth,
            std::uint32_t& aSeed) {
  const auto random = [&aSeed] {
    aSeed = aSeed * 1664525u + 1013904223u;
    return (aSeed >> 8) / double(1 << 24);
  };
  const QPointF to = Along(aFrom, aDegrees, aLength);
  QPainterPath line(aFrom);
  // The control point is the midpoint pushed 6% of the length to the left of the limb's direction.
  line.quadTo(Along(Along(aFrom, aDegrees, aLength / 2), aDegrees + 90, aLength * 0.06), to);
  Stroke(p, line, aWidth);
  if (aDepth == 0) return;
  const double spread = 20 + 14 * random();
  Branch(p, to, aDegrees + spread, aLength * (0.68 + 0.1 * random()), aWidth * 0.68, aDepth - 1,
         aSeed);
  Branch(p, to, aDegrees - spread, aLength * (0.68 + 0.1 * random()), aWidth * 0.68, aDepth - 1,
         aSeed);
  if (aDepth > 3 && random() > 0.4)
    Branch(p, to, aDegrees + (random() - 0.5) * 10, aLength * 0.55, aWidth * 0.6, aDepth - 2,
           aSeed);
}

void BareTree(QPainter& p) {
  std::uint32_t seed = 2024;
  Branch(p, {450, 950}, 90, 250, 46, 8, seed);
  QPainterPath ground({160, 952});
  ground.quadTo(450, 925, 740, 952);
  Stroke(p, ground, 8);
}

void OliveBranch(QPainter& p) {
  QPainterPath stem({60, 500});
  stem.cubicTo(300, 470, 650, 330, 950, 110);
  Stroke(p, stem, 10);
  for (int i = 0; i < 14; ++i) {
    // Leaves alternate sides from 8% to 92.5% along the stem, each 3 units shorter than the last.
    // Olives hang at i 1, 5, 9 and 13, 2% further along and on the side opposite the leaf.
    const double t = 0.08 + i * 0.065;
    const double dir = AngleAt(stem, t);
    const double side = i % 2 == 0 ? 1 : -1;
    VeinedLeaf(p, stem.pointAtPercent(t), dir + side * 38, 150 - i * 3, 36, side * 0.05);
    if (i % 4 == 1) {
      QPainterPath olive;
      olive.addEllipse(Along(stem.pointAtPercent(t + 0.02), dir - side * 80, 40), 20, 27);
      Fill(p, olive, kMid);
    }
  }
  VeinedLeaf(p, stem.pointAtPercent(1.0), AngleAt(stem, 1.0), 120, 34);
}

void Needles(QPainter& p, const QPainterPath& aTwig, double aLength, double aWidth) {
  // step turns a 15-unit spacing into a fraction of the twig's length, so a 600-long twig gets
  // 0.025.
  const double step = 15 / aTwig.length();
  for (double t = 0.02; t < 1.0; t += step) {
    const QPointF at = aTwig.pointAtPercent(t);
    const double dir = AngleAt(aTwig, t);
    const double length = aLength * (1.0 - 0.45 * t);
    for (double side : {-1.0, 1.0}) {
      QPainterPath needle(at);
      needle.quadTo(Along(at, dir + side * 62, length * 0.5), Along(at, dir + side * 50, length));
      Stroke(p, needle, aWidth);
    }
  }
}

void FirBranch(QPainter& p) {
  QPainterPath stem({60, 620});
  stem.cubicTo(330, 560, 640, 380, 950, 300);
  Stroke(p, stem, 14);
  Needles(p, stem, 110, 6);
  for (const auto& [t, degrees, length] :
       {std::tuple{0.25, 55.0, 300.0}, {0.45, -25.0, 260.0}, {0.6, 70.0, 240.0}}) {
    const QPointF from = stem.pointAtPercent(t);
    QPainterPath twig(from);
    twig.quadTo(Along(from, degrees + 10, length * 0.5), Along(from, degrees, length));
    Stroke(p, twig, 9);
    Needles(p, twig, 80, 5);
  }
  // A cone hanging from the branch.
  const QPointF hook = stem.pointAtPercent(0.72);
  QPainterPath cone;
  // The cone hangs 120 units below its hook point, and its cut separates it from the needles. Five
  // arcs cut 30 units apart mark the scales.
  cone.addEllipse(hook + QPointF(10, 120), 42, 85);
  Cut(p, cone, 14);
  Fill(p, cone, kMid);
  for (int i = 0; i < 5; ++i) {
    QPainterPath scale(hook + QPointF(-34, 60 + i * 30));
    scale.quadTo(hook + QPointF(10, 80 + i * 30), hook + QPointF(54, 60 + i * 30));
    Cut(p, scale, 5);
  }
}

void PalmFrond(QPainter& p) {
  QPainterPath rachis({250, 970});
  rachis.cubicTo(300, 700, 330, 350, 470, 40);
  for (double t = 0.1; t < 0.985; t += 0.04) {
    const QPointF at = rachis.pointAtPercent(t);
    const double dir = AngleAt(rachis, t);
    // Leaflet length follows a sine hump: about 237 at t 0.1, the maximum of 310 near t 0.41, and
    // about 66 near the tip.
    const double length = 40 + 270 * std::pow(std::sin(3.14159 * (0.15 + 0.85 * t)), 0.8);
    for (double side : {-1.0, 1.0})
      Fill(p, Leaf(at, dir + side * 42, length, 18 + length * 0.04, -side * 0.06),
           side > 0 ? kDark : kMid);
  }
  Stroke(p, rachis, 12);
}

} // namespace

// Each entry gives the folder, file name, logical width and height (long side 1000) and the draw
// function. main renders the entries in this order.
void AddNaturePictures(std::vector<TPicture>& aList) {
  aList.push_back({"Kvetiny", "ruze", 700, 1000, Rose});
  aList.push_back({"Kvetiny", "lilie", 800, 1000, Lily});
  aList.push_back({"Kvetiny", "tulipan", 600, 1000, Tulip});
  aList.push_back({"Kvetiny", "kytice", 800, 1000, Spray});
  aList.push_back({"Svice", "svice", 500, 1000, Candle});
  aList.push_back({"Svice", "tri_svice", 900, 1000, ThreeCandles});
  aList.push_back({"Stromy", "strom", 900, 1000, Tree});
  aList.push_back({"Stromy", "smutecni_vrba", 900, 1000, WeepingWillow});
  aList.push_back({"Stromy", "strom_bez_listi", 900, 1000, BareTree});
  aList.push_back({"Vetve", "olivova_ratolest", 1000, 600, OliveBranch});
  aList.push_back({"Vetve", "jedlova_vetev", 1000, 750, FirBranch});
  aList.push_back({"Vetve", "palmova_ratolest", 700, 1000, PalmFrond});
}
