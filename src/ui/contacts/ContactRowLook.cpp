/*
 * Supplies stateless styling, picture and text helpers for contact rows. The row base class hides
 * the kit's own parts through it, and the user row frames its picture. Missing data gives a plain
 * result: the placeholder image, or an empty string.
 */
#include "ui/contacts/ContactRowLook.h"

#include <fmt/format.h>

#include "app/TovikAppDelegate.h"
#include "config/ThemeSettings.h"
#include "contacts/Profile.h"
#include "kit/ui/ImageLoading.h"
#include "ptt/AddressbookHelper.h"
#include "wire/TovikProtocol.h"

namespace tovik {

void ContactRowLook::hideCellParts(kit::ui::TableViewCell& cell) {
    cell.textLabel->hidden = true;
    cell.detailTextLabel->hidden = true;
    cell.imageView->hidden = true;
}

void ContactRowLook::framePicture(kit::ui::ImageView& picture) {
    picture.clipsToBounds = true;
    picture.cornerRadius = 5.0;
    picture.borderWidth = 1.3;
    picture.borderColor = kit::Color::rgb255(92, 92, 92, 0.5);
}

void ContactRowLook::showProfilePicture(const std::shared_ptr<kit::ui::ImageView>& picture,
                                        const std::shared_ptr<Profile>& profile) {
    auto placeholder = ThemeSettings::imageNamed("UserPlaceholder.png");
    const std::string url = profile ? profile->pictureThumbnailUrl() : std::string();
    // A null profile leaves the URL empty, so the test stops before touching the profile.
    // Cancelling comes first so that a load begun for the view's previous user cannot replace the
    // placeholder.
    if (url.empty() || !profile->showPicture()) {
        kit::ui::ImageLoading::cancel(*picture);
        picture->image = std::move(placeholder);
        return;
    }
    kit::ui::ImageLoading::setImageWithURL(picture, url, std::move(placeholder));
}

std::string ContactRowLook::pendingCountText(int64_t count) {
    // 1000 gives "1000  ", while 1001 and 1999 both give "1K+  ", as the division drops the
    // remainder.
    return count <= 1000 ? fmt::format("{}  ", count) : fmt::format("{}K+  ", count / 1000);
}

std::string ContactRowLook::addressBookEmail(const std::string& username) {
    const auto& helper = TovikAppDelegate::sharedInstance().addressBookHelper();
    const auto details = helper ? helper->getDetailsFromTovikUser(username) : std::nullopt;
    if (!details || !details->is_object()) return {};
    const auto found = details->find(TovikProtocol::email());
    return found != details->end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace tovik
