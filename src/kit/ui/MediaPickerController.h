#pragma once

#include <memory>
#include <vector>

#include "kit/media/MediaLibrary.h"
#include "kit/ui/ViewController.h"

namespace tovik::kit::ui {

class MediaPickerController;

class MediaPickerControllerDelegate {
public:
    virtual ~MediaPickerControllerDelegate() = default;
    virtual void didPickMediaItems(MediaPickerController& picker, const std::vector<MediaItem>& items) = 0;
    virtual void mediaPickerDidCancel(MediaPickerController& picker) = 0;
};

// The system's song picker over kit::MediaLibrary: one button a song, by title
// ("media_item_<file name>"), and "media_cancel". Without multiple selection a tap
// on a song hands it over at once; with it, taps gather songs and "media_done"
// hands them over. It answers its delegate and leaves dismissing to it. Main
// thread only.
class MediaPickerController : public ViewController {
public:
    bool allowsPickingMultipleItems = false;
    std::weak_ptr<MediaPickerControllerDelegate> delegate;

    const std::vector<MediaItem>& chosenItems() const { return chosen_; }

protected:
    void loadView() override;

private:
    void choose(const MediaItem& item);
    void handOver();

    std::vector<MediaItem> chosen_;
};

}  // namespace tovik::kit::ui
