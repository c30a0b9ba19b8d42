#pragma once

#include <string>

namespace tovik::kit::ui {

// What takes typing when it is the first responder.
class KeyInput {
public:
    virtual ~KeyInput() = default;
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
    virtual void returnKey() = 0;
};

}  // namespace tovik::kit::ui
