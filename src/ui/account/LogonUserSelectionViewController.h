#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "hub/events/Event.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

namespace tovik {

class LogonUserSelectionViewController;

// Told the user name picked on the account choice screen.
class LogonUsersViewDelegate {
public:
    virtual ~LogonUsersViewDelegate() = default;
    virtual void logonUserViewController(LogonUserSelectionViewController& screen, const std::string& user) = 0;
};

// The choice among the user names that one sign-in identity matches: each name with its profile
// picture and full name; a tap reports the name once, the back arrow leaves without a report.
// Main thread only; the rows read the names under the list's lock.
class LogonUserSelectionViewController : public kit::ui::ViewController,
                                         public kit::ui::TableViewDataSource,
                                         public kit::ui::TableViewDelegate,
                                         public EventListener {
public:
    static constexpr int kVisibleScreenCode = 10;
    static constexpr double kRowHeight = 53;
    static constexpr double kHeaderHeight = 80;

    static std::shared_ptr<LogonUserSelectionViewController> initWithUserNames(std::vector<std::string> users);
    ~LogonUserSelectionViewController() override;

    std::weak_ptr<LogonUsersViewDelegate> delegate;
    std::vector<std::string> arrayUsers() const;
    const std::optional<std::string>& userName() const { return userName_; }
    const std::shared_ptr<kit::ui::TableView>& tableUsers() const { return tableUsers_; }
    bool isBusy() const { return isBusy_; }

    void closeWindow();
    void onBackPressed();
    void setDetails();
    void showBusy(bool busy);

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override {
        return kRowHeight;
    }
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;
    void onEvent(const std::shared_ptr<const Event>& event) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    mutable std::mutex usersLock_;
    std::vector<std::string> arrayUsers_;
    std::optional<std::string> userName_;
    std::shared_ptr<kit::ui::TableView> tableUsers_;
    std::shared_ptr<kit::ui::View> tableHeader_;
    std::shared_ptr<kit::ui::Label> labelTableHeader_;
    bool returningToDelegate_ = false;
    bool isBusy_ = false;
};

}  // namespace tovik
