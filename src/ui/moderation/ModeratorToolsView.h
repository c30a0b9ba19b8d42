#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/ui/View.h"

namespace tovik {

class Contact;
class ModeratorToolsView;

// Told which row of the moderator tools was chosen: the user it is about, the row's
// action and, for timed rows, the duration in seconds (else -1).
class ModeratorToolsDelegate {
public:
    virtual ~ModeratorToolsDelegate() = default;
    virtual void moderatorToolsView(ModeratorToolsView& view, const std::string& user, int type, double duration) = 0;
};

// The moderator tools panel of a moderated channel on the talk screen: the actions
// on the last speaker and the channel's online staff and untrusted users to talk
// to. Holds the channel it is bound to and whether it shows. Main thread only.
class ModeratorToolsView : public kit::ui::View {
public:
    // Binds the panel to the channel and marks it loaded.
    void viewDidLoad(const std::shared_ptr<Contact>& channel);
    const std::shared_ptr<Contact>& channel() const { return channel_; }
    bool hasBeenLoaded() const { return hasBeenLoaded_; }
    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    void setDelegate(const std::weak_ptr<ModeratorToolsDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<ModeratorToolsDelegate> delegate() const { return delegate_.lock(); }

    // One row: what a tap on it reports.
    struct Row {
        std::string title;
        std::string user;
        int type;
        double duration;
    };
    static constexpr double kOneHour = 3600;

    // Rebuilds the rows from the channel: talk to the moderators, the actions on the
    // last speaker, then the online staff and untrusted users to talk to.
    void viewWillAppear();
    void viewWillDisappear() {}
    const std::vector<Row>& rows() const { return rows_; }

    // The user chose a row: its user, action and duration (-1 for none).
    void choose(const std::string& user, int type, double duration = -1);

private:
    std::shared_ptr<Contact> channel_;
    std::weak_ptr<ModeratorToolsDelegate> delegate_;
    std::vector<Row> rows_;
    bool hasBeenLoaded_ = false;
    bool visible_ = false;
};

}  // namespace tovik
