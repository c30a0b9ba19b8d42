#include "ui/account/ImageGridTableViewCell.h"

#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NibRegistry.h"

namespace tovik {

namespace {
constexpr double kPictureSide = 70;
constexpr double kMarkSide = 22;
// Where the interface file puts the two tiles on a screen of another width.
constexpr double kFileTileX[] = {20, 150, 280};
}  // namespace

ImageGridTableViewCell::ImageGridTableViewCell() : TableViewCell(kit::ui::TableViewCellStyle::Default, kNibName) {
    for (size_t i = 0; i < tiles.size(); ++i) {
        auto& tile = tiles[i];
        tile.view->setFrame({kFileTileX[i], 0, kTileWidth, kTileHeight});
        tile.image->setFrame({(kTileWidth - kPictureSide) / 2, 8, kPictureSide, kPictureSide});
        tile.label->setFrame({0, 82, kTileWidth, 18});
        tile.labelMesh->setFrame({0, 100, kTileWidth, 14});
        tile.button->setFrame({0, 0, kTileWidth, kTileHeight});
        tile.imageDelete->setFrame({kTileWidth - kMarkSide - 6, 2, kMarkSide, kMarkSide});
        tile.label->textAlignment = kit::ui::TextAlignment::Center;
        tile.labelMesh->textAlignment = kit::ui::TextAlignment::Center;
        tile.label->font = kit::Font::systemFont(14);
        tile.labelMesh->font = kit::Font::systemFont(11);
        tile.button->accessibilityIdentifier = "grid_tile_" + std::to_string(i);
        for (const std::shared_ptr<kit::ui::View>& part : std::initializer_list<std::shared_ptr<kit::ui::View>>{
                 tile.image, tile.label, tile.labelMesh, tile.button, tile.imageDelete}) {
            tile.view->addSubview(part);
        }
        contentView->addSubview(tile.view);
        tile.button->addTarget([this, i] { onButtonPress(i); }, kit::ui::ControlEvent::TouchUpInside);
    }
    for (auto* own : std::initializer_list<kit::ui::View*>{textLabel.get(), detailTextLabel.get(), imageView.get()}) {
        own->hidden = true;
    }
}

void ImageGridTableViewCell::registerNib() {
    kit::ui::NibRegistry::registerNib(kNibName, [] { return std::make_shared<ImageGridTableViewCell>(); });
}

void ImageGridTableViewCell::prepareForReuse() {
    for (auto& tile : tiles) {
        tile.label->hidden = false;
        tile.image->hidden = false;
        tile.label->text.clear();
        tile.labelMesh->text.clear();
        tile.button->accessibilityLabel.clear();
    }
    commonInit();
}

void ImageGridTableViewCell::standardBorder(kit::ui::ImageView& image) {
    image.borderWidth = kBorderWidth;
    image.borderColor = kit::Color::rgb(92 / 255.0, 92 / 255.0, 92 / 255.0, 0.5);
}

void ImageGridTableViewCell::commonInit() {
    const double width = kit::Screen::bounds().width();
    if (width == 414) {
        double x = kWideGap;
        for (auto& tile : tiles) {
            const kit::Rect f = tile.view->frame();
            tile.view->setFrame({x, f.y(), f.width(), f.height()});
            x += kTileWidth + kWideGap;
        }
        tiles[2].view->hidden = false;
    } else {
        tiles[2].view->hidden = true;
        if (width == 375) {
            const double gap = (325 - 2 * kTileWidth) / 3;
            tiles[0].view->setFrame({gap, 0, kTileWidth, kTileHeight});
            tiles[1].view->setFrame({2 * gap + kTileWidth, 0, kTileWidth, kTileHeight});
        }
    }
    for (auto& tile : tiles) {
        tile.labelMesh->text.clear();
        // In the names' colour: a dark grey would not read on the grid's dark panel.
        tile.labelMesh->textColor = ThemeSettings::getAccountGridTextColor();
        tile.image->clipsToBounds = true;
        tile.image->cornerRadius = 5;
        standardBorder(*tile.image);
        tile.imageDelete->hidden = true;
        tile.imageDelete->image = ThemeSettings::imageNamed("delete_account.png");
        tile.label->textColor = ThemeSettings::getAccountGridTextColor();
    }
    detailTextLabel->textColor = ThemeSettings::getAccountGridTextColor();
}

bool ImageGridTableViewCell::isAddText(const Tile& tile) {
    return text::equalsIgnoreCase(tile.label->text, SystemHelper::localize("add_account_title"));
}

void ImageGridTableViewCell::setHints(bool deleting) {
    for (auto& tile : tiles) {
        if (tile.button->hidden) continue;
        tile.button->accessibilityLabel = tile.label->text;
        const bool add = isAddText(tile);
        tile.button->accessibilityHint = SystemHelper::localize(
            add ? "label_doubletap_to_add" : deleting ? "label_doubletap_to_delete" : "label_doubletap_to_switch");
    }
}

void ImageGridTableViewCell::showDelete() {
    for (auto& tile : tiles) tile.imageDelete->hidden = tile.label->text.empty() || isAddText(tile);
    setHints(true);
}

void ImageGridTableViewCell::hideDelete() {
    for (auto& tile : tiles) tile.imageDelete->hidden = true;
    setHints(false);
}

void ImageGridTableViewCell::onButtonPress(size_t tile) {
    if (auto grid = delegate.lock()) grid->imageGridTableViewCell(*this, tiles[tile].image->tag);
}

}  // namespace tovik
