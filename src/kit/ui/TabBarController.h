#pragma once

#include <memory>
#include <vector>

#include "kit/ui/TabBar.h"
#include "kit/ui/ViewController.h"

namespace tovik::kit::ui {

class TabBarController;

// Asked and told when a person picks a tab (not when code selects one).
class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool shouldSelectViewController(TabBarController&, const std::shared_ptr<ViewController>&) { return true; }
    virtual void didSelectViewController(TabBarController&, const std::shared_ptr<ViewController>&) {}
};

// Tabs, one screen each, the selected one showing above the tab bar. Picking the
// selected tab again takes a navigation stack in it back to its root. The bar hides
// while the selected stack holds a screen that hides it. Main thread only.
class TabBarController : public ViewController {
public:
    TabBarController();

    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers);
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return childViewControllers(); }
    size_t selectedIndex() const { return selectedIndex_; }
    // An index past the tabs changes nothing.
    void setSelectedIndex(size_t index);
    std::shared_ptr<ViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<ViewController>& controller);

    const std::shared_ptr<TabBar>& tabBar() const { return tabBar_; }
    // Shows or hides the bar for the selected stack (navigation stacks call it).
    void updateTabBar();

    std::weak_ptr<TabBarControllerDelegate> delegate;

protected:
    void loadView() override;
    std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override;

private:
    void pickedByPerson(size_t index);
    void layoutContent();

    std::shared_ptr<TabBar> tabBar_;
    size_t selectedIndex_ = 0;
};

}  // namespace tovik::kit::ui
