#pragma once

#include <memory>

#include "harness/ViewHarness.h"
#include "kit/ui/NibRegistry.h"
#include "kit/ui/ViewController.h"

namespace tovik::test {

// A row cell from its interface file, on a screen of its own in the harness's window,
// so that taps reach its buttons the way a person's would.
template <class Cell>
std::shared_ptr<Cell> hostCell(ViewHarness& ui) {
    Cell::registerNib();
    auto cell = kit::ui::NibRegistry::load<Cell>(Cell::kNibName);
    auto screen = std::make_shared<kit::ui::ViewController>();
    ui.setRootViewController(screen);
    screen->view()->addSubview(cell);
    ui.pump();
    return cell;
}

}  // namespace tovik::test
