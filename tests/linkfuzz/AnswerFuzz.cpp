// Fuzz target of the answer parser: whatever bytes come from the line, a telegram ends with a
// result, never reads or writes beyond a buffer, and a value is taken only from a well-formed
// answer. The first input byte chooses the link, the telegram and whether the adapter echoes.
#include "tests/linkfuzz/LinkFuzz.h"

#include <cstring>

using linkfuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t selector = data[0];
    const uint8_t* line = data + 1;
    const int count = static_cast<int>(size - 1);

    // The pure check first: an accepted answer is exactly as long as it announces and, when it
    // carries a number, it is the number asked for.
    const uint16_t asked = count >= 6 && (selector & 0x04) ? telegram::EchoedNumber(line) : 0x0100;
    for (bool isRead : {true, false}) {
        const telegram::AnswerCheck check = telegram::CheckAnswer(line, count, 1, isRead, asked);
        if (check == telegram::AnswerCheck::Ok) {
            Require(line[3] < protocol::kReadAnswerMinN || telegram::EchoedNumber(line) == asked);
            Require(count == line[3] + protocol::kRequestOverhead);
            Require(isRead ? line[3] >= protocol::kReadAnswerMinN &&
                                 line[3] <= protocol::kReadAnswerMaxN
                           : line[3] <= protocol::kWriteAnswerMaxN);
            Require((line[2] & protocol::kAnswerTimeoutBit) == 0);
        }
    }

    const uint8_t code = linkfuzz::kInterfaceCodes[selector % sizeof linkfuzz::kInterfaceCodes];
    linkfuzz::ScriptedLink link(code);
    TCommThread& thread = link.Thread;
    thread.SetPrmList(std::make_shared<QNTLDLLComm::TPrmList>());
    const bool mirror = selector & 0x08;
    if (mirror) {
        // The adapter answers the probe with its echo alone: the link reads echoes from now on.
        uint8_t probe[protocol::kMaxFrame];
        const int length = telegram::BuildProbeRequest(1, probe);
        link.Port->Answer(std::vector<uint8_t>(probe, probe + length));
        thread.PcCommand();
    }
    link.Port->Answer(std::vector<uint8_t>(line, line + count));

    static constexpr uint16_t kNumbers[] = {0x0100, protocol::kZqic, protocol::kCamStart,
                                            protocol::kDeviceId, protocol::kMemoryBlock};
    const uint16_t number = kNumbers[(selector >> 4) % 5];
    uint8_t before[protocol::kDataAreaSize];
    std::memcpy(before, thread.DataArea(), sizeof before);
    const uint8_t value[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    bool result = false;
    switch ((selector >> 5) & 3) {
    case 0:
        result = thread.ReadTelegram(number, 0x0101);
        break;
    case 1:
        result = thread.WriteTelegram(number, value, 0x0101, true, 4);
        break;
    case 2:
        result = thread.ReadSystemTelegram(number);
        break;
    default:
        result = thread.WriteTelegram(number, value, 0, false, 4); // listening only
        break;
    }
    // A failed telegram leaves the data area as it was (the ZQIC is the one exception).
    if (!result && number != protocol::kZqic)
        Require(std::memcmp(before, thread.DataArea(), sizeof before) == 0);
    // Whatever stayed on the line is read by the next telegram just the same.
    thread.ReadTelegram(0x0200, 0);
    return 0;
}
