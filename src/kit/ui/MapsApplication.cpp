/*
 * Records a place opened in maps as an Outbox entry, then shows a passing notice over the key
 * window. The Outbox alone decides the answer: the notice comes after it and is skipped, still
 * with true, when there is no key window.
 */
#include "kit/ui/MapsApplication.h"

#include <fmt/format.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "kit/log/Log.h"
#include "kit/ui/Outbox.h"
#include "kit/ui/ProgressHud.h"
#include "kit/ui/Window.h"

namespace tovik::kit::ui {

namespace {

// Takes a notice away once it has hidden.
class NoticeRemover : public ProgressHudDelegate {
public:
    void hudWasHidden(ProgressHud& hud) override { hud.removeFromSuperview(); }
};

}  // namespace

bool MapsApplication::openMapItem(const MapItem& item, bool directions) {
    const nlohmann::json entry = {{"name", item.name},
                                  {"latitude", item.coordinate.latitude},
                                  {"longitude", item.coordinate.longitude},
                                  {"directions", directions}};
    std::string error;
    if (!Outbox::put("maps", entry, false, &error)) {
        TLOG_WARN("[Maps] A place was not kept: {}", error);
        return false;
    }
    const auto window = Window::keyWindow();
    if (!window) return true;
    // One stateless remover serves every notice. Being static, it outlives this call, which
    // returns before the notice has hidden.
    static const auto remover = std::make_shared<NoticeRemover>();
    auto notice = std::make_shared<ProgressHud>();
    notice->mode = ProgressHud::Mode::CustomView;
    notice->setFrame(window->bounds());
    notice->setLabelText(kNoticeTitle);
    // With directions, a place named Harbour at 59.91, 10.75 reads "Directions to Harbour" above
    // "59.91000, 10.75000".
    notice->setDetailsLabelText(fmt::format("{}{}\n{:.5f}, {:.5f}", directions ? "Directions to " : "", item.name,
                                            item.coordinate.latitude, item.coordinate.longitude));
    notice->delegate = remover;
    window->addSubview(notice);
    notice->show(true);
    notice->hide(true, kNoticeSeconds);
    return true;
}

}  // namespace tovik::kit::ui
