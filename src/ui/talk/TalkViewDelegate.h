#pragma once

namespace tovik {

class TalkViewController;

// The opener of a talk screen: asked to close it when its back button is pressed.
class TalkViewDelegate {
public:
    virtual ~TalkViewDelegate() = default;
    virtual void talkViewController(TalkViewController& screen) = 0;
};

}  // namespace tovik
