// LaunchDialogReader.cpp: the "launchDialog" section: the launch dialog before each run and
// what a person does at it, as events in file order, each with exactly one action (click,
// pick, type, inspect, resize, screenshot, log, launch) and optionally the run it belongs to.
// No Windows header.
#include "host/scenario/SectionReaders.h"

namespace host {

namespace {

using K = DialogEvent::Kind;

// Reads the launch dialog section into a flag that shows the dialog and a list of events.
// ReadDialogEvent first checks the event as a whole: known keys, exactly one action, and no extra
// key that belongs to another action. It then sets the kind and fills only the fields that the
// action uses, passing pick and resize to their own functions. The later branches rely on those
// first checks, so the checks have to stay ahead of them.
constexpr int kControlMax = 0xFFFF;  // a control number is a 16-bit window id

// The action's own value is the control number, so {"click": 5} means control 5. Integer adds the
// key to the path, so at is the event's path without it.
bool Control(JsonReader& r, const Json& j, const char* key, DialogEvent& e, const std::string& at)
{
    return r.Integer(j, key, e.control, at, 1, kControlMax);
}

// pick: the control with "entry" (a position) or "text" (an entry's exact text), not both.
bool ReadPick(JsonReader& r, const Json& j, DialogEvent& e, const std::string& at)
{
    e.kind = K::Pick;
    if (!Control(r, j, "pick", e, at)) return false;
    const bool byEntry = j.contains("entry");
    const bool byText = j.contains("text");
    // Equal flags mean both or neither were given, and both cases are refused.
    if (byEntry == byText) return r.Fail(at, "a pick names an \"entry\" or a \"text\"");
    if (byEntry) return r.Integer(j, "entry", e.entry, at, 0, 100000);
    return r.String(j, "text", e.text, at);
}

// Unlike ReadPick, this gets the value itself and a path that already ends in ".resize".
bool ReadResize(JsonReader& r, const Json& value, DialogEvent& e, const std::string& at)
{
    e.kind = K::Resize;
    // The order matters: the size is known before items are indexed, and both are known to be
    // whole numbers before get reads them.
    if (!value.is_array() || value.size() != 2 || !value[0].is_number_integer() ||
        !value[1].is_number_integer() || value[0].get<long long>() < 16 ||
        value[0].get<long long>() > 4096 || value[1].get<long long>() < 16 ||
        value[1].get<long long>() > 4096) {
        return r.Fail(at, "expected [width, height], 16 .. 4096 each");
    }
    e.width = static_cast<int>(value[0].get<long long>());
    e.height = static_cast<int>(value[1].get<long long>());
    return true;
}

bool ReadDialogEvent(JsonReader& r, const Json& j, DialogEvent& e, const std::string& at)
{
    if (!r.Keys(j, at,
                {"run", "click", "pick", "entry", "text", "type", "inspect", "resize",
                 "screenshot", "log", "launch"}) ||
        !r.Integer(j, "run", e.run, at, 1, 1000)) {
        return false;
    }
    // "run", "entry" and "text" only qualify an action and are not counted. {"run": 2} counts 0
    // and {"click": 5, "log": "x"} counts 2, so both are refused.
    int actions = 0;
    for (const char* key :
         {"click", "pick", "type", "inspect", "resize", "screenshot", "log", "launch"}) {
        actions += j.contains(key) ? 1 : 0;
    }
    if (actions != 1) return r.Fail(at, "an event has exactly one action");
    const bool hasText = j.contains("text");
    // Keys accepts these names in any event, so their pairing with an action has to be checked
    // separately.
    if (j.contains("entry") && !j.contains("pick")) return r.Fail(at, "\"entry\" is for pick");
    if (hasText && !j.contains("pick") && !j.contains("type"))
        return r.Fail(at, "\"text\" is for pick and type");

    if (j.contains("click")) {
        e.kind = K::Click;
        return Control(r, j, "click", e, at);
    }
    if (j.contains("pick")) return ReadPick(r, j, e, at);
    if (j.contains("type")) {
        e.kind = K::Type;
        // String treats a missing key as success, so the absence has to be caught here. An empty
        // text is accepted.
        if (!hasText) return r.Fail(at, "a type event needs a \"text\"");
        return Control(r, j, "type", e, at) && r.String(j, "text", e.text, at);
    }
    if (j.contains("inspect")) {
        e.kind = K::Inspect;
        return Control(r, j, "inspect", e, at);
    }
    if (auto it = j.find("resize"); it != j.end()) return ReadResize(r, *it, e, at + ".resize");
    if (auto it = j.find("screenshot"); it != j.end()) {
        e.kind = K::Screenshot;
        // For true, e.text is not set, while a window title is stored in it. An empty title is
        // refused because it could not be told from the dialog itself.
        if (it->is_boolean() && it->get<bool>()) return true;
        if (it->is_string() && !it->get<std::string>().empty()) {
            e.text = it->get<std::string>();
            return true;
        }
        return r.Fail(at + ".screenshot", "expected true (the dialog) or a window title");
    }
    if (j.contains("log")) {
        e.kind = K::Log;
        if (!r.String(j, "log", e.text, at)) return false;
        // Fail returns false, so this both records the error and gives the result.
        return !e.text.empty() || r.Fail(at + ".log", "expected text");
    }
    // The count above leaves launch as the only action still possible. That also makes the lookup
    // below valid, since operator[] on a const value requires the key to exist.
    e.kind = K::Launch;
    const Json& launch = j["launch"];
    return (launch.is_boolean() && launch.get<bool>()) || r.Fail(at + ".launch", "expected true");
}

}  // namespace

bool ReadLaunchDialogSection(JsonReader& r, const Json& scenario, LaunchDialogSpec& dialog)
{
    auto o = scenario.find("launchDialog");
    if (o == scenario.end()) return true;
    // The short form only switches the dialog on or off and adds no events.
    if (o->is_boolean()) {
        dialog.show = o->get<bool>();
        return true;
    }
    if (!r.Keys(*o, "launchDialog", {"events"})) return false;
    // Giving an object turns the dialog on even when it has no "events", because Records accepts a
    // missing list.
    dialog.show = true;
    return r.Records(*o, "events", "launchDialog", dialog.events, ReadDialogEvent);
}

}  // namespace host
