#include "devlink/LinkSettings.h"

namespace {
// Delays below this are not meant literally: the adapters need at least a millisecond.
constexpr int32_t kMinDelay = 500;
constexpr int32_t kDefaultDelay = 1000;
} // namespace

TLinkSettings MakeLinkSettings(const char* port, uint8_t interfaceCode, int32_t charDelay,
                               int32_t cmdDelay, int32_t osClass, uint8_t deviceNumber,
                               const TBuildProfile& profile) {
    TLinkSettings link;
    link.Port = port ? port : "";
    link.InterfaceCode = interfaceCode;
    link.OsClass = osClass;
    link.DeviceNumber = deviceNumber;
    link.Profile = &profile;
    link.BaudSearch = false;
    switch (interfaceCode) {
    case 2:
        link.Kind = LinkKind::Irda;
        break;
    case 3:
        break;
    case 4:
    case 5:
        link.BlockWrite = true;
        break;
    case 6:
        link.ByteWrite = true;
        link.ExtraWaitDivisor = 2;
        break;
    case 7:
    case 8:
        link.BlockWrite = true;
        link.ByteWrite = true;
        link.ExtraWaitDivisor = 3;
        break;
    case 9:
        link.Kind = LinkKind::I2C;
        break;
    case 10:
        link.Kind = LinkKind::Tcp;
        break;
    case 11:
        if (profile.UsbHid) {
            link.Kind = LinkKind::UsbHid;
            break;
        }
        [[fallthrough]];
    default:
        link.BaudSearch = true;
        break;
    }
    link.CharDelay = charDelay < kMinDelay ? kDefaultDelay : charDelay;
    if (link.Kind == LinkKind::UsbHid)
        link.CmdDelay = cmdDelay < 10 ? 0 : (int64_t{cmdDelay} - 10) * 1000; // HID cycle in ms
    else
        link.CmdDelay = cmdDelay < kMinDelay ? kDefaultDelay : cmdDelay;
    return link;
}
