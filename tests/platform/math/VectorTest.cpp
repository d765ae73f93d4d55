/*
 * Checks the vector helpers of the math library against values worked out by hand. Exact equality
 * is used where the result must come out exact, such as zero vectors and untouched inputs, and
 * Near is used where rounding enters. Transforms use row vectors, so a product like scale * move
 * applies scale first.
 */
#include <gtest/gtest.h>

#include "platform/math/MathFunctions.h"

#include "MathTestSupport.h"

namespace {

using math::Matrix;
using math::Vec2;
using math::Vec3;
using math::Vec4;
using mathtest::Near;

TEST(Vector, OperatorsWorkComponentWise)
{
    EXPECT_EQ((Vec3{1, 2, 3} + Vec3{10, 20, 30}), (Vec3{11, 22, 33}));
    EXPECT_EQ((Vec3{1, 2, 3} - Vec3{1, 1, 1}), (Vec3{0, 1, 2}));
    EXPECT_EQ((2.0f * Vec2{1, -2}), (Vec2{2, -4}));
    EXPECT_EQ((Vec4{2, 4, 6, 8} / 2.0f), (Vec4{1, 2, 3, 4}));
    EXPECT_EQ((-Vec3{1, -2, 3}), (Vec3{-1, 2, -3}));
}

TEST(Vector, LengthsDotsAndCross)
{
    EXPECT_FLOAT_EQ(math::Vec2Length({3, 4}), 5.0f);
    EXPECT_FLOAT_EQ(math::Vec3LengthSq({1, 2, 2}), 9.0f);
    EXPECT_FLOAT_EQ(math::Vec3Length({1, 2, 2}), 3.0f);
    EXPECT_FLOAT_EQ(math::Vec4Length({1, 1, 1, 1}), 2.0f);
    // 1*4 + 2*(-5) + 3*6 = 4 - 10 + 18 = 12.
    EXPECT_FLOAT_EQ(math::Vec3Dot({1, 2, 3}, {4, -5, 6}), 12.0f);
    EXPECT_FLOAT_EQ(math::Vec4Dot({1, 2, 3, 4}, {1, 1, 1, 1}), 10.0f);

    Vec3 cross;
    EXPECT_EQ(*math::Vec3Cross(&cross, {1, 0, 0}, {0, 1, 0}), (Vec3{0, 0, 1}));
    Vec3 a{1, 2, 3};
    // (1,2,3) x (4,5,6) = (2*6-3*5, 3*4-1*6, 1*5-2*4) = (-3,6,-3), which holds only if all inputs
    // are read before the output is written.
    math::Vec3Cross(&a, a, {4, 5, 6}); // aliasing the output
    EXPECT_EQ(a, (Vec3{-3, 6, -3}));
}

TEST(Vector, NormalizeGivesUnitLengthAndKeepsZeroAtZero)
{
    Vec3 v3;
    EXPECT_TRUE(Near(*math::Vec3Normalize(&v3, {0, 3, 4}), {0, 0.6f, 0.8f}));
    EXPECT_EQ(*math::Vec3Normalize(&v3, {0, 0, 0}), (Vec3{0, 0, 0}));
    // Starting at {5,5} shows that a zero input overwrites the output with zero, not NaN, rather
    // than leaving it as it was.
    Vec2 v2{5, 5};
    EXPECT_EQ(*math::Vec2Normalize(&v2, {0, 0}), (Vec2{0, 0}));
    Vec4 v4;
    EXPECT_EQ(*math::Vec4Normalize(&v4, {0, 0, 0, 0}), (Vec4{}));
    EXPECT_TRUE(Near(*math::Vec4Normalize(&v4, {2, 0, 0, 0}), {1, 0, 0, 0}));
}

TEST(Vector, LerpInterpolatesAndExtrapolates)
{
    Vec3 out;
    // Each lerp is a + t*(b - a): z is -4 + 0.25*8 = -2, and t = 2 runs past b.
    EXPECT_TRUE(Near(*math::Vec3Lerp(&out, {0, 10, -4}, {10, 20, 4}, 0.25f), {2.5f, 12.5f, -2}));
    EXPECT_TRUE(Near(*math::Vec3Lerp(&out, {0, 0, 0}, {1, 2, 3}, 2.0f), {2, 4, 6}));
    Vec2 out2;
    EXPECT_TRUE(Near(*math::Vec2Lerp(&out2, {1, 1}, {3, 5}, 0.5f), {2, 3}));
    Vec4 out4;
    EXPECT_TRUE(Near(*math::Vec4Lerp(&out4, {0, 0, 0, 0}, {4, 4, 4, 4}, 0.75f), {3, 3, 3, 3}));
}

// Transform uses w = 1, TransformNormal w = 0 (no translation), TransformCoord divides by w.
TEST(VectorTransform, PointsNormalsAndHomogeneousCoordinates)
{
    Matrix m, scale, move;
    math::MatrixScaling(&scale, 2, 2, 2);
    math::MatrixTranslation(&move, 1, 2, 3);
    m = scale * move;

    Vec4 v4;
    // (1,1,1) scaled to (2,2,2), then moved by (1,2,3), gives (3,4,5).
    EXPECT_TRUE(Near(*math::Vec3Transform(&v4, {1, 1, 1}, m), {3, 4, 5, 1}));
    EXPECT_TRUE(Near(*math::Vec4Transform(&v4, {1, 1, 1, 0}, m), {2, 2, 2, 0}));
    // The 2D point is taken as (1,1,0,1), so z becomes 0*2 + 3 = 3.
    EXPECT_TRUE(Near(*math::Vec2Transform(&v4, {1, 1}, m), {3, 4, 3, 1}));

    Vec3 v3;
    EXPECT_TRUE(Near(*math::Vec3TransformNormal(&v3, {1, 0, 0}, m), {2, 0, 0}));
    Vec2 v2;
    EXPECT_TRUE(Near(*math::Vec2TransformNormal(&v2, {0, 1}, m), {0, 2}));
    EXPECT_TRUE(Near(*math::Vec2TransformCoord(&v2, {1, 1}, m), {3, 4}));

    // A matrix that writes w = 2 halves the coordinates.
    Matrix homogeneous;
    homogeneous.m[3][3] = 2;
    // In the default matrix, which these tests treat as identity, w becomes m[3][3] = 2, so
    // (4,6,8) divides to (2,3,4).
    EXPECT_TRUE(Near(*math::Vec3TransformCoord(&v3, {4, 6, 8}, homogeneous), {2, 3, 4}));
}

TEST(VectorTransform, CoordWithZeroWStaysFinite)
{
    Matrix zeroW;
    zeroW.m[3][3] = 0;
    Vec3 out;
    math::Vec3TransformCoord(&out, {1, 2, 3}, zeroW);
    // With w equal to zero, the coordinates come back undivided rather than infinite.
    EXPECT_EQ(out, (Vec3{1, 2, 3}));
    Vec2 out2;
    math::Vec2TransformCoord(&out2, {1, 2}, zeroW);
    EXPECT_EQ(out2, (Vec2{1, 2}));
}

TEST(VectorTransform, OutputMayAliasTheInput)
{
    Matrix rotate;
    math::MatrixRotationZ(&rotate, math::kPi / 2);
    Vec3 v{1, 0, 0};
    math::Vec3TransformCoord(&v, v, rotate);
    EXPECT_TRUE(Near(v, {0, 1, 0}));
    Vec4 w{1, 0, 0, 1};
    math::Vec4Transform(&w, w, rotate);
    EXPECT_TRUE(Near(w, {0, 1, 0, 1}));
}

TEST(Angles, DegreesToRadians)
{
    EXPECT_FLOAT_EQ(math::ToRadian(180.0f), math::kPi);
    EXPECT_FLOAT_EQ(math::ToRadian(-90.0f), -math::kPi / 2);
}

TEST(Angles, AClockUsedAsAnAngleKeepsItsFrameStepsAfterAMonth)
{
    // Angles within a turn come back as they were, the sign kept.
    for (const float angle : {0.0f, 1.5f, -3.0f, 6.28f})
        EXPECT_EQ(math::AngleWithinTurn(angle), angle);

    // A month of seconds as an angle: one float apart is a quarter of a
    // second there, while the angle within a turn still moves by 10 ms.
    const double month = 30.0 * 24.0 * 3600.0;
    // A month is 2,592,000 s, between 2^21 and 2^22, so floats there are 0.25 apart.
    for (int step = 1; step <= 20; ++step) {
        const double before = month + (step - 1) * 0.01;
        const float turned = math::AngleWithinTurn(before + 0.01) - math::AngleWithinTurn(before);
        // The remainder by a full turn stops a step that crosses the wrap point from counting as a
        // jump of nearly a turn.
        EXPECT_NEAR(std::remainder(turned, 2.0 * math::kPi), 0.01, 1e-5) << step;
        // The sines match only if the reduced angle differs from the input by whole turns.
        EXPECT_NEAR(std::sin(math::AngleWithinTurn(before)), std::sin(before), 1e-5) << step;
    }
}

} // namespace
