// Feeds arbitrary bytes as the body of a verified text alert or location (the first
// byte picks a user alert, a channel alert, a relayed one or a location): malformed
// values read as 0 or empty, the sender always gets an answer, and the repeat
// filters and the store meet whatever comes.
#include "FuzzSupport.h"

#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/JsonHelper.h"
#include "hub/TovikClient.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

using namespace tovik;

std::shared_ptr<TovikClient> hub;
std::shared_ptr<User> bob;
std::shared_ptr<Channel> news;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    hub = std::make_shared<TovikClient>("fuzz-device");
    bob = User::initWithName("bob");
    news = Channel::initWithName("news", false, true);
    hub->getContactList()->add(bob);
    hub->getContactList()->add(news);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const auto body = JsonHelper::JSONValue(fuzz::textOf(data + 1, size - 1));
    if (!body) return 0;
    std::string reply;
    switch (data[0] % 4) {
        case 0: reply = hub->processAlert(*body, bob, false, nullptr); break;
        case 1: reply = hub->processAlert(*body, bob, true, nullptr); break;
        case 2: reply = hub->processAlert(*body, news, false, ChannelUser::initWithName("ann")); break;
        default: reply = hub->processSendLocation(*body, bob, nullptr, data[0] & 4); break;
    }
    fuzz::require(!reply.empty());
    return 0;
}
