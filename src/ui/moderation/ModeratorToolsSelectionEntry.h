#pragma once

#include <string>

namespace tovik {

// One row of the menu panel (ModeratorToolSelectionView): its texts and images, its
// ModeratorSelectionRowType, for a picture's vote row the vote id and author, and
// for a block or mute row the duration picked in seconds (-1, without limit, until
// one is picked).
class ModeratorToolsSelectionEntry {
public:
    ModeratorToolsSelectionEntry(std::string name, std::string detail, std::string imageLeft,
                                 std::string imageDisclosure, int type)
        : title_(std::move(name)),
          detail_(std::move(detail)),
          imageNameLeft_(std::move(imageLeft)),
          imageNameDisclosure_(std::move(imageDisclosure)),
          type_(type) {}

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& detail() const { return detail_; }
    void setDetail(std::string detail) { detail_ = std::move(detail); }
    const std::string& imageNameLeft() const { return imageNameLeft_; }
    const std::string& imageNameDisclosure() const { return imageNameDisclosure_; }
    int type() const { return type_; }
    const std::string& vid() const { return vid_; }
    void setVid(std::string vid) { vid_ = std::move(vid); }
    const std::string& contactName() const { return contactName_; }
    void setContactName(std::string name) { contactName_ = std::move(name); }
    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds; }

private:
    std::string title_;
    std::string detail_;
    std::string imageNameLeft_;
    std::string imageNameDisclosure_;
    int type_;
    std::string vid_;
    std::string contactName_;
    double duration_ = -1;
};

}  // namespace tovik
