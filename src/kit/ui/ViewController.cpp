#include "kit/ui/ViewController.h"

namespace tovik::kit::ui {

std::shared_ptr<View> ViewController::view() {
    if (view_ == nullptr) {
        loadView();
        if (view_ == nullptr) view_ = std::make_shared<View>();
        viewDidLoad();
    }
    return view_;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    if (auto tabs = tabBarController_.lock()) return tabs;
    if (auto navigation = navigationController_.lock()) return navigation->tabBarController();
    return nullptr;
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller) {
    if (controller == nullptr) return;
    controller->navigationController_ =
        std::static_pointer_cast<NavigationController>(shared_from_this());
    viewControllers_.push_back(controller);
}

void NavigationController::popViewController() {
    if (viewControllers_.size() <= 1) return;
    viewControllers_.back()->navigationController_.reset();
    viewControllers_.pop_back();
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return viewControllers_.empty() ? nullptr : viewControllers_.back();
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers) {
    viewControllers_ = std::move(controllers);
    auto self = std::static_pointer_cast<TabBarController>(shared_from_this());
    for (const auto& controller : viewControllers_) {
        if (controller != nullptr) controller->tabBarController_ = self;
    }
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
    return selectedIndex_ < viewControllers_.size() ? viewControllers_[selectedIndex_] : nullptr;
}

}  // namespace tovik::kit::ui
