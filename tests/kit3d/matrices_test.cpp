// Matrices: the three combine modes, rotation about an axis of any length, and joints that
// stay rotations however often they are turned.
#include <cmath>

#include "kit3d_fixture.h"

using machine::kit3d::kit;
using machine::kit3d::transform_point;
using machine::kit3d::Vec3;

namespace {

Vec3 apply(Matrix m, Vec3 p) { return transform_point(*kit().matrices.get(int32_t(m)), p); }

void expect_near(Vec3 got, Vec3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-4);
    EXPECT_NEAR(got.y, want.y, 1e-4);
    EXPECT_NEAR(got.z, want.z, 1e-4);
}

}  // namespace

using MatrixTest = Kit3dTest;

TEST_F(MatrixTest, CombineModesComposeInTheirOrder) {
    // A translation by (1, 0, 0) combined with a quarter turn about z. Before: the turn acts
    // first, so (1, 0, 0) turns to (0, 1, 0) and then moves to (1, 1, 0). After: the move
    // acts first, to (2, 0, 0), and the turn takes it to (0, 2, 0). Replace: the turn alone.
    struct Case {
        int mode;
        Vec3 want;
    } cases[] = {{combine_before, {1, 1, 0}}, {combine_after, {0, 2, 0}}, {combine_replace, {0, 1, 0}}};
    for (const Case& c : cases) {
        Matrix m = create_matrix();
        translate_matrix(m, fx(1), 0, 0, combine_replace);
        rotate_matrix(m, 0, 0, fx(1), fx(90), c.mode);
        SCOPED_TRACE(c.mode);
        expect_near(apply(m, {1, 0, 0}), c.want);
    }
}

TEST_F(MatrixTest, RotationAxisNeedNotBeOfUnitLength) {
    Matrix unit = create_matrix(), long_axis = create_matrix();
    rotate_matrix(unit, fx(1), fx(1), 0, fx(40), combine_replace);
    rotate_matrix(long_axis, fx(7), fx(7), 0, fx(40), combine_replace);
    Vec3 p{0.3f, -1.2f, 2.0f};
    expect_near(apply(long_axis, p), apply(unit, p));
    // A turn keeps lengths.
    Vec3 q = apply(long_axis, p);
    EXPECT_NEAR(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z), std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 1e-4);
}

TEST_F(MatrixTest, DestroyedMatrixIgnoresOperations) {
    Matrix m = create_matrix();
    destroy_matrix(m);
    translate_matrix(m, fx(1), 0, 0, combine_replace);
    EXPECT_EQ(kit().matrices.get(int32_t(m)), nullptr);
    EXPECT_EQ(kit().matrices.get(0), nullptr);
}

TEST_F(MatrixTest, JointTurnedForMinutesStaysARotation) {
    Shape shape = shape_from_script("clumpbegin\nvertex 1 0 0\nvertex 0 1 0\nvertex 0 0 1\ntriangle 1 2 3\nclumpend\n");
    ASSERT_NE(shape, Shape::none);
    Matrix turn = create_matrix();
    // Ten minutes at 70 frames a second of two awkward turns a frame.
    for (int frame = 0; frame < 42000; ++frame) {
        rotate_matrix(turn, fx(1), 0, 0, 87381, combine_replace);  // 1.3333 degrees
        transform_shape_joint(shape, turn, combine_after);
        rotate_matrix(turn, 0, fx(1), 0, -40000, combine_replace);
        transform_shape_joint(shape, turn, combine_after);
    }
    Matrix joint = create_matrix();
    get_shape_joint_transform(shape, joint);
    const auto& m = kit().matrices.get(int32_t(joint))->m;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            double d = m[0][a] * m[0][b] + m[1][a] * m[1][b] + m[2][a] * m[2][b];
            EXPECT_NEAR(d, a == b ? 1.0 : 0.0, 1e-9) << a << "," << b;
        }
}
