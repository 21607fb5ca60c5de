// A small board layer for the I2C bus of an embedded board, over Linux i2c-dev. It offers the calls
// the device link makes of a board library: initialise, open the board, count the buses, ask a
// bus's availability and type, read and write. The board has one bus: the i2c-dev device named by
// the environment variable QNTL_I2C_BUS (for example /dev/i2c-1); without it initialising fails.
#pragma once

#include <cstdint>

namespace i2cboard {

constexpr uint32_t kPrimaryBus = 0x10000; // type of the board's primary I2C bus
constexpr const char* kBusVariable = "QNTL_I2C_BUS";

bool Initialize();
// Nothing has to be installed here; the call only repeats the initialisation.
bool Install(int mode);
// Opens the board; handle 0 means none.
bool OpenBoardByName(const char* name, uint32_t* handle);
uint32_t BusCount(uint32_t handle);
bool BusAvailable(uint32_t handle, uint32_t bus);
uint32_t BusType(uint32_t handle, uint32_t bus);
// The address byte is the 8-bit form: 7-bit address shifted left, bit 0 set for reading.
bool Read(uint32_t handle, uint32_t bus, uint8_t addressByte, uint8_t* data, uint32_t count);
bool Write(uint32_t handle, uint32_t bus, uint8_t addressByte, const uint8_t* data, uint32_t count);
// Closes the bus device (tests; the link leaves the board open).
void Shutdown();

} // namespace i2cboard
