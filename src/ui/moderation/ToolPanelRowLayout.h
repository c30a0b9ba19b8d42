#pragma once

// Where every row of the moderator panels puts its parts, whatever its kind (a timed
// block or mute, a tool, a staff member, the rating of a message): the picture at
// the left, a small icon before the title, the detail right under the title. In the
// row's points.
namespace tovik::tool_panel_row {

constexpr double kPictureLeft = 8;
constexpr double kPictureTop = 6;
constexpr double kPictureSide = 28;
constexpr double kTextLeft = 44;
constexpr double kIconTop = 9;
constexpr double kIconSide = 14;
constexpr double kTitleLeft = kTextLeft + kIconSide + 4;
constexpr double kTitleTop = 5;
constexpr double kTitleHeight = 20;
constexpr double kDetailTop = kTitleTop + kTitleHeight;

}  // namespace tovik::tool_panel_row
