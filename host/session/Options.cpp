// Options.cpp: parsing of the host's command line. No Windows header: tested directly.
#include "host/session/Options.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace host {

// ---------------------------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------------------------

namespace {

// Succeeds only when the whole text is one decimal int. from_chars accepts a minus sign but no
// leading blank or plus sign, and reports a number too large for int through ec. The end test
// refuses a tail: "12x" stores 12 in value and still returns false, so value counts only after
// true.
bool ParseInt(std::string_view text, int& value)
{
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = first + text.size();
    auto [end, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && end == last;
}

// strtod needs a terminated string, which a string_view does not promise, hence the copy. Forms
// such as 1.5 or 2e3 are accepted, and the end test refuses trailing text. value can be
// overwritten even when the result is false.
bool ParseSeconds(std::string_view text, double& value)
{
    std::string copy(text);
    if (copy.empty()) return false;
    char* end = nullptr;
    value = std::strtod(copy.c_str(), &end);
    // The comparison is also false for NaN, which strtod can read, so NaN is refused along with
    // negative numbers.
    return end == copy.c_str() + copy.size() && value >= 0.0;
}

}  // namespace

// Collects into a local list, so frames stays as it was when an item is malformed. Empty text adds
// nothing and returns true.
bool ParseFrameList(std::string_view text, std::vector<int>& frames)
{
    std::vector<int> result;
    while (!text.empty()) {
        size_t comma = text.find(',');
        // Without a comma the count is npos and the item is the whole rest. An empty item, as in
        // "1,,2", fails in ParseInt.
        std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        if (comma != std::string_view::npos && text.empty()) return false;  // trailing comma
        // The search starts at index 1 so that a leading minus stays with its number: "-3" is read
        // as -3 and refused below as negative, while "10-12" splits at index 2 into 10 and 12.
        size_t dash = item.find('-', 1);
        int first = 0;
        int last = 0;
        if (dash == std::string_view::npos) {
            if (!ParseInt(item, first)) return false;
            last = first;
        } else if (!ParseInt(item.substr(0, dash), first) ||
                   !ParseInt(item.substr(dash + 1), last)) {
            return false;
        }
        // A range is written low to high; a long range is a typing error, not a wish.
        if (first < 0 || last < first || last - first > 100000) return false;
        for (int f = first; f <= last; ++f) result.push_back(f);
    }
    // unique removes only equal neighbours, so the sort has to come first, here and for the merged
    // list below.
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    // frames may already hold entries: {0, 5} merged with "5,10-12" becomes {0, 5, 10, 11, 12}.
    frames.insert(frames.end(), result.begin(), result.end());
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Command line
// ---------------------------------------------------------------------------------------------

std::optional<HostOptions> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error)
{
    HostOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument as the option's value by advancing i, so the loop does not read
        // it again as an option. Its form is not looked at here: "--frames -1" gets as far as the
        // check for that option. Null means the arguments ran out and error is set.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = arg + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        // Tested before the scenario branch, which would otherwise take "/?" as a file name.
        // Parsing goes on, so a later bad argument still fails the call.
        if (arg == "--help" || arg == "-h" || arg == "/?") {
            options.help = true;
        } else if (arg == "--client") {
            const std::string* v = value("a module name");
            if (!v) return std::nullopt;
            if (v->empty() || v->find_first_of("\\/:.") != std::string::npos) {
                error = "--client takes a module name without folder or extension: " + *v;
                return std::nullopt;
            }
            options.client = *v;
        } else if (arg == "--frames") {
            const std::string* v = value("a number");
            if (!v) return std::nullopt;
            int frames = 0;
            if (!ParseInt(*v, frames) || frames < 0) {
                error = "--frames takes a number of frames (0 or more): " + *v;
                return std::nullopt;
            }
            options.frames = frames;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--window") {
            // Of several --headless and --window options the last one decides.
            options.headless = false;
        } else if (arg == "--shots") {
            const std::string* v = value("a folder");
            if (!v) return std::nullopt;
            options.shotDir = *v;
        } else if (arg == "--shot-frames") {
            const std::string* v = value("a list of frames");
            if (!v) return std::nullopt;
            // Repeated options add up, since ParseFrameList merges into the list.
            if (!ParseFrameList(*v, options.shotFrames)) {
                error = "--shot-frames takes frames like 0,5,10-12: " + *v;
                return std::nullopt;
            }
        } else if (arg == "--log") {
            const std::string* v = value("a file name");
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--log needs a file name";
                return std::nullopt;
            }
            options.logFile = *v;
        } else if (arg == "--timeout") {
            const std::string* v = value("seconds");
            if (!v) return std::nullopt;
            if (!ParseSeconds(*v, options.timeoutSeconds)) {
                error = "--timeout takes seconds (0 = none): " + *v;
                return std::nullopt;
            }
        } else if (!arg.empty() && arg[0] == '-') {
            error = "unknown option " + arg;
            return std::nullopt;
        } else if (options.scenario.empty()) {
            options.scenario = arg;
        } else {
            error = "more than one scenario: " + options.scenario + " and " + arg;
            return std::nullopt;
        }
    }
    // An empty argument counts as no scenario, because emptiness is the only sign that none was
    // given.
    if (options.scenario.empty() && !options.help) {
        error = "no scenario file given";
        return std::nullopt;
    }
    return options;
}

// Keep this text in step with the initial values in HostOptions. The defaults for client, frames
// and shots are not set there: those options stay unset when absent.
const char* CommandLineUsage()
{
    return "usage: Vandrel.exe SCENARIO.json [--client NAME] [--frames N] [--headless | --window]\n"
           "                   [--shots DIR] [--shot-frames LIST] [--log FILE] [--timeout S]\n"
           "  --client NAME      graphics client Modules\\NAME.dll (default: the scenario's, else "
           "Corvane)\n"
           "  --frames N         frames per simulation run (default: the scenario's, else 10;\n"
           "                     with --window and no count anywhere: until the window is closed)\n"
           "  --headless         answer every message box, never wait for a person (default)\n"
           "  --window           a normal interactive run\n"
           "  --shots DIR        folder for PNG screenshots (default: the scenario's, else "
           "Screenshots)\n"
           "  --shot-frames LIST frames to capture, e.g. 0,5,10-12 (added to the scenario's)\n"
           "  --log FILE         host log (default Vandrel.log)\n"
           "  --timeout S        headless: end the process when one frame takes longer (default "
           "120, 0 = never)\n";
}

}  // namespace host
