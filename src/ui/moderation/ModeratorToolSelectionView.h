#pragma once

#include <memory>

#include "kit/ui/View.h"

namespace tovik {

class ModeratorToolSelectionView;

// Told which row of the selection menu was chosen.
class ModeratorToolSelectionDelegate {
public:
    virtual ~ModeratorToolSelectionDelegate() = default;
    virtual void moderatorToolSelectionView(ModeratorToolSelectionView& view, int selected) = 0;
};

// The talk screen's selection menu panel: whether it shows and whom it tells; its
// rows come later. Main thread only.
class ModeratorToolSelectionView : public kit::ui::View {
public:
    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    void setDelegate(const std::weak_ptr<ModeratorToolSelectionDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<ModeratorToolSelectionDelegate> delegate() const { return delegate_.lock(); }

private:
    std::weak_ptr<ModeratorToolSelectionDelegate> delegate_;
    bool visible_ = false;
};

}  // namespace tovik
