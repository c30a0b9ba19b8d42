#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "harness/ImageComparison.h"
#include "harness/XvfbServer.h"
#include "support/Eventually.h"
#include "support/LeakCheck.h"
#include "kit/graphics/ImageContext.h"
#include "kit/graphics/Screen.h"
#include "kit/runloop/RunLoop.h"
#include "kit/ui/Button.h"
#include "kit/ui/NotificationCenter.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/VolumeButtons.h"
#include "kit/ui/Window.h"
#include "kit/ui/window/WindowBackend.h"

// Last: Xlib's macros (None, Always) would clash with the names of the headers above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace tovik::kit::ui {
namespace {

// A screen with a button, a text field and the talk control, in a window of its
// own X server, driven through XTEST.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::skipLeakCheckAtExit();
        ASSERT_TRUE(server_.start()) << "Xvfb did not start";
        Screen::setBounds({0, 0, 320, 480});
        std::string error;
        backend_ = WindowBackend::open(error);
        ASSERT_NE(backend_, nullptr) << error;
        display_ = XOpenDisplay(server_.display().c_str());
        ASSERT_NE(display_, nullptr);

        screen_ = std::make_shared<Window>();
        screen_->backgroundColor = Color::whiteColor();
        screen_->makeKeyAndVisible();
        auto root = std::make_shared<ViewController>();
        screen_->setRootViewController(root);
        button_->setFrame({20, 40, 120, 44});
        button_->setTitle("Send", ControlState::Normal);
        button_->backgroundColor = Color::rgb255(200, 220, 255);
        button_->addTarget([this] { events_.push_back("send"); }, ControlEvent::TouchUpInside);
        field_->setFrame({20, 120, 280, 32});
        field_->borderStyle = TextField::BorderStyle::RoundedRect;
        talk_->setFrame({110, 300, 100, 100});
        talk_->accessibilityIdentifier = WindowInput::kTalkControl;
        talk_->backgroundColor = Color::redColor();
        talk_->addTarget([this] { events_.push_back("talk down"); }, ControlEvent::TouchDown);
        talk_->addTarget([this] { events_.push_back("talk up"); }, ControlEvent::TouchUpInside);
        talk_->addTarget([this] { events_.push_back("talk up"); }, ControlEvent::TouchUpOutside);
        for (const auto& v : {std::static_pointer_cast<View>(button_), std::static_pointer_cast<View>(field_),
                              std::static_pointer_cast<View>(talk_)})
            root->view()->addSubview(v);
        // Shown on the server: until then clicks go to the desktop.
        SDL_AddEventWatch(&WindowTest::watchExposed, &exposed_);
        pumpUntil([this] { return backend_->shownFrame() != nullptr && exposed_; });
        // The first fake press after the window shows does not reach it: presses on
        // an empty spot until one does.
        pressed_ = false;
        SDL_AddEventWatch(&WindowTest::watchPressed, &pressed_);
        for (int i = 0; i < 20 && !pressed_; ++i) {
            click({10, 460});
            pumpUntil([this] { return pressed_; }, 0.1);
        }
        SDL_DelEventWatch(&WindowTest::watchExposed, &exposed_);
        SDL_DelEventWatch(&WindowTest::watchPressed, &pressed_);
        ASSERT_TRUE(pressed_);
    }
    static int watchExposed(void* exposed, SDL_Event* event) {
        if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_EXPOSED)
            *static_cast<bool*>(exposed) = true;
        return 0;
    }
    static int watchPressed(void* pressed, SDL_Event* event) {
        if (event->type == SDL_MOUSEBUTTONUP) *static_cast<bool*>(pressed) = true;
        return 0;
    }
    void TearDown() override {
        if (display_) XCloseDisplay(display_);
        backend_.reset();
    }

    // Pumps the window until the condition holds (real time: the X server answers in its own time).
    bool pumpUntil(const std::function<bool()>& done, double seconds = tovik::test::kHangBoundSeconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            XSync(display_, False);
            backend_->pumpOnce();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    // A point of the screen in points on the desktop.
    void moveTo(Point p) {
        Rect w = backend_->window().desktopFrame();
        double f = backend_->window().factor();
        XTestFakeMotionEvent(display_, -1, int(w.x() + p.x * f), int(w.y() + p.y * f), 0);
        XFlush(display_);
    }
    void click(Point p) {
        // The first press counts only once the window, mapped, has the pointer.
        pumpUntil([&] {
            moveTo(p);
            return SDL_GetMouseFocus() != nullptr;
        });
        pumpUntil([&] {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            double f = backend_->window().factor();
            return std::abs(x - p.x * f) < 2 && std::abs(y - p.y * f) < 2;
        });
        XTestFakeButtonEvent(display_, 1, True, 0);
        XTestFakeButtonEvent(display_, 1, False, 0);
        XFlush(display_);
    }
    void key(KeySym sym, bool down) {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, sym), down ? True : False, 0);
        XFlush(display_);
    }
    bool focused() {
        return pumpUntil([] {
            SDL_Window* w = SDL_GetKeyboardFocus();
            return w != nullptr;
        });
    }

    test::XvfbServer server_;
    std::shared_ptr<WindowBackend> backend_;
    Display* display_ = nullptr;
    std::shared_ptr<Window> screen_;
    std::shared_ptr<Button> button_ = std::make_shared<Button>();
    std::shared_ptr<TextField> field_ = std::make_shared<TextField>();
    std::shared_ptr<Button> talk_ = std::make_shared<Button>();
    std::vector<std::string> events_;
    bool exposed_ = false;
    bool pressed_ = false;
};

TEST_F(WindowTest, AClickFiresAButtonAndTypingReachesAField) {
    click({80, 62});
    EXPECT_TRUE(pumpUntil([this] { return !events_.empty(); }));
    EXPECT_EQ(events_, (std::vector<std::string>{"send"}));

    click({100, 136});
    ASSERT_TRUE(pumpUntil([this] { return field_->isFirstResponder(); }));
    ASSERT_TRUE(focused());
    for (KeySym k : {XK_h, XK_i, XK_space, XK_o}) {
        key(k, true);
        key(k, false);
    }
    EXPECT_TRUE(pumpUntil([this] { return field_->text == "hi o"; })) << field_->text;
    key(XK_BackSpace, true);
    key(XK_BackSpace, false);
    EXPECT_TRUE(pumpUntil([this] { return field_->text == "hi "; })) << field_->text;
    // With the field editing, the space bar types and does not talk.
    EXPECT_EQ(events_, (std::vector<std::string>{"send"}));
}

TEST_F(WindowTest, TheHeldSpaceBarPressesTheTalkControlOnceAndLetsGo) {
    moveTo({10, 10});
    ASSERT_TRUE(focused());
    key(XK_space, true);
    ASSERT_TRUE(pumpUntil([this] { return backend_->input().isTalking(); }));
    key(XK_space, true);  // a repeat
    key(XK_space, true);
    pumpUntil([] { return false; }, 0.1);
    EXPECT_TRUE(talk_->highlighted);
    key(XK_space, false);
    EXPECT_TRUE(pumpUntil([this] { return !backend_->input().isTalking(); }));
    EXPECT_EQ(events_, (std::vector<std::string>{"talk down", "talk up"}));

    // Held while the window loses the focus: let go all the same.
    events_.clear();
    key(XK_space, true);
    ASSERT_TRUE(pumpUntil([this] { return backend_->input().isTalking(); }));
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    lost.window.windowID = backend_->window().id();
    SDL_PushEvent(&lost);
    EXPECT_TRUE(pumpUntil([this] { return !backend_->input().isTalking(); }));
    key(XK_space, false);
    pumpUntil([] { return false; }, 0.1);
    EXPECT_EQ(events_, (std::vector<std::string>{"talk down", "talk up"}));
    EXPECT_FALSE(talk_->highlighted);
}

TEST_F(WindowTest, PageUpAndPageDownAreTheVolumeKeys) {
    std::vector<std::string> heard;
    auto& center = NotificationCenter::defaultCenter();
    for (const char* name : {VolumeButtons::kUpPressedNotification, VolumeButtons::kDownPressedNotification,
                             VolumeButtons::kDownReleasedNotification})
        center.addObserver(name, [&heard](const Notification& n) { heard.push_back(n.name); });
    moveTo({10, 10});
    ASSERT_TRUE(focused());
    VolumeButtons::setIntercepting(true);
    key(XK_Page_Up, true);
    key(XK_Page_Up, true);  // a repeat
    key(XK_Page_Up, false);
    key(XK_Page_Down, true);
    key(XK_Page_Down, false);
    EXPECT_TRUE(pumpUntil([&heard] { return heard.size() >= 3; }));
    pumpUntil([] { return false; }, 0.1);
    EXPECT_EQ(heard, (std::vector<std::string>{VolumeButtons::kUpPressedNotification,
                                               VolumeButtons::kDownPressedNotification,
                                               VolumeButtons::kDownReleasedNotification}));
    // Without the interception volume-up is the desktop's own.
    VolumeButtons::setIntercepting(false);
    key(XK_Page_Up, true);
    key(XK_Page_Up, false);
    pumpUntil([] { return false; }, 0.1);
    EXPECT_EQ(heard.size(), 3u);
    EXPECT_TRUE(events_.empty());
}

TEST_F(WindowTest, TheServersImageOfTheWindowIsTheRenderersFrame) {
    field_->text = "secret";
    field_->secureTextEntry = true;
    ASSERT_TRUE(pumpUntil([this] { return backend_->shownFrame() && backend_->shownFrame()->pixelAt(0, 0).alpha; }));
    backend_->pumpOnce();
    auto frame = backend_->shownFrame();
    Rect w = backend_->window().desktopFrame();
    XImage* grabbed = XGetImage(display_, DefaultRootWindow(display_), int(w.x()), int(w.y()), unsigned(w.width()),
                                unsigned(w.height()), AllPlanes, ZPixmap);
    ASSERT_NE(grabbed, nullptr);
    ImageContext copy({w.width(), w.height()}, true, 1);
    for (int y = 0; y < grabbed->height; ++y) {
        for (int x = 0; x < grabbed->width; ++x) {
            unsigned long p = XGetPixel(grabbed, x, y);
            copy.fillRect({double(x), double(y), 1, 1},
                          Color::rgb255((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff));
        }
    }
    XDestroyImage(grabbed);
    auto onServer = copy.image();
    ASSERT_EQ(frame->pixelWidth(), onServer->pixelWidth());
    auto difference = test::compareImages(*onServer, *frame);
    EXPECT_TRUE(difference.alike({})) << difference.describe();
}

// 320 by 480 points on a 1024 by 1024 desktop, of which the window takes at most
// nine tenths: the height allows 1.92, taken down to a whole 614 pixels across.
TEST_F(WindowTest, TheScaleIsTheLargestThatFitsTheDesktop) {
    EXPECT_DOUBLE_EQ(backend_->window().factor(), 614.0 / 320);
    const Rect frame = backend_->window().desktopFrame();
    EXPECT_EQ(frame.width(), 614);
    EXPECT_EQ(frame.height(), 921);
}

// Destroyed by another client, as a script or a window manager may: the program
// ends as after a close instead of dying of the server's refusals.
TEST_F(WindowTest, AWindowDestroyedByAnotherClientClosesAsACloseDoes) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(SDL_GetWindowFromID(backend_->window().id()), &info));
    XDestroyWindow(display_, info.info.x11.window);
    XSync(display_, False);
    EXPECT_TRUE(pumpUntil([this] { return backend_->isClosed(); }));
    // A changed screen is not drawn into the window that is gone.
    field_->text = "changed";
    backend_->pumpOnce();
    XSync(display_, False);
    EXPECT_TRUE(backend_->isClosed());
}

// A test's run of the main loop waits in the window for its events; what it waits
// for may come from another thread without any event (a reply a client program
// wrote), so the wait there looks again after its slice too.
TEST_F(WindowTest, TheMainLoopInTheWindowLooksAgainWithoutAnyEvent) {
    backend_->attach();
    std::atomic<bool> done{false};
    std::atomic<bool> returned{false};
    std::atomic<bool> rescued{false};
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        done = true;
        // A wait that never looks again would hold the test for ever: an event ends it.
        if (!test::eventually([&] { return returned.load(); }, 10)) {
            rescued = true;
            backend_->wake();
        }
    });
    EXPECT_TRUE(RunLoop::main()->runUntil([&] { return done.load(); }, tovik::test::kHangBoundSeconds));
    returned = true;
    other.join();
    backend_->detach();
    EXPECT_FALSE(rescued) << "the loop saw the change only through a later event";
}

}  // namespace
}  // namespace tovik::kit::ui
