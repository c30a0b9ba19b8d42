#include "hub/Tovik.h"

namespace tovik {

const std::shared_ptr<TovikClient>& Tovik::getClient() {
    // The hub lives until the process ends.
    static auto* client = new std::shared_ptr<TovikClient>(std::make_shared<TovikClient>());
    return *client;
}

TovikAppDelegate& Tovik::getApp() {
    static auto* app = new TovikAppDelegate();
    return *app;
}

LocationEntry& Tovik::getlastLocation() {
    static LocationEntry entry;
    return entry;
}

}  // namespace tovik
