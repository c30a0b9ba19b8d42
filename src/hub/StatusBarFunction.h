#pragma once

#include <cstdint>

namespace tovik {

// What a tapped status-bar notification leads to; 1 to 3 are the contact kinds
// of the notifications about a contact.
enum StatusBarFunction : int32_t {
    StatusBarContactMessage = 0,
    StatusBarPictureMessage = 4,
    StatusBarRecording = 5,
    StatusBarLocationMessage = 6,
};

}  // namespace tovik
