#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace tovik::kit {

// What the application object tells its delegate, each on the main thread.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunchingWithOptions(const nlohmann::json& launchOptions) = 0;
    virtual void applicationWillResignActive() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void applicationDidBecomeActive() = 0;
    virtual void applicationWillTerminate() = 0;
    // Another application opens a link; YES when it was taken.
    virtual bool openURL(const std::string& /*url*/, const std::string& /*sourceApplication*/) { return false; }
};

// Stand-in for the platform's application object on the main run loop: launches
// the delegate and carries it through the lifecycle. The state and its notices are
// ui::ApplicationState's; the background run time is BackgroundTasks', which each
// transition keeps in step. Main thread only; a test drives the transitions as the
// system would.
class Application {
public:
    // Launch option keys: the payload of the remote or local notification the user
    // opened the application from.
    static constexpr const char* kRemoteNotificationKey = "remoteNotification";
    static constexpr const char* kLocalNotificationKey = "localNotification";

    // Sets the state the system launched into (background or active), then calls
    // the delegate's launch; from then on each transition reaches the delegate.
    static void launch(std::shared_ptr<ApplicationDelegate> delegate, const nlohmann::json& launchOptions,
                       bool inBackground);
    static bool launched();
    // The delegate of an application that was not launched (a test, a control
    // without the program): the transitions reach it all the same.
    static void setDelegate(std::shared_ptr<ApplicationDelegate> delegate);

    // Active to inactive (resign) and back (become active).
    static void resignActive();
    static void becomeActive();
    // Through inactive into the background, and from there to active.
    static void enterBackground();
    static void enterForeground();
    // Tells the delegate, then the termination handler (main() stops its loop).
    static void terminate();
    static void setTerminationHandler(std::function<void()> handler);
    // Hands a link from another application (named by sourceApplication) to the
    // delegate; NO without one.
    static bool openURL(const std::string& url, const std::string& sourceApplication);
};

}  // namespace tovik::kit
