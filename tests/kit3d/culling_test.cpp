// Back faces: a flat polygon is culled whole by its normal; a bent one (its corners off its
// plane by more than a thousandth of its size, as read or once its vertices move) triangle by
// triangle, so that a triangle facing the camera is drawn while the polygon faces away.
#include <cstdio>
#include <string>

#include "kit3d_fixture.h"

using machine::kit3d::kit;

namespace {

std::string quad_script(const double corners[4][3]) {
    std::string script = "clumpbegin\nsurface 1 0 0\ncolor 1 1 1\n";
    char line[128];
    for (int i = 0; i < 4; ++i) {
        std::snprintf(line, sizeof line, "vertex %.6f %.6f %.6f\n", corners[i][0], corners[i][1], corners[i][2]);
        script += line;
    }
    return script + "quad 1 2 3 4\nclumpend\n";
}

bool bent(Shape shape) { return kit().shapes.get(int32_t(shape))->polygons.at(0).bent; }

}  // namespace

using CullingTest = Kit3dTest;

TEST_F(CullingTest, APolygonIsBentWhenACornerLeavesItsPlaneByAThousandthOfItsSize) {
    // A unit square (2 across its diagonal) with its last corner lifted.
    struct Case {
        double lift;
        bool bent;
    } cases[] = {{0, false}, {0.001, false}, {0.01, true}, {-0.05, true}};
    for (const Case& c : cases) {
        const double corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, c.lift}};
        Shape shape = shape_from_script(quad_script(corners));
        ASSERT_NE(shape, Shape::none);
        EXPECT_EQ(bent(shape), c.bent) << "lifted by " << c.lift;
        destroy_shape(shape);
    }
    // Moving the vertices judges the polygon again: lifted, then laid flat.
    const double flat[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    Shape shape = shape_from_script(quad_script(flat));
    int32_t number[1] = {3};
    FixedReal lifted[1][3] = {{fx(1), fx(1), fx(0.25)}}, back[1][3] = {{fx(1), fx(1), 0}};
    set_vertex_positions(shape, 1, number, lifted);
    EXPECT_TRUE(bent(shape));
    set_vertex_positions(shape, 1, number, back);
    EXPECT_FALSE(bent(shape));
}

// From z = +8 looking along -z: the quad's first triangle (corners 1, 2, 3) lies flat in the
// plane z = 0 facing the camera, a thin one below the x axis; its second (1, 3, 4) is folded
// far back and down, facing away and larger, so that the quad as a whole faces away.
TEST_F(CullingTest, ABentPolygonFacingAwayStillDrawsItsTriangleThatFacesTheCamera) {
    open_3d_kit("DOS");
    Camera camera = show_like_camera();
    move_camera(camera, 0, 0, fx(-8.0));
    struct Case {
        const char* what;
        double corners[4][3];
        bool near_triangle_drawn;
    } cases[] = {
        {"bent", {{-1, 0, 0}, {0, -0.3, 0}, {1, 0, 0}, {0, -2, -1}}, true},
        // The same outline laid flat (corner 4 in the plane z = 0): its first triangle would
        // face the camera, yet a flat polygon is culled whole by its normal, which faces away.
        {"flat", {{-1, 0, 0}, {0, -0.3, 0}, {1, 0, 0}, {0, -1.8, 0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shape shape = shape_from_script(quad_script(c.corners));
        ASSERT_NE(shape, Shape::none);
        Scene scene = create_scene();
        add_shape_to_scene(scene, shape);
        const uint8_t* picture = render_over_black(camera, scene);
        // x = 160 + 100 x / d, y = 100 - 666.7 y / d at distance d: the near triangle spans
        // (60, 100), (160, 125) and (260, 100); (160, 160) lies on the other one alone.
        EXPECT_EQ(picture[110 * camera_picture_pitch + 160] != 0, c.near_triangle_drawn);
        EXPECT_EQ(picture[160 * camera_picture_pitch + 160], 0) << "a triangle facing away was drawn";
        int drawn = 0;
        for (int i = 0; i < 200 * camera_picture_pitch; ++i) drawn += picture[i] != 0;
        if (c.near_triangle_drawn) {
            // The near triangle is 200 x 25 pixels: about 2,500 of them.
            EXPECT_GT(drawn, 2300);
            EXPECT_LT(drawn, 2700);
        } else {
            EXPECT_EQ(drawn, 0);
        }
        destroy_scene(scene);
        destroy_shape(shape);
    }
}
