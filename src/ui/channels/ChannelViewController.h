#pragma once

#include "ui/common/TovikViewController.h"

namespace tovik {

// The channel list screen. Least form: a base screen that keeps its table's offset.
class ChannelViewController : public TovikViewController {
public:
    float lastTableContentOffset = 0;
};

}  // namespace tovik
