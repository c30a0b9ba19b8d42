#pragma once

#include <string>

namespace tovik {

// One row of the talk screen's menu panel: its texts and images, what it does
// (a MenuRowType) and, for the timed rows, the duration the user picked in
// seconds
// (-1 for none, that is for ever).
class ModeratorToolsSelectionEntry {
public:
    ModeratorToolsSelectionEntry(std::string name, std::string detail, std::string imageLeft,
                                 std::string imageDisclosure, int type)
        : title_(std::move(name)),
          detail_(std::move(detail)),
          imageLeft_(std::move(imageLeft)),
          imageDisclosure_(std::move(imageDisclosure)),
          type_(type) {}

    const std::string& title() const { return title_; }
    const std::string& detail() const { return detail_; }
    const std::string& imageLeft() const { return imageLeft_; }
    const std::string& imageDisclosure() const { return imageDisclosure_; }
    int type() const { return type_; }
    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds; }

private:
    std::string title_;
    std::string detail_;
    std::string imageLeft_;
    std::string imageDisclosure_;
    int type_;
    double duration_ = -1;
};

}  // namespace tovik
