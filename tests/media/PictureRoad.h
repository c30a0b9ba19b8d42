#pragma once

// The singleton hub signed in on the manual clock with its history open, the
// transport's pipe to a test-network supernode that takes picture uploads onto a
// media server, and the user "bob" as a contact peer on the loopback.
#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/RsaKeysImpl.h"
#include "history/History.h"
#include "history/HistoryItemMedia.h"
#include "wire/ClientKeyPairSource.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/graphics/Color.h"
#include "kit/runloop/Thread.h"
#include "media/ImageMessage.h"
#include "wire/ProtocolParser.h"
#include "wire/CurrentSupernode.h"
#include "support/Eventually.h"
#include "support/FixedSupernode.h"
#include "support/StoredAccount.h"
#include "testnet/ChannelLocation.h"
#include "testnet/ContactPeer.h"
#include "testnet/MediaServer.h"
#include "testnet/PictureUploads.h"
#include "testnet/SubscribeAnswerer.h"
#include "testnet/Supernode.h"
#include "foundation/NetworkAddress.h"
#include "transport/QAsyncSocket.h"
#include "transport/Server.h"
#include "transport/ServerEventsDelegate.h"
#include "voice/UnFinishedMessageList.h"

#include "operations/SupernodeRoadFixture.h"
#include "wire/FixedKeyPair.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace tovik::test {

class PictureRoad : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Clock::useManualTime(1e9);
        (*TovikConfig::get()->getConfig())["history"] = true;
        supernode_.setKeyPair(supernodeKeys_);
        ASSERT_TRUE(supernode_.start());
        ASSERT_TRUE(media_.start());
        activateStoredAccount(std::make_shared<AccountEntry>("ann", "", false));
        Server::get()->startWithUsername("ann", events_, nullptr, 0, false, "cookie", false, false);
        pipe_ = QAsyncSocket::create(Server::get());
        ASSERT_TRUE(pipe_->connectTo(NetworkAddress("TCP 127.0.0.1:" + std::to_string(supernode_.tcpPort())), 5));
        Server::get()->setSocketTcpPipe(pipe_);
        // The command thread installs the hub's own key pair and stage as it starts.
        hub_->start();
        drainCommandThread();
        ClientKeyPairSource::install(std::make_shared<testing::FixedKeyPair>(ownKeys_));
        // The supernode of the test network as the client's stage names it.
        CurrentSupernode::install(std::make_shared<test::FixedSupernode>(
            "supernode1", supernodeKeys_->getKeyPublic(), "TCP 127.0.0.1:" + std::to_string(supernode_.tcpPort())));
        hub_->setUsername("ann");
        hub_->setReplyToAddress(std::make_shared<NetworkAddress>("UDP 198.51.100.4:5000 40"));
        hub_->checkHistory(true, nullptr);
        ASSERT_TRUE(hub_->getHistory());
        hub_->setSignedIn(true);
        hub_->addListener(eventLog_);
        ASSERT_TRUE(bob_->start());
        supernode_.addRequestAnswerer(testnet::ContactPeer::routing({bob_}));
        bob_->setReplyBody(nlohmann::json::object());
        bobUser_->setStatus(ContactStatusOnline);
        bobUser_->setPublicKey(bob_->publicKey());
        bobUser_->setAuthorized(true);
        auto locations = std::make_shared<Contact::AddressQueue>();
        locations->add(std::make_shared<NetworkAddress>(bob_->location(10)));
        bobUser_->setLocations(locations);
        hub_->getContactList()->add(bobUser_);
    }
    void TearDown() override {
        if (newsAt_) newsAt_->stop();
        hub_->stopUnFinishedMessageRetryTimer();
        Server::get()->stop();
        bob_->stop();
        media_.stop();
        supernode_.stop();
        ClientKeyPairSource::install(nullptr);
        CurrentSupernode::install(nullptr);
    }

    static std::shared_ptr<const kit::Image> picture() {
        return kit::Image::filled({800, 600}, kit::Color::rgb255(20, 120, 200));
    }
    std::shared_ptr<ImageMessage> newPicture(const std::shared_ptr<Contact>& to) {
        auto im = std::make_shared<ImageMessage>(picture(), "camera");
        im->setContact(to);
        im->generateImageData();
        return im;
    }
    std::shared_ptr<ImageMessage> listed(const std::string& guid) const {
        return std::dynamic_pointer_cast<ImageMessage>(hub_->unFinishedMessageList()->get(guid, ImageMessage::kType));
    }
    // The flags of the picture's history entry; nothing without an entry.
    std::optional<int32_t> storedFlags(const std::string& guid) const {
        const auto entry = hub_->getHistory()->getMediaMessageUsingGuid(guid);
        return entry ? std::optional<int32_t>(entry->flags()) : std::nullopt;
    }
    bool storedWith(const std::string& guid, int32_t bits) const { return (storedFlags(guid).value_or(0) & bits) == bits; }
    // A packet from the user signed with the pair, as the transport hands it over.
    static std::shared_ptr<ProtocolParser> packetFrom(const std::string& user, const RsaKeyPairImpl* signer,
                                                      const nlohmann::json& body) {
        const auto packet = testnet::SubscribeAnswerer::signedPacket(signer, user, "cid-9", "rid-9", body.dump());
        auto parser = std::make_shared<ProtocolParser>();
        parser->write(packet, 0, static_cast<int64_t>(packet.size()));
        return parser;
    }
    // Waits until the command thread has run what was queued on it.
    void drainCommandThread() const { hub_->getClientThread()->performAndWait([] {}); }
    // One retry tick later: the clock moves 5 s and the command thread runs the tick.
    void nextTick() const {
        kit::Clock::advance(5);
        drainCommandThread();
    }
    static bool eventually(const std::function<bool()>& done) { return test::eventually(done); }
    // Ticks until the record's step is done: a tick that started an attempt (it
    // stamps the record's last activity) is given the attempt's time before the
    // clock moves on, since a moved clock times its requests out. Neither the
    // retry count (a server's id sets it back) nor the failure bit (a notice's
    // stays set while it is sent again) tells that an attempt has ended.
    bool tickUntil(const std::shared_ptr<ImageMessage>& im, const std::function<bool()>& done, int ticks = 8) {
        for (int i = 0; i < ticks && !done(); ++i) {
            const double activity = im->lastActivity();
            nextTick();
            if (im->lastActivity() != activity) eventually(done);
        }
        return done();
    }
    // The error codes the hub has sent so far.
    std::vector<int> errorCodes() const {
        kit::RunLoop::main()->runUntilIdle();
        return eventLog_->errorCodes();
    }
    bool hasErrorCode(int code) const {
        const auto codes = errorCodes();
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    }
    // A picture to the contact, sent and waited for until its flags show the step.
    std::shared_ptr<ImageMessage> sendAndWait(const std::shared_ptr<Contact>& to, int32_t flags) {
        auto im = newPicture(to);
        hub_->sendImageMessage(im);
        EXPECT_TRUE(eventually([&] { return (im->flags() & flags) == flags; })) << std::hex << im->flags();
        return im;
    }
    // A picture the media server holds under the id, thumbnail and full JPEG.
    void offerPicture(const std::string& id) {
        ImageMessage made(picture(), "camera");
        made.generateImageData();
        media_.setThumbnail(id, made.thumbnailData());
        media_.setImage(id, made.imageData());
    }
    static nlohmann::json noticeOf(const std::string& id, const std::string& server) {
        return {{"command", "image"}, {"id", id}, {"server", server}, {"s", "camera"}, {"w", 640},
                {"h", 480}, {"tl", 900}, {"il", 9000}, {"sts", 1700000000}, {"tts", 1700000000}, {"ct", "image/jpeg"}};
    }
    // A picture notice from bob (signed with the pair given, bob's own unless set).
    void receiveNotice(const std::string& id, const RsaKeyPairImpl* signer = nullptr) {
        const auto notice = noticeOf(id, media_.address());
        hub_->onImageMessageNotifyUser(nullptr, packetFrom("bob", signer ? signer : bobKeys_.get(), notice), notice);
    }
    // The channel "news" in the list, served from a channel location of its own.
    std::shared_ptr<Channel> listedChannel() {
        if (!newsAt_) {
            newsAt_ = std::make_shared<testnet::ChannelLocation>("news", newsKeys_);
            EXPECT_TRUE(newsAt_->start());
            auto news = Channel::initWithName("news");
            news->setPublicKey(newsKeys_->getKeyPublic());
            news->setStatus(ContactStatusOnline);
            auto locations = std::make_shared<Contact::AddressQueue>();
            locations->add(std::make_shared<NetworkAddress>(newsAt_->location(10)));
            news->setLocations(locations);
            hub_->getContactList()->add(news);
        }
        return hub_->getContactList()->getChannel("news");
    }
    // A channel picture notice from "news" by "carl", with further keys.
    void receiveChannelNotice(const std::string& id, const nlohmann::json& extra) {
        auto notice = noticeOf(id, media_.address());
        notice["channel"] = true;
        notice["author"] = "carl";
        for (const auto& [key, value] : extra.items()) notice[key] = value;
        hub_->onImageMessageNotifyChannel(nullptr, packetFrom("news", newsKeys_.get(), notice), notice);
    }
    static constexpr int32_t kSent = IF_THUMBNAIL_SENT | IF_THUMBNAIL_UPLOADED | IF_CLIENT_NOTIFIED | IF_IMAGE_UPLOADED;

    std::shared_ptr<TovikClient> hub_ = Tovik::getClient();
    std::shared_ptr<RsaKeyPairImpl> ownKeys_ = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<RsaKeyPairImpl> supernodeKeys_ = std::make_shared<RsaKeyPairImpl>(1024);
    testnet::Supernode supernode_;
    testnet::MediaServer media_;
    testnet::PictureUploads uploads_{supernode_, media_};
    std::shared_ptr<ServerEventsDelegate> events_ = std::make_shared<ServerEventsDelegate>();
    std::shared_ptr<QAsyncSocket> pipe_;
    std::shared_ptr<EventLog> eventLog_ = std::make_shared<EventLog>();
    std::shared_ptr<RsaKeyPairImpl> bobKeys_ = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<testnet::ContactPeer> bob_ = std::make_shared<testnet::ContactPeer>("bob", bobKeys_);
    std::shared_ptr<User> bobUser_ = User::initWithName("bob");
    std::shared_ptr<RsaKeyPairImpl> newsKeys_ = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<testnet::ChannelLocation> newsAt_;
};

}  // namespace tovik::test
