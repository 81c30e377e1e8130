// Shapes: duplicates, destruction inside scenes, textures taken off, reflection coordinates,
// moved vertices, the child chain and the screen rectangle.
#include <cmath>

#include "kit3d_fixture.h"

using machine::kit3d::kit;

namespace {

// A square of side 2 in the plane z = 0 facing +z, with one child holding a triangle.
const char* square_with_child =
    "clumpbegin\nvertex -1 -1 0\nvertex 1 -1 0\nvertex 1 1 0\nvertex -1 1 0\nquad 1 2 3 4\n"
    "clumpbegin\nvertex 0 0 1\nvertex 1 0 1\nvertex 0 1 1\ntriangle 1 2 3\nclumpend\nclumpend\n";

// The looked-up pointer is dereferenced without a test, so pass only a handle that is still live;
// after destroy_shape the tests go through the public calls instead.
const machine::kit3d::ShapeData& data(Shape s) { return *kit().shapes.get(int32_t(s)); }

}  // namespace

using ShapeTest = Kit3dTest;

// The source is put in a scene and moved before it is copied, which separates what a duplicate
// takes along (modelling matrix, children) from what it does not (the scene). The second half then
// alters the source in four ways and reads the copy again.
TEST_F(ShapeTest, DuplicateIsIndependentOfItsSource) {
    Shape source = shape_from_script(square_with_child);
    ASSERT_NE(source, Shape::none);
    Scene scene = create_scene();
    add_shape_to_scene(scene, source);
    Matrix m = create_matrix();
    // The x translation sits in row 0, column 3 of the matrix, so a move by 3 reads back as
    // m[0][3] == 3.0.
    translate_matrix(m, fx(3), 0, 0, combine_replace);
    transform_shape(source, m, combine_replace);

    Shape copy = duplicate_shape(source);
    ASSERT_NE(copy, Shape::none);
    ASSERT_NE(copy, source);
    EXPECT_EQ(data(copy).scene, 0);
    EXPECT_EQ(data(copy).modelling.m[0][3], 3.0);
    Shape copy_child = first_child_shape(copy);
    ASSERT_NE(copy_child, Shape::none);
    // A different handle shows that the child was duplicated too and is not shared. That is why
    // destroying the source's child further down must leave copy_child with its 3 vertices.
    EXPECT_NE(copy_child, first_child_shape(source));
    EXPECT_EQ(shape_vertex_count(copy_child), 3);

    // Changing the source afterwards leaves the copy as it was.
    FixedReal moved[1][3] = {{fx(5), fx(5), fx(5)}};
    // Vertex numbers count from 1, as in the script's "quad 1 2 3 4". Number 1 is the corner (-1,
    // -1, 0), so the copy must still give x = -1 after the source's corner goes to (5, 5, 5).
    int32_t one = 1;
    set_vertex_positions(source, 1, &one, moved);
    // 0.125 is a power of two and exact in a float, so the EXPECT_NE below would catch a material
    // shared by both shapes.
    for_each_polygon(source, PolygonOperation::set_ambient, fx(0.125));
    // Applying the move by 3 a second time takes the source to 6, while the copy has to stay at 3.
    transform_shape(source, m, combine_after);
    destroy_shape(first_child_shape(source));
    FixedReal p[3];
    get_vertex_position(copy, 1, p);
    EXPECT_EQ(p[0], fx(-1));
    EXPECT_NE(data(copy).polygons[0].material.ambient, 0.125f);
    EXPECT_EQ(data(copy).modelling.m[0][3], 3.0);
    EXPECT_EQ(first_child_shape(copy), copy_child);
    EXPECT_EQ(shape_vertex_count(copy_child), 3);
}

TEST_F(ShapeTest, DestroyingAShapeTakesItOutOfItsSceneFirst) {
    open_3d_kit("DOS");
    Shape shape = shape_from_script(square_with_child);
    // The child's handle has to be fetched now: first_child_shape gives none once the parent is
    // destroyed.
    Shape child = first_child_shape(shape);
    Scene scene = create_scene();
    add_shape_to_scene(scene, shape);
    destroy_shape(shape);
    EXPECT_TRUE(kit().scenes.get(int32_t(scene))->shapes.empty());
    EXPECT_EQ(shape_vertex_count(shape), 0);
    EXPECT_EQ(shape_vertex_count(child), 0);  // children go with it
    Camera camera = create_camera(320, 200);
    begin_camera_update(camera);
    // Drawing the emptied scene has no expectation of its own. It would reach the destroyed shape
    // if the scene still listed it.
    render_scene(scene);
    end_camera_update(camera);
    destroy_scene(scene);
    // Every operation on the destroyed handle does nothing.
    Matrix m = create_matrix();
    transform_shape(shape, m, combine_replace);
    for_each_polygon(shape, PolygonOperation::set_diffuse, fixed_one);
    update_reflection_coordinates(shape);
    EXPECT_EQ(duplicate_shape(shape), Shape::none);
    EXPECT_EQ(first_child_shape(shape), Shape::none);
}

TEST_F(ShapeTest, DestroyingATextureTakesItOffThePolygons) {
    write_file("t.bmp", make_bmp8(4, 4, std::vector<uint8_t>(16, 0), {{255, 0, 0}}));
    Texture texture = read_texture("t.bmp");
    ASSERT_NE(texture, Texture::none);
    Shape shape = shape_from_script(square_with_child);
    // The handle is passed as the operation's integer value. for_each_polygon also goes down into
    // the children, which the next line confirms before the texture is destroyed, so that the
    // zeros afterwards mean something.
    for_each_polygon(shape, PolygonOperation::set_texture, int32_t(texture));
    EXPECT_EQ(data(first_child_shape(shape)).polygons[0].material.texture, int32_t(texture));
    destroy_texture(texture);
    EXPECT_EQ(data(shape).polygons[0].material.texture, 0);
    EXPECT_EQ(data(first_child_shape(shape)).polygons[0].material.texture, 0);
    EXPECT_EQ(texture_frame_count(texture), 0);
}

TEST_F(ShapeTest, ReflectionCoordinatesFollowTheTurnedNormal) {
    // The square's normal is +z. u = (1 - N.x) / 2 and v = (1 - N.y) / 2 of the normal as the
    // modelling and joint transforms turn it (the joint acts first).
    struct Case {
        // The third case pins the order of the two transforms: the joint turns +z to +x, then the
        // modelling turn about z takes +x to +y. In the other order the turn about z would leave
        // +z alone and the result would be +x.
        double modelling_axis[3], modelling_degrees, joint_axis[3], joint_degrees;
        // The normal expected after both turns. For {1, 0, 0} the coordinates are u = 0 and v =
        // 0.5.
        double n[3];
    } cases[] = {
        {{0, 0, 1}, 0, {0, 1, 0}, 90, {1, 0, 0}},
        {{0, 0, 1}, 0, {1, 0, 0}, -90, {0, 1, 0}},
        {{0, 0, 1}, 90, {0, 1, 0}, 90, {0, 1, 0}},
        {{0, 0, 1}, 0, {0, 1, 0}, 180, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        Shape shape = shape_from_script(square_with_child);
        Matrix m = create_matrix();
        rotate_matrix(m, fx(c.modelling_axis[0]), fx(c.modelling_axis[1]), fx(c.modelling_axis[2]),
                      fx(c.modelling_degrees), combine_replace);
        translate_matrix(m, fx(2), fx(-3), fx(-40), combine_after);  // a move does not turn normals
        transform_shape(shape, m, combine_replace);
        // combine_replace clears the modelling turn and the move out of the reused matrix, so the
        // joint gets its own rotation alone.
        rotate_matrix(m, fx(c.joint_axis[0]), fx(c.joint_axis[1]), fx(c.joint_axis[2]), fx(c.joint_degrees),
                      combine_replace);
        transform_shape_joint(shape, m, combine_replace);
        update_reflection_coordinates(shape);
        for (const auto& uv : data(shape).uvs) {
            EXPECT_NEAR(uv[0], (1 - c.n[0]) / 2, 1e-5);
            EXPECT_NEAR(uv[1], (1 - c.n[1]) / 2, 1e-5);
        }
        destroy_shape(shape);
    }
}

TEST_F(ShapeTest, SetVertexPositionsRecomputesNormalsAndBounds) {
    Shape shape = shape_from_script("clumpbegin\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\ntriangle 1 2 3\nclumpend\n");
    FixedReal n[3];
    get_vertex_normal(shape, 1, n);
    EXPECT_EQ(n[2], fixed_one);
    // Swapping two vertices turns the triangle over; moving one widens the bounds.
    int32_t numbers[2] = {2, 3};
    // Row i belongs to numbers[i]: vertex 2 goes to (0, 1, 0) and vertex 3 to (4, 0, 0). The edges
    // from vertex 1 then have the cross product (0, 0, -4), hence a normal of -z, and the largest
    // x grows from 1 to 4.
    FixedReal positions[2][3] = {{0, fx(1), 0}, {fx(4), 0, 0}};
    set_vertex_positions(shape, 2, numbers, positions);
    get_vertex_normal(shape, 1, n);
    EXPECT_EQ(n[2], -fixed_one);
    EXPECT_EQ(data(shape).bounds_max.x, 4.0f);
    // Vertex numbers outside 1..count are passed over.
    int32_t bad[2] = {0, 4};
    set_vertex_positions(shape, 2, bad, positions);
    // The 7s are markers: for a vertex that does not exist, get_vertex_position must leave the
    // caller's array untouched.
    FixedReal p[3] = {7, 7, 7};
    get_vertex_position(shape, 4, p);
    EXPECT_EQ(p[0], 7);
}

TEST_F(ShapeTest, ChildWalkStopsAtTheFirstMissingChild) {
    // Three nested clumps give two steps down from the root. The loop takes four, so the last two
    // passes work on Shape::none.
    Shape rings = shape_from_script(
        "clumpbegin\nvertex 0 0 0\nclumpbegin\nvertex 0 0 0\nclumpbegin\nvertex 0 0 0\nclumpend\nclumpend\nclumpend\n");
    Matrix m = create_matrix();
    rotate_matrix(m, fixed_one, 0, 0, fx(10), combine_replace);
    Shape level = rings;
    int walked = 0;
    for (int i = 0; i < 4; ++i) {
        level = first_child_shape(level);
        transform_shape_joint(level, m, combine_after);  // nothing for the missing ones
        walked += level != Shape::none;
    }
    EXPECT_EQ(walked, 2);
    EXPECT_EQ(first_child_shape(Shape::none), Shape::none);
}

TEST_F(ShapeTest, ScreenRectangleIsTheProjectedBoxClippedToTheViewport) {
    Camera camera = create_camera(320, 200);
    move_camera(camera, 0, 0, fx(-8));
    Shape shape = shape_from_script(
        "clumpbegin\nvertex -1 -1 1\nvertex 1 -1 1\nvertex 1 1 1\nvertex -1 1 1\nquad 1 2 3 4\nclumpend\n");
    int x, y, w, h;
    get_shape_screen_rectangle(shape, camera, &x, &y, &w, &h);
    // The square (z = 1) is 7 units away: x = +-1 maps to 160 +- 1/7/0.2 * 160.
    double half_x = 1.0 / 7 / 0.2 * 160, half_y = 1.0 / 7 / 0.15 * 100;
    // The edges are rounded outwards. half_x is about 114.29, giving 45 to 275 across; half_y is
    // about 95.24, giving 4 to 196 down.
    EXPECT_EQ(x, int(std::floor(160 - half_x)));
    EXPECT_EQ(x + w, int(std::ceil(160 + half_x)));
    EXPECT_EQ(y, int(std::floor(100 - half_y)));
    EXPECT_EQ(y + h, int(std::ceil(100 + half_y)));
    // Moved close, the box is cut to the viewport.
    Matrix m = create_matrix();
    translate_matrix(m, fx(1), 0, fx(6), combine_replace);  // to 1 unit away
    transform_shape(shape, m, combine_replace);
    get_shape_screen_rectangle(shape, camera, &x, &y, &w, &h);
    // At 1 unit away the box spans x = 0 to 2, and its right edge would map to 160 + 2 / 0.2 * 160
    // = 1760, so it is cut at 320. Vertically it reaches about 667 either side of 100, which fills
    // all 200 rows.
    EXPECT_EQ(x + w, 320);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(h, 200);
    // Wholly behind the camera: nothing.
    translate_matrix(m, 0, 0, fx(20), combine_replace);
    transform_shape(shape, m, combine_replace);
    get_shape_screen_rectangle(shape, camera, &x, &y, &w, &h);
    EXPECT_EQ(w * h, 0);
}
