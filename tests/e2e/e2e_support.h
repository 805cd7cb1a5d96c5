#pragma once
// Helpers of the end-to-end tests: a temporary program folder, waiting on what a JACK client
// received or on the server's clock, and the tolerance of a time measured on that clock.
//
// A test never sleeps and then asserts: it waits for the condition itself with a generous
// deadline (the machine may be loaded), then asserts what must hold.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/jack_midi_client.h"

namespace e2e {

struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        std::string t = (std::filesystem::temp_directory_path() / "quintora-e2e-XXXXXX").string();
        if (mkdtemp(t.data())) path = t;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Polls until `enough` holds on what the client received, or the deadline passes.
template <typename F>
bool waitUntil(const testsupport::JackMidiClient& client, std::chrono::milliseconds timeout, F enough) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (enough(client.received())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return enough(client.received());
}

// Waits until JACK's clock (the clock of what the client receives) has reached `seconds`: for
// "nothing more came" checks, which must give a wrong message the time it would have taken.
inline bool waitUntilServerTime(const testsupport::JackMidiClient& client, double seconds,
                                std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (client.now() < seconds) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The tolerance of a time between two messages the program sent, measured on JACK's clock:
// `steps` steps of the program's step clock (one at least) and two server periods, within which
// each arrival is stamped. A message reaches the client a period or more after it was sent, and
// on a loaded machine, where the server and its clients run late, up to about a hundred
// milliseconds later still: a check that must hold under load allows for that in its steps.
inline double stepTolerance(double stepSeconds, const testsupport::JackMidiClient& client, int steps = 1) {
    return (steps < 1 ? 1 : steps) * stepSeconds + 2 * client.periodSeconds();
}

// The messages of `letters` that arrived from index `from` on, one letter each in the order they
// arrived: what a stall cannot change. An order check reads as a pattern ("KMKM") and a failure
// shows what came.
inline std::string lettersOf(const std::vector<testsupport::ReceivedMidi>& got,
                             const std::vector<std::pair<char, std::vector<std::uint8_t>>>& letters,
                             std::size_t from = 0) {
    std::string out;
    for (std::size_t i = from; i < got.size(); ++i)
        for (const auto& [letter, message] : letters)
            if (got[i].bytes == message) out += letter;
    return out;
}

// The times of arrival of the messages of `letters` that arrived from index `from` on, in the
// order of lettersOf.
inline std::vector<double> timesOfLetters(
    const std::vector<testsupport::ReceivedMidi>& got,
    const std::vector<std::pair<char, std::vector<std::uint8_t>>>& letters, std::size_t from = 0) {
    std::vector<double> out;
    for (std::size_t i = from; i < got.size(); ++i)
        for (const auto& [letter, message] : letters)
            if (got[i].bytes == message) out.push_back(got[i].seconds);
    return out;
}

// The median of the times from a `first` letter to a `second` letter right after it, in the order
// of lettersOf with its times; 0 when no such pair arrived. A stall lengthens or shortens one gap
// or two, not most of them.
inline double medianGap(const std::string& order, const std::vector<double>& times, char first, char second) {
    std::vector<double> gaps;
    for (std::size_t i = 1; i < order.size() && i < times.size(); ++i)
        if (order[i - 1] == first && order[i] == second) gaps.push_back(times[i] - times[i - 1]);
    if (gaps.empty()) return 0;
    std::sort(gaps.begin(), gaps.end());
    return gaps[gaps.size() / 2];
}

}  // namespace e2e
