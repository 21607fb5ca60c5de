// Fuzz target of the probe evaluation: any answer to the adapter probe gives one of the results
// the link search knows, sets mirror mode only for the adapter's echo, and the link keeps working
// in whichever mode it chose. The first input byte chooses the link.
#include "tests/linkfuzz/LinkFuzz.h"

using linkfuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t selector = data[0];
    const uint8_t* line = data + 1;
    const int count = static_cast<int>(size - 1);

    const telegram::ProbeOutcome outcome = telegram::EvaluateProbeAnswer(line, count);
    if (outcome.Result != 0)
        Require(count == protocol::kProbeDeviceAnswerSize ||
                count == protocol::kProbeEchoAndAnswerSize);
    if (outcome.Mirror)
        Require(count == protocol::kProbeSize || count == protocol::kProbeEchoAndAnswerSize);
    if (outcome.Logged)
        Require(outcome.Word != nullptr);

    const uint8_t code = linkfuzz::kInterfaceCodes[selector % sizeof linkfuzz::kInterfaceCodes];
    linkfuzz::ScriptedLink link(code);
    TCommThread& thread = link.Thread;
    link.Port->Answer(std::vector<uint8_t>(line, line + count));
    const uint8_t result = thread.PcCommand();
    Require(result == 0 || result == line[5] || (count > 18 && result == line[18]));
    if (code == 2)
        Require(!thread.MirrorMode()); // IrDA never mirrors
    // What the probe did not take is read by the next telegram, in the mode the probe chose.
    thread.ReadTelegram(0x8001, 0);
    thread.ReadTelegram(0x8003, 0);
    return 0;
}
