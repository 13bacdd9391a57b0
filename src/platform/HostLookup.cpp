/*
 * Resolves host names on a detached worker thread and delivers each result as a call posted back
 * onto the event loop. Each Start makes a fresh shared Pending. The loop-side deliver lambda
 * checks that Pending's cancelled flag, so the result of a cancelled or replaced lookup is
 * dropped. Resolver failures are turned into Windows Sockets numbers by WinsockErrorFromLookup.
 */
#include "platform/HostLookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <atomic>
#include <thread>

#include "platform/SocketErrors.h"

namespace quillon {

// Shared by the loop side and the worker; only the loop side touches `onDone` and `cancelled`.
struct HostLookup::Pending {
    Callback onDone;
    bool cancelled = false;
};

namespace {

// Runs on the worker thread. A dotted IPv4 address is looked up in reverse with NI_NAMEREQD, so an
// address with no name fails instead of coming back as digits.
LookupResult Resolve(const std::string& host) {
    LookupResult result;
    in_addr dotted{};
    if (inet_pton(AF_INET, host.c_str(), &dotted) == 1) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr = dotted;
        char name[NI_MAXHOST];
        int rc = getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address, name,
                             sizeof name, nullptr, 0, NI_NAMEREQD);
        if (rc != 0) {
            result.error = WinsockErrorFromLookup(rc);
            return result;
        }
        result.addresses.push_back(dotted);
        result.officialName = name;
        return result;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // SOCK_STREAM keeps one entry per address instead of one per socket type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* list = nullptr;
    int rc = getaddrinfo(host.c_str(), nullptr, &hints, &list);
    if (rc != 0) {
        result.error = WinsockErrorFromLookup(rc);
        return result;
    }
    // With AI_CANONNAME, only the first entry carries the canonical name.
    if (list && list->ai_canonname) result.officialName = list->ai_canonname;
    for (addrinfo* ai = list; ai; ai = ai->ai_next) {
        if (ai->ai_family != AF_INET || !ai->ai_addr) continue;
        result.addresses.push_back(reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr);
    }
    freeaddrinfo(list);
    // A lookup that succeeds but yields no IPv4 address is still reported as an error.
    if (result.addresses.empty()) result.error = kWsaNoData;
    return result;
}

}  // namespace

HostLookup::HostLookup(EventLoop& loop) : loop_(loop) {}

HostLookup::~HostLookup() {
    Cancel();
}

// Setting cancelled on the shared Pending stops the worker's copy of deliver. Clearing onDone
// releases the callback's captures now rather than when the worker ends.
void HostLookup::Cancel() {
    if (!pending_) return;
    pending_->cancelled = true;
    pending_->onDone = nullptr;
    pending_.reset();
}

void HostLookup::Start(const std::string& host, Callback onDone) {
    Cancel();
    auto pending = std::make_shared<Pending>();
    pending->onDone = std::move(onDone);
    pending_ = pending;

    // deliver checks cancelled before touching this, and the destructor's Cancel sets cancelled,
    // so a result that arrives after destruction returns early.
    auto deliver = [this, pending](LookupResult result) {
        if (pending->cancelled) return;
        // The callback is taken out and pending_ cleared before the call, so the callback may call
        // Start again and Busy reads false inside it.
        Callback call = std::move(pending->onDone);
        pending_.reset();
        if (call) call(result);
    };

    // Refusals are posted rather than called, so the callback never runs inside Start. An embedded
    // null gives 11001 even when the name is also too long.
    if (host.size() > kMaxHostNameLength || host.empty() || host.find('\0') != std::string::npos) {
        LookupResult refused;
        refused.error = host.empty() ? kWsaHostNotFound : kWsaNameTooLong;
        if (host.find('\0') != std::string::npos) refused.error = kWsaHostNotFound;
        loop_.Post([deliver, refused] { deliver(refused); });
        return;
    }

    std::shared_ptr<CrossThreadPoster> poster = loop_.Poster();
    // The worker owns copies of everything it needs; a lookup that outlives its loop posts into a
    // closed poster and the result is dropped.
    std::thread([host, poster, deliver]() mutable {
        LookupResult result = Resolve(host);
        poster->Post([deliver, result] { deliver(result); });
    }).detach();
}

}  // namespace quillon
