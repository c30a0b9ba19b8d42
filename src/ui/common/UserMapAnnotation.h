#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/ui/MapView.h"

namespace tovik {

// A user's place on a map, which may stand for a group of users at one place (the
// tag GroupAnnotationTag with the members in `object`). Its identity is its unique
// name, else its title, without regard to case. Main thread, but topic, object and
// unique name may be read and written whole from any thread.
class UserMapAnnotation : public kit::ui::MapAnnotation {
public:
    static constexpr uint32_t GroupAnnotationTag = 0xFFFFFFFE;
    using Members = std::vector<std::shared_ptr<kit::ui::MapAnnotation>>;
    // What an annotation carries: nothing, a text, or (for a group) its members.
    struct Object {
        std::shared_ptr<const std::string> text;
        std::shared_ptr<const Members> members;
        bool isArray() const { return members != nullptr; }
    };

    static std::shared_ptr<UserMapAnnotation> initWithCoordinate(kit::LocationCoordinate coordinate, uint32_t tag,
                                                                 std::string title, std::string subtitle);

    kit::LocationCoordinate coordinate() const override { return coordinate_; }
    std::string title() const override { return title_; }
    std::string subtitle() const override { return subtitle_; }
    void setCoordinate(kit::LocationCoordinate coordinate) { coordinate_ = coordinate; }
    // Sets the coordinate and asks the map that shows it to place its pins again.
    void mySetCoordinate(kit::LocationCoordinate coordinate);
    // Takes the other's coordinate, subtitle and tag, and its object when that is
    // not equal to this one's; the title and unique name stay. Always true.
    bool update(const UserMapAnnotation& other);

    uint32_t tag = 0;
    int32_t groupIndex = 0;
    std::string topic() const;
    void setTopic(std::string topic);
    Object object() const;
    void setObject(Object object);
    std::string uniqueName() const;
    void setUniqueName(std::string name);

    bool isEqual(const kit::ui::MapAnnotation* other) const;
    size_t hash() const;
    // Orders annotations by unique name without regard to case; anything else after
    // them, the same as any other such.
    static std::function<int(const kit::ui::MapAnnotation*, const kit::ui::MapAnnotation*)> getCompareBlock();

    // The group cursor: the unique name of the member at the cursor, which moves on
    // (wrapping to the first member past the end); the own unique name for anything
    // but a group.
    std::string getNextUniqueName();
    // The member at the cursor (wrapped), without moving it; nothing for anything
    // but a group, or a member that is not a user annotation.
    std::shared_ptr<UserMapAnnotation> getSelectedGroupAnnotation();

private:
    std::string identity() const;
    // Steps 2 and 3 of the cursor: the members of a group with the cursor inside
    // them, else nothing.
    std::shared_ptr<const Members> wrappedMembers();

    kit::LocationCoordinate coordinate_;
    std::string title_;
    std::string subtitle_;
    mutable std::mutex mutex_;
    std::string topic_;
    Object object_;
    std::string uniqueName_;
};

}  // namespace tovik
