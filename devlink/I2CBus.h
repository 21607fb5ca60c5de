// The I2C bus of an embedded board, reached through the board layer.
#pragma once

#include "devlink/Transport.h"

#include <atomic>
#include <cstdint>
#include <string>

class TI2CBus : public TTransport {
public:
    static constexpr const char* kBoardName = "E852";
    // OpenBus results.
    static constexpr int kOk = 0;
    static constexpr int kLibraryFailed = -1;
    static constexpr int kBoardFailed = -3;
    static constexpr int kNoBus = -4;

    // Stores the name, forgets handle and bus and opens the bus.
    void SetBoardName(const std::string& name);
    bool IsOpen() const { return m_Ok; }
    int OpenBus();
    bool ReadBytes(uint8_t addressByte, uint8_t* buffer, int count);
    bool WriteBytes(uint8_t addressByte, const uint8_t* bytes, int count);

    // The transport: requests go to the write address, answers come whole from the read address.
    bool Open() override;
    void Close() override {} // the board stays open for the next link
    int Send(const uint8_t* bytes, int count) override;
    int Read(uint8_t* destination, int count, int timeoutMs) override;
    // Nothing waits on a bus: the device's answer is fetched by a read the link makes itself.
    int DiscardInput(uint8_t* /*seen*/, int /*room*/) override { return 0; }
    // A bus read is the device's one answer to the request; no further one comes.
    bool AwaitNextAnswer(int /*timeoutMs*/) override { return false; }
    // The bus transfers are short; after an interruption none is started any more.
    void Interrupt() override { m_Interrupted = true; }

private:
    std::string m_BoardName = kBoardName;
    int32_t m_Bus = -1;
    uint32_t m_Handle = 0;
    bool m_Ok = false;
    std::atomic<bool> m_Interrupted{false};
};
