#pragma once

#include <memory>

namespace tovik {

class TovikViewController;

// The list screen the side menu starts on, and the one the left menu installs by
// default, as a visible-screen code: the one shown last (13 channels, 16 contacts,
// 29 recents); for any other code the recents when there are any, else the contacts
// when a user is listed, else the channels when a channel is, else the contacts.
// Reads the recents as they are loaded now. Main thread.
int defaultRootScreen(int lastActiveScreen);
// A new list screen for the code: 13 channels, 29 recents, contacts for any other.
std::shared_ptr<TovikViewController> makeRootScreen(int code);

}  // namespace tovik
