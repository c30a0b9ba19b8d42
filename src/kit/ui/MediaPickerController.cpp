#include "kit/ui/MediaPickerController.h"

#include "kit/ui/ButtonColumn.h"

namespace tovik::kit::ui {

void MediaPickerController::loadView() {
    auto column = std::make_shared<ButtonColumn>();
    view_ = column;
    for (const MediaItem& item : MediaLibrary::items())
        column->addButton(item.title, "media_item_" + item.path.filename().string(), [this, item] { choose(item); });
    if (allowsPickingMultipleItems) {
        column->addButton("Done", "media_done", [this] {
            if (auto listener = delegate.lock()) listener->didPickMediaItems(*this, chosen_);
        });
    }
    column->addButton("Cancel", "media_cancel", [this] {
        if (auto listener = delegate.lock()) listener->mediaPickerDidCancel(*this);
    });
}

void MediaPickerController::choose(const MediaItem& item) {
    chosen_.push_back(item);
    if (allowsPickingMultipleItems) return;
    if (auto listener = delegate.lock()) listener->didPickMediaItems(*this, chosen_);
}

}  // namespace tovik::kit::ui
