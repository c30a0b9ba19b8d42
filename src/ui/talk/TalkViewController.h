#pragma once

#include "kit/ui/ViewController.h"

namespace tovik {

// The talk screen. Least form: only its class is known here, so that other screens
// can tell whether it shows.
class TalkViewController : public kit::ui::ViewController {};

}  // namespace tovik
