// ClientFileReader.cpp: the "clientFiles" section: item files (a client's configuration) that
// the host writes in its working directory before the module loads, or deletes. Items become
// "key = value" lines in the file's order. No Windows header.
#include "host/scenario/SectionReaders.h"

namespace host {

namespace {

// Turns one client file record into a flat list of text lines, with the "items" entries first and
// the "lines" entries after them. ReadClientFilesSection hands this function to
// JsonReader::Records, which calls it for each list entry and stops at the first one refused.
// Nothing is written or deleted here; the result is only the specification.
bool ReadClientFile(JsonReader& r, const Json& j, ClientFileSpec& f, const std::string& path)
{
    if (!r.Keys(j, path, {"file", "absent", "keep", "items", "lines"}) ||
        !r.String(j, "file", f.file, path) || !r.Bool(j, "absent", f.absent, path) ||
        !r.Bool(j, "keep", f.keep, path)) {
        return false;
    }
    if (f.file.empty()) return r.Fail(path + ".file", "a client file needs a name");
    // The empty name is refused above, so f.file[0] is a real character here. ".." is refused
    // anywhere in the name, even in "a..b", and ':' rules out drive prefixes such as "C:".
    if (f.file.find("..") != std::string::npos || f.file[0] == '/' || f.file[0] == '\\' ||
        f.file.find(':') != std::string::npos) {
        return r.Fail(path + ".file", "expected a name inside the working directory");
    }
    if (auto items = j.find("items"); items != j.end()) {
        if (!r.IsObject(*items, path + ".items")) return false;
        for (auto it = items->begin(); it != items->end(); ++it) {
            const Json& v = it.value();
            std::string text;
            // Integers are tested before is_number, which is true for them as well. {"Width": 800,
            // "Full": true} becomes "Width = 800" and "Full = 1".
            if (v.is_string())
                text = v.get<std::string>();
            else if (v.is_number_integer())
                text = std::to_string(v.get<long long>());
            else if (v.is_boolean())
                text = v.get<bool>() ? "1" : "0";
            else if (v.is_number())
                text = JsonText(v);
            else
                return r.Fail(path + ".items." + it.key(), "expected a string or a number");
            f.lines.push_back(it.key() + " = " + text);
        }
    }
    // These lines are taken as they stand, so they may hold comments or text without '='.
    if (auto lines = j.find("lines"); lines != j.end()) {
        if (!lines->is_array()) return r.Fail(path + ".lines", "expected a list of strings");
        for (const Json& line : *lines) {
            if (!line.is_string()) return r.Fail(path + ".lines", "expected a list of strings");
            f.lines.push_back(line.get<std::string>());
        }
    }
    // Checked last because both lists above add to f.lines. An empty "items" object adds nothing
    // and passes.
    if (f.absent && !f.lines.empty()) return r.Fail(path, "an absent file has no items");
    return true;
}

}  // namespace

bool ReadClientFilesSection(JsonReader& r, const Json& scenario, std::vector<ClientFileSpec>& files)
{
    return r.Records(scenario, "clientFiles", "", files, ReadClientFile);
}

}  // namespace host
