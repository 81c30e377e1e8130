// Outputs and inputs compared by the files they resolve to.
#include "host/output_names.h"

#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <vector>

#include "settings/outside_text.h"

namespace machine::host {

namespace {

namespace fs = std::filesystem;

struct Named {
    const char* setting;
    std::string value;
    bool output;
    bool png_folder;  // a PNG recording: `path` is its sound, and its frames go beside it
    fs::path path;    // the file this names, links resolved as far as they lead
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
};

Named named(const char* setting, const std::string& value, bool output, bool png_folder = false) {
    Named n{setting, value, output, png_folder, {}};
    std::string file = png_folder ? value + "sound.wav" : value;
    std::error_code failed;
    n.path = fs::weakly_canonical(fs::absolute(file, failed), failed);
    if (failed) n.path = fs::absolute(file, failed).lexically_normal();
    // Another name of an existing file (a hard link, a link the path above did not resolve).
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) {
        n.exists = true;
        n.device = st.st_dev;
        n.inode = st.st_ino;
    }
    return n;
}

// A file that the PNG recording writes into its folder: its sound or one of its frames.
bool holds(const Named& recording, const Named& n) {
    static const std::regex frame_name("frame-[0-9]{6,}\\.png");
    std::string name = n.path.filename().string();
    return recording.png_folder && n.path.parent_path() == recording.path.parent_path() &&
           (name == "sound.wav" || std::regex_match(name, frame_name));
}

bool same_file(const Named& a, const Named& b) {
    return a.path == b.path || (a.exists && b.exists && a.device == b.device && a.inode == b.inode);
}

bool overlap(const Named& a, const Named& b) { return same_file(a, b) || holds(a, b) || holds(b, a); }

bool refuse(const Named& output, const Named& other, std::string* error) {
    *error = std::string("mode13: ") + output.setting + "=" + shown_path(output.value) + " and " + other.setting +
             "=" + shown_path(other.value) + " name the same file";
    if (output.png_folder || other.png_folder) *error += " (a recording into a folder writes its frames and sound.wav)";
    *error += other.output ? ": each output needs a file of its own"
                           : ", which the run reads: no output may write over it";
    return false;
}

}  // namespace

bool check_output_names(const Settings& s, std::string* error) {
    std::vector<Named> inputs, outputs;
    if (!s.replay.empty()) inputs.push_back(named("MODE13_REPLAY", s.replay, false));
    if (!s.input_script.empty()) inputs.push_back(named("MODE13_INPUT", s.input_script, false));
    if (!s.disc.empty()) inputs.push_back(named("MODE13_DISC", s.disc, false));
    if (!s.record.empty()) outputs.push_back(named("MODE13_RECORD", s.record, true, s.record.back() == '/'));
    if (!s.frame_log.empty()) outputs.push_back(named("MODE13_FRAME_LOG", s.frame_log, true));
    if (!s.journal.empty()) outputs.push_back(named("MODE13_JOURNAL", s.journal, true));
    if (!s.contact_sheet.empty()) outputs.push_back(named("MODE13_CONTACT_SHEET", s.contact_sheet, true));
    for (size_t i = 0; i < outputs.size(); ++i) {
        for (size_t j = 0; j < i; ++j)
            if (overlap(outputs[i], outputs[j])) return refuse(outputs[i], outputs[j], error);
        for (const Named& input : inputs)
            if (overlap(outputs[i], input)) return refuse(outputs[i], input, error);
    }
    return true;
}

}  // namespace machine::host
