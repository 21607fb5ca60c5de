// State of one loaded library that outlives a single link and is shared by the caller's thread and
// the communication thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

class TUSB_HID_Form;

struct TLibraryState {
    // The identification has succeeded and the library's values are consistent.
    std::atomic<uint8_t> LinkReady{0};
    // Cyclic reading stores what it reads into the list items only while set.
    std::atomic<uint8_t> CopyFlag{0};
    // The USB-HID object: created on first need, kept for later HID links.
    std::shared_ptr<TUSB_HID_Form> HidForm;
};
