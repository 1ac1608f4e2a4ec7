// The pure suites: Real Math, Real Bezier and Random. Everything is computed
// in double from the values as they arrive and rounded once into AIReal.
// Functions that answer directly answer 0 (or write nothing) when their gate
// fails.
#include <cmath>
#include <cstdint>

#include "host/document/DocInternal.h"

namespace qxh {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Each coordinate is narrowed once through toReal, so callers keep full double precision until the
// result is written.
void put(AIRealPoint* out, double h, double v) {
    out->h = toReal(h);
    out->v = toReal(v);
}

// ---- Real Math ---------------------------------------------------------------
AIBoolean AIRealPointEqual(const AIRealPoint* a, const AIRealPoint* b) {
    if (gate("Math.AIRealPointEqual") || !a || !b) return 0;
    // The comparison is exact with no tolerance; points that differ only by rounding count as
    // unequal.
    return a->h == b->h && a->v == b->v;
}

AIBoolean AIRealPointClose(const AIRealPoint* a, const AIRealPoint* b, AIReal tol) {
    if (gate("Math.AIRealPointClose") || !a || !b) return 0;
    // The tolerance is inclusive: a distance exactly equal to tol counts as close.
    return std::hypot(double(a->h) - double(b->h), double(a->v) - double(b->v)) <= double(tol);
}

AIBoolean AIRealClose(AIReal a, AIReal b, AIReal tol) {
    if (gate("Math.AIRealClose")) return 0;
    return std::fabs(double(a) - double(b)) <= double(tol);
}

AIReal AIRealPointAngle(const AIRealPoint* a, const AIRealPoint* b) {
    if (gate("Math.AIRealPointAngle") || !a || !b) return 0;
    // Equal points have no direction, so they answer 0 instead of whatever atan2(0, 0) would give.
    if (a->h == b->h && a->v == b->v) return 0;
    double angle = std::atan2(double(b->v) - double(a->v), double(b->h) - double(a->h));
    // atan2 can give -pi when the vertical difference is -0 and the horizontal one is negative;
    // folding that to pi keeps the result in (-pi, pi].
    if (angle <= -kPi) angle = kPi;  // the range is (-pi, pi]
    return toReal(angle);
}

AIReal AIRealPointLength(const AIRealPoint* a, const AIRealPoint* b) {
    if (gate("Math.AIRealPointLength") || !a || !b) return 0;
    return toReal(std::hypot(double(b->h) - double(a->h), double(b->v) - double(a->v)));
}

void AIRealPointInterpolate(const AIRealPoint* a, const AIRealPoint* b, AIReal w, AIRealPoint* out) {
    if (gate("Math.AIRealPointInterpolate") || !a || !b || !out) return;
    const double t = double(w);
    // The weight goes to `a`: w = 1 gives a and w = 0 gives b. For example, a.h = 0, b.h = 8 and w
    // = 0.25 give 0 * 0.25 + 8 * 0.75 = 6.
    put(out, double(a->h) * t + double(b->h) * (1 - t), double(a->v) * t + double(b->v) * (1 - t));
}

AIReal AIRealInterpolate(AIReal a, AIReal b, AIReal w) {
    if (gate("Math.AIRealInterpolate")) return 0;
    const double t = double(w);
    return toReal(double(a) * t + double(b) * (1 - t));
}

void AIRealPointAdd(const AIRealPoint* a, const AIRealPoint* b, AIRealPoint* out) {
    if (gate("Math.AIRealPointAdd") || !a || !b || !out) return;
    put(out, double(a->h) + double(b->h), double(a->v) + double(b->v));
}

void AIRealPointSubtract(const AIRealPoint* a, const AIRealPoint* b, AIRealPoint* out) {
    if (gate("Math.AIRealPointSubtract") || !a || !b || !out) return;
    put(out, double(a->h) - double(b->h), double(a->v) - double(b->v));
}

void AIRealPointLengthAngle(AIReal length, AIReal angle, AIRealPoint* out) {
    if (gate("Math.AIRealPointLengthAngle") || !out) return;
    // The angle is in radians, so length 2 and angle pi/2 give roughly (0, 2).
    put(out, double(length) * std::cos(double(angle)), double(length) * std::sin(double(angle)));
}

AIReal AIRealMultiple(AIReal value, AIReal step, AIBoolean round) {
    if (gate("Math.AIRealMultiple")) return 0;
    // A zero step would divide by zero below, so the value passes through unchanged.
    if (step == 0) return value;  // no multiple to round to
    // For value 7 and step 2, q is 3.5; rounding gives 4 * 2 = 8 and truncating gives 3 * 2 = 6.
    // For -7, the results are -8 and -6.
    const double q = double(value) / double(step);
    // std::round takes halves away from zero
    return toReal((round ? std::round(q) : std::trunc(q)) * double(step));
}

void AIRealMatrixSetIdentity(AIRealMatrix* m) {
    if (gate("Math.AIRealMatrixSetIdentity") || !m) return;
    *m = AIRealMatrix{1, 0, 0, 1, 0, 0};
}

// Only the linear part decides singularity; the translation does not enter the determinant.
double determinant(const AIRealMatrix& m) {
    return double(m.a) * double(m.d) - double(m.b) * double(m.c);
}

ai::int16 AIRealMatrixIsSingular(const AIRealMatrix* m) {
    if (gate("Math.AIRealMatrixIsSingular") || !m) return 0;
    // The test is for exact zero, so a nearly singular matrix is reported as invertible.
    return determinant(*m) == 0 ? 1 : 0;
}

AIErr AIRealMatrixInvert(AIRealMatrix* m) {
    if (ASErr e = gate("Math.AIRealMatrixInvert")) return e;
    if (!m) return kBadParameterErr;
    const double det = determinant(*m);
    // On a singular matrix the error is returned and *m is left untouched.
    if (det == 0) return kBadParameterErr;
    // The inputs are copied before *m is overwritten. For example, a = d = 2 and tx = 4 give det =
    // 4, a' = d' = 0.5 and tx' = (0 - 2 * 4) / 4 = -2, the inverse of h -> 2h + 4.
    const double a = m->a, b = m->b, c = m->c, d = m->d, tx = m->tx, ty = m->ty;
    *m = AIRealMatrix{toReal(d / det),  toReal(-b / det), toReal(-c / det), toReal(a / det),
                      toReal((c * ty - d * tx) / det), toReal((b * tx - a * ty) / det)};
    return kNoErr;
}

// `x` first, then `y`; out may be either.
void AIRealMatrixConcat(const AIRealMatrix* x, const AIRealMatrix* y, AIRealMatrix* out) {
    if (gate("Math.AIRealMatrixConcat") || !x || !y || !out) return;
    // All inputs are copied first so that `out` may alias `x` or `y`. For example, x translating
    // by (1, 0) and y scaling by 2 give tx = 2, which maps h = 0 to 1 and then to 2.
    const double xa = x->a, xb = x->b, xc = x->c, xd = x->d, xtx = x->tx, xty = x->ty;
    const double ya = y->a, yb = y->b, yc = y->c, yd = y->d, ytx = y->tx, yty = y->ty;
    *out = AIRealMatrix{toReal(ya * xa + yc * xb),         toReal(yb * xa + yd * xb),
                        toReal(ya * xc + yc * xd),         toReal(yb * xc + yd * xd),
                        toReal(ya * xtx + yc * xty + ytx), toReal(yb * xtx + yd * xty + yty)};
}

void AIRealMatrixXformPoint(const AIRealMatrix* m, const AIRealPoint* p, AIRealPoint* out) {
    if (gate("Math.AIRealMatrixXformPoint") || !m || !p || !out) return;
    const double x = p->h, y = p->v;
    // Points are row vectors: h' = a·h + c·v + tx and v' = b·h + d·v + ty.
    put(out, double(m->a) * x + double(m->c) * y + double(m->tx),
        double(m->b) * x + double(m->d) * y + double(m->ty));
}

// ---- Real Bezier -------------------------------------------------------------
struct Cubic {
    Pt p0, p1, p2, p3;
};

Cubic cubicFromAI(const AIRealBezier& b) {
    return Cubic{fromAI(b.p0), fromAI(b.p1), fromAI(b.p2), fromAI(b.p3)};
}

AIRealBezier cubicToAI(const Cubic& c) {
    return AIRealBezier{toAI(c.p0), toAI(c.p1), toAI(c.p2), toAI(c.p3)};
}

Pt lerp(const Pt& a, const Pt& b, double t) { return Pt{a.h + (b.h - a.h) * t, a.v + (b.v - a.v) * t}; }

// de Casteljau at t; the halves share the split point.
void divide(const Cubic& c, double t, Cubic& first, Cubic& second) {
    Pt q0 = lerp(c.p0, c.p1, t), q1 = lerp(c.p1, c.p2, t), q2 = lerp(c.p2, c.p3, t);
    Pt r0 = lerp(q0, q1, t), r1 = lerp(q1, q2, t);
    Pt s = lerp(r0, r1, t);
    first = Cubic{c.p0, q0, r0, s};
    second = Cubic{s, r1, q2, c.p3};
}

double distance(const Pt& a, const Pt& b) { return std::hypot(b.h - a.h, b.v - a.v); }

// Distance from p to the chord a-b (a segment, so that controls beyond the
// ends count as far away).
double chordDistance(const Pt& p, const Pt& a, const Pt& b) {
    const double dh = b.h - a.h, dv = b.v - a.v;
    const double len2 = dh * dh + dv * dv;
    // When p0 and p3 coincide, the chord is a point, and the distance to that point is used.
    if (len2 == 0) return distance(p, a);
    double t = ((p.h - a.h) * dh + (p.v - a.v) * dv) / len2;
    // Clamping t to [0, 1] measures to the segment instead of the infinite line.
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return distance(p, Pt{a.h + t * dh, a.v + t * dv});
}

constexpr int kMaxLengthLevels = 16;

double length(const Cubic& c, double flatness, int level) {
    // Halving stops once both controls lie within `flatness` of the chord or after 16 levels. This
    // caps the work at 2^16 pieces, a cap that a zero or negative flatness reaches on any curve
    // whose controls are off the chord.
    if (level < kMaxLengthLevels &&
        (chordDistance(c.p1, c.p0, c.p3) > flatness || chordDistance(c.p2, c.p0, c.p3) > flatness)) {
        Cubic a, b;
        divide(c, 0.5, a, b);
        return length(a, flatness, level + 1) + length(b, flatness, level + 1);
    }
    // Each flat enough piece counts as its chord, so the sum never exceeds the true arc length.
    return distance(c.p0, c.p3);
}

void AIRealBezierDivide(const AIRealBezier* b, AIReal t, AIRealBezier* first, AIRealBezier* second) {
    // Either output may be null, and each half is written only when its pointer is given.
    if (gate("Bezier.AIRealBezierDivide") || !b) return;
    Cubic f, s;
    divide(cubicFromAI(*b), double(t), f, s);
    if (first) *first = cubicToAI(f);
    if (second) *second = cubicToAI(s);
}

AIReal AIRealBezierLength(const AIRealBezier* b, AIReal flatness) {
    if (gate("Bezier.AIRealBezierLength") || !b) return 0;
    return toReal(length(cubicFromAI(*b), double(flatness), 0));
}

// ---- Random ------------------------------------------------------------------
// A fixed generator (splitmix64) so that every session gives the same numbers.
std::uint64_t gRandomState = 1;

AIReal FloatRnd() {
    if (gate("Random.FloatRnd")) return 0;
    // The state advances by a fixed increment per call, so the sequence depends only on the seed
    // and the number of calls.
    std::uint64_t z = (gRandomState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits times 2^-53 give a double in [0, 1), which toReal then narrows.
    const AIReal r = toReal(double(z >> 11) * 0x1.0p-53);  // [0, 1)
    // Narrowing to AIReal can round a value just below 1 up to 1; nextafter replaces that with the
    // largest AIReal below 1.
    return r < 1 ? r : std::nextafter(AIReal(1), AIReal(0));  // float rounding may reach 1
}

void SetRndSeed(ai::int32 seed) {
    if (gate("Random.SetRndSeed")) return;
    // The seed goes through uint32 so that a negative seed is not sign-extended: -1 becomes
    // 4294967295.
    gRandomState = std::uint64_t(std::uint32_t(seed));
}

}  // namespace

// This restores the start-up state of 1, so the same numbers follow as in a new session.
void resetRandom() { gRandomState = 1; }

// Aggregate initialisation is positional, so the order of these functions must match the field
// order of the suite struct.
const AIRealMathSuite kRealMathSuite = {
    AIRealPointEqual,      AIRealPointClose,       AIRealClose,        AIRealPointAngle,
    AIRealPointLength,     AIRealPointInterpolate, AIRealInterpolate,  AIRealPointAdd,
    AIRealPointSubtract,   AIRealPointLengthAngle, AIRealMultiple,     AIRealMatrixSetIdentity,
    AIRealMatrixIsSingular, AIRealMatrixInvert,    AIRealMatrixConcat, AIRealMatrixXformPoint,
};

const AIRealBezierSuite kRealBezierSuite = {AIRealBezierDivide, AIRealBezierLength};

const AIRandomSuite kRandomSuite = {FloatRnd, SetRndSeed};

}  // namespace qxh
