/*
 * Checks that the source exists, then builds a picker set up for it; callers have to test the
 * result for null before presenting it.
 */
#include "ui/common/ImagePickers.h"

namespace tovik {

std::shared_ptr<kit::ui::ImagePickerController> makeImagePicker(
    kit::ui::ImagePickerController::SourceType source, bool allowsEditing,
    const std::shared_ptr<kit::ui::ImagePickerControllerDelegate>& delegate) {
    using Picker = kit::ui::ImagePickerController;
    if (!Picker::isSourceTypeAvailable(source)) return nullptr;
    auto picker = std::make_shared<Picker>();
    picker->sourceType = source;
    picker->allowsEditing = allowsEditing;
    picker->delegate = delegate;
    return picker;
}

}  // namespace tovik
