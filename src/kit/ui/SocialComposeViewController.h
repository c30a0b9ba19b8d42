#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/graphics/Image.h"
#include "kit/ui/ViewController.h"

namespace tovik::kit::ui {

// The system's share sheet for a social network: the text, links and pictures the
// screen gives, "post_send" and "post_cancel". Posting puts the post in the
// kit::ui::Outbox and sends nothing. The sheet dismisses itself and then runs the
// completion with Done or Cancelled (a post the outbox cannot take counts as
// cancelled). Which networks have an account is a switch tests and the window set.
// Main thread only.
class SocialComposeViewController : public ViewController {
public:
    enum class Service { Twitter, Facebook };
    enum class Result { Cancelled = 0, Done = 1 };
    using Completion = std::function<void(Result)>;

    static bool isAvailableForServiceType(Service service);
    static void setAvailable(Service service, bool available);
    // nullptr when the network has no account here.
    static std::shared_ptr<SocialComposeViewController> composeViewControllerForServiceType(Service service);

    Service service() const { return service_; }
    bool setInitialText(std::string text);
    bool addURL(std::string url);
    bool addImage(std::shared_ptr<const Image> image);
    const std::string& initialText() const { return text_; }
    const std::vector<std::string>& urls() const { return urls_; }
    const std::vector<std::shared_ptr<const Image>>& images() const { return images_; }

    Completion completionHandler;

    explicit SocialComposeViewController(Service service) : service_(service) {}

protected:
    void loadView() override;

private:
    void finish(Result result);

    Service service_;
    std::string text_;
    std::vector<std::string> urls_;
    std::vector<std::shared_ptr<const Image>> images_;
    bool finished_ = false;
};

}  // namespace tovik::kit::ui
