// ScenarioEdits.cpp: edits of scenario text by its members' spans.
#include "tests/support/ScenarioEdits.h"

namespace corvane::test {

namespace {

// The end of the JSON value starting at `at` (one past its last character), strings and
// nesting followed; npos when it does not end.
size_t ValueEnd(const std::string& json, size_t at)
{
    // Counts the open objects and lists. The start must be the first character of the value, as
    // leading blanks are not skipped.
    int depth = 0;
    bool inString = false;
    for (size_t i = at; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            // Steps over the escaped character, so that \" does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') {
                inString = false;
                // At depth 0 the string is itself the value. Deeper down it is a part of one, and
                // the scan goes on.
                if (depth == 0) return i + 1;
            }
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '{' || c == '[') ++depth;
        else if (c == '}' || c == ']') {
            if (depth == 0) return i;  // a scalar ended by its container
            if (--depth == 0) return i + 1;
        } else if (c == ',' && depth == 0) {
            // The comma is not part of the value: for "12, " the end is 2.
            return i;
        }
    }
    return std::string::npos;
}

}  // namespace

bool RemoveMember(std::string& json, const std::string& key)
{
    // The colon must follow the closing quote directly. The first match in the text counts, at
    // whatever depth it lies.
    const std::string name = "\"" + key + "\":";
    const size_t start = json.find(name);
    if (start == std::string::npos) return false;
    size_t value = json.find_first_not_of(" \t\r\n", start + name.size());
    if (value == std::string::npos) return false;
    size_t end = ValueEnd(json, value);
    if (end == std::string::npos) return false;
    const size_t comma = json.find_first_not_of(" \t\r\n", end);
    // Taking the following comma along keeps the rest well formed: removing a from {"a": 1, "b":
    // 2} leaves { "b": 2}.
    if (comma != std::string::npos && json[comma] == ',') end = comma + 1;
    json.erase(start, end - start);
    return true;
}

bool SetConfigItem(std::string& json, const std::string& item, int value)
{
    const std::string line = item + " = " + std::to_string(value);
    // The opening quote and the " = " pin the whole name, so the item Size matches neither
    // "FontSize = 1" nor "SizeMax = 1".
    const size_t existing = json.find("\"" + item + " = ");
    if (existing != std::string::npos) {
        const size_t close = json.find('"', existing + 1);
        if (close == std::string::npos) return false;
        json.replace(existing, close + 1 - existing, "\"" + line + "\"");
        return true;
    }
    const std::string file = "{\"file\": \"Corvane.cfg\"";
    const size_t at = json.find(file);
    if (at == std::string::npos) return false;
    const std::string lines = "\"lines\": [";
    const size_t list = json.find(lines, at);
    const size_t fileEnd = ValueEnd(json, at);
    // A list found beyond the end of this file's object belongs to something else and must not be
    // edited.
    if (list != std::string::npos && list < fileEnd) {
        // The new line goes in front, with a comma to part it from the lines already there.
        json.insert(list + lines.size(), "\"" + line + "\", ");
        return true;
    }
    // 16 is the length of the text , "absent": true that must follow the file name directly.
    if (json.compare(at, file.size() + 16, file + ", \"absent\": true") == 0) {
        // The whole object is replaced, closing brace included, which is why the new text ends in
        // two braces. Item X with value 3 gives {"file": "Corvane.cfg", "items": {"X": 3}}.
        json.replace(at, fileEnd - at,
                     file + ", \"items\": {\"" + item + "\": " + std::to_string(value) + "}}");
        return true;
    }
    return false;
}

// A single replacement is made, so a new text that contains the old one is not searched again.
bool ReplaceFirst(std::string& text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at == std::string::npos) return false;
    text.replace(at, from.size(), to);
    return true;
}

}  // namespace corvane::test
