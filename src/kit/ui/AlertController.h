#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/Button.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"

namespace tovik::kit::ui {

// One choice of an alert controller.
class AlertAction {
public:
    enum class Style { Default = 0, Cancel = 1, Destructive = 2 };
    using Handler = std::function<void(AlertAction&)>;

    static std::shared_ptr<AlertAction> actionWithTitle(std::string title, Style style, Handler handler);

    std::string title() const { return title_; }
    Style style() const { return style_; }
    // A disabled action's button takes no taps.
    bool enabled = true;

private:
    friend class AlertController;
    std::string title_;
    Style style_ = Style::Default;
    Handler handler_;
};

// An alert or action sheet as a screen that another screen presents: a title, a
// message, text fields (alerts only) and one button per action. A person's tap on
// an enabled action dismisses the controller and, once it is gone, runs the
// action's handler. The presenter stays visible beneath it. Main thread only.
class AlertController : public ViewController {
public:
    enum class Style { ActionSheet = 0, Alert = 1 };

    static std::shared_ptr<AlertController> alertControllerWithTitle(std::string title, std::string message,
                                                                     Style preferredStyle);

    std::string message;
    Style preferredStyle() const { return style_; }

    // Actions added after the view is made are not shown.
    void addAction(const std::shared_ptr<AlertAction>& action);
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }
    // Alerts only; the handler sets the new field up before it shows.
    void addTextFieldWithConfigurationHandler(const std::function<void(TextField&)>& configure);
    const std::vector<std::shared_ptr<TextField>>& textFields() const { return fields_; }
    // The button that shows the action; nullptr before the view is made.
    std::shared_ptr<Button> buttonForAction(const AlertAction& action) const;

protected:
    void loadView() override;
    void viewDidAppear(bool animated) override;

private:
    void choose(const std::shared_ptr<AlertAction>& action);

    Style style_ = Style::Alert;
    std::vector<std::shared_ptr<AlertAction>> actions_;
    std::vector<std::shared_ptr<TextField>> fields_;
    std::vector<std::pair<std::weak_ptr<AlertAction>, std::shared_ptr<Button>>> buttons_;
    bool chosen_ = false;
};

}  // namespace tovik::kit::ui
