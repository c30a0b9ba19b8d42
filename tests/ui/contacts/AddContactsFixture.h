#pragma once

// The screens that add contacts, reached as a person reaches them: from the
// contacts tab's add button through the chooser. Other accounts of the network,
// the address book, what the login servers were asked and what went out.
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "ContactsTabFixture.h"
#include "contacts/ContactInvitation.h"
#include "foundation/SystemHelper.h"
#include "kit/addressbook/FakeAddressBook.h"
#include "kit/permissions/Permissions.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/Outbox.h"
#include "testnet/WebServer.h"
#include "ui/contacts/AddContactAddressBookViewController.h"
#include "ui/contacts/AddContactViewController.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/contacts/SelectContactViewController.h"

namespace tovik::test {

// The names of the users the hub reports added, in order, and the error codes it
// reports.
class HeardAdds : public EventListener {
public:
    void onEvent(const std::shared_ptr<const Event>& event) override {
        if (event->type() == EVENT_ERROR) errors.push_back(event->errorCode());
        if (event->type() != EVENT_CONTACT_ADDED) return;
        const auto data = event->eventData();
        const auto* contact = std::any_cast<std::shared_ptr<Contact>>(&data);
        added.push_back(contact && *contact ? (*contact)->name().value_or("-") : "-");
    }
    std::vector<std::string> added;
    std::vector<int> errors;
};

class AddContacts : public ContactsScreenFixture {
protected:
    // Hears the hub from now on.
    std::shared_ptr<HeardAdds> listen() {
        auto heard = std::make_shared<HeardAdds>();
        hub()->addListener(heard);
        return heard;
    }
    // An account of the network with its e-mail address and phone number.
    void account(const std::string& name, const std::string& email = "", const std::string& phone = "") {
        testnet::LoginAccount made;
        made.email = email;
        made.phone = phone;
        ui->network()->loginServers().accounts()->add(name, made);
    }
    void showTab() { tab = show(std::make_shared<ContactsViewController>()); }
    template <class Screen>
    std::shared_ptr<Screen> topAs() {
        std::shared_ptr<Screen> found;
        waitFor([&] { return (found = std::dynamic_pointer_cast<Screen>(top())) != nullptr; });
        return found;
    }
    std::shared_ptr<SelectContactViewController> openChooser() {
        showTab();
        EXPECT_TRUE(ui->tap(tab->buttonAddContact()));
        return topAs<SelectContactViewController>();
    }
    // The chooser's row of the key.
    bool pickWay(const char* key) {
        ui->advance(0.5);
        return ui->tapText(SystemHelper::localize(key));
    }
    // Once its push has ended, as a person sees it: a search answered while the stack
    // still moves could not push the invitation offer.
    std::shared_ptr<AddContactViewController> openSearch() {
        chooser = openChooser();
        if (!chooser || !pickWay("search_tovik_users")) return nullptr;
        const auto search = topAs<AddContactViewController>();
        if (search && !waitFor([&] { return search->isVisible(); })) return nullptr;
        return search;
    }
    // The back arrow of the screen on top, or the bar's own back button.
    bool back() {
        bool tapped = ui->tapIdentifier("button_back");
        if (!tapped) {
            const auto button = stack->navigationBar()->backButton();
            tapped = button && ui->tapBarButton(stack, button->title);
        }
        ui->advance(0.5);
        return tapped;
    }
    // Types the text into the search screen's field and presses search.
    void searchFor(AddContactViewController& search, const std::string& text) {
        search.searchBar()->setText("");
        ASSERT_TRUE(ui->tap(search.searchBar()->searchField()));
        ASSERT_TRUE(ui->type(text));
        ASSERT_TRUE(ui->pressReturn());
    }
    // The find_username bodies the login servers received, in order.
    std::vector<json> finds() const {
        std::vector<json> found;
        auto& servers = ui->network()->loginServers();
        for (size_t i = 0; i < servers.size(); ++i)
            for (const auto& request : servers.at(i).requests())
                if (request.command == "find_username") found.push_back(json::parse(request.body, nullptr, false));
        return found;
    }
    // What the invitation endpoint was asked for, in order: the recipients of each.
    std::vector<json> invitationRequests() const {
        std::vector<json> found;
        for (const auto& hit : ui->network()->contentPages().pages().hits("/")) {
            if (hit.method != "POST" || hit.path != "/") continue;
            const auto body = json::parse(hit.body, nullptr, false);
            found.push_back(body.is_object() ? body.value("to", json()) : json());
        }
        return found;
    }
    static int64_t invitationsRecorded() { return hub()->getContactList()->getOutgoingContactInviteCount(); }
    static std::shared_ptr<ContactInvitation> invitation(const std::string& code) {
        return hub()->getContactList()->getOutgoingContactInvite(code);
    }
    // The composer on the screen once it shows; nullptr when none comes.
    template <class Composer>
    std::shared_ptr<Composer> composer() {
        std::shared_ptr<Composer> shown;
        waitFor([&] {
            shown = std::dynamic_pointer_cast<Composer>(stack->presentedViewController());
            return shown != nullptr;
        });
        return shown;
    }
    static void deviceSends(bool mail, bool texts) {
        auto facts = kit::Device::facts();
        facts.canSendMail = mail;
        facts.canSendText = texts;
        kit::Device::setFacts(facts);
    }
    // The address book holds these people and may be read.
    static void addressBook(std::vector<kit::AddressBookPerson> people) {
        auto book = std::make_shared<kit::FakeAddressBook>();
        book->addSource(std::move(people));
        kit::AddressBook::setReader(book);
        kit::Permissions::setStatus(kit::Permissions::Kind::AddressBook, kit::Permissions::Status::Authorized);
    }

    std::shared_ptr<ContactsViewController> tab;
    std::shared_ptr<SelectContactViewController> chooser;
};

}  // namespace tovik::test
