#include "devlink/I2CBus.h"

#include "devlink/Protocol.h"
#include "platform/posix/I2cBoard.h"

void TI2CBus::SetBoardName(const std::string& name) {
    m_BoardName = name;
    m_Handle = 0;
    m_Bus = -1;
    m_Ok = OpenBus() == kOk;
}

int TI2CBus::OpenBus() {
    if (!i2cboard::Initialize()) {
        i2cboard::Install(1);
        if (!i2cboard::Initialize())
            return kLibraryFailed;
    }
    if (!i2cboard::OpenBoardByName(m_BoardName.c_str(), &m_Handle))
        return kBoardFailed;
    const uint32_t count = i2cboard::BusCount(m_Handle);
    for (uint32_t bus = 0; bus < count; ++bus) {
        if (i2cboard::BusAvailable(m_Handle, bus) &&
            i2cboard::BusType(m_Handle, bus) == i2cboard::kPrimaryBus) {
            m_Bus = static_cast<int32_t>(bus);
            return kOk;
        }
    }
    return kNoBus;
}

bool TI2CBus::ReadBytes(uint8_t addressByte, uint8_t* buffer, int count) {
    return m_Ok && count > 0 &&
           i2cboard::Read(m_Handle, static_cast<uint32_t>(m_Bus), addressByte, buffer,
                          static_cast<uint32_t>(count));
}

bool TI2CBus::WriteBytes(uint8_t addressByte, const uint8_t* bytes, int count) {
    return m_Ok && count > 0 &&
           i2cboard::Write(m_Handle, static_cast<uint32_t>(m_Bus), addressByte, bytes,
                           static_cast<uint32_t>(count));
}

bool TI2CBus::Open() {
    SetBoardName(kBoardName);
    return m_Ok;
}

int TI2CBus::Send(const uint8_t* bytes, int count) {
    if (m_Interrupted.load())
        return 0;
    return WriteBytes(protocol::kI2CWriteAddress, bytes, count) ? count : 0;
}

int TI2CBus::Read(uint8_t* destination, int count, int /*timeoutMs*/) {
    if (m_Interrupted.load())
        return 0;
    return ReadBytes(protocol::kI2CReadAddress, destination, count) ? count : 0;
}
