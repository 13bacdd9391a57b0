#pragma once
// Host name lookup that never blocks the event loop: getaddrinfo runs on a worker thread and the
// result is delivered as a call on the loop. Cancelling (or destroying the lookup) guarantees the
// callback is not called afterwards, even if the worker is still blocked in the resolver.
#include <netinet/in.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/EventLoop.h"

namespace quillon {

struct LookupResult {
    int error = 0;                   // 0, or a Windows Sockets number (11001..11004, 10063)
    std::vector<in_addr> addresses;  // IPv4, in the resolver's order
    std::string officialName;  // canonical name; for a dotted address the name it maps back to
};

class HostLookup {
  public:
    using Callback = std::function<void(const LookupResult&)>;

    // Names longer than this are refused with 10063 instead of being cut short.
    static constexpr size_t kMaxHostNameLength = 1024;

    explicit HostLookup(EventLoop& loop);
    ~HostLookup();
    HostLookup(const HostLookup&) = delete;
    HostLookup& operator=(const HostLookup&) = delete;

    // Starts a lookup, cancelling one still running. A dotted address is looked up in reverse: the
    // result holds that address and the name it maps to. The callback runs later on the loop, never
    // inside Start.
    void Start(const std::string& host, Callback onDone);
    void Cancel();
    bool Busy() const { return static_cast<bool>(pending_); }

  private:
    struct Pending;
    EventLoop& loop_;
    std::shared_ptr<Pending> pending_;
};

}  // namespace quillon
