// Real Math, Real Bezier and Random.
#include <cmath>

#include "doc_fixture.h"

namespace {

using doctest::P;
using qxh::toReal;

// Double-precision pi, used for the expected angles and the quarter-circle length.
constexpr double kPi = 3.14159265358979323846;

struct RealMath : doctest::DocTest {};

TEST_F(RealMath, InterpolationWeighsTheFirstArgument) {
    struct Case {
        double ah, av, bh, bv, w, h, v;
    };
    // First row: with a=(0,0), b=(10,20) and w=0.25, h = 0·0.25 + 10·0.75 = 7.5 and v = 20·0.75 =
    // 15. With w=1 the result is a, and with w=0 it is b.
    const Case cases[] = {
        {0, 0, 10, 20, 0.25, 7.5, 15},  // a*w + b*(1-w)
        {0, 0, 10, 20, 1, 0, 0},
        {0, 0, 10, 20, 0, 10, 20},
        {4, -8, 0, 0, 0.5, 2, -4},
    };
    for (const Case& c : cases) {
        AIRealPoint a = P(c.ah, c.av), b = P(c.bh, c.bv), out{};
        math->AIRealPointInterpolate(&a, &b, toReal(c.w), &out);
        EXPECT_EQ(out.h, toReal(c.h)) << c.w;
        EXPECT_EQ(out.v, toReal(c.v)) << c.w;
        // The scalar call uses the same weighting as the point call.
        EXPECT_EQ(math->AIRealInterpolate(toReal(c.ah), toReal(c.bh), toReal(c.w)), toReal(c.h));
    }
    // The handle-at-one-third call: (far anchor, own anchor, single-precision 1/3).
    AIRealPoint far = P(3, 0), own = P(0, 0), out{};
    // Here h = 3·(1/3) + 0·(2/3) ≈ 1. The check is EXPECT_NEAR because the single-precision third
    // is not exact.
    math->AIRealPointInterpolate(&far, &own, toReal(0.3333333432674408), &out);
    EXPECT_NEAR(out.h, 1, 1e-6);
}

TEST_F(RealMath, AngleRangeAndEdges) {
    struct Case {
        AIRealPoint a, b;
        double angle;
    };
    const Case cases[] = {
        {P(0, 0), P(1, 0), 0},
        {P(0, 0), P(0, 1), kPi / 2},
        {P(0, 0), P(0, -1), -kPi / 2},
        {P(0, 0), P(-1, 0), kPi},
        {P(0, 0), P(-1, -0.0), kPi},  // atan2 would give -pi here
        {P(0, 0.0), P(-2, -0.0), kPi},
        {P(1, 1), P(0, 0), -3 * kPi / 4},
        {P(5, 5), P(5, 5), 0},  // equal points
    };
    // The angle is that of b − a, kept in (−π, π]. A −0.0 vertical difference still gives π rather
    // than −π, equal points give 0, and (1,1)→(0,0) is the difference (−1,−1), giving −3π/4.
    for (const Case& c : cases)
        EXPECT_EQ(math->AIRealPointAngle(&c.a, &c.b), toReal(c.angle)) << c.b.h << "," << c.b.v;
}

TEST_F(RealMath, DistancesAndTolerances) {
    AIRealPoint a = P(0, 0), b = P(3, 4), c = P(3, 4);
    // The 3-4-5 triangle gives an exact length of 5.
    EXPECT_EQ(math->AIRealPointLength(&a, &b), 5);
    // The tolerance is inclusive: a distance of exactly 5 against 5 counts as close, while 4.999
    // does not.
    EXPECT_EQ(math->AIRealPointClose(&a, &b, 5), 1);  // distance <= tol
    EXPECT_EQ(math->AIRealPointClose(&a, &b, toReal(4.999)), 0);
    EXPECT_EQ(math->AIRealPointEqual(&b, &c), 1);
    c.v = toReal(4.0001);
    // Point equality is exact, so 4 versus 4.0001 is unequal.
    EXPECT_EQ(math->AIRealPointEqual(&b, &c), 0);  // exact
    // |1 − 1.5| = 0.5, which is within a tolerance of 0.5 but not of 0.499.
    EXPECT_EQ(math->AIRealClose(1, toReal(1.5), toReal(0.5)), 1);
    EXPECT_EQ(math->AIRealClose(1, toReal(1.5), toReal(0.499)), 0);
    AIRealPoint sum{}, diff{}, vec{};
    math->AIRealPointAdd(&a, &b, &sum);
    // (0,0) − (3,4) = (−3,−4), hence diff.v is −4.
    math->AIRealPointSubtract(&a, &b, &diff);  // a - b
    EXPECT_EQ(sum.h, 3);
    EXPECT_EQ(diff.v, -4);
    // Length 2 at angle π/2 gives the vector (0, 2), up to rounding in cos/sin.
    math->AIRealPointLengthAngle(2, toReal(kPi / 2), &vec);
    EXPECT_NEAR(vec.h, 0, 1e-6);
    EXPECT_NEAR(vec.v, 2, 1e-6);
}

TEST_F(RealMath, MultiplesRoundHalvesAwayFromZero) {
    struct Case {
        double value, step;
        int round;
        double result;
    };
    // With round=1, halves go away from zero (2.5→3, −2.5→−3). With round=0, values go toward zero
    // (2.7→2, −2.7→−2). For step 2, 7/2 = 3.5 rounds to 4, giving 8. For 0.74 with step 0.5 and no
    // rounding, 1.48 becomes 1, giving 0.5. A step of 0 leaves the value unchanged.
    const Case cases[] = {
        {2.5, 1, 1, 3},   {-2.5, 1, 1, -3}, {2.4, 1, 1, 2},     {-2.6, 1, 1, -3},
        {2.7, 1, 0, 2},   {-2.7, 1, 0, -2}, {7, 2, 1, 8},       {-7, 2, 1, -8},
        {0.75, 0.5, 1, 1}, {0.74, 0.5, 0, 0.5}, {3.25, 0, 1, 3.25},  // no step: unchanged
    };
    for (const Case& c : cases)
        EXPECT_EQ(math->AIRealMultiple(toReal(c.value), toReal(c.step), AIBoolean(c.round)), toReal(c.result))
            << c.value << " step " << c.step << " round " << c.round;
}

TEST_F(RealMath, Matrices) {
    // The matrix is prefilled with 9s so SetIdentity must overwrite every field that is checked.
    AIRealMatrix id{9, 9, 9, 9, 9, 9};
    math->AIRealMatrixSetIdentity(&id);
    EXPECT_EQ(id.a, 1);
    EXPECT_EQ(id.b, 0);
    EXPECT_EQ(id.d, 1);
    EXPECT_EQ(id.tx, 0);

    // Scale 2 then move by (10, 20); the inverse takes points back.
    AIRealMatrix m{2, 0, 0, 2, 10, 20};
    AIRealPoint p = P(1, 3), q{}, back{};
    // (1,3) scaled by 2 is (2,6), and moving by (10,20) gives (12,26).
    math->AIRealMatrixXformPoint(&m, &p, &q);
    EXPECT_EQ(q.h, 12);
    EXPECT_EQ(q.v, 26);
    AIRealMatrix inv = m;
    ASSERT_EQ(math->AIRealMatrixInvert(&inv), kNoErr);
    math->AIRealMatrixXformPoint(&inv, &q, &back);
    EXPECT_EQ(back.h, 1);
    EXPECT_EQ(back.v, 3);

    // A shear inverted and concatenated gives the identity.
    AIRealMatrix s{1, 0, 1, 1, 5, 0}, si = s, prod{};
    ASSERT_EQ(math->AIRealMatrixInvert(&si), kNoErr);
    math->AIRealMatrixConcat(&s, &si, &prod);
    EXPECT_EQ(prod.a, 1);
    EXPECT_EQ(prod.c, 0);
    EXPECT_EQ(prod.tx, 0);

    // Concat: the first matrix applies first.
    AIRealMatrix move{1, 0, 0, 1, 10, 0}, scale{2, 0, 0, 2, 0, 0}, both{};
    // Move first, then scale: (1,0) goes to (11,0) and then to (22,0). The opposite order would
    // give 12.
    math->AIRealMatrixConcat(&move, &scale, &both);
    AIRealPoint one = P(1, 0);
    math->AIRealMatrixXformPoint(&both, &one, &q);
    EXPECT_EQ(q.h, 22);

    // The rows (1,2) and (2,4) are proportional, so the determinant is 1·4 − 2·2 = 0.
    AIRealMatrix singular{1, 2, 2, 4, 7, 8};
    EXPECT_EQ(math->AIRealMatrixIsSingular(&singular), 1);
    EXPECT_EQ(math->AIRealMatrixIsSingular(&m), 0);
    // A refused inversion must leave the matrix as it was.
    const AIRealMatrix before = singular;
    EXPECT_NE(math->AIRealMatrixInvert(&singular), kNoErr);
    EXPECT_EQ(singular.a, before.a);
    EXPECT_EQ(singular.tx, before.tx);
    EXPECT_EQ(singular.ty, before.ty);
}

TEST_F(RealMath, AFailedCallWritesNothing) {
    // failAlways makes every call to these functions fail. The void interpolate call leaves out as
    // it was, yet the call is still counted in the log that SetUp enabled.
    qxh::watch().faults.failAlways("Math.AIRealPointInterpolate");
    qxh::watch().faults.failAlways("Math.AIRealMatrixInvert");
    AIRealPoint a = P(0, 0), b = P(10, 0), out = P(-1, -1);
    math->AIRealPointInterpolate(&a, &b, toReal(0.5), &out);
    EXPECT_EQ(out.h, -1);
    AIRealMatrix m{2, 0, 0, 2, 0, 0};
    EXPECT_EQ(math->AIRealMatrixInvert(&m), kFaultInjectedErr);
    EXPECT_EQ(m.a, 2);
    EXPECT_EQ(qxh::watch().countCalls("Math.AIRealPointInterpolate"), 1);
}

// ---- Bezier ------------------------------------------------------------------
struct RealBezier : doctest::DocTest {
    // Length of a polyline through many points of the curve.
    static double sampled(const AIRealBezier& b) {
        // These are the cubic Bernstein weights for s = 1 − t.
        auto at = [&](double t) {
            double s = 1 - t;
            double k0 = s * s * s, k1 = 3 * s * s * t, k2 = 3 * s * t * t, k3 = t * t * t;
            return std::pair<double, double>(k0 * b.p0.h + k1 * b.p1.h + k2 * b.p2.h + k3 * b.p3.h,
                                             k0 * b.p0.v + k1 * b.p1.v + k2 * b.p2.v + k3 * b.p3.v);
        };
        double len = 0;
        auto prev = at(0);
        // The curve is split into 20000 chords. A polyline slightly underestimates the arc, which
        // the 2e-3 tolerance below absorbs.
        for (int k = 1; k <= 20000; ++k) {
            auto cur = at(k / 20000.0);
            len += std::hypot(cur.first - prev.first, cur.second - prev.second);
            prev = cur;
        }
        return len;
    }
};

TEST_F(RealBezier, DivideSharesTheSplitPoint) {
    const AIRealBezier line{P(0, 0), P(1, 0), P(2, 0), P(3, 0)};
    AIRealBezier a{}, b{};
    // Evenly spaced collinear control points make the split at 0.5 land exactly on halves, such as
    // 0.5, 1 and 1.5 for the first piece.
    bezier->AIRealBezierDivide(&line, toReal(0.5), &a, &b);
    EXPECT_EQ(a.p0.h, 0);
    EXPECT_EQ(a.p1.h, toReal(0.5));
    EXPECT_EQ(a.p2.h, 1);
    EXPECT_EQ(a.p3.h, toReal(1.5));
    EXPECT_EQ(b.p0.h, a.p3.h);
    EXPECT_EQ(b.p1.h, 2);
    EXPECT_EQ(b.p2.h, toReal(2.5));
    EXPECT_EQ(b.p3.h, 3);

    const AIRealBezier arc{P(0, 0), P(0, 10), P(10, 10), P(10, 0)};
    bezier->AIRealBezierDivide(&arc, toReal(0.25), &a, &b);
    EXPECT_EQ(a.p3.h, b.p0.h);
    EXPECT_EQ(a.p3.v, b.p0.v);
    // With control v values 0, 10, 10, 0: 3s²t·10 + 3st²·10 = 30st. At t = 0.25 this is 5.625.
    EXPECT_NEAR(a.p3.v, 30 * 0.25 * 0.75, 1e-5);  // y(t) = 30 t (1 - t)
}

TEST_F(RealBezier, Lengths) {
    // The flatness is given as the single-precision value nearest 0.001.
    const AIReal flat = toReal(0.0010000000474974513);
    const AIRealBezier line{P(0, 0), P(1, 0), P(2, 0), P(3, 0)};
    EXPECT_EQ(bezier->AIRealBezierLength(&line, flat), 3);  // straight: exactly the chord
    const AIRealBezier dot{P(4, 4), P(4, 4), P(4, 4), P(4, 4)};
    EXPECT_EQ(bezier->AIRealBezierLength(&dot, flat), 0);
    // A degenerate curve has length 0 even with zero flatness.
    EXPECT_EQ(bezier->AIRealBezierLength(&dot, 0), 0);

    // Curves: within the flatness of a finely sampled length.
    const double k = 0.5522847498 * 10;  // quarter circle of radius 10
    const AIRealBezier cases[] = {
        {P(10, 0), P(10, k), P(k, 10), P(0, 10)},
        {P(0, 0), P(0, 10), P(10, 10), P(10, 0)},
        {P(0, 0), P(2, 0), P(-1, 0), P(1, 0)},  // on the chord's line but running past its ends
    };
    for (const AIRealBezier& b : cases) EXPECT_NEAR(bezier->AIRealBezierLength(&b, flat), sampled(b), 2e-3);
    // A quarter of a circle of radius 10 has length 2π·10/4 = 5π, about 15.708.
    EXPECT_NEAR(bezier->AIRealBezierLength(&cases[0], flat), kPi * 5, 5e-3);
}

// The values must stay in [0, 1). Restarting the session restarts the sequence, so the same five
// values repeat, and SetRndSeed(42) likewise repeats its first value.
TEST_F(RealMath, RandomIsRepeatable) {
    std::vector<double> first;
    for (int k = 0; k < 5; ++k) {
        AIReal r = random->FloatRnd();
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 1);
        first.push_back(r);
    }
    qxh::startSession(qxh::buildVersion());
    // The suite pointer is fetched again from the restarted session before use.
    random = doctest::offered<AIRandomSuite>(kAIRandomSuite);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(random->FloatRnd(), first[size_t(k)]);
    random->SetRndSeed(42);
    AIReal a = random->FloatRnd();
    random->SetRndSeed(42);
    EXPECT_EQ(random->FloatRnd(), a);
}

}  // namespace
