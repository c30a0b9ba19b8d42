#pragma once

#include "foundation/ContainerElement.h"
#include "foundation/QueueRunner.h"
#include "hub/events/Event.h"
#include "ptt/AddressBookDelegate.h"
#include "ptt/AddressBookEntry.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

// Reads the address book into alphabetical sections of AddressBookEntry and asks
// the service which of their e-mail addresses and phone numbers belong to its
// users, in blocks of at most 500 of each, one block at a time. The users found who
// are not contacts yet go into the first section, "Tovik", and the filtered list.
//
// Loading, unloading, searching, the replies and the lookups run on the serial
// queue "AddressbookHelper"; the lookups wait for it (inline on it). Hub events
// arrive on the main thread, and the delegate is always called there, posted.
// The accessors answer copies. Any thread.
class AddressbookHelper : public QueueRunner,
                          public EventListener,
                          public std::enable_shared_from_this<AddressbookHelper> {
public:
    static constexpr int32_t kEventLoaded = 1;
    static constexpr int32_t kEventSearchFinished = 2;
    static constexpr int32_t kEventError = 100;
    static constexpr std::size_t kBlockSize = 500;
    static constexpr const char* kFoundUsersSection = "Tovik";

    // A helper registered with the hub as an event listener.
    static std::shared_ptr<AddressbookHelper> create();

    // 0 not determined, 1 restricted, 2 denied, 3 authorized.
    static int getAddressBookAuthorization();
    static bool addressBookAccessAuthorized();
    // Asks for access when not determined and then runs the callback on the main
    // thread; otherwise runs it at once on the calling thread.
    static void requestAuthorization(const std::function<void()>& callback);
    // Entries by name in the current name display order.
    static Comparator<AddressBookEntry> getCompareBlock();
    static Comparator<AddressBookEntry> getCompareBlockTovikUser();
    static Comparator<AddressBookEntry> getCompareBlockTovikUserDisplayName();

    void setDelegate(std::weak_ptr<AddressBookDelegate> delegate);

    // Reads the address book once per load cycle, then event 1. Without access
    // nothing is read and event 1 follows at once; the book stays unloaded, so a
    // load after access is granted reads it.
    void loadAddressBook();
    void unloadAddressBook();
    // Searches the letter sections' e-mail addresses and phone numbers (the found
    // users' own section is not sent again); event 2 when done.
    void findTovikUsers();
    // One reply: {"userslist", "emailaddresses", "phonenumbers"}, parallel lists.
    void processFindUsers(const nlohmann::json& results);

    // The users found who are not contacts; none before a search found somebody.
    std::optional<std::vector<AddressBookEntry>> getFilteredList() const;
    // {"email", "phone"} of the first found user of that name (ignoring case).
    std::optional<nlohmann::json> getDetailsFromTovikUser(const std::string& username);
    // The first entry, in section order, carrying that user name.
    std::optional<AddressBookEntry> getAddressBookEntryForTovikUser(const std::string& username);
    // The entry the found user belongs to, by e-mail address or else phone digits.
    std::optional<AddressBookEntry> getTovikUserAddresBookEntry(const AddressBookEntry& user);

    void onEvent(const std::shared_ptr<const Event>& event) override;

    bool loaded() const { return loaded_; }
    bool findingUsers() const { return findingUsers_; }
    // People in the source read last.
    int64_t count() const { return count_; }
    int32_t emailArraySize() const;
    int32_t phoneArraySize() const;
    std::vector<std::string> sectionTitles() const;
    std::vector<std::vector<AddressBookEntry>> phoneContacts() const;
    std::optional<std::vector<std::string>> tovikEmailList() const;
    std::optional<std::vector<std::string>> tovikPhoneList() const;
    std::optional<std::vector<AddressBookEntry>> tovikUsers() const;

    AddressbookHelper();

private:
    void load();
    void sendBlockToServer();
    // One reply, on the queue: the next block goes out or the search finishes.
    void handleReply(const nlohmann::json& results);
    void finishSearch();
    void updateAddressBookWithTovikUsers();
    void showTovikUsersInAddressBook() const;
    void filterList();
    // Under mutex_.
    std::optional<AddressBookEntry> matchingEntry(const AddressBookEntry& user) const;
    std::optional<std::string> getTovikUserWithEmail(const std::string& email) const;
    std::optional<std::string> getTovikUserWithPhone(const std::string& phone) const;
    void notifyDelegate(int32_t event);
    void notifyDelegateOfError(const std::string& message);
    void post(int32_t event, const std::string& message);

    std::atomic<bool> loaded_{false};
    std::atomic<bool> findingUsers_{false};
    std::atomic<int64_t> count_{0};
    // The find-users request whose reply this helper waits for.
    std::atomic<int64_t> pendingRequestId_{0};

    mutable std::mutex mutex_;
    std::weak_ptr<AddressBookDelegate> delegate_;
    int32_t emailArraySize_ = 0;
    int32_t phoneArraySize_ = 0;
    std::vector<std::string> sectionTitles_;
    std::vector<std::vector<AddressBookEntry>> phoneContacts_;
    std::optional<std::vector<AddressBookEntry>> filteredTovikUsers_;
    std::optional<std::vector<std::string>> tovikEmailList_;
    std::optional<std::vector<std::string>> tovikPhoneList_;
    std::optional<std::vector<AddressBookEntry>> tovikUsers_;
};

}  // namespace tovik
