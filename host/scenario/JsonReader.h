// JsonReader.h: typed access to the JSON values of a scenario, with error paths. Every reader
// of a value leaves its output untouched when the key is absent, and fails on a wrong type or
// range; the first failure is kept as "path: what" ("bodies[1].radius: expected a number"),
// and every later one is ignored, so the error names the first bad place in reading order.
// Used by the section readers only. No Windows header.
#pragma once

#include "sdk/VandrelRecords.h"

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host {

// Ordered: objects keep the file's order of keys (client file items are written in it).
using Json = nlohmann::ordered_json;

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// JSON text to a value without exceptions: a discarded value when the text is not JSON.
// Comments (// and /* */) are allowed when comments is true. Parsing and writing JSON text
// live in JsonReader.cpp alone, so that the other readers do not each compile them.
Json ParseJson(const std::string& text, bool comments);
// A value as compact JSON text.
std::string JsonText(const Json& value);

class JsonReader {
public:
    std::string error;  // the first failure, empty while there is none

    // Keeps "path: what" as the error unless one is kept already; always false.
    bool Fail(const std::string& path, const std::string& what);

    bool IsObject(const Json& j, const std::string& path);
    // An object whose keys are all among keys: a misspelt key is an error, not ignored.
    bool Keys(const Json& j, const std::string& path, std::initializer_list<const char*> keys);

    // "path.key", or "key" at the top level (empty path).
    static std::string At(const std::string& path, const char* key);

    bool Number(const Json& j, const char* key, double& out, const std::string& path);
    bool Positive(const Json& j, const char* key, double& out, const std::string& path);
    // Degrees in the file, radians in out.
    bool Angle(const Json& j, const char* key, double& radians, const std::string& path);
    bool Integer(const Json& j, const char* key, int& out, const std::string& path, int lo, int hi);
    bool Bool(const Json& j, const char* key, bool& out, const std::string& path);
    bool String(const Json& j, const char* key, std::string& out, const std::string& path);

    // [x, y, z] of finite numbers.
    bool Vector(const Json& v, VECTOR3& out, const std::string& path);
    bool Vector(const Json& j, const char* key, VECTOR3& out, const std::string& path);
    // null gives none.
    bool Vector(const Json& j, const char* key, std::optional<VECTOR3>& out,
                const std::string& path);
    // [r, g, b] or [r, g, b, a], 0 .. 1 each; alpha 1 when omitted.
    bool Colour(const Json& j, const char* key, COLOUR4& out, const std::string& path);

    // The list under key, each item given to read(item, "path.key[i]") in order; false at the
    // first item read refuses. Absent: nothing is read.
    template <typename ReadItem>
    bool List(const Json& j, const char* key, const std::string& path, ReadItem read)
    {
        auto it = j.find(key);
        if (it == j.end()) return true;
        const std::string at = At(path, key);
        if (!it->is_array()) return Fail(at, "expected a list");
        for (size_t i = 0; i < it->size(); ++i) {
            if (!read((*it)[i], at + "[" + std::to_string(i) + "]")) return false;
        }
        return true;
    }

    // The list under key as records, one made by read(*this, item, record, "path.key[i]") for
    // each item and added to out in order.
    template <typename Record, typename ReadRecord>
    bool Records(const Json& j, const char* key, const std::string& path, std::vector<Record>& out,
                 ReadRecord read)
    {
        return List(j, key, path, [&](const Json& item, const std::string& at) {
            Record record;
            if (!read(*this, item, record, at)) return false;
            out.push_back(std::move(record));
            return true;
        });
    }
};

}  // namespace host
