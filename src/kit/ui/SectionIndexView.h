#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/View.h"

namespace tovik::kit::ui {

// A table's section index: its titles stacked down the table's right edge, centred
// in its height; a touch on a title, or a drag over them, picks that title. Main
// thread only.
class SectionIndexView : public View {
public:
    // The narrowest index; a wider title widens it, with kTitlePadding on either side.
    static constexpr double kWidth = 24;
    static constexpr double kTitlePadding = 4;
    static constexpr double kTitleHeight = 16;

    static Font titleFont() { return Font::boldSystemFont(11); }

    std::vector<std::string> titles;
    // Told the index of each title a touch reaches.
    std::function<void(size_t)> onPick;

    // As wide as the widest of the titles needs.
    static double widthFor(const std::vector<std::string>& titles);
    Rect frameOfTitle(size_t index) const;
    void drawRect(ImageContext& context, Rect rect) override;
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    // Kept here: the row under the index is not picked as well.
    void touchesEnded(const std::vector<Touch>& touches) override;

private:
    std::optional<size_t> titleAt(Point point) const;
    void pick(const std::vector<Touch>& touches);
};

}  // namespace tovik::kit::ui
