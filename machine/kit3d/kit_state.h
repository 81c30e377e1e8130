// The 3D kit's tables as its own files see them: every object behind a handle of
// platform/kit3d.h lives here, with the plain geometry types the reader, the renderer and the
// camera share.
//
// Sections: vectors and matrices; materials and shapes; textures, lights, splines, scenes;
// cameras; the handle tables.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit3d.h"

namespace machine::kit3d {

// ---- vectors and matrices --------------------------------------------------------------

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

// 4 x 4, row-major, acting on column vectors: p' = m * p. Kept in double so that transforms
// combined every frame for minutes do not drift.
struct Mat {
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

inline double from_fixed(FixedReal v) { return v / 65536.0; }
FixedReal to_fixed(double v);  // truncated towards zero, saturated to the 32-bit range

Mat multiply(const Mat& a, const Mat& b);  // a * b: b acts first
Mat translation(double x, double y, double z);
Mat rotation(double axis_x, double axis_y, double axis_z, double degrees);
// The existing matrix with x combined in: replace, before (x acts first, in the shape's own
// frame) or after (x acts last, in the parent's frame). Unknown modes leave it as it was.
Mat combine(const Mat& existing, const Mat& x, int mode);
// Makes the 3 x 3 part a rotation again (Gram-Schmidt), keeping the translation.
void orthonormalise(Mat* matrix);
// Inline: the renderer calls it for every vertex of every frame.
inline Vec3 transform_point(const Mat& m, Vec3 p) {
    return {float(m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3]),
            float(m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3]),
            float(m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3])};
}
// The rotation part applied to a direction, each axis taken at length 1.
Vec3 rotate_direction(const Mat& m, Vec3 d);

// ---- materials and shapes --------------------------------------------------------------

struct Material {
    float ambient = 0.3f, diffuse = 0.7f, specular = 0.0f;
    float colour[3] = {1, 1, 1};
    uint8_t colour_index = 0;  // the kit colour nearest to colour
    int geometry = geometry_solid;
    int light = light_facet;
    int32_t texture = 0;  // Texture handle, 0 for none
};

// A polygon of a shape: count vertex numbers (0-based here) from indices[first].
struct Polygon {
    int first = 0;
    int count = 0;
    Material material;
    // Not flat: its vertices leave its plane by more than a thousandth of its size, so that
    // the triangles it is drawn as may face different ways (set with the normals).
    bool bent = false;
};

struct ShapeData {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;              // unit, averaged over the polygons a vertex is in
    std::vector<std::array<float, 2>> uvs;  // texture coordinates, 1.0 = once across
    std::vector<int32_t> indices;
    std::vector<Polygon> polygons;
    Vec3 bounds_min, bounds_max;  // of the positions; both 0 when there are none
    Mat modelling, joint;
    int32_t parent = 0;             // Shape handle, 0 for a shape at the top
    std::vector<int32_t> children;  // Shape handles, in script order
    int32_t scene = 0;              // Scene handle of a top shape that is in one
    std::string file;               // the script a top shape was read from, for reports
};

// A shape from script text held in memory (textures it names are read along the search
// path); 0, with the reason, when the script is malformed.
int32_t shape_from_script_text(const char* text, size_t size, std::string* reason);

// Recomputes vertex normals and bounds from the positions and polygons.
void recompute_normals_and_bounds(ShapeData* shape);
// The shape's complete transform as the renderer uses it: its parents', then modelling, then
// joint (the joint transform acts first on the shape's own vertices).
Mat world_transform(int32_t shape);

// ---- textures, lights, splines, scenes -------------------------------------------------

struct TextureData {
    int width = 0, height = 0;  // of one frame
    int frame_count = 0;
    int frame = 0;
    int step = 0;
    std::vector<uint8_t> pixels;  // kit colour indices, frames one after another, top row first
    const uint8_t* frame_pixels() const { return pixels.data() + size_t(frame) * width * height; }
};

struct LightData {
    Vec3 position;
    float brightness = 1;
};

struct SplineData {
    std::vector<Vec3> points;
};

struct SceneData {
    std::vector<int32_t> shapes;  // top shapes, in the order they were added
    std::vector<int32_t> lights;
};

// ---- cameras ---------------------------------------------------------------------------

constexpr int picture_width = 320;
constexpr int picture_height = 200;
constexpr int picture_bytes = picture_height * camera_picture_pitch;  // 64,800
constexpr int tile_size = 32;
constexpr int tile_columns = (picture_width + tile_size - 1) / tile_size;  // 10
constexpr int tile_rows = (picture_height + tile_size - 1) / tile_size;    // 7

struct CameraData {
    std::vector<uint8_t> picture = std::vector<uint8_t>(picture_bytes, 0);
    std::vector<float> depth = std::vector<float>(picture_width * picture_height, 0.0f);  // 1 / distance
    int depth_touched[4] = {0, 0, picture_width, picture_height};                         // what the last frame wrote
    Vec3 position;
    Vec3 right{1, 0, 0}, up{0, 1, 0}, back{0, 0, 1};  // looks along -back
    float near_clip = 0.1f;
    float half_width = 0.2f, half_height = 0.15f;
    int viewport_x = 0, viewport_y = 0, viewport_width = picture_width, viewport_height = picture_height;
    uint8_t background = 0;
    bool marked[tile_rows][tile_columns] = {};
    bool cleared[tile_rows][tile_columns] = {};
};

// ---- the handle tables -----------------------------------------------------------------

// Handles are positions in a table counted from 1 and never given out twice, so a destroyed
// handle cannot reach a newer object.
template <class T>
class HandleTable {
public:
    int32_t add(std::unique_ptr<T> object) {
        slots_.push_back(std::move(object));
        return static_cast<int32_t>(slots_.size());
    }
    T* get(int32_t handle) const {
        if (handle <= 0 || handle > static_cast<int32_t>(slots_.size())) return nullptr;
        return slots_[handle - 1].get();
    }
    void remove(int32_t handle) {
        if (get(handle)) slots_[handle - 1].reset();
    }
    template <class F>
    void for_each(F f) const {
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i]) f(static_cast<int32_t>(i + 1), *slots_[i]);
    }
    void clear() { slots_.clear(); }

private:
    std::vector<std::unique_ptr<T>> slots_;
};

struct Kit {
    HandleTable<ShapeData> shapes;
    HandleTable<TextureData> textures;
    HandleTable<Mat> matrices;
    HandleTable<LightData> lights;
    HandleTable<SplineData> splines;
    HandleTable<SceneData> scenes;
    HandleTable<CameraData> cameras;
    Material read_defaults;   // for what a script leaves out
    Mat modelling_transform;  // applied to shapes as they are read
    int32_t camera_being_updated = 0;
    std::map<std::string, int32_t> script_textures;  // textures named in scripts, by file name
};

Kit& kit();

// Every object gone, defaults as at power-on (close_3d_kit and tests).
void reset_kit();

}  // namespace machine::kit3d
