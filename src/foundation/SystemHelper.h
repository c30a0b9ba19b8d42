#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/graphics/AffineTransform.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"
#include "kit/location/LocationCoordinate.h"
#include "kit/ui/GradientLayer.h"

namespace tovik {

class Contact;
class HistoryItem;
namespace kit::ui {
class Button;
class ImageView;
class Label;
class MapView;
class View;
class ViewController;
}  // namespace kit::ui

using kit::ui::GradientLayer;

// Process-wide helpers shared by the screens, the hub and the configuration.
// Class operations only. Each group of operations is defined in its own .cpp
// file, in the lowest layer that has what the group reads (the comment of each
// group names the file), so a lower layer calling a higher group's operation
// fails to link. A group's state is made once, on first use, by whichever thread
// gets there first, and only read afterwards, so every operation may be called
// from any thread.
class SystemHelper {
public:
    SystemHelper() = delete;

    // --- Localization, language and locale (defined in foundation/SystemHelperLocalization.cpp) ---
    // The user-interface language comes from the environment (LANGUAGE, LC_ALL,
    // LC_MESSAGES, LANG), the country and the metric flag from LC_ALL,
    // LC_MEASUREMENT, LANG. Texts come from the string table "tovik" of the
    // language folder "<code>.lproj" among the bundled resources.

    // The application's name, which the table's texts name by kAppNamePlaceholder.
    static constexpr const char* kAppName = "Tovik";
    static constexpr const char* kAppNamePlaceholder = "%appname%";

    // The text for the key in the chosen language, the application's name filled in;
    // the key itself when the table has no text for it or no language could be loaded.
    static std::string localize(const std::string& key);
    // The same text with every occurrence of placeholder (such as "%count%")
    // replaced by text; with no text, the looked-up text unchanged.
    static std::string localize(const std::string& key, const std::string& placeholder,
                                const std::optional<std::string>& text);
    // The text for the key in the default table of the chosen language's folder
    // (not "tovik"); alter when that table lacks it or no language is loaded.
    static std::string get(const std::string& key, const std::string& alter);
    // Loads the language folder "<code>.lproj". On success it becomes the language
    // of every lookup and the answer is true; otherwise nothing changes. Only the
    // set-up calls it.
    static bool setLanguage(const std::string& code);
    // The chosen language code: "en", "de", "pt-br", "zh-Hans", "fr-CA", ...
    static std::string getLanguageId();
    // The locale's country code as written ("US", "gb"), or empty when it has none.
    static std::string countryCode();
    // False for the countries that measure in miles and for a locale without country.
    static bool isMetric();
    // One line for problem reports: the language folder, whether a table is loaded,
    // and a sample text that shows which language lookups really deliver.
    static std::string reportLanguage();
    // "Yes" or "No".
    static std::string boolString(bool value);

    // --- Status words and alert sounds (defined in foundation/SystemHelperStatusWords.cpp) ---
    // Fixed English status words for log lines.
    static std::string statusTextFromState(int status);
    // The localized title of an alert sound type; none outside the table.
    static std::optional<std::string> titleForSoundType(int soundType);
    // The alert sound type of a sound name (case ignored); 0 for an unknown name.
    static int soundStringToType(const std::string& name);

    // --- Contact status texts, icons and roles (defined in present/SystemHelperStatus.cpp) ---
    // Texts are localized; icon names are the application's image resources.
    // The status line under a contact's name.
    static std::string statusTextForContact(const Contact& contact);
    // The status icon in front of a contact; "unknown.png" without one.
    static std::string iconForContact(const Contact* contact);
    static std::string iconOnTalkScreenForContact(const Contact& contact);
    // The icon of the signed-in user's own status.
    static std::string statusIconForMe();
    // The role badge and role text of a user in a channel; empty for a contact that
    // is not a channel.
    static std::string userImageForRole(const std::string& username, const Contact& contact);
    static std::string userImageOnTalkScreenForRole(const std::string& username, const Contact& contact);
    static std::string stringForRole(const std::string& username, const Contact& contact);

    // --- Display names (defined in hub/SystemHelperDisplayNames.cpp) ---
    // The name to show for a user: the contact's display name, the cached profile's
    // full name, or the name itself.
    static std::string getDisplayUserName(const std::string& username, bool ignoreProfile);
    static std::string getDisplayUserName(const std::string& username);

    // --- Date, time, duration and size texts (defined in foundation/SystemHelperDates.cpp) ---
    // Dates are seconds since 1970; calendar differences use the local time zone.
    static std::string dateString(double date);
    static std::string timeDifferenceHistory(double date);
    static std::string dateStringLong(double date);
    // How long ago (ending in "ago"), or the date when a day or more.
    static std::string timeDifference(double date);
    // How long ago in the largest unit, without "ago".
    static std::string timeDifferenceLocal(double date);
    // Time left in the largest unit, from the device clock or the server's clock.
    static std::string timeDifferenceFuture(double date);
    static std::string timeDifferenceFutureServer(double date);
    static std::string durationStringEx(int64_t seconds);
    static std::string durationString(int64_t seconds);
    static std::string milliSecondsString(int64_t milliseconds);
    static std::string memoryString(int64_t bytes);

    // --- Image files, scaling, rounding, text on pictures and orientation (defined in
    // foundation/SystemHelperImages.cpp) ---
    // Sizes and points in points. Picture files are "Documents/<name>Image.png".
    static void saveImage(const std::string& name, const kit::Image& image);
    static void removeImage(const std::string& name);
    static void showFileDetails(const std::string& path);
    static std::shared_ptr<kit::Image> getImage(const std::string& name);
    // Scaled so that the longer side is at most `size`.
    static std::shared_ptr<kit::Image> scaleImage(const kit::Image& image, int64_t size);
    static std::shared_ptr<kit::Image> getScaledImage(const kit::Image& image);
    static std::shared_ptr<kit::Image> getScaledThumbnail(const kit::Image& image);
    // Scaled to fill the target and centre-cropped.
    static std::shared_ptr<kit::Image> imageByScalingAndCroppingForSize(kit::Size target, const kit::Image& image);
    static std::shared_ptr<kit::Image> makeRoundedImage(const kit::Image& image, double radius,
                                                        const kit::Color& borderColor, double borderWidth);
    // Border 1.5 wide, green for a contact, crimson otherwise.
    static std::shared_ptr<kit::Image> makeRoundedImage(const kit::Image& image, double radius, bool isContact);
    // Border 2 wide.
    static std::shared_ptr<kit::Image> makeRoundedImage(const kit::Image& image, double radius,
                                                        const kit::Color& borderColor);
    // The text in bold, centred on the picture, white (stroked in black first when asked).
    static std::shared_ptr<kit::Image> drawText(const std::string& text, const kit::Image& image,
                                                const kit::Color& color, bool stroke, double fontSize);
    static std::shared_ptr<kit::Image> drawText(const std::string& text, const kit::Image& image,
                                                const kit::Color& color, kit::Point point, bool useStroke,
                                                double fontSize);
    static kit::Point getStringPoint(const std::string& text, kit::Size size, double fontSize);
    static kit::Point getStringPoint2(const std::string& text);
    // Scaled to the size and cut to its middle half.
    static std::shared_ptr<kit::Image> sizeAndCrop(const kit::Image& image, kit::Size size);
    static std::shared_ptr<kit::Image> drawImage(const kit::Image& image, kit::Rect rect, const kit::Image& target);
    // The rectangle cut out of the picture and drawn, upside down, into the size.
    static std::shared_ptr<kit::Image> cropImage(const kit::Image& image, kit::Rect rect, kit::Size size);
    // A vertical gradient, top colour first.
    static GradientLayer createGradient(const kit::Color& top, const kit::Color& bottom);
    // A glossy gradient of the colour over the view's bounds with rounded corners,
    // put behind everything the view shows in place of its first gradient.
    static void setGlossyLook(kit::ui::View& view, const kit::Color& color);
    // The transform that draws the picture's stored pixels, filling a rectangle at
    // the origin of newSize (an upright size) with its sides swapped where the
    // orientation turns them, upright into newSize.
    static kit::AffineTransform orientationTransformForImage(const kit::Image& image, kit::Size newSize);
    // The picture redrawn upright at its scale: the same image when it is upright
    // already, else a new upright one, width and height swapped for a side turn.
    static std::shared_ptr<const kit::Image> straightenImage(const std::shared_ptr<const kit::Image>& image);
    // "#RRGGBB" only; none otherwise.
    static std::optional<kit::Color> colorFromHexString(const std::string& text);

    // --- Group pictures (defined in config/SystemHelperGroupPictures.cpp) ---
    // The tiles draw on the theme's user placeholder picture.
    // A light grey rounded tile of the size with the text on it.
    static std::shared_ptr<kit::Image> createImageWithLabel(const std::string& text, double radius, kit::Size size,
                                                            double fontSize);
    static std::shared_ptr<kit::Image> createImageWithLabel(const std::string& text, double radius);
    // The group picture of up to four member pictures with a "+N" tile for the rest;
    // none for no pictures.
    static std::shared_ptr<kit::Image> imageByCombiningImages(const std::vector<std::shared_ptr<const kit::Image>>& images,
                                                              kit::Size size, int64_t totalCount);

    // --- Member picture views (defined in present/SystemHelperImageViews.cpp); main thread ---
    // An image view of the frame showing the picture at the address: at once when
    // the image cache holds it, else the placeholder tile until the hub's download
    // brings it (on the main queue; an empty address downloads nothing).
    static std::shared_ptr<kit::ui::ImageView> createImage(kit::Rect frame, const std::string& url);
    // The members' pictures from their addresses in 49-point image views, two to a
    // row, at most four; when the total count is more than four the fourth is the
    // "+N" tile of the group picture. None for no addresses.
    static std::shared_ptr<kit::ui::View> getMergedImage(const std::vector<std::string>& urls, int64_t totalCount);

    // --- Pending-count badges (defined in present/SystemHelperBadges.cpp); main thread ---
    static std::shared_ptr<kit::ui::Label> createBadgeLabel();
    // The red of every count badge: a pure red leaves its white count at 4:1, this one at 5.4:1.
    static kit::Color badgeColor();
    static void showPendingCount(kit::ui::ViewController& controller, const std::shared_ptr<kit::ui::Label>& label);
    static void showPendingCount(kit::ui::ViewController& controller, const std::shared_ptr<kit::ui::Label>& label,
                                 const Contact* ignoreContact);
    // Ignore type 1 leaves out channel invitations, 2 contact requests, 3 messages.
    static void showPendingCountWithIgnoreType(kit::ui::ViewController& controller,
                                               const std::shared_ptr<kit::ui::Label>& label, int ignoreType);
    static void setupPendingCounter(kit::ui::ViewController& controller, const std::shared_ptr<kit::ui::Label>& label,
                                    const std::string& text);
    static void showContactPendingCount(kit::ui::ViewController& controller,
                                        const std::shared_ptr<kit::ui::Label>& label, const Contact* contact);
    static void setupContactPendingCounter(kit::ui::ViewController& controller,
                                           const std::shared_ptr<kit::ui::Label>& label, const std::string& text,
                                           const Contact& contact);
    // "1000" up to 1000, then "1K+", "2K+", ...
    static std::string stringCountForBadge(int64_t count);

    // --- Text measuring (defined in foundation/SystemHelperTextSizes.cpp); main thread ---
    // Measured sizes are rounded up; the height is at most the given height.
    static kit::Size sizeWithFont(const std::optional<std::string>& text, const kit::Font& font, kit::Size size);
    static kit::Size sizeWithFontNoWrap(const std::optional<std::string>& text, const kit::Font& font, kit::Size size);
    static kit::Size sizeWithFont2(const std::optional<std::string>& text, const kit::Font& font, kit::Size size);
    static kit::Size sizeWithFont(const std::optional<std::string>& text, int fontSize, kit::Size size);
    static kit::Size getLabelSize(const std::optional<std::string>& text, int fontSize, double maxWidth);
    static double getLabelWidth(const std::optional<std::string>& text, int fontSize);
    static double getLabelWidth(const std::optional<std::string>& text, int fontSize, double maxWidth);
    static kit::Size getLabelWidth(const kit::ui::Label& label);

    // --- Layout and fonts (defined in present/SystemHelperLayout.cpp); main thread ---
    static kit::Font fontForTitle();
    static kit::Font fontForDetail();
    static int getContentMode();
    static int tableViewCellDisclosureButton();
    static bool isRetina();
    static constexpr int NSLineBreakByWordWrapping = 0;
    static constexpr int NSLineBreakByCharWrapping = 1;
    static constexpr int NSLineBreakByClipping = 2;
    static constexpr int NSLineBreakByTruncatingHead = 3;
    static constexpr int NSLineBreakByTruncatingTail = 4;
    static constexpr int NSLineBreakByTruncatingMiddle = 5;
    static constexpr int NSTextAlignmentLeft = 0;
    static constexpr int NSTextAlignmentCenter = 1;
    static constexpr int NSTextAlignmentRight = 2;
    static constexpr int NSTextAlignmentJustified = 3;
    static constexpr int NSTextAlignmentNatural = 4;
    static void adjustWidth(kit::ui::View* view);
    static void adjustGroupTableWidth(kit::ui::View* view);
    static void adjustLabel(kit::ui::View* view);
    static void centerView(kit::ui::View* view);
    static void centerViewXY(kit::ui::View* view);
    static void adjustForStatusbar(kit::ui::View* view, bool adjustHeight);
    static void adjustForStatusbarUp(kit::ui::View* view, bool adjustHeight);
    // Shrinks the label's font from maxSize until its text fits its height, down to minSize.
    static void resizeFontForLabel(kit::ui::Label& label, int maxSize, int minSize);
    static std::shared_ptr<kit::ui::View> createSectionHeader(const std::string& text, double width);
    static void setupImageButton(kit::ui::Button& button, std::shared_ptr<const kit::Image> image,
                                 const std::string& title);
    static void preloadViews(kit::ui::ViewController& controller);
    static void displayViews(const kit::ui::View& view);

    // --- Links, e-mail syntax, map addresses and distances (defined in foundation/SystemHelperLinks.cpp) ---
    // The first web link in the text, or none.
    static std::optional<std::string> urlInMessage(const std::string& text);
    static bool isValidEmail(const std::string& text);
    static std::string generateGoogleMapsURLFromCoordinateWithLatitude(double latitude, double longitude);
    // Kilometres by the haversine formula.
    static float calculateDistanceBetweenSource(kit::Point source, kit::Point destination);
    static double distanceToRadius(double distance);
    static double distanceToMilesOrKms(int64_t meters);
    static double metersToMilesOrKms(double meters);
    static double milesOrKmsToMeters(double distance);
    static double milesOrKmsToDistance(double distance);
    static std::string distanceString(double meters);

    // --- Map regions (defined in present/SystemHelperMaps.cpp); main thread ---
    // A region of the radius in miles around the centre: 1/69 degree of latitude a
    // mile, and as many degrees of longitude as the latitude's circle is shorter.
    static void zoomToRadius(kit::ui::MapView& mapView, double radiusInMiles, kit::LocationCoordinate coordinate);
    static void zoomToRadius(kit::ui::MapView& mapView, double radiusInMiles, kit::LocationCoordinate coordinate,
                             bool animated);
    // 20 km by 20 km around the coordinate, fitted to the map view, animated.
    static void setDefaultRegion(kit::ui::MapView& mapView, kit::LocationCoordinate coordinate);
    // The box around the annotations and the last known location, its centre placed
    // at 0.6 of the way from the top and the left edge, spans 1.5 times the box.
    // With nothing to fit, the region stays.
    static void zoomToFitMapAnnotations(kit::ui::MapView& mapView);
    // The map rectangle around the annotations' points; with none the region stays.
    static void zoomToFitMapAnnotations1(kit::ui::MapView& mapView);

    // --- Permissions and screen-state checks (defined in present/SystemHelperChecks.cpp) ---
    static void requestMicrophone();
    // Whether the camera may be used now. While the user has not answered yet the
    // answer is NO; the user's answer then comes through onAnswer (any thread).
    static bool cameraAuthorized(std::function<void(bool)> onAnswer = {});
    static bool photoLibraryAuthorized(std::function<void(bool)> onAnswer = {});
    static bool backgroundRefreshAvailable();
    static bool isTalkScreenVisible(const std::shared_ptr<kit::ui::ViewController>& screen);
    static bool setMessageRead(const std::shared_ptr<HistoryItem>& item);

    // --- Account checks (defined in present/SystemHelperAccountChecks.cpp) ---
    static bool shouldRemindToUpdateProfile();
    static bool trendingEnabled();

    // --- History path (defined in history/SystemHelperHistoryPath.cpp) ---
    // The history folder, ending in "/history/"; none without a documents folder.
    static std::optional<std::string> getHistoryPath();

private:
    // The "+N" text and font size of the tile that stands for every member after the
    // third (config/SystemHelperGroupPictures.cpp).
    struct MoreLabel {
        std::string text;
        double fontSize;
    };
    static MoreLabel moreLabel(int64_t totalCount);
};

}  // namespace tovik
