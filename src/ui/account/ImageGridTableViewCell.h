#pragma once

#include <array>
#include <memory>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

namespace tovik {

class ImageGridTableViewCell;

// Told which tile of a grid row was pressed, by the tag of its picture.
class ImageGridCellDelegate {
public:
    virtual ~ImageGridCellDelegate() = default;
    virtual void imageGridTableViewCell(ImageGridTableViewCell& cell, int index) = 0;
};

// One row of the accounts grid, laid out by its interface file "ImageGridTableViewCell": three
// tiles, each a picture (whose tag names what the tile shows: an account's index, kAddTile or
// kEmptyTile), a name, a network name, a tap target and a delete mark. Main thread only.
class ImageGridTableViewCell : public kit::ui::TableViewCell {
public:
    static constexpr const char* kNibName = "ImageGridTableViewCell";
    static constexpr int kAddTile = -2;
    static constexpr int kEmptyTile = -3;
    static constexpr double kTileWidth = 100;
    static constexpr double kTileHeight = 120;
    static constexpr double kWideGap = 18;
    static constexpr double kBorderWidth = 1.3;

    struct Tile {
        std::shared_ptr<kit::ui::View> view = std::make_shared<kit::ui::View>();
        std::shared_ptr<kit::ui::ImageView> image = std::make_shared<kit::ui::ImageView>();
        std::shared_ptr<kit::ui::Label> label = std::make_shared<kit::ui::Label>();
        std::shared_ptr<kit::ui::Label> labelMesh = std::make_shared<kit::ui::Label>();
        std::shared_ptr<kit::ui::Button> button = std::make_shared<kit::ui::Button>();
        std::shared_ptr<kit::ui::ImageView> imageDelete = std::make_shared<kit::ui::ImageView>();
    };

    ImageGridTableViewCell();
    static void registerNib();

    std::array<Tile, 3> tiles;
    std::weak_ptr<ImageGridCellDelegate> delegate;

    void awakeFromNib() override { commonInit(); }
    void prepareForReuse() override;
    // The tiles placed by the screen's width, with the standard look.
    void commonInit();
    void showDelete();
    void hideDelete();
    void onButtonPress(size_t tile);
    // The picture's standard border, kept by tiles that are neither the active account nor the add tile.
    static void standardBorder(kit::ui::ImageView& image);

private:
    // Whether the tile's name is the add tile's text.
    static bool isAddText(const Tile& tile);
    void setHints(bool deleting);
};

}  // namespace tovik
