#pragma once

// Scripted faults of the simulated device. A rule names what goes wrong and which requests it
// hits: all of them, those of one number, the n-th of those, or a seeded random share.
//
// Rule text: KIND[:ARG][@NUMBER|@probe][#N][~P][*COUNT]
//   silence            no answer
//   late:MS            the answer comes MS ms late (default 1000)
//   badcrc             wrong checksum
//   wrongdev           byte 0 is not the device number
//   notff              byte 1 is not 0xFF
//   wrongtype          a read answered as a write and the other way round
//   timeout            the answer type carries the time-out bit
//   shortn:N           n below 2 (default 1)
//   overlong:N         n too large (default 253 for reads, 7 for writes)
//   truncate:K         the last K bytes are not sent (default 2)
//   split:MS           the answer comes in three pieces MS ms apart (default 30)
//   drop[:K]           the connection is closed after the first K bytes of the answer (default 0:
//                      instead of answering); the pty sends the K bytes and falls silent
//   zqiclen:N          the ZQIC answer (0x8003) carries N code bytes instead of 8 (default 6)
//   resetsilence:MS    after a device reset the device stays silent for MS ms (default 1000)
//   stray:MS           besides its answer the device sends one nobody asked for: a sound answer
//                      frame echoing the next number (the asked one + 1) with this answer's value,
//                      MS ms after the right answer (default 0: straight behind it)
//   strayfirst         the same unsolicited answer comes right before the right one
// @NUMBER: only requests of that number (decimal or 0x hex); @probe: only adapter probes.
// #N: only the N-th request among those the rule covers (counted from 1).
// ~P: each covered request with probability P, drawn from the plan's seeded generator.
// *COUNT: at most COUNT times.

#include "tests/devsim/SimProtocol.h"

#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace qntlsim {

enum class FaultKind {
    Silence,
    Late,
    BadChecksum,
    WrongDevice,
    NotFF,
    WrongType,
    TimeOut,
    ShortN,
    Overlong,
    Truncate,
    Split,
    Drop,
    ResetSilence,
    ZqicLength,
    Stray,
    StrayFirst,
};

struct FaultRule {
    FaultKind kind = FaultKind::Silence;
    int argument = -1; // -1: the kind's default
    std::optional<std::uint16_t> number;
    bool probeOnly = false;
    int nth = 0;              // 0: every covered request
    double probability = 1.0; // below 1: random
    int maxCount = -1;        // -1: unlimited

    // Runtime state.
    int seen = 0;
    int applied = 0;
};

// Parses one rule; nothing and a message in "error" when the text is not a rule.
std::optional<FaultRule> parseFault(const std::string& text, std::string* error = nullptr);
const char* faultKindName(FaultKind kind);

// What the transport does with one answer.
struct Reply {
    Bytes bytes; // empty: silence
    std::chrono::milliseconds delay{0};
    std::vector<std::size_t> splitAt; // piece boundaries, ascending
    std::chrono::milliseconds splitGap{0};
    bool dropConnection = false; // after the bytes have gone out
    // An answer nobody asked for, sent before the bytes or strayGap after them; empty: none.
    Bytes strayBefore;
    Bytes strayAfter;
    std::chrono::milliseconds strayGap{0};
};

class FaultPlan {
public:
    explicit FaultPlan(unsigned seed = 1) : random_(seed) {}

    void add(const FaultRule& rule) { rules_.push_back(rule); }
    // The word "none" stands for no rule: it adds nothing and is accepted.
    bool add(const std::string& ruleText, std::string* error = nullptr);
    void clear() { rules_.clear(); }
    void reseed(unsigned seed) { random_.seed(seed); }
    bool empty() const { return rules_.empty(); }

    // Applies every rule that hits this request to the device's correct answer.
    void apply(const Request& request, Reply& reply);
    // Milliseconds of silence after a reset, 0 when no rule asks for it.
    int resetSilenceMs(const Request& resetRequest);

private:
    bool hits(FaultRule& rule, const Request& request);

    std::vector<FaultRule> rules_;
    std::mt19937 random_;
};

} // namespace qntlsim
