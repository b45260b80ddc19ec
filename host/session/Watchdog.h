// Watchdog.h: the headless run's guard thread. It answers every message box of the process,
// on whatever thread it was shown, with OK (or No when the box has a No button) within about
// 100 ms and writes its caption and text to the host log; and it ends the process when the
// host thread makes no progress for longer than the timeout.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace host {

class Watchdog {
public:
    ~Watchdog();

    // timeoutSeconds 0: never end the process.
    void Start(double timeoutSeconds);
    void Stop();

    // The host thread reached a new stage ("frame 12"); the timeout counts from here.
    void Progress(const char* stage);

private:
    void Run();

    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    double timeout = 0.0;
    std::string stage = "start-up";
    std::atomic<unsigned long long> lastProgressMs{0};
};

Watchdog& TheWatchdog();

}  // namespace host
