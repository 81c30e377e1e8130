// The shapes: closed surfaces wound counter-clockwise seen from outside, the three morph
// forms with one vertex count, the rings nested four deep, and every polygon's vertex numbers
// inside its clump, checked on the written scripts where the kit reads them.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <sstream>

#include "content_test_support.h"
#include "rwx_writer.h"
#include "shapes.h"

using namespace content;
using namespace content_test;

namespace {

// Checks one clump's own polygons: every edge is met once in each direction (closed and
// consistently wound) and the enclosed volume is positive (facing outwards). Edges go by
// where their ends are, so that faces with vertices of their own still close.
void expect_closed_and_outward(const Clump& clump, const std::string& name) {
    if (clump.polygons.empty()) return;
    std::map<std::array<double, 3>, int> places;  // a number for each place a vertex stands
    std::vector<int> place_of;
    for (const Vec3& v : clump.vertices)
        place_of.push_back(places.emplace(std::array{v.x, v.y, v.z}, int(places.size())).first->second);
    std::map<std::pair<int, int>, int> edges;
    double volume = 0;
    for (const auto& polygon : clump.polygons) {
        for (size_t i = 0; i < polygon.size(); ++i) {
            int a = polygon[i], b = polygon[(i + 1) % polygon.size()];
            ASSERT_GE(a, 0) << name;
            ASSERT_LT(a, int(clump.vertices.size())) << name;
            ++edges[{place_of[size_t(a)], place_of[size_t(b)]}];
        }
        for (size_t i = 1; i + 1 < polygon.size(); ++i)
            volume += dot(clump.vertices[polygon[0]],
                          cross(clump.vertices[polygon[i]], clump.vertices[polygon[i + 1]])) /
                      6;
    }
    for (const auto& [edge, count] : edges) {
        EXPECT_EQ(count, 1) << name << ": edge " << edge.first << "-" << edge.second;
        auto reverse = edges.find({edge.second, edge.first});
        EXPECT_TRUE(reverse != edges.end() && reverse->second == 1)
            << name << ": open edge " << edge.first << "-" << edge.second;
    }
    EXPECT_GT(volume, 0) << name << " winds inwards";
}

void expect_all_clumps(const Clump& clump, const std::string& name) {
    expect_closed_and_outward(clump, name);
    for (const Clump& child : clump.children) expect_all_clumps(child, name);
}

// A shape script read back line by line: per clump, its vertex count and its nesting depth.
struct ScriptClump {
    int depth = 0;
    int vertices = 0;
    int max_vertex_number = 0;
};

std::vector<ScriptClump> read_script(const std::string& path) {
    std::vector<uint8_t> bytes = read_bytes(path);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::vector<ScriptClump> clumps;
    std::vector<size_t> open;
    std::string line;
    bool in_proto = false;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "ProtoBegin") in_proto = true;
        if (keyword == "ProtoEnd") in_proto = false;
        if (in_proto) continue;
        if (keyword == "ClumpBegin") {
            clumps.push_back({int(open.size()) + 1, 0, 0});
            open.push_back(clumps.size() - 1);
        } else if (keyword == "ClumpEnd" && !open.empty()) {
            open.pop_back();
        } else if (keyword == "Vertex" && !open.empty()) {
            ++clumps[open.back()].vertices;
        } else if ((keyword == "Triangle" || keyword == "Quad" || keyword == "Polygon") && !open.empty()) {
            int number;
            if (keyword == "Polygon") words >> number;
            while (words >> number)
                clumps[open.back()].max_vertex_number = std::max(clumps[open.back()].max_vertex_number, number);
        }
    }
    EXPECT_TRUE(open.empty()) << path << ": unbalanced clumps";
    return clumps;
}

TEST(Shapes, EveryShapeIsClosedAndWindsOutwards) {
    for (const ShapeFile& shape : shape_files()) {
        expect_all_clumps(shape.model.root, shape.name);
        if (shape.model.proto) expect_all_clumps(*shape.model.proto, shape.name + " proto");
    }
}

TEST(Shapes, WrittenScriptsKeepVertexNumbersInsideTheirClump) {
    ASSERT_FALSE(generated_folder().empty());
    for (const ShapeFile& shape : shape_files())
        for (const ScriptClump& clump : read_script(generated_folder() + "/" + shape.name))
            EXPECT_LE(clump.max_vertex_number, clump.vertices) << shape.name;
}

TEST(Shapes, TheMorphFormsShareOneVertexCountWithinTheTables) {
    ASSERT_FALSE(generated_folder().empty());
    std::vector<int> counts;
    for (const char* name : {"s8b.rwx", "s8c.rwx", "s8.rwx"}) {
        std::vector<ScriptClump> clumps = read_script(generated_folder() + "/" + name);
        ASSERT_EQ(clumps.size(), 1u) << name;
        counts.push_back(clumps[0].vertices);
    }
    EXPECT_GT(counts[0], 0);
    EXPECT_LE(counts[0], morph_vertex_limit);
    EXPECT_EQ(counts[1], counts[0]);
    EXPECT_EQ(counts[2], counts[0]);
}

TEST(Shapes, TheRingsNestAsAChainOfFirstChildren) {
    ASSERT_FALSE(generated_folder().empty());
    std::vector<ScriptClump> clumps = read_script(generated_folder() + "/5rings.rwx");
    ASSERT_EQ(clumps.size(), 5u);
    // In file order each ring is one level deeper than the one around it: outer ring, child,
    // grandchild, great-grandchild, great-great-grandchild.
    for (size_t i = 0; i < clumps.size(); ++i) {
        EXPECT_EQ(clumps[i].depth, int(i) + 1);
        EXPECT_GT(clumps[i].vertices, 0);
    }
}

TEST(Shapes, SizedForTheCameraDistances) {
    // At 8 units the view spans 3.2 by 2.4; every shape reaches well into it and none is far
    // bigger than the view at 14 units.
    for (const ShapeFile& shape : shape_files()) {
        double reach = 0;
        std::vector<const Clump*> pending = {&shape.model.root};
        if (shape.model.proto) pending.push_back(&*shape.model.proto);
        while (!pending.empty()) {
            const Clump* c = pending.back();
            pending.pop_back();
            for (const Vec3& v : c->vertices) reach = std::max(reach, length(v));
            for (const Clump& child : c->children) pending.push_back(&child);
        }
        EXPECT_GT(reach, 0.8) << shape.name;
        EXPECT_LT(reach, 2.8) << shape.name;
    }
}

}  // namespace
