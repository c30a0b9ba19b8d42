#include "ui/contacts/ContactsViewController.h"

#include "ui/common/ScreenCreations.h"

namespace tovik {

ContactsViewController::ContactsViewController() : StandInListScreen(kScreenCode, "title_contacts") {
    ScreenCreations::add("ContactsViewController init");
}

}  // namespace tovik
