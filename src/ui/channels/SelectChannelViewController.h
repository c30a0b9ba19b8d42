#pragma once

#include <memory>
#include <string>

#include "ui/common/TovikViewController.h"

namespace tovik {

class SelectChannelViewController;

// What the add-channel chooser tells its opener: the channel (or user) that was added.
class SelectChannelViewDelegate {
public:
    virtual ~SelectChannelViewDelegate() = default;
    virtual void selectChannelViewController(SelectChannelViewController& screen, const std::string& name,
                                             bool isUser) = 0;
};

// The add-channel chooser. Least form for now: it keeps its delegate and reports an
// added name once. Main thread only.
class SelectChannelViewController : public TovikViewController {
public:
    std::weak_ptr<SelectChannelViewDelegate> delegate;
    bool returningToDelegate() const { return returningToDelegate_; }
    void report(const std::string& name, bool isUser) {
        if (returningToDelegate_) return;
        returningToDelegate_ = true;
        if (auto listener = delegate.lock()) listener->selectChannelViewController(*this, name, isUser);
    }

private:
    bool returningToDelegate_ = false;
};

}  // namespace tovik
