#pragma once

#include <memory>
#include <string>

#include "foundation/LockedField.h"

namespace tovik {

// One row of the left menu: its localized text, its LeftRowType and its icon's
// image name. The texts are read and written whole under their own locks, as the
// rows are rebuilt while a table may be reading them.
class LeftTableEntry {
public:
    LeftTableEntry(std::string cellName, int rowType, std::string imageName)
        : rowType(rowType), cellName_(std::move(cellName)), imageName_(std::move(imageName)) {}
    static std::shared_ptr<LeftTableEntry> initWithCellName(std::string cellName, int rowType, std::string imageName) {
        return std::make_shared<LeftTableEntry>(std::move(cellName), rowType, std::move(imageName));
    }

    std::string cellName() const { return cellName_.get(); }
    void setCellName(std::string name) { cellName_.set(std::move(name)); }
    std::string imageName() const { return imageName_.get(); }
    void setImageName(std::string name) { imageName_.set(std::move(name)); }

    int rowType;

private:
    LockedField<std::string> cellName_;
    LockedField<std::string> imageName_;
};

}  // namespace tovik
