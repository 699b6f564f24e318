#include "support/TrickleServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace zo::test {

namespace {

// Waits for fd to be readable, or the stop pipe, or the time; true: fd is.
bool readable(int fd, int stop, int timeoutMs) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
    // POLLHUP counts as readable, so a peer that has closed shows up and recv then returns 0.
    return ::poll(fds, 2, timeoutMs) > 0 && (fds[1].revents & POLLIN) == 0 && (fds[0].revents & (POLLIN | POLLHUP)) != 0;
}

bool sendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error result instead of a SIGPIPE that would
        // end the test process.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += size_t(n);
    }
    return true;
}

}  // namespace

TrickleServer::TrickleServer(std::map<std::string, std::string> replies, std::chrono::milliseconds interval,
                             std::chrono::milliseconds giveUpAfter)
    : replies_(std::move(replies)), interval_(interval), giveUp_(std::chrono::steady_clock::now() + giveUpAfter) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed port lets the kernel pick a free one, and getsockname reads it back. If any step
    // fails, the constructor returns before starting a thread.
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &length) != 0 ||
        ::pipe2(stopPipe_, O_CLOEXEC) != 0)
        return;
    port_ = ntohs(at.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

TrickleServer::~TrickleServer() {
    if (stopPipe_[1] >= 0) {
        // The pipe is never read, so this byte keeps every later poll in Serve or Answer waking at
        // once.
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(stopPipe_[1], &byte, 1);
    }
    // The thread is joined before the close, so it never polls a closed descriptor.
    if (thread_.joinable()) thread_.join();
    for (const int fd : {listener_, stopPipe_[0], stopPipe_[1]})
        if (fd >= 0) ::close(fd);
}

std::string TrickleServer::Address() const { return "http://127.0.0.1:" + std::to_string(port_); }

void TrickleServer::Serve() {
    while (std::chrono::steady_clock::now() < giveUp_) {
        // The 100 ms timeout lets the loop recheck the give-up time. A readable stop pipe is what
        // separates stopping from a plain timeout.
        if (!readable(listener_, stopPipe_[0], 100)) {
            pollfd stop = {stopPipe_[0], POLLIN, 0};
            if (::poll(&stop, 1, 0) > 0) return;
            continue;
        }
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        Answer(client);
        ::close(client);
    }
}

void TrickleServer::Answer(int client) {
    std::string request;
    char buffer[4096];
    // The loop reads until the blank line that ends the headers and ignores any body. A 5 s
    // silence or the stop signal drops the client.
    while (request.find("\r\n\r\n") == std::string::npos) {
        if (!readable(client, stopPipe_[0], 5000)) return;
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        request.append(buffer, size_t(n));
    }
    // In "GET /a HTTP/1.0" the path starts at index 4 and ends at the next space, giving "/a".
    const size_t start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    if (const auto it = replies_.find(path); it != replies_.end()) {
        // A canned reply is sent as raw bytes, so it must carry its own status line and headers.
        sendAll(client, it->second);
        return;
    }
    if (!sendAll(client, "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n")) return;
    while (std::chrono::steady_clock::now() < giveUp_) {
        // The stop pipe, or the client closing (readable at its end), ends the answer.
        pollfd fds[2] = {{client, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        // A zero result means a whole interval passed quietly, so one byte goes out. With 100 ms
        // that comes to about ten bytes a second.
        if (::poll(fds, 2, int(interval_.count())) != 0) return;
        if (!sendAll(client, "x")) return;
        ++trickled_;
    }
}

}  // namespace zo::test
