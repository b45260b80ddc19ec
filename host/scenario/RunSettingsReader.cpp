// RunSettingsReader.cpp: the small sections that set up the session and its runs: where and
// which frames to capture, the host's own switches, the clock and the video settings handed to
// the client. No Windows header.
#include "host/scenario/SectionReaders.h"

namespace host {

// The three outputs are fields of the Scenario that already hold their defaults. Without the
// section they stay untouched, which is why absence counts as success.
bool ReadScreenshotsSection(JsonReader& r, const Json& scenario, std::string& folder,
                            std::vector<int>& frames, int& repeats)
{
    auto o = scenario.find("screenshots");
    if (o == scenario.end()) return true;
    if (!r.Keys(*o, "screenshots", {"folder", "frames", "repeats"}) ||
        !r.String(*o, "folder", folder, "screenshots") ||
        !r.Integer(*o, "repeats", repeats, "screenshots", 1, 8)) {
        return false;
    }
    if (auto f = o->find("frames"); f != o->end()) {
        if (!f->is_array()) return r.Fail("screenshots.frames", "expected a list of frames");
        for (const Json& n : *f) {
            // The upper limit equals the largest frame count a scenario may ask for, and it fits
            // an int, so the cast below loses nothing. Frames are kept in file order, with
            // duplicates, and are not sorted here.
            if (!n.is_number_integer() || n.get<long long>() < 0 ||
                n.get<long long>() > 100000000) {
                return r.Fail("screenshots.frames", "expected frame numbers (0 or more)");
            }
            frames.push_back(static_cast<int>(n.get<long long>()));
        }
    }
    return true;
}

bool ReadHostSection(JsonReader& r, const Json& scenario, bool& refuseRegistration,
                     double& stepCostMs)
{
    auto o = scenario.find("host");
    if (o == scenario.end()) return true;
    if (!r.Keys(*o, "host", {"refuseRegistration", "stepCostMs"}) ||
        !r.Bool(*o, "refuseRegistration", refuseRegistration, "host") ||
        !r.Number(*o, "stepCostMs", stepCostMs, "host")) {
        return false;
    }
    // Number is given no range, so the limits are checked here, both ends included. Testing the
    // negated range makes a NaN fail too. When the key is absent the caller's value is tested, and
    // the default of 0 passes.
    if (!(stepCostMs >= 0.0 && stepCostMs <= 1000.0)) {
        return r.Fail("host.stepCostMs", "expected milliseconds from 0 to 1000");
    }
    return true;
}

// Fields are written straight into clock as they are read, so after a failure the earlier ones may
// already have changed. Only step goes through Positive; start and mjd are read as plain numbers.
bool ReadClockSection(JsonReader& r, const Json& scenario, ClockSpec& clock)
{
    auto o = scenario.find("clock");
    if (o == scenario.end()) return true;
    return r.Keys(*o, "clock", {"start", "mjd", "step", "paused"}) &&
           r.Number(*o, "start", clock.start, "clock") && r.Number(*o, "mjd", clock.mjd, "clock") &&
           r.Positive(*o, "step", clock.step, "clock") &&
           r.Bool(*o, "paused", clock.paused, "clock");
}

// Width and height must lie between 16 and 8192, so a width of 8 is an error and is not raised to
// 16. Negative device and mode numbers are let through as given.
bool ReadVideoSection(JsonReader& r, const Json& scenario, VideoSpec& video)
{
    auto o = scenario.find("video");
    if (o == scenario.end()) return true;
    return r.Keys(*o, "video", {"width", "height", "fullscreen", "device", "mode"}) &&
           r.Integer(*o, "width", video.width, "video", 16, 8192) &&
           r.Integer(*o, "height", video.height, "video", 16, 8192) &&
           r.Bool(*o, "fullscreen", video.fullscreen, "video") &&
           r.Integer(*o, "device", video.device, "video", -1000, 1000) &&
           r.Integer(*o, "mode", video.mode, "video", -1000, 100000);
}

}  // namespace host
