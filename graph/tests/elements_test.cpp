// The graph's elements: label truncation, directions, knees of parallel links, load arrows.
#include "graph/elements.h"

#include "platform/tests/qt_test_app.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace rerero;

// The limit is 12 characters, dots included. A thirteenth makes the label its first nine
// characters plus three dots, which is 12 again, so "ABCDEFGHIJKLM" becomes "ABCDEFGHI...".
TEST(TruncateLabel, TwelveCharactersStayWholeThirteenAreCut) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"", ""}, {"Pivot", "Pivot"}, {"ABCDEFGHIJKL", "ABCDEFGHIJKL"}, {"ABCDEFGHIJKLM", "ABCDEFGHI..."},
               {"Glissière_longue_du_bâti", "Glissière..."}};
  for (const auto& c : cases) {
    // Both sides are decoded from UTF-8 first, so the cut counts characters and not bytes: the "è"
    // of "Glissière" takes two bytes but one of the nine places.
    EXPECT_EQ(TruncateLabel(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
  }
  EXPECT_EQ(TruncateLabel(QStringLiteral("ABCDEFGHIJKLM")).size(), 12);
}

TEST(DirectionAngle, AxesGiveTheConstants) {
  const struct {
    double dx, dy, angle;
  } cases[] = {{0, 0, 0.0},
               {1, 0, 0.0},
               {-1, 0, 3.14159265358979},
               {0, 1, 1.570796326794895},
               {0, -1, 4.712388980384685},
               {1, 1, M_PI / 4},
               {-1, 1, 3 * M_PI / 4},
               {-1, -1, 5 * M_PI / 4},
               {1, -1, 7 * M_PI / 4}};
  for (const auto& c : cases) {
    // On the axes the result must equal the constant exactly, hence no tolerance. Angles run from
    // 0 up to a full turn, so (0, -1) gives 4.71 and not -1.57, and a null vector gives 0.
    if (c.dx == 0 || c.dy == 0) {
      EXPECT_EQ(DirectionAngle(c.dx, c.dy), c.angle) << c.dx << "," << c.dy;
    } else {
      EXPECT_NEAR(DirectionAngle(c.dx, c.dy), c.angle, 1e-12) << c.dx << "," << c.dy;
    }
  }
}

// Two parts 80 apart on a horizontal line, joined by one link. The records are declared before the
// elements that point to them, so they are built first and destroyed last. A copy would still
// point into the original, so each test makes its own.
struct TwoParts {
  CPartGraf a, b;
  CPiece first{&a}, second{&b};
  CLinkGraf record;
  CLiaison link{&record};
  TwoParts() {
    b.x = 80;
    link.m_first = &first;
    link.m_second = &second;
  }
};

// With the parts at (0, 0) and (80, 0) the middle is (40, 0) and an eighth of the distance is 10.
// Offset 1 therefore bends to y = 10, offset 2 to y = 20, and negative offsets to the other side.
TEST(Knee, ParallelLinksBendByAnEighthOfTheDistance) {
  const struct {
    int offset;
    QPoint knee;
  } cases[] = {{0, {40, 0}}, {1, {40, 10}}, {-1, {40, -10}}, {2, {40, 20}}, {-2, {40, -20}}};
  for (const auto& c : cases) {
    TwoParts g;
    g.link.m_offset = c.offset;
    g.link.UpdateKnee();
    EXPECT_EQ(g.link.Knee(), c.knee) << c.offset;
  }
}

TEST(Knee, ALinkDrawnTheOtherWayBendsToItsOwnSide) {
  TwoParts forward;
  forward.link.m_offset = 1;
  forward.link.UpdateKnee();
  TwoParts backward;
  // Swapping the ends turns the link's direction round, and with it the side an offset bends to.
  // m_reversed makes up for that, so -1 still means the side it has for a link drawn forward.
  std::swap(backward.link.m_first, backward.link.m_second);
  backward.link.m_offset = -1;
  backward.link.m_reversed = true;
  backward.link.UpdateKnee();
  EXPECT_EQ(forward.link.Knee(), QPoint(40, 10));
  // The same bend as offset -1 from the first part, within the truncation of the rotation.
  EXPECT_NEAR(backward.link.Knee().x(), 40, 1);
  EXPECT_NEAR(backward.link.Knee().y(), -10, 1);
}

TEST(Knee, APlacedLinkKeepsItsKneeWhenItsPartsMove) {
  TwoParts g;
  g.link.SetKnee(QPoint(5, 70));
  EXPECT_EQ(g.record.placed, 1);
  g.second.MoveTo(QPoint(200, 200));
  g.link.UpdateKnee();
  EXPECT_EQ(g.link.Knee(), QPoint(5, 70));
  // Once the mark is cleared the knee is computed again: the parts stand at (0, 0) and (200, 200)
  // and the offset is 0, which gives the middle, (100, 100).
  g.record.placed = 0;
  g.link.UpdateKnee();
  EXPECT_EQ(g.link.Knee(), QPoint(100, 100));
}

TEST(Piece, BoxAroundTheCentre) {
  CPartGraf record;
  CPiece part(&record);
  part.MoveTo(QPoint(100, 50));
  // The default box reaches 40 to each side of the centre and 15 above and below. Its left and top
  // edges belong to it, its right edge does not, as the two hit tests show.
  EXPECT_EQ(part.Box(), (GRect{60, 35, 140, 65}));
  EXPECT_TRUE(part.HitTest(QPoint(60, 35)));
  EXPECT_FALSE(part.HitTest(QPoint(140, 50)));
}

TEST(Arrow, DefaultShapeAtAngleZeroComesFromTheRight) {
  CPartGraf partRecord;
  partRecord.x = 100;
  partRecord.y = 100;
  CPiece part(&partRecord);
  CLoadGraf record;
  CEffort load(&record, &part);
  load.UpdateShape();
  // The tip comes first, then one side of the head (12 back, 10 out), the shaft (5 out, as far as
  // 49 back), and the same points mirrored on the way home.
  const QPoint expected[7] = {{100, 100}, {112, 110}, {112, 105}, {149, 105}, {149, 95}, {112, 95}, {112, 90}};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(load.Arrow()[i], expected[i]) << i;
  EXPECT_TRUE(load.HitTest(QPoint(130, 100)));
  EXPECT_FALSE(load.HitTest(QPoint(80, 100)));
}

// The tip lies on the part's centre whatever the part's box, the other six points turned
// about it by the record's angle.
TEST(Arrow, TheTipLiesOnThePartsCentreAtEveryAngle) {
  struct Case {
    double angle;
    QPoint tail;  // the midpoint of P3 and P4, 49 from the tip
  };
  const Case cases[] = {{0.0, {149, 100}},           {M_PI / 2, {100, 149}}, {M_PI, {51, 100}},
                        {3 * M_PI / 2, {100, 51}},   {M_PI / 4, {134, 134}}, {5 * M_PI / 4, {65, 65}}};
  for (const Case& c : cases) {
    CPartGraf partRecord;
    partRecord.name = L"Un nom assez long";
    CPiece part(&partRecord);
    part.MoveTo(QPoint(100, 100));  // an 80 x 30 box around the centre
    CLoadGraf record;
    record.angle = c.angle;
    CEffort load(&record, &part);
    load.UpdateShape();
    EXPECT_EQ(load.Arrow()[0], QPoint(100, 100)) << c.angle;
    const QPoint tail = (load.Arrow()[3] + load.Arrow()[4]) / 2;
    EXPECT_LE((tail - c.tail).manhattanLength(), 2) << c.angle << ": " << tail.x() << "," << tail.y();
    // Halfway to the tail lies about 24 from the tip, past the 12 of the head, so this hit has to
    // land in the shaft.
    EXPECT_TRUE(load.HitTest(QPoint(100, 100) + (c.tail - QPoint(100, 100)) / 2)) << c.angle;
  }
}

TEST(Arrow, AtAQuarterTurnItsTailIsBelowThePart) {
  CPartGraf partRecord;
  partRecord.x = 100;
  partRecord.y = 100;
  CPiece part(&partRecord);
  CLoadGraf record;
  record.angle = M_PI / 2;
  CEffort load(&record, &part);
  load.UpdateShape();
  const QPoint tail = (load.Arrow()[3] + load.Arrow()[4]) / 2;
  EXPECT_NEAR(tail.x(), 100, 1);
  EXPECT_NEAR(tail.y(), 149, 1);
  // The target is straight above the centre. Since y grows downward that is three quarters of a
  // turn, and pointing the arrow also marks the record as placed.
  load.PointTo(QPoint(100, 0));
  EXPECT_EQ(record.placed, 1);
  EXPECT_DOUBLE_EQ(record.angle, 4.712388980384685);
}

TEST(LabelBoxes, MeasuredByTheFont) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(10);
  const QFontMetrics metrics(font);
  const GRect empty = LabelBox(metrics, QPoint(0, 0), QString());
  // Half the text width is taken on each side of the centre, so an odd width loses one pixel: 61
  // counts as 60. An empty text gets the width of "0", which leaves a box that can still be hit.
  EXPECT_EQ(empty.right - empty.left, metrics.horizontalAdvance(QStringLiteral("0")) / 2 * 2 + 8);
  const GRect fitted = FitLabelRect(metrics, QPoint(0, 0), QStringLiteral("Manivelle"));
  EXPECT_EQ(fitted.right - fitted.left, metrics.horizontalAdvance(QStringLiteral("Manivelle")) / 2 * 2 + 24);
  EXPECT_EQ(fitted.bottom - fitted.top, metrics.height() / 2 * 2 + 12);
}

}  // namespace
