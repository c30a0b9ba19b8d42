#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/graphics/Geometry.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

namespace tovik {

class Contact;
class QuickDialViewController;

// Gets the contact chosen in quick dial, once; the receiver pops the screen.
class QuickDialViewDelegate {
public:
    virtual ~QuickDialViewDelegate() = default;
    virtual void quickDialViewController(QuickDialViewController& screen, const std::shared_ptr<Contact>& contact) = 0;
};

// A type-ahead picker for talking quickly: the reachable group channels, channels
// and users (live ones, then standby), taken once as the screen loads; the typed
// text matches the start of display names exactly as typed, and a tap, or a text
// that leaves one match whose name goes on with a blank right after it, chooses
// that contact. Main thread only.
class QuickDialViewController : public kit::ui::ViewController,
                                public kit::ui::TableViewDataSource,
                                public kit::ui::TableViewDelegate,
                                public kit::ui::SearchBarDelegate {
public:
    static constexpr int kScreenCode = 28;

    QuickDialViewController() = default;
    ~QuickDialViewController() override;

    std::shared_ptr<QuickDialViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<QuickDialViewDelegate>& delegate) { delegate_ = delegate; }

    void updateContactList();
    void searchTableView();
    void checkExactMatch(const std::string& text);
    void onButtonDone();
    void closeWindow(const std::shared_ptr<Contact>& contact);
    void onBackPressed();
    // The keyboard's end frame: the table loses that height.
    void keyboardDidShow(kit::Rect keyboardFrame);

    bool filteredList() const { return filteredList_; }
    bool returningToDelegate() const { return returningToDelegate_; }
    std::vector<std::shared_ptr<Contact>> arrayContacts() const;
    const std::vector<std::shared_ptr<Contact>>& arryOfItems() const { return arryOfItems_; }
    const std::shared_ptr<kit::ui::SearchBar>& searchBar() const { return searchBar_; }
    const std::shared_ptr<kit::ui::TableView>& tableContacts() const { return tableContacts_; }

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t section) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;

    void searchBarTextDidBeginEditing(kit::ui::SearchBar& bar) override;
    void textDidChange(kit::ui::SearchBar& bar, const std::string& text) override;
    void searchBarSearchButtonClicked(kit::ui::SearchBar& bar) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<QuickDialViewController> self();
    const std::vector<std::shared_ptr<Contact>>& shownList() const;

    bool filteredList_ = false;
    bool returningToDelegate_ = false;
    std::shared_ptr<kit::ui::SearchBar> searchBar_;
    std::shared_ptr<kit::ui::TableView> tableContacts_;
    std::weak_ptr<QuickDialViewDelegate> delegate_;
    mutable std::mutex contactsMutex_;  // arrayContacts_ while it is built
    std::vector<std::shared_ptr<Contact>> arrayContacts_;
    std::vector<std::shared_ptr<Contact>> arryOfItems_;
    kit::Rect originalTableFrame_;
    uint64_t keyboardObserver_ = 0;
};

}  // namespace tovik
