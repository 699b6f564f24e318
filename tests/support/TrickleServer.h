#pragma once
// An HTTP/1.0 server on 127.0.0.1 in a thread of its own (so that it keeps
// sending while the test's thread waits): a path of `replies` gets its whole
// answer at once; any other path gets "200 OK" and then one byte every
// `interval`, without end, until the client goes, the server is destroyed or
// `giveUpAfter` has passed (so that a test against a client that never stops
// still ends by itself).

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>

namespace zo::test {

class TrickleServer {
public:
    explicit TrickleServer(std::map<std::string, std::string> replies,
                           std::chrono::milliseconds interval = std::chrono::seconds(1),
                           std::chrono::milliseconds giveUpAfter = std::chrono::seconds(20));
    ~TrickleServer();
    TrickleServer(const TrickleServer&) = delete;
    TrickleServer& operator=(const TrickleServer&) = delete;

    std::string Address() const;  // "http://127.0.0.1:<port>"
    // Bytes of trickled answers sent so far.
    int TrickledBytes() const { return trickled_; }

private:
    void Serve();
    void Answer(int client);

    std::map<std::string, std::string> replies_;
    std::chrono::milliseconds interval_;
    std::chrono::steady_clock::time_point giveUp_;
    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<int> trickled_{0};
    std::thread thread_;
};

}  // namespace zo::test
