#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "hub/events/Event.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "ui/contacts/RecentsBaseTableViewCell.h"
#include "ui/contacts/RecentsViewController.h"

namespace tovik {

// The compact recents list at the right of the side menu, beside the talk screen:
// the available rows, newest first and rows without a date last, the row being heard
// on top. A tap selects the row's contact in the hub, whose select-contact event
// has the root screen open its talk screen; the panel pushes nothing itself. Rows
// of contacts that are unavailable or named like a trending channel are dropped.
//
// It hears the hub's events for its whole life; allEvents tells whether it is on
// screen. Main thread only.
class RecentsSlideViewController : public kit::ui::ViewController,
                                   public EventListener,
                                   public kit::ui::TableViewDataSource,
                                   public kit::ui::TableViewDelegate,
                                   public RecentsBaseTableViewCellDelegate {
public:
    static constexpr double kRowHeight = 53;
    // The left edge of the panel's list: the part of the screen the talk screen keeps.
    static constexpr double kLeftOffset = 60;

    RecentsSlideViewController();

    void loadRecents();
    void updateContactList();
    void reloadData();
    int64_t indexOfContact(const std::string& name) const;
    void talkNow(int64_t row, bool animate);
    void onMessageStateChanged();
    void startAnimationReceiving(const std::shared_ptr<Contact>& contact, int32_t seconds);
    void stopAnimationReceiving();
    void updateThemeDetails();
    // For the panel's layout to bind; the panel puts up no control for them itself.
    // The application signs the stored account in again.
    void retrySignIn();
    // Ends the hub's reconnect countdown.
    void cancelReconnect();

    void onEvent(const std::shared_ptr<const Event>& event) override;

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override {
        return kRowHeight;
    }
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;
    void willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell, kit::ui::IndexPath indexPath) override;
    void recentsBaseCellProfilePressed(RecentsBaseTableViewCell& cell) override;

    bool allEvents() const { return allEvents_; }
    const std::shared_ptr<RecentsRows>& rows() const { return list_; }
    const std::shared_ptr<kit::ui::TableView>& tableRecents() const { return tableRecents_; }
    const std::shared_ptr<Contact>& activeContact() const { return activeContact_; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    std::shared_ptr<RecentsSlideViewController> self();
    void markReceiving(RecentsBaseTableViewCell& cell, const std::shared_ptr<Contact>& contact, int32_t seconds);

    std::shared_ptr<RecentsRows> list_ = std::make_shared<RecentsRows>();
    std::mutex listLock_;
    std::shared_ptr<kit::ui::TableView> tableRecents_;
    std::shared_ptr<Contact> activeContact_;
    std::weak_ptr<RecentsBaseTableViewCell> recentsBaseTableViewCell_;
    std::recursive_mutex screenSync_;
    bool allEvents_ = false;
};

}  // namespace tovik
