#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kit/ui/ImageView.h"
#include "kit/ui/TableViewCell.h"

namespace tovik {

class Profile;

// What the contact rows share of their look: the framed profile picture, the
// picture a profile gives, the red count badge's text and the e-mail a request
// row names. Main thread only.
struct ContactRowLook {
    // A row that draws its own labels and pictures hides the kit cell's empty ones,
    // which are laid over them later and would otherwise take the row's taps.
    static void hideCellParts(kit::ui::TableViewCell& cell);
    // Corner radius 5, a 1.3 border in grey (92/255, alpha 0.5).
    static void framePicture(kit::ui::ImageView& picture);
    // The profile's thumbnail, loading with the placeholder showing, when it has one
    // and shows it; else the placeholder alone.
    static void showProfilePicture(const std::shared_ptr<kit::ui::ImageView>& picture,
                                   const std::shared_ptr<Profile>& profile);
    // "n  " up to 1000, "nK+  " (whole thousands) above; both end in two blanks.
    static std::string pendingCountText(int64_t count);
    // The e-mail the application's address book knows for the user; empty for none.
    static std::string addressBookEmail(const std::string& username);
};

}  // namespace tovik
