/*
 * Builds the picker's column of buttons from the media library and routes the taps: a song goes
 * through choose(), which gathers it in chosen_, and handOver() gives the gathered list to the
 * delegate.
 */
#include "kit/ui/MediaPickerController.h"

#include "kit/ui/ButtonColumn.h"

namespace tovik::kit::ui {

void MediaPickerController::loadView() {
    auto column = std::make_shared<ButtonColumn>();
    view_ = column;
    for (const MediaItem& item : MediaLibrary::items())
        column->addButton(item.title, "media_item_" + item.path.filename().string(),
                          ButtonColumn::onScreen(*this, [item](MediaPickerController& picker) { picker.choose(item); }));
    // Read once while the view is built, so multiple selection has to be set before then for this
    // button to exist.
    if (allowsPickingMultipleItems) {
        column->addButton("Done", "media_done",
                          ButtonColumn::onScreen(*this, [](MediaPickerController& picker) { picker.handOver(); }));
    }
    column->addButton("Cancel", "media_cancel", ButtonColumn::onScreen(*this, [](MediaPickerController& picker) {
                          if (auto listener = picker.delegate.lock()) listener->mediaPickerDidCancel(picker);
                      }));
}

void MediaPickerController::choose(const MediaItem& item) {
    // Songs stay in tap order, and one tapped twice is listed twice.
    chosen_.push_back(item);
    if (!allowsPickingMultipleItems) handOver();
}

void MediaPickerController::handOver() {
    // A copy: the delegate may let go of the picker while it reads the songs.
    std::vector<MediaItem> items = chosen_;
    if (auto listener = delegate.lock()) listener->didPickMediaItems(*this, items);
}

}  // namespace tovik::kit::ui
