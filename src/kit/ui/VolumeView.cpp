#include "kit/ui/VolumeView.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "kit/runloop/RunLoop.h"

namespace tovik::kit::ui {

namespace {

using audio::AudioPort;
using audio::AudioRoute;
using audio::AudioSession;
namespace port = audio::port;

constexpr double kRowHeight = 44;
constexpr double kChooserMargin = 10;

bool isExternalDevice(const std::string& type) {
    return type == port::kBluetoothHFP || type == port::kBluetoothA2DP || type == port::kUSBAudio ||
           type == port::kCarAudio;
}

AudioPort builtInMicrophone() {
    for (const auto& input : AudioSession::shared().availableInputs())
        if (input.type == port::kBuiltInMicrophone) return input;
    return {port::kBuiltInMicrophone, "Microphone"};
}

std::shared_ptr<Button> chooserButton(const std::string& title, const std::string& identifier) {
    auto button = std::make_shared<Button>();
    button->setTitle(title, ControlState::Normal);
    button->accessibilityIdentifier = identifier;
    button->accessibilityLabel = title;
    button->backgroundColor = Color::whiteColor();
    return button;
}

}  // namespace

std::shared_ptr<VolumeView> VolumeView::create() {
    std::shared_ptr<VolumeView> view(new VolumeView());
    const auto& slider = view->volumeSlider_;
    slider->minimumValue = 0;
    slider->maximumValue = 1;
    slider->setValue(AudioSession::shared().outputVolume());
    slider->accessibilityIdentifier = "volume";
    std::weak_ptr<Slider> weakSlider = slider;
    slider->addTarget(
        [weakSlider] {
            if (const auto s = weakSlider.lock())
                AudioSession::shared().setOutputVolume(static_cast<float>(s->value()));
        },
        ControlEvent::ValueChanged);
    const auto& button = view->routeButton_;
    button->setTitle("Route", ControlState::Normal);
    button->accessibilityIdentifier = "audio_route";
    button->accessibilityLabel = "audio_route";
    std::weak_ptr<VolumeView> weakView = view;
    button->addTarget(
        [weakView] {
            if (const auto v = weakView.lock()) v->showRouteChooser();
        },
        ControlEvent::TouchUpInside);
    view->addSubview(slider);
    view->addSubview(button);
    return view;
}

void VolumeView::layoutSubviews() {
    const Rect area = bounds();
    const double buttonWidth = std::min(kRouteButtonWidth, area.width());
    volumeSlider_->setFrame({0, 0, area.width() - buttonWidth, area.height()});
    routeButton_->setFrame({area.width() - buttonWidth, 0, buttonWidth, area.height()});
}

std::vector<AudioPort> VolumeView::availableRoutes() {
    auto& session = AudioSession::shared();
    const AudioRoute route = session.currentRoute();
    bool headphones = false;
    std::vector<AudioPort> external;
    for (const auto& output : route.outputs) {
        if (output.type == port::kHeadphones) headphones = true;
        if (isExternalDevice(output.type)) external.push_back(output);
    }
    for (const auto& input : session.availableInputs()) {
        if (!isExternalDevice(input.type)) continue;
        bool listed = false;
        for (const auto& known : external) listed = listed || known.type == input.type;
        if (!listed) external.push_back(input);
    }
    std::vector<AudioPort> routes;
    routes.push_back(headphones ? AudioPort{port::kHeadphones, "Headphones"}
                                : AudioPort{port::kBuiltInReceiver, "Receiver"});
    routes.push_back({port::kBuiltInSpeaker, "Speaker"});
    routes.insert(routes.end(), external.begin(), external.end());
    return routes;
}

void VolumeView::pickRoute(const AudioPort& output) {
    auto& session = AudioSession::shared();
    const AudioRoute previous = session.currentRoute();
    if (output.type == port::kBuiltInSpeaker || output.type == port::kBuiltInReceiver) {
        // The speaker is the receiver's route with the override on.
        session.setRoute({{builtInMicrophone()}, {{port::kBuiltInReceiver, "Receiver"}}});
        session.overrideOutputAudioPort(output.type == port::kBuiltInSpeaker ? AudioSession::PortOverride::Speaker
                                                                             : AudioSession::PortOverride::None);
    } else if (output.type == port::kHeadphones) {
        session.overrideOutputAudioPort(AudioSession::PortOverride::None);
        session.setRoute({previous.inputs, {output}});
    } else {
        session.overrideOutputAudioPort(AudioSession::PortOverride::None);
        // A device that also records (a hands-free set) becomes the input too.
        std::vector<AudioPort> inputs{builtInMicrophone()};
        for (const auto& input : session.availableInputs()) {
            if (input.type == output.type) {
                session.setPreferredInput(input);
                inputs = {input};
            }
        }
        session.setRoute({inputs, {output}});
    }
    audio::SessionNotification change;
    change.kind = audio::SessionNotification::Kind::RouteChange;
    change.reason = kRouteChangeReason;
    change.previousRoute = previous;
    session.post(change);
}

void VolumeView::showRouteChooser() {
    assert(RunLoop::isMainThread());
    if (chooserWindow_) return;
    previousKeyWindow_ = Window::keyWindow();
    auto window = std::make_shared<Window>();
    window->windowLevel = Window::kLevelAlert;
    window->backgroundColor = Color::white(0, 0.4);
    auto list = std::make_shared<RouteChooserView>();
    const auto routes = availableRoutes();
    const Rect screen = window->bounds();
    const double width = screen.width() - 2 * kChooserMargin;
    const double height = kRowHeight * static_cast<double>(routes.size() + 1) + kChooserMargin;
    list->setFrame({kChooserMargin, screen.height() - height - kChooserMargin, width, height});
    std::weak_ptr<VolumeView> weakSelf = std::static_pointer_cast<VolumeView>(shared_from_this());
    double y = 0;
    for (const auto& route : routes) {
        auto button = chooserButton(route.name, "route_" + route.type);
        button->setFrame({0, y, width, kRowHeight});
        button->addTarget(
            [weakSelf, route] {
                pickRoute(route);
                if (const auto self = weakSelf.lock()) self->closeRouteChooser();
            },
            ControlEvent::TouchUpInside);
        list->routeButtons_.push_back(button);
        list->addSubview(button);
        y += kRowHeight;
    }
    list->cancelButton_ = chooserButton("Cancel", "route_cancel");
    list->cancelButton_->setFrame({0, y + kChooserMargin, width, kRowHeight});
    list->cancelButton_->addTarget(
        [weakSelf] {
            if (const auto self = weakSelf.lock()) self->closeRouteChooser();
        },
        ControlEvent::TouchUpInside);
    list->addSubview(list->cancelButton_);
    window->addSubview(list);
    chooserWindow_ = window;
    window->makeKeyAndVisible();
}

void VolumeView::closeRouteChooser() {
    if (!chooserWindow_) return;
    const auto window = std::exchange(chooserWindow_, nullptr);
    window->hidden = true;
    if (const auto previous = previousKeyWindow_.lock()) previous->makeKeyAndVisible();
    previousKeyWindow_.reset();
}

bool VolumeView::routeChooserInAnyWindow() {
    for (const auto& window : Window::windows()) {
        for (const auto& view : window->subviews())
            if (std::dynamic_pointer_cast<RouteChooserView>(view)) return true;
    }
    return false;
}

}  // namespace tovik::kit::ui
