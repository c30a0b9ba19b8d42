#pragma once

#include <memory>
#include <optional>
#include <string>

#include "hub/events/Event.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"

namespace tovik {

class ChannelProfileEditPathViewController;

// Told when the user goes back; takes currentPath() when isValid() holds.
class ChannelProfileEditPathViewDelegate {
public:
    virtual ~ChannelProfileEditPathViewDelegate() = default;
    virtual void channelProfileEditPathViewController(ChannelProfileEditPathViewController& screen) = 0;
};

// Edits a channel's web path (shown after the public web host) and asks the profile
// server whether a new one is free, one check at a time. A typed path counts as
// valid only once a check has found it free: every edit makes it unchecked, except
// an emptied or unchanged field, which hands back what it shows. Main thread only.
class ChannelProfileEditPathViewController : public kit::ui::ViewController, public EventListener {
public:
    static constexpr int kVisibleScreenCode = 31;

    static std::shared_ptr<ChannelProfileEditPathViewController> initWithPath(const std::optional<std::string>& path);
    explicit ChannelProfileEditPathViewController(std::string path);
    ~ChannelProfileEditPathViewController() override;

    // The service's public web address a path is shown under: its host and "/".
    static std::string publicWebPrefix();

    std::weak_ptr<ChannelProfileEditPathViewDelegate> delegate;

    const std::string& selectedPath() const { return selectedPath_; }
    // The typed path without spaces and tabs at either end.
    std::string currentPath() const;
    bool hasNewPath() const;
    bool isValid() const { return isValidCheck_; }
    bool isChecking() const { return isChecking_; }
    const std::shared_ptr<kit::ui::TextField>& pathText() const { return pathText_; }
    const std::shared_ptr<kit::ui::Label>& pathLabel() const { return pathLabel_; }

    void onPathTextChanged();
    void onNavButtonCheck();
    void onBackPressed();
    void onEvent(const std::shared_ptr<const Event>& event) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void updateWithStatus(const std::string& status);

    std::string selectedPath_;
    bool isChecking_ = false;
    bool isValidCheck_ = true;
    bool isReturningToDelegate_ = false;
    std::shared_ptr<kit::ui::TextField> pathText_ = std::make_shared<kit::ui::TextField>();
    std::shared_ptr<kit::ui::Label> pathLabel_ = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::Label> helpLabel_ = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::ActivityIndicatorView> spinner_ = std::make_shared<kit::ui::ActivityIndicatorView>();
};

}  // namespace tovik
