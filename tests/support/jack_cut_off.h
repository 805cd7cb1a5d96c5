#pragma once
// A client of this process cut off from its JACK server while the server and every other client
// run on, as a server that drops one client (one it timed out, say) does: libjack then tells that
// client its server went, and so takes every client of the process as lost.

#include <sys/socket.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "platform/backends/jack_client.h"

namespace testsupport {

// The file descriptors of this process that are sockets.
inline std::set<int> openSockets() {
    std::set<int> fds;
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", failed)) {
        std::error_code unreadable;
        const auto target = std::filesystem::read_symlink(entry.path(), unreadable);
        if (!unreadable && target.string().rfind("socket:", 0) == 0)
            fds.insert(std::stoi(entry.path().filename().string()));
    }
    return fds;
}

// Opens a client named `name` and shuts down every socket its open made (no other thread of the
// test may open one meanwhile); the client, or nothing when none opened.
inline std::unique_ptr<platform::JackClient> openCutOff(const std::string& name) {
    const std::set<int> before = openSockets();
    auto client = platform::JackClient::open(name);
    if (!client) return nullptr;
    for (int fd : openSockets())
        if (!before.contains(fd)) ::shutdown(fd, SHUT_RDWR);
    return client;
}

}  // namespace testsupport
