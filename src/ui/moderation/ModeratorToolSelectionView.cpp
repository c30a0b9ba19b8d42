#include "ui/moderation/ModeratorToolSelectionView.h"

#include "kit/graphics/Font.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"

namespace tovik {

namespace {
constexpr double kRowHeight = 52;
}

void ModeratorToolSelectionView::setArrayRows(std::vector<ModeratorToolsSelectionEntry> rows) {
    rows_ = std::move(rows);
    selection_ = -1;
}

void ModeratorToolSelectionView::viewDidAppear() {
    const auto drawn = subviews();
    for (const auto& row : drawn) row->removeFromSuperview();
    backgroundColor = kit::Color::white(1, 0.95);
    const double width = frame().width();
    for (size_t i = 0; i < rows_.size(); ++i) {
        auto title = std::make_shared<kit::ui::Label>();
        title->setFrame({12, i * kRowHeight + 4, width - 24, 24});
        title->font = kit::Font::boldSystemFont(16);
        title->text = rows_[i].title();
        auto detail = std::make_shared<kit::ui::Label>();
        detail->setFrame({12, i * kRowHeight + 28, width - 24, 20});
        detail->font = kit::Font::systemFont(13);
        detail->text = rows_[i].detail();
        auto tap = std::make_shared<kit::ui::Button>();
        tap->setFrame({0, i * kRowHeight, width, kRowHeight});
        tap->accessibilityLabel = rows_[i].title();
        std::weak_ptr<ModeratorToolSelectionView> weakSelf =
            std::static_pointer_cast<ModeratorToolSelectionView>(shared_from_this());
        tap->addTarget(
            [weakSelf, i] {
                if (const auto panel = weakSelf.lock()) panel->chooseRow(i);
            },
            kit::ui::ControlEvent::TouchUpInside);
        addSubview(title);
        addSubview(detail);
        addSubview(tap);
    }
}

void ModeratorToolSelectionView::chooseRow(size_t index, double duration) {
    if (index >= rows_.size()) return;
    rows_[index].setDuration(duration);
    selection_ = static_cast<int>(index);
    if (const auto told = delegate()) told->moderatorToolSelectionView(*this, rows_[index]);
}

}  // namespace tovik
