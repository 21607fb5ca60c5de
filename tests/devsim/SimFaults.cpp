#include "tests/devsim/SimFaults.h"

#include "tests/devsim/SimTypeFile.h"

#include <algorithm>
#include <cstdlib>

namespace qntlsim {

namespace {

struct KindName {
    FaultKind kind;
    const char* name;
};

constexpr KindName kKindNames[] = {
    {FaultKind::Silence, "silence"},
    {FaultKind::Late, "late"},
    {FaultKind::BadChecksum, "badcrc"},
    {FaultKind::WrongDevice, "wrongdev"},
    {FaultKind::NotFF, "notff"},
    {FaultKind::WrongType, "wrongtype"},
    {FaultKind::TimeOut, "timeout"},
    {FaultKind::ShortN, "shortn"},
    {FaultKind::Overlong, "overlong"},
    {FaultKind::Truncate, "truncate"},
    {FaultKind::Split, "split"},
    {FaultKind::Drop, "drop"},
    {FaultKind::ResetSilence, "resetsilence"},
    {FaultKind::ZqicLength, "zqiclen"},
    {FaultKind::Stray, "stray"},
    {FaultKind::StrayFirst, "strayfirst"},
};

bool fail(std::string* error, const std::string& message) {
    if (error) {
        *error = message;
    }
    return false;
}

int argumentOr(const FaultRule& rule, int fallback) {
    return rule.argument >= 0 ? rule.argument : fallback;
}

} // namespace

const char* faultKindName(FaultKind kind) {
    for (const KindName& entry : kKindNames) {
        if (entry.kind == kind) {
            return entry.name;
        }
    }
    return "?";
}

std::optional<FaultRule> parseFault(const std::string& text, std::string* error) {
    FaultRule rule;
    const std::size_t firstMark = text.find_first_of("@#~*");
    const std::string head = text.substr(0, firstMark);
    const std::size_t colon = head.find(':');
    const std::string kindText = head.substr(0, colon);
    bool known = false;
    for (const KindName& entry : kKindNames) {
        if (kindText == entry.name) {
            rule.kind = entry.kind;
            known = true;
        }
    }
    if (!known) {
        fail(error, "unknown fault kind \"" + kindText + "\" in \"" + text + "\"");
        return std::nullopt;
    }
    if (colon != std::string::npos) {
        auto argument = lenientInteger(head.substr(colon + 1));
        if (!argument || *argument < 0 || *argument > 1000000) {
            fail(error, "bad argument in \"" + text + "\"");
            return std::nullopt;
        }
        rule.argument = static_cast<int>(*argument);
    }
    std::size_t at = firstMark;
    while (at != std::string::npos) {
        const char mark = text[at];
        const std::size_t next = text.find_first_of("@#~*", at + 1);
        const std::string field =
            text.substr(at + 1, next == std::string::npos ? next : next - at - 1);
        at = next;
        if (mark == '@' && field == "probe") {
            rule.probeOnly = true;
            continue;
        }
        if (mark == '~') {
            char* end = nullptr;
            rule.probability = std::strtod(field.c_str(), &end);
            if (field.empty() || *end != '\0' || rule.probability < 0 || rule.probability > 1) {
                fail(error, "bad probability in \"" + text + "\"");
                return std::nullopt;
            }
            continue;
        }
        auto value = lenientInteger(field);
        if (!value || *value < 0 || (mark == '@' && *value > 0xFFFF) ||
            (mark != '@' && *value > 1000000000)) {
            fail(error, std::string("bad value after '") + mark + "' in \"" + text + "\"");
            return std::nullopt;
        }
        if (mark == '@') {
            rule.number = static_cast<std::uint16_t>(*value);
        } else if (mark == '#') {
            rule.nth = static_cast<int>(*value);
        } else {
            rule.maxCount = static_cast<int>(*value);
        }
    }
    return rule;
}

bool FaultPlan::add(const std::string& ruleText, std::string* error) {
    if (ruleText == "none") {
        return true;
    }
    auto rule = parseFault(ruleText, error);
    if (!rule) {
        return false;
    }
    rules_.push_back(*rule);
    return true;
}

bool FaultPlan::hits(FaultRule& rule, const Request& request) {
    if (rule.probeOnly && !request.isProbe()) {
        return false;
    }
    if (rule.number && (request.isProbe() || request.number != *rule.number)) {
        return false;
    }
    ++rule.seen;
    if (rule.nth > 0 && rule.seen != rule.nth) {
        return false;
    }
    if (rule.maxCount >= 0 && rule.applied >= rule.maxCount) {
        return false;
    }
    if (rule.probability < 1.0) {
        std::uniform_real_distribution<double> draw(0.0, 1.0);
        if (draw(random_) >= rule.probability) {
            return false;
        }
    }
    ++rule.applied;
    return true;
}

void FaultPlan::apply(const Request& request, Reply& reply) {
    bool badChecksum = false;
    int truncateBy = 0;
    int splitGap = -1;
    int dropAfter = -1;
    int strayGap = -1;
    bool strayFirst = false;
    for (FaultRule& rule : rules_) {
        if (rule.kind == FaultKind::ResetSilence || !hits(rule, request)) {
            continue;
        }
        Bytes& frame = reply.bytes;
        if (frame.size() < 5 && rule.kind != FaultKind::Late && rule.kind != FaultKind::Drop) {
            continue;
        }
        switch (rule.kind) {
        case FaultKind::Silence:
            frame.clear();
            break;
        case FaultKind::Drop:
            dropAfter = argumentOr(rule, 0);
            break;
        case FaultKind::Late:
            reply.delay += std::chrono::milliseconds(argumentOr(rule, 1000));
            break;
        case FaultKind::BadChecksum:
            badChecksum = true;
            break;
        case FaultKind::WrongDevice:
            frame[0] = static_cast<std::uint8_t>(frame[0] + 1);
            break;
        case FaultKind::NotFF:
            frame[1] = 0xFE;
            break;
        case FaultKind::WrongType:
            frame[2] = request.isRead() ? kWriteTelegram : kReadTelegram;
            break;
        case FaultKind::TimeOut:
            frame[2] |= kTimeOutBit;
            break;
        case FaultKind::ShortN: {
            const auto n = static_cast<std::size_t>(std::min(argumentOr(rule, 1), 1));
            Bytes shortFrame(frame.begin(), frame.begin() + 4 + static_cast<std::ptrdiff_t>(n));
            shortFrame[3] = static_cast<std::uint8_t>(n);
            shortFrame.push_back(0);
            frame = shortFrame;
            break;
        }
        case FaultKind::Overlong: {
            const int n = std::clamp(argumentOr(rule, request.isRead() ? 253 : 7), 3, 255);
            frame.pop_back();
            frame.resize(static_cast<std::size_t>(n) + 4, 0);
            frame[3] = static_cast<std::uint8_t>(n);
            frame.push_back(0);
            break;
        }
        case FaultKind::Truncate:
            truncateBy += argumentOr(rule, 2);
            break;
        case FaultKind::Split:
            splitGap = argumentOr(rule, 30);
            break;
        case FaultKind::ZqicLength: {
            if (!request.isRead() || request.number != kZqic) {
                break;
            }
            const int n = 2 + std::clamp(argumentOr(rule, 6), 0, 250);
            frame.pop_back();
            frame.resize(static_cast<std::size_t>(n) + 4, '0');
            frame[3] = static_cast<std::uint8_t>(n);
            frame.push_back(0);
            break;
        }
        case FaultKind::Stray:
            strayGap = argumentOr(rule, 0);
            break;
        case FaultKind::StrayFirst:
            strayFirst = true;
            break;
        case FaultKind::ResetSilence:
            break;
        }
    }
    Bytes& frame = reply.bytes;
    if (dropAfter >= 0) {
        // The line goes dead in the middle of the answer: what was sent before stays sent.
        if (!frame.empty()) {
            refreshChecksum(frame);
        }
        frame.resize(std::min(frame.size(), static_cast<std::size_t>(dropAfter)));
        reply.dropConnection = true;
        return;
    }
    if (frame.empty()) {
        return;
    }
    refreshChecksum(frame);
    if ((strayGap >= 0 || strayFirst) && frame.size() >= 7) {
        // A sound answer in every respect but one: it echoes the number after the one asked for.
        Bytes stray = frame;
        const auto echoed = static_cast<std::uint16_t>(((stray[4] << 8) | stray[5]) + 1);
        stray[4] = static_cast<std::uint8_t>(echoed >> 8);
        stray[5] = static_cast<std::uint8_t>(echoed);
        refreshChecksum(stray);
        if (strayFirst) {
            reply.strayBefore = stray;
        }
        if (strayGap >= 0) {
            reply.strayAfter = stray;
            reply.strayGap = std::chrono::milliseconds(strayGap);
        }
    }
    if (badChecksum) {
        frame.back() ^= 0x02;
    }
    if (truncateBy > 0) {
        frame.resize(frame.size() -
                     std::min<std::size_t>(frame.size() - 1, static_cast<std::size_t>(truncateBy)));
    }
    if (splitGap >= 0 && frame.size() > 4) {
        reply.splitAt = {2, 4 + (frame.size() - 4) / 2};
        reply.splitGap = std::chrono::milliseconds(splitGap);
    }
}

int FaultPlan::resetSilenceMs(const Request& resetRequest) {
    int silence = 0;
    for (FaultRule& rule : rules_) {
        if (rule.kind == FaultKind::ResetSilence && hits(rule, resetRequest)) {
            silence = std::max(silence, argumentOr(rule, 1000));
        }
    }
    return silence;
}

} // namespace qntlsim
