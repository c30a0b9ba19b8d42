#pragma once

// The contacts tab in its navigation stack: its rows by name, its cells, and the
// steps that wait for its rebuilds.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "ContactsScreenFixture.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TextField.h"
#include "ui/contacts/ContactsViewController.h"

namespace tovik::test {

class ContactsTab : public ContactsScreenFixture {
protected:
    void showTab() { screen = show(std::make_shared<ContactsViewController>()); }
    // The rows by name: a request row by its contact name.
    std::vector<std::string> rows() const {
        std::vector<std::string> names;
        for (const auto& row : screen->tovikUsers()) {
            if (const auto* request = std::get_if<std::shared_ptr<ContactRequestNotificationEvent>>(&row))
                names.push_back("request:" + (*request)->contactName());
            else
                names.push_back(std::get<std::shared_ptr<ContactUi>>(row)->user()->name().value_or("-"));
        }
        return names;
    }
    template <class Cell>
    std::shared_ptr<Cell> cell(int64_t row) const {
        return std::dynamic_pointer_cast<Cell>(screen->myTableView()->cellForRowAtIndexPath({0, row}));
    }
    bool rowsBecome(const std::vector<std::string>& expected) {
        return waitFor([&] { return rows() == expected; });
    }
    bool settled() {
        return waitFor([&] { return screen->contactListQueueEntries() == 0; });
    }
    void typeSearch(const std::string& text) {
        ASSERT_TRUE(ui->tap(screen->searchBar()->searchField()));
        ASSERT_TRUE(ui->type(text));
    }

    std::shared_ptr<ContactsViewController> screen;
};

inline nlohmann::json users(std::initializer_list<nlohmann::json> items) { return nlohmann::json(items); }

}  // namespace tovik::test
