// ScenarioEdits.h: small edits of a scenario's JSON text (comments kept), for the programs
// that run the demo under other settings (the frame benchmark, the soak): a member removed,
// and an item of the client's "Corvane.cfg" set whichever way the scenario writes the file.
#pragma once

#include <string>

namespace corvane::test {

// Removes the first member "key": VALUE (an object, a list or a scalar) and the comma after
// it. False when there is no such member.
bool RemoveMember(std::string& json, const std::string& key);

// Sets the item of the "Corvane.cfg" the scenario writes ("clientFiles"): an existing line of
// the item is rewritten, a file of lines gets the line first, an absent file becomes one of
// this item. False when the scenario writes no "Corvane.cfg" of a form known here.
bool SetConfigItem(std::string& json, const std::string& item, int value);

// Replaces the first `from` in the text by `to`; false when there is none.
bool ReplaceFirst(std::string& text, const std::string& from, const std::string& to);

}  // namespace corvane::test
