// JsonReader.cpp: typed access to a scenario's JSON values, with error paths. No Windows
// header.
#include "host/scenario/JsonReader.h"

#include <algorithm>
#include <cmath>

namespace host {

// Parses JSON text and reads typed values out of it for the section readers. Each keyed reader
// looks its key up, treats a missing one as success so that the caller's default stands, and
// otherwise checks the type before storing. Failures go through Fail, whose false result lets
// callers chain readers with && and stop at the first bad value. Parsing reports bad text through
// a discarded value, so the caller has to test for that before reading.
Json ParseJson(const std::string& text, bool comments)
{
    return Json::parse(text, nullptr, false, comments);
}

std::string JsonText(const Json& value) { return value.dump(); }

bool JsonReader::Fail(const std::string& path, const std::string& what)
{
    if (error.empty()) error = path + ": " + what;
    return false;
}

bool JsonReader::IsObject(const Json& j, const std::string& path)
{
    return j.is_object() || Fail(path, "expected an object");
}

// Section readers call this first for a second reason: find on a value that is not an object
// simply finds nothing, so the keyed readers would take a wrong type for an object with all its
// keys missing.
bool JsonReader::Keys(const Json& j, const std::string& path,
                      std::initializer_list<const char*> keys)
{
    if (!IsObject(j, path)) return false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known =
            std::any_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; });
        if (!known) return Fail(path, "unknown key \"" + it.key() + "\"");
    }
    return true;
}

// Path "bodies[1]" with key "radius" gives "bodies[1].radius".
std::string JsonReader::At(const std::string& path, const char* key)
{
    return path.empty() ? std::string(key) : path + "." + key;
}

bool JsonReader::Number(const Json& j, const char* key, double& out, const std::string& path)
{
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_number()) return Fail(At(path, key), "expected a number");
    double v = it->get<double>();
    if (!std::isfinite(v)) return Fail(At(path, key), "expected a finite number");
    out = v;
    return true;
}

bool JsonReader::Positive(const Json& j, const char* key, double& out, const std::string& path)
{
    // The current value stands in when the key is absent and is tested as well, so a default of 0
    // makes the key required. Reading into v keeps out unchanged when the test fails.
    double v = out;
    if (!Number(j, key, v, path)) return false;
    // Written as a negation so that a NaN default is refused too.
    if (!(v > 0.0)) return Fail(At(path, key), "expected a number above 0");
    out = v;
    return true;
}

bool JsonReader::Angle(const Json& j, const char* key, double& radians, const std::string& path)
{
    // The current value is turned into degrees so that an absent key passes through the same
    // conversion back. A 90 in the file gives about 1.5708.
    double degrees = radians / kDegree;
    if (!Number(j, key, degrees, path)) return false;
    radians = degrees * kDegree;
    return true;
}

bool JsonReader::Integer(const Json& j, const char* key, int& out, const std::string& path, int lo,
                         int hi)
{
    auto it = j.find(key);
    if (it == j.end()) return true;
    // A number written with a fraction, even 5.0, is stored as floating point and is refused here.
    if (!it->is_number_integer()) return Fail(At(path, key), "expected a whole number");
    long long v = it->get<long long>();
    // The range is tested in long long, before the cast to int could change the value.
    if (v < lo || v > hi) {
        return Fail(At(path, key), "expected a whole number from " + std::to_string(lo) + " to " +
                                       std::to_string(hi));
    }
    out = static_cast<int>(v);
    return true;
}

bool JsonReader::Bool(const Json& j, const char* key, bool& out, const std::string& path)
{
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_boolean()) return Fail(At(path, key), "expected true or false");
    out = it->get<bool>();
    return true;
}

bool JsonReader::String(const Json& j, const char* key, std::string& out, const std::string& path)
{
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_string()) return Fail(At(path, key), "expected a string");
    out = it->get<std::string>();
    return true;
}

bool JsonReader::Vector(const Json& v, VECTOR3& out, const std::string& path)
{
    if (!v.is_array() || v.size() != 3) return Fail(path, "expected [x, y, z]");
    // Components are gathered here first, so a bad third one does not leave out half changed.
    double c[3];
    for (size_t i = 0; i < 3; ++i) {
        if (!v[i].is_number() || !std::isfinite(v[i].get<double>())) {
            return Fail(path, "expected [x, y, z] of numbers");
        }
        c[i] = v[i].get<double>();
    }
    out = {c[0], c[1], c[2]};
    return true;
}

bool JsonReader::Vector(const Json& j, const char* key, VECTOR3& out, const std::string& path)
{
    auto it = j.find(key);
    return it == j.end() || Vector(*it, out, At(path, key));
}

bool JsonReader::Vector(const Json& j, const char* key, std::optional<VECTOR3>& out,
                        const std::string& path)
{
    auto it = j.find(key);
    if (it == j.end()) return true;
    // null takes back a value given before (a camera event's kept up, for one).
    if (it->is_null()) {
        out.reset();
        return true;
    }
    // A separate vector keeps out as it was when the new value is malformed. An absent key keeps
    // the old value, while null clears it.
    VECTOR3 v = {};
    if (!Vector(*it, v, At(path, key))) return false;
    out = v;
    return true;
}

bool JsonReader::Colour(const Json& j, const char* key, COLOUR4& out, const std::string& path)
{
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_array() || (it->size() != 3 && it->size() != 4)) {
        return Fail(At(path, key), "expected [r, g, b] or [r, g, b, a]");
    }
    // Alpha starts at 1 and is overwritten only by a fourth item: [1, 0.5, 0] gives 1, 0.5, 0, 1.
    float c[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < it->size(); ++i) {
        if (!(*it)[i].is_number()) return Fail(At(path, key), "expected numbers");
        c[i] = (*it)[i].get<float>();
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

}  // namespace host
