/*
 * Holds a map pin's place, texts and identity, and for a group pin a cursor that steps through its
 * members. The getters and setters under the mutex copy whole values, and the other methods work
 * on those copies, so the lock is not held while annotations are compared or members walked. The
 * cursor, tag, coordinate, title and subtitle are outside the lock and stay on the main thread.
 */
#include "ui/common/UserMapAnnotation.h"

#include "foundation/ContainerElement.h"
#include "foundation/Text.h"

namespace tovik {

namespace {
// Members are compared pairwise in order: user annotations by isEqual, others by pointer. A group
// whose members have merely moved therefore counts as the same, and update then keeps the member
// objects it already has.
bool sameObject(const UserMapAnnotation::Object& a, const UserMapAnnotation::Object& b) {
    if ((a.text == nullptr) != (b.text == nullptr) || (a.members == nullptr) != (b.members == nullptr)) return false;
    if (a.text != nullptr && *a.text != *b.text) return false;
    if (a.members == nullptr) return true;
    if (a.members->size() != b.members->size()) return false;
    for (size_t i = 0; i < a.members->size(); ++i) {
        const auto& left = (*a.members)[i];
        const auto* user = dynamic_cast<const UserMapAnnotation*>(left.get());
        bool equal = user != nullptr ? user->isEqual((*b.members)[i].get()) : left == (*b.members)[i];
        if (!equal) return false;
    }
    return true;
}
}  // namespace

std::shared_ptr<UserMapAnnotation> UserMapAnnotation::initWithCoordinate(kit::LocationCoordinate coordinate,
                                                                         uint32_t tag, std::string title,
                                                                         std::string subtitle) {
    auto annotation = std::make_shared<UserMapAnnotation>();
    annotation->setCoordinate(coordinate);
    annotation->tag = tag;
    annotation->title_ = std::move(title);
    annotation->subtitle_ = std::move(subtitle);
    return annotation;
}

void UserMapAnnotation::mySetCoordinate(kit::LocationCoordinate coordinate) {
    // The kit's map reads coordinates at each layout pass: asking for one moves the pin.
    setCoordinate(coordinate);
}

bool UserMapAnnotation::update(const UserMapAnnotation& other) {
    mySetCoordinate(other.coordinate());
    subtitle_ = other.subtitle_;
    tag = other.tag;
    // Taken once, so the object compared is the object stored even if another thread replaces the
    // other's meanwhile. The cursor is left alone; wrappedMembers brings it back into range if the
    // new list is shorter.
    Object theirs = other.object();
    if (!sameObject(object(), theirs)) setObject(std::move(theirs));
    return true;
}

std::string UserMapAnnotation::topic() const {
    std::lock_guard lock(mutex_);
    return topic_;
}

void UserMapAnnotation::setTopic(std::string topic) {
    std::lock_guard lock(mutex_);
    topic_ = std::move(topic);
}

UserMapAnnotation::Object UserMapAnnotation::object() const {
    std::lock_guard lock(mutex_);
    return object_;
}

void UserMapAnnotation::setObject(Object object) {
    std::lock_guard lock(mutex_);
    object_ = std::move(object);
}

std::string UserMapAnnotation::uniqueName() const {
    std::lock_guard lock(mutex_);
    return uniqueName_;
}

void UserMapAnnotation::setUniqueName(std::string name) {
    std::lock_guard lock(mutex_);
    uniqueName_ = std::move(name);
}

std::string UserMapAnnotation::identity() const {
    std::string name = uniqueName();
    return name.empty() ? title_ : name;
}

bool UserMapAnnotation::isEqual(const kit::ui::MapAnnotation* other) const {
    const auto* that = dynamic_cast<const UserMapAnnotation*>(other);
    if (that == nullptr) return false;
    std::string mine = uniqueName();
    std::string theirs = that->uniqueName();
    // One missing name is enough to fall back to the titles, so two unnamed annotations are not
    // equal just because both names are empty.
    if (mine.empty() || theirs.empty()) return text::equalsIgnoreCase(title_, that->title_);
    return text::equalsIgnoreCase(mine, theirs);
}

size_t UserMapAnnotation::hash() const {
    // Of the folded identity, so that annotations equal without regard to case hash alike.
    return std::hash<std::string>{}(text::foldCase(identity()));
}

std::function<int(const kit::ui::MapAnnotation*, const kit::ui::MapAnnotation*)> UserMapAnnotation::getCompareBlock() {
    return [](const kit::ui::MapAnnotation* a, const kit::ui::MapAnnotation* b) {
        const auto* left = dynamic_cast<const UserMapAnnotation*>(a);
        const auto* right = dynamic_cast<const UserMapAnnotation*>(b);
        // Settled before the names are read, since both pointers are dereferenced below. Titles
        // play no part in the order, even for annotations without a unique name.
        if (left == nullptr || right == nullptr) return missingLast(left != nullptr, right != nullptr);
        return text::compareIgnoreCase(left->uniqueName(), right->uniqueName());
    };
}

// The returned pointer keeps the list alive for the caller even if setObject replaces it
// meanwhile. An empty list is returned too, with the cursor at 0, which is why both callers check
// the range again.
std::shared_ptr<const UserMapAnnotation::Members> UserMapAnnotation::wrappedMembers() {
    Object held = object();
    if (tag != GroupAnnotationTag || !held.isArray()) return nullptr;
    // The cast turns a negative cursor into a huge number, -1 into 4294967295, so this one test
    // catches both ends.
    if (static_cast<uint32_t>(groupIndex) >= held.members->size()) groupIndex = 0;
    return held.members;
}

std::string UserMapAnnotation::getNextUniqueName() {
    std::string result = uniqueName();
    auto members = wrappedMembers();
    if (members == nullptr) return result;
    if (static_cast<uint32_t>(groupIndex) < members->size()) {
        size_t i = static_cast<uint32_t>(groupIndex);
        // The cursor may rest one past the end: with three members, three calls give members 0, 1
        // and 2 and leave it at 3, and the next call wraps to 0. It also moves past a member that
        // is not a user annotation, for which the group's own name is returned.
        groupIndex = static_cast<int32_t>(i + 1);
        if (auto* member = dynamic_cast<const UserMapAnnotation*>((*members)[i].get())) result = member->uniqueName();
    }
    return result;
}

// Reads the member whose name getNextUniqueName would return next, not the one it returned last:
// after a call that gave member 0, this gives member 1.
std::shared_ptr<UserMapAnnotation> UserMapAnnotation::getSelectedGroupAnnotation() {
    auto members = wrappedMembers();
    if (members == nullptr || static_cast<uint32_t>(groupIndex) >= members->size()) return nullptr;
    return std::dynamic_pointer_cast<UserMapAnnotation>((*members)[static_cast<uint32_t>(groupIndex)]);
}

}  // namespace tovik
