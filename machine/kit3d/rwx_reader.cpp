// The shape script reader: one statement per line, executed against a small state machine
// of clumps, transforms and materials.
//
// Sections:
//   ClumpState          a clump being read: its transform and material in force
//   Reader::run         the script's lines in order, protos set aside by name
//   Reader::finish      every clump and saved state closed
//   Reader helpers      numbers, polygons and the reason of a refusal
//   Reader::statement   one statement of the subset, keyword by keyword
//   split_lines         the text as lines of words, comments removed
//   parse_shape_script  size and text checked, then the reader run
#include "kit3d/rwx_reader.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string_view>

#include "kit3d/decimal_float.h"

namespace machine::kit3d {

namespace {

using Line = std::vector<std::string>;

// The clump pointer leads into the model's tree of children vectors. It stays valid because only
// the clump on top of the stack gains children, and by then its earlier children have left the
// stack.
struct ClumpState {
    ScriptClump* clump;
    Mat base;       // the transform the clump started with
    Mat transform;  // the transform in force
    Material material;
    std::string texture;
};

// Writes straight into the caller's model as it reads, so a refusal leaves a half-built tree that
// the caller has to discard. After the first false the reader is not to be used again: counters,
// stacks and the vertex base are left as they were at that moment.
class Reader {
public:
    // The model itself is the bottom entry of the stack, so statements outside any ClumpBegin have
    // a clump to write to.
    Reader(ScriptClump* model, const Material& defaults, const Mat& start, std::string* reason) : reason_(reason) {
        stack_.push_back({model, start, start, defaults, ""});
    }

    // Proto definitions are handled here and not in statement(), so replaying a proto can never
    // change protos_ while its lines are being walked. line[0] exists because split_lines never
    // yields an empty line.
    bool run(const std::vector<Line>& lines) {
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line& line = lines[i];
            std::string key = lower(line[0]);
            if (key == "protobegin") {
                if (line.size() < 2) return fail("ProtoBegin without a name");
                size_t end = i + 1;
                while (end < lines.size() && lower(lines[end][0]) != "protoend") {
                    if (lower(lines[end][0]) == "protobegin") return fail("ProtoBegin inside a proto");
                    ++end;
                }
                if (end == lines.size()) return fail("ProtoBegin without ProtoEnd");
                // A second proto of the same name, compared without case, replaces the first for
                // the instances that follow.
                protos_[lower(line[1])] = std::vector<Line>(lines.begin() + i + 1, lines.begin() + end);
                i = end;
                continue;
            }
            if (!statement(line, key)) return false;
        }
        return true;
    }

    bool finish() {
        // Text in which no keyword is one of a shape script's (noise, another format) is
        // refused like a missing file, not taken as an empty shape.
        if (known_statements_ == 0 && protos_.empty()) return fail("no shape script statement in it");
        // One entry, the model, must remain; more means that a clump is still open.
        if (stack_.size() != 1) return fail("ClumpBegin without ClumpEnd");
        if (!saved_.empty()) return fail("TransformBegin or AttributeBegin without its end");
        return true;
    }

private:
    // An open TransformBegin or AttributeBegin. Both kinds share one stack, so blocks have to
    // close in the reverse order of their opening.
    struct Saved {
        bool attributes;  // AttributeBegin saves the material too
        size_t depth;     // clump stack depth when saved
        Mat transform;
        Material material;
        std::string texture;
    };

    static std::string lower(std::string s) {
        // tolower is undefined for negative values other than EOF, hence the cast for bytes above
        // 127.
        for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }

    // Always returns false, so that callers can record the reason and leave in one return
    // statement.
    bool fail(const std::string& text) {
        *reason_ = text;
        return false;
    }

    // The whole word must be a finite number: trailing characters as in "1.5x" are refused. The
    // output is written only on success, so a caller may pass a field of the state in force.
    bool number(const Line& line, size_t at, float* out) {
        if (at >= line.size()) return fail("missing number after " + line[0]);
        const char* s = line[at].c_str();
        char* end = nullptr;
        float v = decimal_to_float(s, &end);
        if (end == s || *end != '\0' || !std::isfinite(v)) return fail("bad number '" + line[at] + "'");
        *out = v;
        return true;
    }

    bool numbers(const Line& line, size_t at, int count, float* out) {
        for (int i = 0; i < count; ++i)
            if (!number(line, at + i, &out[i])) return false;
        return true;
    }

    // Fetch this anew after anything that may push a clump, since growth of stack_ moves its
    // entries and leaves older references dangling.
    ClumpState& top() { return stack_.back(); }

    // Reads count vertex numbers starting at word at, and appends them to the clump's shared index
    // list, in which the polygon is the range of count entries from first. Material and texture
    // are copied, so later changes to the state leave this polygon as it is.
    bool add_polygon(const Line& line, size_t at, int count) {
        ClumpState& state = top();
        ScriptClump& clump = *state.clump;
        if (count < 3 || count > most_polygon_vertices)
            return fail("polygon of " + std::to_string(count) + " vertices");
        // The limits come before the vertex loop, so a refused polygon adds no indices.
        if (++polygon_total_ > most_script_polygons) return fail("too many polygons");
        if (!spend(count)) return false;
        ScriptPolygon polygon;
        polygon.first = int(clump.indices.size());
        polygon.count = count;
        polygon.material = state.material;
        polygon.texture_name = state.texture;
        for (int i = 0; i < count; ++i) {
            if (at + i >= line.size()) return fail("missing vertex number after " + line[0]);
            const char* s = line[at + i].c_str();
            char* end = nullptr;
            // A number too large for a long comes back as the largest long, which the range test
            // below then refuses.
            long v = std::strtol(s, &end, 10);
            if (end == s || *end != '\0') return fail("bad vertex number '" + line[at + i] + "'");
            // Checked before the sum, so that a number near the top of a long cannot overflow.
            if (v < 1 || v > long(clump.positions.size()) - vertex_base_)
                return fail("vertex number " + line[at + i] + " out of range");
            // Script numbers start at 1 and are relative to the vertex base. In a proto instanced
            // when the clump held 8 vertices, vertex 1 becomes position 8.
            long position = v - 1 + vertex_base_;
            clump.indices.push_back(int32_t(position));
        }
        clump.polygons.push_back(polygon);
        return true;
    }

    // Charges work against one budget for the whole script. Replayed statements are charged each
    // time: ten instances of a proto of ten statements cost 110 units, before any polygon
    // vertices. This bounds protos that multiply each other, which a nesting limit alone would
    // not.
    bool spend(long units) {
        work_ += units;
        return work_ <= most_script_work || fail("more work than a shape script may cause (protos within protos?)");
    }

    // Executes one line; key is its first word in lower case, while line keeps the spelling for
    // messages. Calls itself for the lines of a proto. Words beyond those a statement needs are
    // ignored.
    bool statement(const Line& line, const std::string& key) {
        if (!spend(1)) return false;
        ++known_statements_;  // taken back below for a keyword outside the subset
        ClumpState& state = top();
        if (key == "modelbegin" || key == "modelend") return true;
        if (key == "clumpbegin") {
            // The stack includes the model, so a limit of 2 would admit two nested clumps and
            // refuse the third.
            if (stack_.size() > size_t(deepest_clump_nesting)) return fail("clumps nested too deep");
            if (++clump_total_ > most_script_clumps) return fail("too many clumps");
            state.clump->children.emplace_back();
            // The new clump inherits transform, material and texture as a copy, so whatever it
            // changes ends with it. The copy is taken before the push, which may invalidate state.
            ClumpState inner = state;
            inner.clump = &state.clump->children.back();
            inner.base = state.transform;
            stack_.push_back(inner);
            clump_vertex_bases_.push_back(vertex_base_);
            // Vertex numbers in a new clump count from its own first vertex, even inside a proto.
            // The enclosing base is put back at ClumpEnd.
            vertex_base_ = 0;
            return true;
        }
        if (key == "clumpend") {
            if (stack_.size() <= 1) return fail("ClumpEnd without ClumpBegin");
            // Looking at the last saved block is enough: a clump cannot close over an open block,
            // so the depths in saved_ never decrease towards the top.
            if (!saved_.empty() && saved_.back().depth >= stack_.size()) return fail("ClumpEnd inside an open block");
            stack_.pop_back();
            vertex_base_ = clump_vertex_bases_.back();
            clump_vertex_bases_.pop_back();
            return true;
        }
        if (key == "protoinstance") {
            if (line.size() < 2) return fail("ProtoInstance without a name");
            auto proto = protos_.find(lower(line[1]));
            if (proto == protos_.end()) return fail("unknown proto '" + line[1] + "'");
            // A proto may name itself, since names are looked up at replay; this limit ends such a
            // recursion.
            if (proto_depth_ >= deepest_proto_nesting) return fail("protos nested too deep");
            ClumpState saved = state;
            size_t depth = stack_.size();
            int base = vertex_base_;
            // The proto's vertex numbers count from the vertices added after this point, so the
            // same body works wherever it is instanced.
            vertex_base_ = int(state.clump->positions.size());
            ++proto_depth_;
            for (const Line& inner : proto->second)
                if (!statement(inner, lower(inner[0]))) return false;
            --proto_depth_;
            if (stack_.size() != depth) return fail("unbalanced clumps in proto '" + line[1] + "'");
            vertex_base_ = base;
            // Goes through top() because clumps opened by the proto may have reallocated the stack
            // under state. Transform, material and texture changes made by the proto do not reach
            // the statements after the instance.
            top().transform = saved.transform;
            top().material = saved.material;
            top().texture = saved.texture;
            return true;
        }
        if (key == "transformbegin" || key == "attributebegin") {
            saved_.push_back({key == "attributebegin", stack_.size(), state.transform, state.material, state.texture});
            return true;
        }
        if (key == "transformend" || key == "attributeend") {
            // The end must match the last open block in both kind and clump depth.
            if (saved_.empty() || saved_.back().depth != stack_.size() ||
                saved_.back().attributes != (key == "attributeend"))
                return fail(line[0] + " without its begin");
            // Both kinds restore the transform. Material and texture changes made inside a
            // TransformBegin block outlive it.
            state.transform = saved_.back().transform;
            if (saved_.back().attributes) {
                state.material = saved_.back().material;
                state.texture = saved_.back().texture;
            }
            saved_.pop_back();
            return true;
        }
        if (key == "vertex") {
            float p[3];
            if (!numbers(line, 1, 3, p)) return false;
            if (++vertex_total_ > most_script_vertices) return fail("too many vertices");
            // Texture coordinates are optional and default to zero; one pair is stored per vertex
            // so that uvs and positions keep the same indices.
            std::array<float, 2> uv = {0, 0};
            for (size_t i = 4; i < line.size(); ++i)
                if (lower(line[i]) == "uv") {
                    if (!numbers(line, i + 1, 2, uv.data())) return false;
                    break;
                }
            // The point is transformed now, so later transform statements affect only later
            // vertices.
            state.clump->positions.push_back(transform_point(state.transform, {p[0], p[1], p[2]}));
            state.clump->uvs.push_back(uv);
            return true;
        }
        if (key == "triangle") return add_polygon(line, 1, 3);
        if (key == "quad") return add_polygon(line, 1, 4);
        if (key == "polygon") {
            float n;
            if (!number(line, 1, &n)) return false;
            // The count is read as a float, so fractions are refused and the range is checked
            // before the conversion to int.
            if (n != std::floor(n) || n < 3 || n > most_polygon_vertices)
                return fail("polygon count '" + line[1] + "'");
            return add_polygon(line, 2, int(n));
        }
        if (key == "color") {
            float c[3];
            if (!numbers(line, 1, 3, c)) return false;
            // Colours are clamped to 0 to 1, so 1.5 becomes 1; the surface coefficients below are
            // stored as given.
            for (int i = 0; i < 3; ++i) state.material.colour[i] = std::fmin(1.0f, std::fmax(0.0f, c[i]));
            return true;
        }
        if (key == "surface") {
            float s[3];
            if (!numbers(line, 1, 3, s)) return false;
            state.material.ambient = s[0];
            state.material.diffuse = s[1];
            state.material.specular = s[2];
            return true;
        }
        if (key == "ambient") return number(line, 1, &state.material.ambient);
        if (key == "diffuse") return number(line, 1, &state.material.diffuse);
        if (key == "specular") return number(line, 1, &state.material.specular);
        // Without a value the line falls through to the end and counts as an unknown keyword. An
        // unknown value leaves the setting unchanged.
        if (key == "lightsampling" && line.size() > 1) {
            std::string v = lower(line[1]);
            if (v == "facet") state.material.light = light_facet;
            else if (v == "vertex") state.material.light = light_vertex;
            return true;
        }
        if (key == "geometrysampling" && line.size() > 1) {
            std::string v = lower(line[1]);
            if (v == "pointcloud") state.material.geometry = geometry_point_cloud;
            else if (v == "wireframe") state.material.geometry = geometry_wireframe;
            else if (v == "solid") state.material.geometry = geometry_solid;
            return true;
        }
        if (key == "texture") {
            if (line.size() < 2) return fail("Texture without a name");
            // Only the test for null ignores case; a real name keeps its spelling.
            state.texture = lower(line[1]) == "null" ? "" : line[1];
            return true;
        }
        if (key == "identity") {
            // Returns to the transform the clump began with, not to a true identity, so the clump
            // keeps its place in its parent.
            state.transform = state.base;
            return true;
        }
        if (key == "transform") {
            float v[16];
            if (!numbers(line, 1, 16, v)) return false;
            Mat t;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c) t.m[r][c] = v[c * 4 + r];
            // Replaces the clump's own transform by starting from base, whereas Translate, Rotate
            // and Scale build on the one in force.
            state.transform = multiply(state.base, t);
            return true;
        }
        if (key == "translate") {
            float v[3];
            if (!numbers(line, 1, 3, v)) return false;
            state.transform = multiply(state.transform, translation(v[0], v[1], v[2]));
            return true;
        }
        if (key == "rotate") {
            float v[4];
            if (!numbers(line, 1, 4, v)) return false;
            state.transform = multiply(state.transform, rotation(v[0], v[1], v[2], v[3]));
            return true;
        }
        if (key == "scale") {
            float v[3];
            if (!numbers(line, 1, 3, v)) return false;
            Mat s;
            s.m[0][0] = v[0];
            s.m[1][1] = v[1];
            s.m[2][2] = v[2];
            state.transform = multiply(state.transform, s);
            return true;
        }
        // Undoes the count made on entry, so finish() can tell a script from text with no familiar
        // keyword.
        --known_statements_;
        return true;  // a keyword outside the subset: skipped
    }

    std::string* reason_;
    std::vector<ClumpState> stack_;
    // The vertex bases of the enclosing clumps, one entry fewer than stack_.
    std::vector<int> clump_vertex_bases_;
    std::vector<Saved> saved_;
    std::map<std::string, std::vector<Line>> protos_;
    // Position in the current clump that vertex number 1 refers to: 0 except while a proto runs
    // directly in that clump.
    int vertex_base_ = 0;
    int proto_depth_ = 0;
    // These totals run over the whole script, proto replays included, and never go down.
    int vertex_total_ = 0;
    int polygon_total_ = 0;
    int clump_total_ = 0;
    long work_ = 0;
    long known_statements_ = 0;
};

// Splits the text into lines of whitespace-separated words, comments removed.
std::vector<Line> split_lines(std::string_view text) {
    // A UTF-8 byte order mark would otherwise stick to the first word and hide its keyword.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<Line> lines;
    Line current;
    std::string word;
    bool comment = false;
    auto end_word = [&] {
        if (!word.empty()) current.push_back(std::move(word));
        // A moved-from string has unspecified contents, so it is cleared before reuse.
        word.clear();
    };
    for (char c : text) {
        // Either character ends a line; the empty line between the two of a CR LF pair is dropped.
        if (c == '\n' || c == '\r') {
            end_word();
            if (!current.empty()) lines.push_back(std::move(current));
            current.clear();
            comment = false;
        } else if (comment) {
        } else if (c == '#') {
            // Ends the word before the comment, so "3#note" still yields "3".
            end_word();
            comment = true;
        } else if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
            end_word();
        } else {
            word += c;
        }
    }
    // The last line may lack a line break.
    end_word();
    if (!current.empty()) lines.push_back(std::move(current));
    return lines;
}

}  // namespace

// Returns true with the model filled, or false with the reason set and the model empty. The reason
// is not touched on success.
bool parse_shape_script(const char* text, size_t size, const Material& defaults, const Mat& start_transform,
                        ScriptClump* model, std::string* reason) {
    *model = ScriptClump();
    if (size > largest_script_bytes) {
        *reason = "script too large";
        return false;
    }
    // Numbers are parsed as C strings, where a zero byte would end a word early and hide what
    // follows it.
    for (size_t i = 0; i < size; ++i)
        if (text[i] == '\0') {
            *reason = "not a text file";
            return false;
        }
    Reader reader(model, defaults, start_transform, reason);
    // finish() runs only after a successful run(), so the first reason recorded is the one
    // reported.
    if (!reader.run(split_lines(std::string_view(text, size))) || !reader.finish()) {
        *model = ScriptClump();
        return false;
    }
    return true;
}

}  // namespace machine::kit3d
