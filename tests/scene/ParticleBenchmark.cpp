// ParticleBenchmark.cpp: what 10 particle streams at their cap of 3000 cost.
//
//   1. Update: the streams' own rules (ageing, motion with gravity and drag, emission) on 10
//      streams of 3000 particles, against the bare motion of the same particles (position +=
//      velocity x dt). Median of 9 runs of 200 updates.
//   2. Frame: Corvane.dll under the host at 1280 x 720 with 10 vessels whose streams hold
//      3000 particles each in view, against the same frames without the streams; each the
//      difference of a 260- and a 60-frame run over 200 frames, medians of 5 pairs. The draw's
//      share is what the frame adds less the update measured in 1.
#include "scene/ParticleRules.h"
#include "tests/support/BenchReport.h"
#include "tests/support/CorvaneRun.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using namespace corvane::test;
using corvane::bench::Median;
using corvane::bench::ReportFigure;

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// ---------------------------------------------------------------------------------------------
// 1. Update
// ---------------------------------------------------------------------------------------------

struct Stream {
    StreamParams params;
    ParticleList particles;
    // Each stream starts from the same value, so the ten streams, and the nine runs, go through
    // the same work.
    ParticleRandom random{1};
    EmissionClock clock{0, 0.1};
};

// Both results are milliseconds for one update of all ten streams together, not for one stream.
// Each run builds new streams, fills them untimed, times the full rules and then times the bare
// motion on the particles left over.
void UpdateFigures(double& update, double& bare)
{
    PARTICLESTREAMSPEC spec = DefaultStreamSpec();
    // At 5000 particles a second, the 40 filling steps of 0.02 s ask for 4000, more than the cap
    // of 3000.
    spec.srcrate = 5000;
    spec.v0 = 8;
    // Far longer than the 4.8 s a run simulates (240 steps of 0.02 s), so that old age does not
    // thin out the streams.
    spec.lifetime = 1e6;
    BodyFrame body;
    body.centre = {0, 0, 0};
    body.radius = 6.371e6;
    body.mass = 5.972e24;
    body.pressure = 50000;
    std::vector<double> runs, reference;
    for (int run = 0; run < 9; ++run) {
        std::vector<Stream> streams(10);
        double t = 0;
        // The lambda holds t by reference, so the loops must advance t before they call it.
        // Emission comes last: new particles are first aged and moved in the following step.
        auto step = [&](Stream& s) {
            AgeParticles(s.params, 0.02, s.random, s.particles);
            MoveExhaustParticles(s.params, body, {0, 0, 0}, {1, 0, 0}, 0.02, s.random,
                                 s.particles);
            EmissionInput in;
            in.time = t;
            in.opacity = 1;
            in.ejection = {0, 0, -8};
            // The source lies 1000 m above the surface of the body (6.372e6 against a radius of
            // 6.371e6), and the ejection speed matches v0.
            in.source = {0, 6.372e6, 0};
            EmitParticles(s.params, in, s.clock, s.random, s.particles);
        };
        for (Stream& s : streams) s.params = MakeStreamParams(&spec);
        for (int f = 0; f < 40; ++f) {  // up to the cap
            t += 0.02;
            for (Stream& s : streams) step(s);
        }
        Clock::time_point start = Clock::now();
        for (int f = 0; f < 200; ++f) {
            t += 0.02;
            for (Stream& s : streams) step(s);
        }
        runs.push_back(MsSince(start) / 200);
        // The bare loop has to come after the timed updates, because it shifts the positions
        // without ageing or replacing any particle. The streams are dropped at the end of the run,
        // so the shift affects nothing later.
        start = Clock::now();
        for (int f = 0; f < 200; ++f) {
            for (Stream& s : streams) {
                for (Particle& p : s.particles.Items()) {
                    p.position.x += p.velocity.x * 0.02;
                    p.position.y += p.velocity.y * 0.02;
                    p.position.z += p.velocity.z * 0.02;
                }
            }
        }
        reference.push_back(MsSince(start) / 200);
        // One stream speaks for all ten, since they share parameters, starting value and times.
        // Below the cap the figures would describe a smaller load, so the run says so but still
        // counts.
        if (streams[0].particles.Count() != kMaxParticles) {
            std::printf("   a stream holds %zu particles, not the cap\n",
                        streams[0].particles.Count());
        }
    }
    update = Median(runs);
    bare = Median(reference);
}

// ---------------------------------------------------------------------------------------------
// 2. Frames under the host
// ---------------------------------------------------------------------------------------------

std::string Scenario(bool streams, int frames)
{
    std::ostringstream s;
    // The default of 6 digits would print 1e11 - 28 and 1e11 + 28 both as 1e+11 and put all the
    // columns in one place; 17 digits keep a double exact.
    s.precision(17);
    s << R"({"title": "particle benchmark", "frames": )" << frames << R"(,
        "video": {"width": 1280, "height": 720},
        "clientFiles": [{"file": "Corvane.cfg", "lines": ["Threading = 0",
            "Supported AA modes = 1", "Selected AA mode = 0", "AA_mode_0 = No AA",
            "AA_mode_0_count = 1", "AA_mode_0_quality = 0"]}],
        "bodies": [{"name": "Sun", "type": "star"}],
        "camera": {"position": [1e11, 0, -120], "direction": [0, 0, 1]},
        "vessels": [)";
    for (int i = 0; i < 10; ++i) {
        // The integer operations lay out a grid of five columns and two rows: x is -28, -14, 0, 14
        // or 28 and y is -10 or 10. All lie 120 m in front of the camera.
        const double x = (i % 5 - 2) * 14, y = (i / 5 - 0.5) * 20;
        s << (i ? ", " : "") << R"({"name": "V)" << i << R"(", "size": 1, "position": [)"
          << 1e11 + x << ", " << y << ", 0]";
        // The streams are the only difference between the two scenarios of a given length, so the
        // difference in frame time belongs to them.
        if (streams) {
            s << R"(, "streams": [{"srcsize": 0.6, "srcrate": 5000, "v0": 8, "srcspread": 0.4,
                "lifetime": 1e6, "position": [0, 0, 0], "direction": [0, 1, 0]}])";
        }
        s << "}";
    }
    s << "]}";
    return s.str();
}

double FrameMs(bool streams)
{
    const auto run = [&](int frames) {
        // The clock covers the whole client run, start and shutdown included. That is why a single
        // run gives no frame time and FrameMs subtracts a short run from a long one.
        const Clock::time_point start = Clock::now();
        const HostRunResult r = RunClient("particle-frames", Scenario(streams, frames));
        const double ms = MsSince(start);
        if (r.exitCode != 0) std::printf("   run failed: %s\n", r.log.c_str());
        return ms;
    };
    const double short_ = run(60);
    // What both runs share cancels out, leaving the last 200 frames: 2600 ms and 1000 ms, for
    // example, give 8 ms a frame.
    return (run(260) - short_) / 200;
}

}  // namespace

int main()
{
    // The default stream texture into the private runtime (its own folder is the build's).
    const std::string own = PrivateRuntime();
    // A null value removes the variable, so RuntimeDir() is asked without the override. The
    // private path must be fetched before this and set again before the first client run.
    SetEnvironmentVariableA("CORVANE_RUNTIME", nullptr);
    const std::string build = RuntimeDir();
    SetEnvironmentVariableA("CORVANE_RUNTIME", own.c_str());
    CreateDirectoryA((own + "\\Textures").c_str(), nullptr);
    // FALSE allows an existing copy to be overwritten, so a repeated run works too.
    CopyFileA((build + "\\Textures\\contrail1.dds").c_str(),
              (own + "\\Textures\\contrail1.dds").c_str(), FALSE);

    double update = 0, bare = 0;
    UpdateFigures(update, bare);
    std::printf("1. Update of 10 streams at 3000 particles: %.3f ms against %.3f ms for their "
                "bare motion (medians of 9 runs of 200 updates)\n", update, bare);
    ReportFigure("particles", "update of 10 streams at the cap", update,
                 "bare motion of the same particles", bare, "ms");

    std::vector<double> empty, full;
    // The two kinds of run alternate, so a slow drift in the machine's load falls on both medians
    // alike.
    for (int pair = 0; pair < 5; ++pair) {
        empty.push_back(FrameMs(false));
        full.push_back(FrameMs(true));
    }
    const double withStreams = Median(full), without = Median(empty);
    const double added = withStreams - without;
    // The draw is not timed itself: it is the remainder, and holds whatever else the streams add
    // to a frame. With 3 ms added and an update of 1 ms, it gets 2 ms, or 67 %.
    const double draw = added - update;
    // Noise can make the added time zero or negative; the shares are then printed as 0 instead of
    // dividing by it.
    std::printf("2. Frames of Corvane.dll under the host, 1280 x 720: 10 streams at the cap "
                "%.2f ms against %.2f ms without them (medians of 5 pairs): %.2f ms added, of "
                "which update %.2f ms (%.0f %%) and draw %.2f ms (%.0f %%)\n",
                withStreams, without, added, update, added > 0 ? 100 * update / added : 0, draw,
                added > 0 ? 100 * draw / added : 0);
    ReportFigure("particles", "frame with 10 streams at the cap", withStreams,
                 "the same frame without streams", without, "ms");
    return 0;
}
