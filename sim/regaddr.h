#pragma once
// Inside the simulated module: the register addresses its logic refers to by name.

namespace kvsim::reg {

inline constexpr int RegRawAd = 0x0000, RegStatus = 0x0004, RegStation = 0x001E, RegBaud = 0x001F,
                     RegModuleTemp = 0x0020, RegId = 0x0021, RegStop = 0x0022, RegParity = 0x0023,
                     RegRestart = 0x0025, RegValues = 0x0028, RegUpper = 0x003C, RegLower = 0x0050,
                     RegAnalogType = 0x00C8, RegSensorType = 0x00DC, RegCommReset = 0x0109,
                     RegPort2Baud = 0x010B, RegPort2Stop = 0x010C, RegPort2Parity = 0x010D,
                     RegFullScale = 0x017C, RegZero = 0x0180, RegRawAd3 = 0x0190, RegSensorEnable = 0x0258,
                     RegOffset = 0x02F8, RegB = 0x05F0, RegResistance = 0x067C, RegAnalogEnable = 0x07D0;

} // namespace kvsim::reg
