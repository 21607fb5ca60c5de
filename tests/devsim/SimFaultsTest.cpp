#include "tests/devsim/SimDevice.h"

#include <gtest/gtest.h>

#include <thread>

using namespace qntlsim;

namespace {

SimTypeFile fixture() {
    auto file = SimTypeFile::load(QNTL_FIXTURE_DIR "/devices/SimEncoder.ZQ");
    EXPECT_TRUE(file);
    return file ? *file : SimTypeFile{};
}

Request request(const Bytes& frame) {
    return *decodeRequest(frame);
}

Reply answerWith(const std::string& ruleText, const Bytes& frame) {
    FaultPlan plan;
    std::string error;
    EXPECT_TRUE(plan.add(ruleText, &error)) << error;
    SimDevice device(fixture(), {}, plan);
    return device.handle(request(frame));
}

bool checksumRight(const Bytes& frame) {
    return !frame.empty() && frame.back() == frameChecksum(frame.data(), frame.size() - 1);
}

} // namespace

// Each fault bends the correct answer in exactly the way the library must notice.
TEST(SimFaults, EachKindBendsTheAnswer) {
    const Bytes readStatus = encodeReadRequest(1, 0x1003); // answer: 01 FF 40 04 10 03 01 00 cs
    const Bytes writeResolution = encodeWriteRequest(1, 0x2000, {1, 0, 0, 0});
    const Bytes correct = SimDevice(fixture()).handle(request(readStatus)).bytes;
    ASSERT_EQ(correct.size(), 9u);

    Reply r = answerWith("silence", readStatus);
    EXPECT_TRUE(r.bytes.empty());
    EXPECT_FALSE(r.dropConnection);

    r = answerWith("late:250", readStatus);
    EXPECT_EQ(r.bytes, correct);
    EXPECT_EQ(r.delay, std::chrono::milliseconds(250));

    r = answerWith("badcrc", readStatus);
    ASSERT_EQ(r.bytes.size(), correct.size());
    EXPECT_TRUE(std::equal(correct.begin(), correct.end() - 1, r.bytes.begin()));
    EXPECT_FALSE(checksumRight(r.bytes));

    r = answerWith("wrongdev", readStatus);
    EXPECT_EQ(r.bytes[0], 2);
    EXPECT_TRUE(checksumRight(r.bytes));

    r = answerWith("notff", readStatus);
    EXPECT_NE(r.bytes[1], 0xFF);
    EXPECT_TRUE(checksumRight(r.bytes));

    r = answerWith("wrongtype", readStatus);
    EXPECT_EQ(r.bytes[2], kWriteTelegram);
    EXPECT_TRUE(checksumRight(r.bytes));
    r = answerWith("wrongtype", writeResolution);
    EXPECT_EQ(r.bytes[2], kReadTelegram);

    r = answerWith("timeout", readStatus);
    EXPECT_EQ(r.bytes[2], kReadTelegram | kTimeOutBit);
    EXPECT_TRUE(checksumRight(r.bytes));

    r = answerWith("shortn", readStatus);
    EXPECT_EQ(r.bytes[3], 1);
    EXPECT_EQ(r.bytes.size(), 6u);
    EXPECT_TRUE(checksumRight(r.bytes));
    r = answerWith("shortn:0", readStatus);
    EXPECT_EQ(r.bytes.size(), 5u);

    r = answerWith("overlong", readStatus);
    EXPECT_EQ(r.bytes[3], 253);
    EXPECT_EQ(r.bytes.size(), 258u);
    EXPECT_TRUE(checksumRight(r.bytes));
    r = answerWith("overlong", writeResolution);
    EXPECT_EQ(r.bytes[3], 7);
    EXPECT_TRUE(checksumRight(r.bytes));

    r = answerWith("truncate:3", readStatus);
    EXPECT_EQ(r.bytes, Bytes(correct.begin(), correct.end() - 3));

    r = answerWith("split:40", readStatus);
    EXPECT_EQ(r.bytes, correct);
    EXPECT_EQ(r.splitAt, (std::vector<std::size_t>{2, 6}));
    EXPECT_EQ(r.splitGap, std::chrono::milliseconds(40));

    r = answerWith("drop", readStatus);
    EXPECT_TRUE(r.bytes.empty());
    EXPECT_TRUE(r.dropConnection);
    r = answerWith("drop:5", readStatus); // closed in the middle of the answer
    EXPECT_EQ(r.bytes, Bytes(correct.begin(), correct.begin() + 5));
    EXPECT_TRUE(r.dropConnection);

    const Bytes readZqic = encodeReadRequest(1, kZqic);
    r = answerWith("zqiclen", readZqic);
    EXPECT_EQ(r.bytes[3], 8); // six code bytes behind the number echo
    EXPECT_EQ(r.bytes.size(), 13u);
    EXPECT_TRUE(checksumRight(r.bytes));
    r = answerWith("zqiclen:12", readZqic);
    EXPECT_EQ(r.bytes[3], 14);
    EXPECT_TRUE(checksumRight(r.bytes));
    r = answerWith("zqiclen", readStatus); // other numbers keep their answer
    EXPECT_EQ(r.bytes, correct);
}

TEST(SimFaults, FaultsCombineAndTheBadChecksumStaysBad) {
    FaultPlan plan;
    ASSERT_TRUE(plan.add("badcrc"));
    ASSERT_TRUE(plan.add("timeout"));
    ASSERT_TRUE(plan.add("late:5"));
    SimDevice device(fixture(), {}, plan);
    const Reply both = device.handle(request(encodeReadRequest(1, 0x1000)));
    EXPECT_EQ(both.bytes[2], kReadTelegram | kTimeOutBit);
    EXPECT_FALSE(checksumRight(both.bytes));
    EXPECT_EQ(both.delay, std::chrono::milliseconds(5));
}

TEST(SimFaults, RulesPickTheirRequests) {
    FaultPlan plan;
    ASSERT_TRUE(plan.add("silence@0x1000#2")); // the second read of 0x1000 only
    ASSERT_TRUE(plan.add("timeout@4096*2"));   // the same number, decimal, twice
    ASSERT_TRUE(plan.add("silence@probe"));    // probes never answered
    SimDevice device(fixture(), {}, plan);
    std::vector<std::string> outcomes;
    for (int i = 0; i < 4; ++i) {
        const Bytes answer = device.handle(request(encodeReadRequest(1, 0x1000))).bytes;
        outcomes.push_back(answer.empty()              ? "silent"
                           : (answer[2] & kTimeOutBit) ? "timeout"
                                                       : "ok");
    }
    EXPECT_EQ(outcomes, (std::vector<std::string>{"timeout", "silent", "ok", "ok"}));
    EXPECT_FALSE(device.handle(request(encodeReadRequest(1, 0x1001))).bytes.empty());
    EXPECT_TRUE(device.handle(request(encodeProbeRequest(1))).bytes.empty());
}

TEST(SimFaults, RandomFaultsRepeatWithTheSameSeed) {
    auto pattern = [](unsigned seed) {
        FaultPlan plan(seed);
        EXPECT_TRUE(plan.add("silence~0.3"));
        SimDevice device(fixture(), {}, plan);
        std::string result;
        for (int i = 0; i < 200; ++i) {
            result +=
                device.handle(request(encodeReadRequest(1, 0x1000))).bytes.empty() ? 'x' : '.';
        }
        return result;
    };
    const std::string first = pattern(7);
    EXPECT_EQ(first, pattern(7));
    EXPECT_NE(first, pattern(8));
    const auto silent = std::count(first.begin(), first.end(), 'x');
    EXPECT_GT(silent, 30);
    EXPECT_LT(silent, 90);
}

TEST(SimFaults, SilenceAfterResetEndsAfterItsTime) {
    FaultPlan plan;
    ASSERT_TRUE(plan.add("resetsilence:60000"));
    SimDevice longSilence(fixture(), {}, plan);
    EXPECT_FALSE(
        longSilence.handle(request(encodeWriteRequest(1, kDeviceReset, {1}))).bytes.empty());
    EXPECT_TRUE(longSilence.handle(request(encodeProbeRequest(1))).bytes.empty());
    EXPECT_TRUE(
        longSilence.handle(request(encodeWriteRequest(1, kDeviceReset, {1}))).bytes.empty());

    FaultPlan shortPlan;
    ASSERT_TRUE(shortPlan.add("resetsilence:20"));
    SimDevice shortSilence(fixture(), {}, shortPlan);
    shortSilence.handle(request(encodeWriteRequest(1, kDeviceReset, {1})));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool answered = false;
    while (!answered && std::chrono::steady_clock::now() < deadline) {
        answered = !shortSilence.handle(request(encodeProbeRequest(1))).bytes.empty();
        if (!answered) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    EXPECT_TRUE(answered);
}

TEST(SimFaults, SpecsThatAreNoRulesAreRefused) {
    for (const char* bad : {"", "gremlin", "late:abc", "silence@0x10000", "silence~1.5",
                            "silence#x", "late:-1", "silence@"}) {
        SCOPED_TRACE(bad);
        std::string error;
        EXPECT_FALSE(parseFault(bad, &error));
        EXPECT_FALSE(error.empty());
    }
    auto rule = parseFault("late:300@0x8011#2~0.5*1");
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->kind, FaultKind::Late);
    EXPECT_EQ(rule->argument, 300);
    EXPECT_EQ(rule->number, 0x8011);
    EXPECT_EQ(rule->nth, 2);
    EXPECT_DOUBLE_EQ(rule->probability, 0.5);
    EXPECT_EQ(rule->maxCount, 1);

    // "none" is the plan without faults, not a rule: a plan takes it and stays empty.
    EXPECT_FALSE(parseFault("none"));
    FaultPlan plan;
    EXPECT_TRUE(plan.add(std::string("none")));
    EXPECT_TRUE(plan.empty());
}

// An unsolicited answer is a sound frame that only its number echo tells apart from the right one.
TEST(SimFaults, StrayAnswerEchoesTheNextNumber) {
    const Bytes readStatus = encodeReadRequest(1, 0x1003);
    const Bytes correct = SimDevice(fixture()).handle(request(readStatus)).bytes;

    Reply r = answerWith("stray:40", readStatus);
    EXPECT_EQ(r.bytes, correct);
    EXPECT_TRUE(r.strayBefore.empty());
    ASSERT_EQ(r.strayAfter.size(), correct.size());
    EXPECT_EQ(r.strayGap, std::chrono::milliseconds(40));
    EXPECT_EQ(r.strayAfter[4], 0x10);
    EXPECT_EQ(r.strayAfter[5], 0x04);
    EXPECT_TRUE(std::equal(correct.begin() + 6, correct.end() - 1, r.strayAfter.begin() + 6));
    EXPECT_TRUE(checksumRight(r.strayAfter));

    r = answerWith("strayfirst", readStatus);
    EXPECT_EQ(r.bytes, correct);
    EXPECT_TRUE(r.strayAfter.empty());
    ASSERT_EQ(r.strayBefore.size(), correct.size());
    EXPECT_EQ(r.strayBefore[5], 0x04);
    EXPECT_TRUE(checksumRight(r.strayBefore));

    // No answer, no stray beside it.
    FaultPlan plan;
    ASSERT_TRUE(plan.add("silence"));
    ASSERT_TRUE(plan.add("stray"));
    SimDevice device(fixture(), {}, plan);
    r = device.handle(request(readStatus));
    EXPECT_TRUE(r.bytes.empty());
    EXPECT_TRUE(r.strayAfter.empty());
}
