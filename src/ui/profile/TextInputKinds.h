#pragma once

namespace tovik {

// The platform's numbers of the keyboards and return keys that the profile screens
// ask their fields for (kit::ui::TextField::keyboardType and returnKeyType).
enum KeyboardKind { kKeyboardDefault = 0, kKeyboardUrl = 3, kKeyboardPhonePad = 5, kKeyboardEmailAddress = 7 };
enum ReturnKeyKind { kReturnKeyDefault = 0, kReturnKeyDone = 9 };

}  // namespace tovik
