#pragma once

#include "ui/common/TovikViewController.h"

namespace tovik {

// The contact list screen. Least form: a base screen that keeps its table's offset.
class ContactsViewController : public TovikViewController {
public:
    float lastTableContentOffset = 0;
};

}  // namespace tovik
