#pragma once

#include <memory>
#include <vector>

#include "kit/ui/View.h"

namespace tovik::kit::ui {

class NavigationController;
class TabBarController;

// A screen: its view is made on first use (loadView, then viewDidLoad). Main thread only.
class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    virtual ~ViewController() = default;

    std::shared_ptr<View> view();
    bool isViewLoaded() const { return view_ != nullptr; }

    std::shared_ptr<NavigationController> navigationController() const { return navigationController_.lock(); }
    std::shared_ptr<TabBarController> tabBarController() const;

protected:
    virtual void loadView() { view_ = std::make_shared<View>(); }
    virtual void viewDidLoad() {}
    std::shared_ptr<View> view_;

private:
    friend class NavigationController;
    friend class TabBarController;
    std::weak_ptr<NavigationController> navigationController_;
    std::weak_ptr<TabBarController> tabBarController_;
};

// A stack of screens under a navigation bar.
class NavigationController : public ViewController {
public:
    NavigationController() : navigationBar_(std::make_shared<NavigationBar>()) {}

    void pushViewController(const std::shared_ptr<ViewController>& controller);
    void popViewController();
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return viewControllers_; }
    std::shared_ptr<ViewController> topViewController() const;
    const std::shared_ptr<NavigationBar>& navigationBar() const { return navigationBar_; }

private:
    std::vector<std::shared_ptr<ViewController>> viewControllers_;
    std::shared_ptr<NavigationBar> navigationBar_;
};

// Tabs, one screen each, one of them selected.
class TabBarController : public ViewController {
public:
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers);
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return viewControllers_; }
    size_t selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(size_t index) { selectedIndex_ = index; }
    std::shared_ptr<ViewController> selectedViewController() const;

private:
    std::vector<std::shared_ptr<ViewController>> viewControllers_;
    size_t selectedIndex_ = 0;
};

}  // namespace tovik::kit::ui
