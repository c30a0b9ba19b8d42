/*
 * Renders a view once into an image and shows it in an ImageView of equal frame.
 */
#include "kit/ui/SnapshotView.h"

#include "kit/ui/render/Renderer.h"

namespace tovik::kit::ui {

std::shared_ptr<ImageView> snapshotView(View& view) {
    auto snapshot = std::make_shared<ImageView>();
    snapshot->setFrame(view.frame());
    snapshot->image = Renderer::render(view);
    return snapshot;
}

}  // namespace tovik::kit::ui
