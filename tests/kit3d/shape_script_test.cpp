// Shape scripts: the corpus of real files, the subset's keywords, defaults for what a script
// leaves out, malformed scripts refused with a reason, and names that stay on the search path.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kit3d/rwx_reader.h"
#include "kit3d_fixture.h"
#include "platform/rtl.h"
#include "settings/settings.h"

using machine::kit3d::kit;

namespace {

// Vertex and polygon totals, reached by two separate routes: shape_counts walks what the reader
// built, script_counts scans the text. The corpus test compares the two, so neither should borrow
// logic from the other.
struct Counts {
    int vertices = 0, polygons = 0;
};

// Counts over a whole shape tree.
Counts shape_counts(int32_t handle) {
    Counts c;
    const auto* s = kit().shapes.get(handle);
    // A handle with no shape behind it counts as zero.
    if (!s) return c;
    c.vertices = int(s->positions.size());
    c.polygons = int(s->polygons.size());
    // Each child clump is a shape of its own, so its totals are added recursively.
    for (int32_t child : s->children) {
        Counts k = shape_counts(child);
        c.vertices += k.vertices;
        c.polygons += k.polygons;
    }
    return c;
}

// An independent count of what a script holds: Vertex and Triangle/Quad/Polygon statements,
// those inside a proto counted once per ProtoInstance.
Counts script_counts(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    std::map<std::string, Counts> protos;
    std::string in_proto;
    Counts total;
    while (std::getline(in, line)) {
        // Without a '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string key, arg;
        words >> key >> arg;
        // Keywords match in any case. The unsigned char parameter matters because tolower is
        // undefined for negative values, which bytes above 127 can be.
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
        // A UTF-8 byte order mark isn't whitespace, so it sticks to the first keyword and would
        // keep it from matching.
        if (key.size() >= 3 && key.compare(0, 3, "\xEF\xBB\xBF") == 0) key = key.substr(3);
        std::transform(arg.begin(), arg.end(), arg.begin(), [](unsigned char c) { return std::tolower(c); });
        // Picked before the keyword is handled, so protobegin and protoend only affect the lines
        // after them. The reference stays good when protos[arg] below inserts an entry, since
        // std::map doesn't move its elements.
        Counts& into = in_proto.empty() ? total : protos[in_proto];
        if (key == "protobegin") in_proto = arg;
        else if (key == "protoend") in_proto.clear();
        else if (key == "vertex") ++into.vertices;
        else if (key == "triangle" || key == "quad" || key == "polygon") ++into.polygons;
        else if (key == "protoinstance") {
            // Adds what the proto has gathered so far, so a proto must be defined before it is
            // instanced. One with 3 vertices and 1 triangle, instanced twice, adds 6 and 2; an
            // unknown name adds nothing.
            into.vertices += protos[arg].vertices;
            into.polygons += protos[arg].polygons;
        }
    }
    return total;
}

// Binary mode hands over the bytes without line-ending translation. A file that can't be opened
// gives an empty string.
std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Turns on the kit's refusal messages on stderr. ASSERT_TRUE needs a function returning void, and
// a failure there leaves this helper, not the test that called it.
void enable_debug() {
    std::string error;
    ASSERT_TRUE(machine::load_settings_from("MODE13_DEBUG=kit3d", &error)) << error;
}

}  // namespace

using ShapeScriptTest = Kit3dTest;

TEST_F(ShapeScriptTest, CorpusFilesReadWithTheCountsTheyHold) {
    std::filesystem::path corpus = std::filesystem::path(MODE13_CORPUS) / "rwx";
    if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    enable_debug();
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::string text = read_text(entry.path());
        std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        // Only the read itself is captured, so the text examined below can come from nothing else.
        testing::internal::CaptureStderr();
        Shape shape = shape_from_script(text, name);
        std::string said = testing::internal::GetCapturedStderr();
        ++files;
        // A corpus file may be refused, as long as the message names it; only accepted files have
        // their counts compared.
        if (shape == Shape::none) {
            EXPECT_NE(said.find(name), std::string::npos) << "refused without a reason";
            continue;
        }
        Counts want = script_counts(text), got = shape_counts(int32_t(shape));
        EXPECT_EQ(got.vertices, want.vertices);
        EXPECT_EQ(got.polygons, want.polygons);
    }
    // An empty corpus folder would otherwise pass without checking anything.
    EXPECT_GT(files, 0);
    EXPECT_EQ(open_file_count(), 0);
}

TEST_F(ShapeScriptTest, ClumpsProtosAndTransformsBuildTheTree) {
    Shape shape = shape_from_script(
        "ModelBegin  # any case, comments\n"
        "PROTOBEGIN corner\nVertex 0 0 0\nVertex 1 0 0\nVertex 0 1 0\nTriangle 1 2 3\nProtoEnd\n"
        "ClumpBegin\n  Translate 10 0 0\n  ProtoInstance corner\n  Vertex 0 0 5 UV 0.25 0.75\n"
        "  TransformBegin\n    Rotate 0 0 1 90\n    ClumpBegin\n      Vertex 1 0 0\n    ClumpEnd\n  TransformEnd\n"
        "  ClumpBegin\n    Scale 2 2 2\n    Vertex 1 1 1\n  ClumpEnd\n"
        "  Transform 1 0 0 0  0 1 0 0  0 0 1 0  0 7 0 1\n  Vertex 0 0 0\n"
        "ClumpEnd\nModelEnd\n");
    ASSERT_NE(shape, Shape::none);
    const auto& s = *kit().shapes.get(int32_t(shape));
    // Three vertices from the proto, the one with UV, and the one after Transform. Those of the
    // nested clumps belong to the children.
    ASSERT_EQ(s.positions.size(), 5u);
    EXPECT_EQ(s.positions[1].x, 11.0f);  // the proto's vertices, placed by the translation
    EXPECT_EQ(s.positions[3].z, 5.0f);
    EXPECT_EQ(s.uvs[3][0], 0.25f);
    EXPECT_EQ(s.uvs[3][1], 0.75f);
    EXPECT_EQ(s.positions[4].y, 7.0f);  // Transform replaces the clump's transform
    EXPECT_EQ(s.positions[4].x, 0.0f);
    ASSERT_EQ(s.polygons.size(), 1u);
    // Scripts number vertices from 1, the built shape from 0.
    EXPECT_EQ(s.indices[0], 0);
    ASSERT_EQ(s.children.size(), 2u);
    const auto& turned = *kit().shapes.get(s.children[0]);
    EXPECT_NEAR(turned.positions[0].x, 10.0f, 1e-5);  // (1, 0, 0) turned to (0, 1, 0), then moved
    EXPECT_NEAR(turned.positions[0].y, 1.0f, 1e-5);
    // The scale applies before the inherited translation: 1 * 2 + 10 = 12, where the other order
    // would give 22. It also shows that TransformEnd dropped the rotation, which would have put x
    // at 8.
    const auto& scaled = *kit().shapes.get(s.children[1]);
    EXPECT_EQ(scaled.positions[0].x, 12.0f);
    EXPECT_EQ(scaled.positions[0].z, 2.0f);
}

TEST_F(ShapeScriptTest, DefaultsFillWhatTheScriptLeavesOut) {
    // The defaults must be set before the script is read, because polygons take their material
    // during reading.
    set_shape_read_surface(fixed_one, fx(0.5), fixed_one);
    set_shape_read_colour(0, fx(0.1), fx(0.6));
    Shape shape = shape_from_script(
        "clumpbegin\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\ntriangle 1 2 3\n"
        "surface 0.2 0.3 0.4\ncolor 1 0 0\nlightsampling vertex\ngeometrysampling wireframe\ntriangle 3 2 1\n"
        "clumpend\n");
    const auto& p = kit().shapes.get(int32_t(shape))->polygons;
    // The first triangle precedes every material statement and so shows the defaults; the second
    // shows the script's own values. A statement affects only the polygons after it.
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].material.ambient, 1.0f);
    EXPECT_EQ(p[0].material.diffuse, 0.5f);
    EXPECT_EQ(p[0].material.specular, 1.0f);
    // 0.6 has no exact fixed-point form, hence the tolerance; 0.5 and 1 are exact.
    EXPECT_NEAR(p[0].material.colour[2], 0.6f, 1e-4);
    EXPECT_EQ(p[0].material.light, light_facet);
    EXPECT_EQ(p[0].material.geometry, geometry_solid);
    EXPECT_FLOAT_EQ(p[1].material.ambient, 0.2f);
    EXPECT_FLOAT_EQ(p[1].material.specular, 0.4f);
    EXPECT_EQ(p[1].material.colour[0], 1.0f);
    EXPECT_EQ(p[1].material.light, light_vertex);
    EXPECT_EQ(p[1].material.geometry, geometry_wireframe);
    EXPECT_NE(p[0].material.colour_index, p[1].material.colour_index);
}

TEST_F(ShapeScriptTest, MalformedScriptsAreRefusedWithAReason) {
    const std::string v3 = "clumpbegin\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n";
    // v3 supplies three good vertices, so 4 is the first number past the end. The "not text" case
    // passes its length, 11 + 1 + 1 + 9 = 22, because a plain literal would stop at the zero byte.
    // The nested clump case has no vertices of its own and may not reach its parent's.
    const struct {
        const char* what;
        std::string script;
    } cases[] = {
        {"bad number", "clumpbegin\nvertex 0 zero 0\nclumpend\n"},
        {"missing number", "clumpbegin\nvertex 0 0\nclumpend\n"},
        {"vertex number past the end", v3 + "triangle 1 2 4\nclumpend\n"},
        {"vertex number 0", v3 + "triangle 0 1 2\nclumpend\n"},
        {"vertex number at the top of a long", v3 + "triangle 1 2 9223372036854775807\nclumpend\n"},
        {"vertex number not a number", v3 + "quad 1 2 3 x\nclumpend\n"},
        {"huge polygon", v3 + "polygon 100000 1 2 3\nclumpend\n"},
        {"clump left open", v3},
        {"clump closed twice", v3 + "clumpend\nclumpend\n"},
        {"transform block left open", v3 + "transformbegin\nclumpend\n"},
        {"unknown proto", "clumpbegin\nprotoinstance nothing\nclumpend\n"},
        {"not text", std::string("clumpbegin\n\0\nclumpend\n", 22)},
        {"vertex numbers local to their clump", v3 + "clumpbegin\ntriangle 1 2 3\nclumpend\nclumpend\n"},
        {"no statement of a shape script", "garbage 1 2 3\nnoise\n"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        // The previous case ended with messages turned on, so the settings are loaded afresh
        // before the quiet half.
        ASSERT_TRUE(machine::load_settings_from("", &error));
        testing::internal::CaptureStderr();
        EXPECT_EQ(shape_from_script(c.script, "bad.rwx"), Shape::none);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // quiet unless asked
        enable_debug();
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_shape("bad.rwx"), Shape::none);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("bad.rwx"), std::string::npos);
        // Exactly one newline means one line of reason for each refusal, not a cascade.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
    }
    EXPECT_EQ(open_file_count(), 0);
}

// Protos instanced within protos multiply the work of a few lines: eight levels of 64
// instances would run 64^8 statements, build that many clumps, or give as many polygon
// corners. The reader refuses such a script once its work passes the budget, with the reason.
std::string proto_bomb(const std::string& innermost) {
    // The bottom proto holds the payload, and each level above instances the one below 64 times:
    // p1 runs it 64 times, p2 4096 times, and so on up to p7. The text itself grows by only 64
    // lines a level.
    std::string script = "protobegin p0\n" + innermost + "protoend\n";
    for (int level = 1; level < 8; ++level) {
        script += "protobegin p" + std::to_string(level) + "\n";
        for (int i = 0; i < 64; ++i) script += "protoinstance p" + std::to_string(level - 1) + "\n";
        script += "protoend\n";
    }
    // A single instance of the top proto sets off the whole expansion.
    return "clumpbegin\n" + script + "protoinstance p7\nclumpend\n";
}

TEST_F(ShapeScriptTest, ProtoBombsAndClumpFloodsAreRefusedWithTheirReason) {
    // One polygon statement with 256 corners, all on the same vertex, so corners mount up far
    // faster than statements.
    std::string corners = "vertex 0 0 0\npolygon 256";
    for (int i = 0; i < 256; ++i) corners += " 1";
    std::string flood;
    // The <= makes one clump more than the limit. They are opened and closed side by side, so it
    // is their number that counts here, not their depth.
    for (int i = 0; i <= machine::kit3d::most_script_clumps; ++i) flood += "clumpbegin\nclumpend\n";
    const struct {
        const char* what;
        std::string script;
        const char* reason;
    } cases[] = {
        {"statements", proto_bomb("translate 1 0 0\n"), "more work than a shape script may cause"},
        {"clumps", proto_bomb("clumpbegin\nclumpend\n"), "too many clumps"},
        {"corners", proto_bomb(corners + "\n"), "more work than a shape script may cause"},
        {"clumps without protos", flood, "too many clumps"},
    };
    enable_debug();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file("bomb.rwx", c.script);
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_shape("bomb.rwx"), Shape::none);
        std::string said = testing::internal::GetCapturedStderr();
        // Matching name and reason together keeps a refusal for some other cause from passing.
        EXPECT_NE(said.find("kit3d: refused \"bomb.rwx\": " + std::string(c.reason)), std::string::npos) << said;
    }
    // A script that instances a proto many times but does little stays well inside.
    std::string many =
        "clumpbegin\nprotobegin tri\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\ntriangle 1 2 3\nprotoend\n";
    // 1000 instances of one triangle must give exactly 1000 polygons, so the limits don't cut off
    // ordinary reuse.
    for (int i = 0; i < 1000; ++i) many += "protoinstance tri\n";
    Shape shape = shape_from_script(many + "clumpend\n");
    ASSERT_NE(shape, Shape::none);
    EXPECT_EQ(kit().shapes.get(int32_t(shape))->polygons.size(), 1000u);
}

TEST_F(ShapeScriptTest, NamesCannotLeaveTheSearchPath) {
    // The working directory is scratch/inner; good files wait one folder up and here.
    std::string bmp = make_bmp8(2, 2, {0, 0, 0, 0}, {{255, 255, 255}});
    // The files outside really exist, and the same bitmap loads below as inside.bmp, so a refusal
    // comes from the name and not from a missing or broken file.
    write_file("../outside.bmp", bmp);
    write_file("../outside.rwx", "clumpbegin\nvertex 0 0 0\nclumpend\n");
    write_file("inside.bmp", bmp);
    std::string absolute = (scratch_ / "outside.bmp").string();
    EXPECT_EQ(read_shape("../outside.rwx"), Shape::none);
    EXPECT_EQ(read_shape((scratch_ / "outside.rwx").c_str()), Shape::none);
    EXPECT_EQ(read_texture("../outside.bmp"), Texture::none);
    EXPECT_EQ(read_texture(absolute.c_str()), Texture::none);
    // Backslashes must count as separators too, or this spelling would slip past a check for
    // "../".
    EXPECT_EQ(read_texture("..\\outside.bmp"), Texture::none);
    EXPECT_NE(read_texture("inside.bmp"), Texture::none);

    const std::string v3 = "clumpbegin\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n";
    // A texture name that is refused doesn't refuse the shape: its triangle is kept with texture
    // 0. NULL comes after a texture that loads, so the last triangle shows that it clears the
    // current one.
    Shape shape = shape_from_script(v3 + "texture ../outside\ntriangle 1 2 3\ntexture " + absolute +
                                    "\ntriangle 1 2 3\ntexture inside\ntriangle 1 2 3\ntexture NULL\ntriangle 1 2 3\n"
                                    "clumpend\n");
    ASSERT_NE(shape, Shape::none);
    const auto& p = kit().shapes.get(int32_t(shape))->polygons;
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].material.texture, 0);
    EXPECT_EQ(p[1].material.texture, 0);
    EXPECT_NE(p[2].material.texture, 0);  // "inside" is read as "inside.bmp"
    EXPECT_EQ(p[3].material.texture, 0);
    EXPECT_EQ(open_file_count(), 0);
}
