#include "hub/TovikClient.h"

#include "audio/CodecFactory.h"
#include "contacts/ContactData.h"
#include "media/GeoLocationUpdateListener.h"
#include "protocol/DuplicateManager.h"
#include "transport/QualityOfService.h"

namespace tovik {

TovikClient::TovikClient()
    : geoLocationUpdateListener_(std::make_shared<GeoLocationUpdateListener>()),
      qos_(std::make_shared<QualityOfService>()),
      codecFactory_(std::make_shared<CodecFactory>()),
      duplicateManager_(std::make_shared<DuplicateManager>()) {}

TovikClient::~TovikClient() = default;

std::shared_ptr<kit::DispatchQueue> TovikClient::getClientQueue() const {
    std::lock_guard lock(clientQueueMutex_);
    return clientQueue_;
}

void TovikClient::runOnClientQueue(std::function<void()> block) {
    std::shared_ptr<kit::DispatchQueue> queue;
    {
        std::lock_guard lock(clientQueueMutex_);
        if (!clientQueue_) {
            waitingForClientQueue_.push_back(std::move(block));
            return;
        }
        queue = clientQueue_;
    }
    queue->async(std::move(block));
}

void TovikClient::makeClientQueue() {
    std::lock_guard lock(clientQueueMutex_);
    if (clientQueue_) return;
    clientQueue_ = kit::DispatchQueue::makeSerial(kClientQueueName);
    // Under the lock, so that blocks submitted meanwhile queue behind these.
    for (auto& block : waitingForClientQueue_) clientQueue_->async(std::move(block));
    waitingForClientQueue_.clear();
}

}  // namespace tovik
