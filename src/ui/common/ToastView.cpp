#include "ui/common/ToastView.h"

namespace tovik {

void ToastView::showToast(const std::string& text, const std::shared_ptr<kit::ui::ViewController>& over) {
    message_ = text;
    over_ = over;
    showing_ = true;
}

}  // namespace tovik
