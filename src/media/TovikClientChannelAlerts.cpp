// The user's alert level of each channel, read from and written to the supernode.
#include <utility>

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "hub/TovikClient.h"
#include "kit/dispatch/DispatchQueue.h"
#include "media/NetworkGetChannelAlert.h"

namespace tovik {

namespace {
void runOnGlobalQueue(const std::function<void()>& block) {
    if (block) kit::DispatchQueue::global()->async(block);
}
}  // namespace

void TovikClient::getChannelAlerts(const std::string& channelName, std::function<void()> successBlock) {
    runOnClientQueue([weak = weak_from_this(), channelName, successBlock = std::move(successBlock)] {
        if (const auto hub = weak.lock()) hub->doGetChannelAlerts(channelName, successBlock);
    });
}

void TovikClient::setChannelAlerts(const std::string& channelName, int level, std::function<void()> successBlock,
                                   std::function<void()> failureBlock) {
    runOnClientQueue([weak = weak_from_this(), channelName, level, successBlock = std::move(successBlock),
                      failureBlock = std::move(failureBlock)] {
        if (const auto hub = weak.lock()) hub->doSetChannelAlerts(channelName, level, successBlock, failureBlock);
    });
}

void TovikClient::doGetChannelAlerts(const std::string& channelName, std::function<void()> successBlock) {
    if (!getContactList()->getChannel(channelName)) return;
    auto request = std::make_shared<NetworkGetChannelAlert>(shared_from_this(), channelName);
    request->runAsync([weak = weak_from_this(), request, channelName, successBlock = std::move(successBlock)] {
        const auto hub = weak.lock();
        if (!hub || !hub->isOnline() || !request->success()) return;
        const auto channel = hub->getContactList()->getChannel(channelName);
        if (!channel) return;
        channel->setAlerts(request->level());
        runOnGlobalQueue(successBlock);
    });
}

void TovikClient::doSetChannelAlerts(const std::string& channelName, int level, std::function<void()> successBlock,
                                     std::function<void()> failureBlock) {
    if (!getContactList()->getChannel(channelName)) {
        runOnGlobalQueue(failureBlock);
        return;
    }
    auto request = std::make_shared<NetworkSetChannelAlert>(shared_from_this(), channelName, level);
    request->runAsync([weak = weak_from_this(), request, channelName, level, successBlock = std::move(successBlock),
                       failureBlock = std::move(failureBlock)] {
        const auto hub = weak.lock();
        if (!hub) return;
        if (!request->success()) {
            runOnGlobalQueue(failureBlock);
            return;
        }
        const auto channel = hub->getContactList()->getChannel(channelName);
        if (!channel) return;
        channel->setAlerts(level);
        runOnGlobalQueue(successBlock);
    });
}

}  // namespace tovik
