#include "ui/talk/TalkViewController.h"

#include "contacts/Contact.h"
#include "hub/ScreenNameTable.h"
#include "hub/Tovik.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/Label.h"
#include "ui/common/ScreenCreations.h"

namespace tovik {

std::shared_ptr<TalkViewController> TalkViewController::initWithContact(const std::shared_ptr<Contact>& contact) {
    auto screen = std::make_shared<TalkViewController>();
    screen->contact_ = contact;
    ScreenCreations::add("TalkViewController initWithContact: " + ScreenCreations::nameOf(contact));
    return screen;
}

void TalkViewController::backPressed() {
    if (const auto opener = delegate()) opener->talkViewController(*this);
}

void TalkViewController::viewDidLoad() {
    kit::ui::ViewController::viewDidLoad();
    view()->backgroundColor = kit::Color::whiteColor();
    title = contact_ ? contact_->displayName() : std::string();
    navigationItem()->title = title;
    auto name = std::make_shared<kit::ui::Label>();
    name->text = title;
    name->textAlignment = kit::ui::TextAlignment::Center;
    name->setFrame({0, 120, kit::Screen::bounds().width(), 40});
    view()->addSubview(name);
}

void TalkViewController::viewWillAppear(bool animated) {
    kit::ui::ViewController::viewWillAppear(animated);
    Tovik::setVisibleScreen(ScreenNameTable::kTalkScreen);
}

}  // namespace tovik
