// The hub's picture messages: sending (thumbnail upload, notice, full upload), the
// incoming notices and downloads, receipts, review and removal. Requests run on
// their own request threads and complete on global queues; a completion finds the
// record again by its id, and every flag change is one read-modify-write.
#include "hub/TovikClient.h"

#include "hub/Recents.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "contacts/Crosslink.h"
#include "contacts/User.h"
#include "foundation/JsonHelper.h"
#include "foundation/Text.h"
#include "foundation/TimeHelper.h"
#include "foundation/Version.h"
#include "history/History.h"
#include "history/HistoryItemMedia.h"
#include "hub/Alerter.h"
#include "hub/StatusBarFunction.h"
#include "hub/events/MessageEvents.h"
#include "hub/events/NoticeEvents.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "media/ImageMessage.h"
#include "media/NetworkContactImageMessage.h"
#include "media/NetworkPictureDownload.h"
#include "media/NetworkPictureRemove.h"
#include "media/NetworkPictureSend.h"
#include "media/PictureNotice.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "wire/CurrentSupernode.h"
#include "transport/Server.h"
#include "voice/UnFinishedMessageList.h"

namespace tovik {

namespace {

constexpr int kErrorNoImage = 48;
// Besides a missing record, this code reports an empty guid and a full picture that could not be
// loaded for its upload.
constexpr int kErrorNoRecord = 49;
constexpr int kErrorInvalidReply = 50;
constexpr int kErrorNotifyFailed = 51;
constexpr int kErrorReviewFailed = 52;
// Written into a record's retry count to end its retries at once, where repeating the step cannot
// help, instead of letting the back-off run through ten attempts.
constexpr int32_t kGivenUp = 10;

double now() { return kit::Clock::nowSinceReferenceDate(); }

std::string nameOf(const std::shared_ptr<Contact>& contact) {
    // A missing contact and a contact without a name both give an empty string, so callers cover
    // the two cases with one test.
    return contact ? contact->name().value_or("") : std::string();
}

std::string authorName(const ImageMessage& im) {
    const auto author = im.author();
    return author ? author->name() : std::string();
}

std::shared_ptr<ImageMessage> listed(const TovikClient& hub, const std::string& guid) {
    // The cast turns a missing entry and an entry of another message type alike into null. The
    // history is not consulted here; getActiveImageMessage() does that.
    return std::dynamic_pointer_cast<ImageMessage>(hub.unFinishedMessageList()->get(guid, ImageMessage::kType));
}

void addRecentsRow(const ImageMessage& im) {
    Recents::addEntry(im.contact(), "", false, im.messageGuid(), authorName(im), "", false);
}

// A record rebuilt from its history entry holds no pictures: they come from its files.
void loadPictures(ImageMessage& im) {
    // Pictures already in memory are kept. The result can still be null when the file yields
    // nothing, so callers test the picture they need after this call.
    if (!im.thumbnailImage()) im.setThumbnailImage(im.getThumbnailImage());
    if (!im.image()) im.setImage(im.getImage());
}

bool isReceivedStatus(const std::string& status) { return text::equalsIgnoreCase(status, "received"); }

std::optional<std::string> orNone(const std::string& text) {
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

// A channel picture's crosslink: the list's own, else one made from the notice.
std::shared_ptr<Crosslink> noticeCrosslink(const ContactList& contacts, const PictureNotice& notice) {
    if (notice.crosslink.empty()) return nullptr;
    if (auto listed = contacts.getCrosslink(notice.crosslink)) return listed;
    return Crosslink::create(notice.crosslink, orNone(notice.companyName), orNone(notice.companyLogo));
}

}  // namespace

// ---- Sending ---------------------------------------------------------------------

void TovikClient::sendImageMessage(const std::shared_ptr<ImageMessage>& im) {
    // Serves the first send as well as the repeats from the retry loop and from a recipient's
    // "error_resend" receipt. An empty message id marks a first send; a repeat keeps its id, files
    // and history entry and goes on to the upload.
    const auto contact = im ? im->contact() : nullptr;
    if (nameOf(contact).empty()) return;
    if (im->messageGuid().empty()) {
        im->setFlags(IF_THUMBNAIL_SENT);
        // A local id for the time until the thumbnail is uploaded. doUploadThumbnail() then
        // replaces it with the one the server hands out.
        im->setMessageGuid(Server::generateUniqueId());
        im->setDirection(ImageMessage::Outgoing);
        im->setContactName(nameOf(contact));
        if (std::dynamic_pointer_cast<Channel>(contact)) im->setAuthor(ChannelUser::initWithName(username()));
        im->setTimeSent(TimeHelper::getServerSystemTime());
        // IF_OFFLINE lets the retry loop find the picture and is cleared when it is tried again.
        // IF_CREATED_OFFLINE is left standing by that attempt.
        if (!signedIn()) im->updateFlags(IF_OFFLINE | IF_CREATED_OFFLINE);
        unFinishedMessageList_->add(im);
        // The files are named by the message id, so they can be saved only after the id is set.
        // They also let loadPictures() restore the pictures once the memory copies are cleared.
        im->saveImage();
        im->saveThumbnail();
        if (isHistoryAvailable())
            if (const auto history = getHistory()) history->addImageMessageOut(im, isOnline());
    }
    im->updateImageMessageFlags();
    // A repeat from the retry loop arrives with at least one counted attempt, so it adds no
    // further row here.
    if (!im->hasFailed() && im->retries() == 0) addRecentsRow(*im);
    loadPictures(*im);
    // Without a thumbnail there is nothing to upload, now or later, so the picture is given up
    // rather than left to the retry loop.
    if (!im->thumbnailImage()) {
        TLOG_ERROR("[QC+IM] sendImageMessage - Image doesn't exist {}", im->messageGuid());
        sendEvent(ErrorEvent::initWithError(kErrorNoImage));
        giveUpImageMessage(im);
        return;
    }
    if (im->thumbnailData().empty()) im->generateImageData();
    if (signedIn()) {
        // From here the work goes on in completions: the thumbnail upload starts both the notice
        // to the contact and the upload of the full picture.
        doUploadThumbnail(im);
    } else {
        // No request starts while signed out. A new picture waits on the unfinished list under
        // IF_OFFLINE, which retryImageMessage() turns back into a send.
        addRecentsRow(*im);
    }
}

void TovikClient::doUploadThumbnail(const std::shared_ptr<ImageMessage>& im) {
    auto request = std::make_shared<NetworkPictureSend>(shared_from_this(), im, true);
    // The callback holds the request and the record, which keeps both alive until it has run. The
    // hub is held weakly here, so a completion that finds it gone changes nothing.
    request->runAsync([weakHub = weak_from_this(), request, im] {
        const auto hub = weakHub.lock();
        if (!hub) return;
        const auto& list = hub->unFinishedMessageList();
        if (!request->success()) {
            im->updateFlags(IF_THUMBNAIL_UPLOAD_FAILED);
            // Repeating the upload does not help against a bad id, so the count goes to the limit
            // and no timer is started. Other failures go to the retry loop.
            if (request->isErrorBadId()) im->setRetries(kGivenUp);
            else hub->handleMessageRetry();
            im->updateImageMessageFlags();
            return;
        }
        // A thumbnail sent a second time, as after an "error_resend" receipt, ends here. The id
        // from the first upload stays valid, and no second notice or full upload starts from this
        // completion.
        if (im->flags() & IF_THUMBNAIL_UPLOADED) {
            TLOG_ERROR("[QC+IM] onImageUploadThumbnailSuccess: already marked as uploaded ?");
            return;
        }
        const std::string localId = im->messageGuid();
        // The list finds records by id, so this one must leave under its local id before the id
        // changes. It is added again below under the server's id, which later completions and
        // receipts use.
        list->remove(localId, ImageMessage::kType);
        const auto servers = request->mediaServers();
        const std::string guid = request->guid();
        im->setServerAddresses(servers);
        // Setting the new mark and clearing the failure bits is one change, so no other thread can
        // see the picture as both uploaded and failed in between.
        im->updateFlags(IF_THUMBNAIL_UPLOADED, kImageMessageFailureMask);
        im->setLastActivity(now());
        const auto history = hub->getHistory();
        if (servers.empty() || guid.empty()) {
            // Listed again, so that the retry loop reaches it before the next sign-in;
            // nothing usable was uploaded, so the retry sends the thumbnail anew.
            list->add(im);
            // The uploaded mark set above is taken back. If it stayed, the completion of the next
            // attempt would stop at the check for an earlier upload and the picture would never
            // get its server id.
            im->updateFlags(IF_THUMBNAIL_UPLOAD_FAILED, IF_THUMBNAIL_UPLOADED);
            TLOG_ERROR("[QC+IM] onImageUploadThumbnailSuccess: >INVALID RESPONSE< ");
            hub->handleMessageRetry();
            im->updateImageMessageFlags();
            hub->sendEvent(ErrorEvent::initWithError(kErrorInvalidReply, TovikProtocol::uploadImageThumbnail()));
            if (history) history->updateMediaItemDetails(im);
            return;
        }
        // The history still knows the picture by its local id, so the entry has to be fetched
        // before the record takes over the new one.
        const auto entry = history ? history->getMediaMessageUsingGuid(localId) : nullptr;
        if (entry) entry->setImageMessage(im);
        im->setMessageGuid(guid);
        list->add(im);
        // The thumbnail's failed attempts are forgotten, so that the notice and the full upload
        // start with a full set of retries.
        im->setRetries(0);
        addRecentsRow(*im);
        hub->sendEvent(ImageMessageEvent::initWithCommand(TovikProtocol::uploadImageThumbnail(), guid, im->contact()));
        // Without an entry the picture keeps the time it was sent.
        if (const auto stamp = entry ? entry->getTimestamp() : std::nullopt) im->setTimeSent(*stamp);
        // The notice goes out as soon as the thumbnail is up and does not wait for the full
        // picture. It and the upload started below may finish in either order, and both
        // completions allow for that.
        hub->imageMessageNotifyContact(im);
        if (im->isChannel()) {
            const auto contacts = hub->getContactList();
            if (const auto channel = contacts ? contacts->getChannel(nameOf(im->contact())) : nullptr) {
                const bool premod = text::equalsIgnoreCase(channel->imageMessageType(), "premod");
                // In a "premod" channel the picture of a user who cannot moderate is marked as
                // needing review. A moderator's picture there, and a picture in a channel of
                // another type, counts as approved at once.
                im->updateFlags(premod && !channel->canModerate() ? IF_NEEDS_REVIEW : IF_IMAGE_APPROVED);
            }
        }
        hub->doUploadFullImage(im);
        if (history) history->updateMediaItemDetails(im);
        im->updateImageMessageFlags();
    });
}

void TovikClient::doUploadFullImage(const std::shared_ptr<ImageMessage>& im) {
    if (!im || nameOf(im->contact()).empty()) return;
    // The memory copies may have been cleared since the thumbnail went out, for instance before a
    // retry, so they are read back from the files if needed.
    loadPictures(*im);
    if (!im->image()) {
        sendEvent(ErrorEvent::initWithError(kErrorNoRecord));
        return;
    }
    if (im->imageData().empty()) im->generateImageData();
    auto request = std::make_shared<NetworkPictureSend>(shared_from_this(), im, false);
    request->runAsync([weakHub = weak_from_this(), request, im] {
        const auto hub = weakHub.lock();
        if (!hub) return;
        if (request->success()) {
            im->setLastActivity(now());
            // The pictures held in memory go before the mark: a resend that sees the
            // picture uploaded loads them again from their files, where one that came
            // between the two found them cleared under it and gave the picture up.
            im->clearImageData();
            // The notice runs beside the upload: its failure stays for the retry loop.
            im->updateFlags(IF_IMAGE_UPLOADED, kImageMessageFailureMask & ~IF_CLIENT_NOTIFY_FAILED);
            hub->sendEvent(ImageMessageEvent::initWithCommand(TovikProtocol::uploadImage(), im->messageGuid(),
                                                              im->contact()));
            // A channel picture waits for no receipt, so being both uploaded and announced
            // finishes it. If the notice is still open the record stays listed, and the notice's
            // completion removes it. A user's picture stays until its receipt.
            if (im->isChannel() && (im->flags() & IF_CLIENT_NOTIFIED))
                hub->unFinishedMessageList()->remove(im->messageGuid(), ImageMessage::kType);
        } else {
            im->updateFlags(IF_IMAGE_UPLOAD_FAILED);
            // Same rule as for the thumbnail: a bad id ends the retries, other errors are left to
            // the back-off.
            if (request->isErrorBadId()) im->setRetries(kGivenUp);
            else hub->handleMessageRetry();
        }
        im->updateImageMessageFlags();
    });
}

// Tells the contact, user or channel, that a picture is waiting. It is called after the thumbnail
// upload and again by the retry loop while IF_CLIENT_NOTIFY_FAILED is set.
void TovikClient::imageMessageNotifyContact(const std::shared_ptr<ImageMessage>& im) {
    if (!im) {
        sendEvent(ErrorEvent::initWithError(kErrorNoRecord));
        return;
    }
    auto request = std::make_shared<NetworkContactImageMessage>(
        shared_from_this(), ImageMessageCommand{TovikProtocol::image(), im, "", false});
    request->runAsync([weakHub = weak_from_this(), request, guid = im->messageGuid()] {
        const auto hub = weakHub.lock();
        if (!hub) return;
        // The record may have left the list while the request ran, so it is looked up again by id,
        // in the list first and then in the history.
        const auto found = hub->getActiveImageMessage(guid);
        if (request->success()) {
            if (!found) {
                TLOG_INFO("[QC+IM] doImageMessageNotifyContact: Image Message not in our list");
                return;
            }
            found->setLastActivity(now());
            found->updateFlags(0, IF_CLIENT_NOTIFY_FAILED);
            const bool channel = found->isChannel();
            // A channel sends no receipt that would be accepted, so its picture counts as
            // downloaded as soon as the notice is taken. For a user that mark waits for the
            // "received" receipt.
            const int32_t before = found->updateFlags(IF_CLIENT_NOTIFIED | (channel ? IF_CLIENT_DOWNLOADED : 0));
            // The test uses the flags from before the change. If two notices overlap, the first to
            // succeed finds the bit clear and sends the events; the second finds it set and sends
            // none.
            if (before & IF_CLIENT_NOTIFIED) {
                TLOG_INFO("[QC+IM] doImageMessageNotifyContact: already notified {}", guid);
            } else {
                if (channel) hub->unFinishedMessageList()->remove(guid, ImageMessage::kType);
                TLOG_INFO("[QC+IM] doImageMessageNotifyContact: Success Flags {:x}", found->flags());
                hub->sendEvent(ImageMessageEvent::initWithCommand(TovikProtocol::image(), guid, found->contact()));
                hub->sendEvent(TrackerEvent::initWithCategory("usage", "img_out",
                                                              channel ? nameOf(found->contact()) : "", 0, true));
            }
            // A reply without a vid leaves the one the record already has.
            if (const std::string vid = request->vid(); !vid.empty()) found->setVid(vid);
            found->updateImageMessageFlags();
            return;
        }
        // A failure must be handled even when the record is in neither place, so the request's own
        // record stands in.
        const auto im = found ? found : request->im();
        const std::string error = request->errorString();
        // Comes before the other error cases because it may already have taken the record off the
        // list; marking it as failed afterwards would start a retry for a closed picture.
        if (hub->checkAuthorizeError(im, error)) return;
        im->setLastActivity(now());
        // This error and the read-only one below are final, so the picture is given up without a
        // retry. Just this one also tells the user, through a toast.
        if (error == TovikProtocol::errorChannelNoRecipient()) {
            TLOG_ERROR("[QC+IM] doImageMessageNotifyContact: No recipients");
            hub->giveUpImageMessage(im);
            hub->sendEvent(ToastEvent::initWithType(ToastEvent::TT_NO_RECIPIENTS, nameOf(im->contact()), std::string()));
        } else if (error == TovikProtocol::errorChannelReadonly()) {
            TLOG_ERROR("[QC+IM] doImageMessageNotifyContact: Channel read Only error - Failing");
            hub->giveUpImageMessage(im);
        } else if (im->flags() & IF_CLIENT_NOTIFIED) {
            // Sets the mark and tests whether it was there before, in one step. The first failure
            // reports the error, has the user checked and starts the timer. A retry clears the
            // mark before sending, so its failure takes this branch again.
            TLOG_INFO("[QC+IM] doImageMessageNotifyContact: (image) already notified Success");
        } else if (!(im->updateFlags(IF_CLIENT_NOTIFY_FAILED) & IF_CLIENT_NOTIFY_FAILED)) {
            TLOG_INFO("[QC+IM] doImageMessageNotifyContact: (image) failed flags: {:x} retry: {}", im->flags(),
                      im->retries());
            hub->sendEvent(ErrorEvent::initWithErrorAndErrorMessage(kErrorNotifyFailed, nameOf(im->contact())));
            hub->doCheckUser(nameOf(im->contact()));
            im->updateImageMessageFlags();
            hub->handleMessageRetry();
        } else {
            TLOG_ERROR("[QC+IM] doImageMessageNotifyContact: (image) already marked failed for {} {}",
                       nameOf(im->contact()), guid);
            // Reached when the mark was already standing, so there is no second error event or
            // user check. An "invalid request" cannot succeed by repetition and ends the picture.
            if (text::equalsIgnoreCase(error, "invalid request")) hub->giveUpImageMessage(im);
        }
    });
}

// True means the error has been dealt with and the record is closed, so callers must return at
// once and start no retry.
bool TovikClient::checkAuthorizeError(const std::shared_ptr<ImageMessage>& im, const std::string& error) {
    const auto user = im ? std::dynamic_pointer_cast<User>(im->contact()) : nullptr;
    // The cast fails for a channel and for a missing contact, so those errors fall through to the
    // caller's own handling, as do errors in mesh mode.
    if (!user || Version::isMesh() || !text::equalsIgnoreCase(error, TovikProtocol::errorAuthorise())) return false;
    TLOG_ERROR("[QC+IM] isAuthorizeError - {} removed us make him unathorized", nameOf(user));
    removeAuthorization(user);
    // The picture is closed without a retry: it is marked, its data is dropped and it leaves the
    // list, since the contact no longer accepts messages from this user.
    im->updateFlags(IF_NOT_AUTHORIZED);
    im->updateImageMessageFlags();
    im->clearImageData();
    unFinishedMessageList_->remove(im->messageGuid(), ImageMessage::kType);
    return true;
}

// ---- Receiving -------------------------------------------------------------------

void TovikClient::onImageMessageNotifyUser(const std::shared_ptr<TovikConnection>& connection,
                                           const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json) {
    // Takes a picture notice from a user. The signature is checked before anything is answered,
    // the contact and the id before a record is made, and the thumbnail is fetched last.
    if (!parser) return;
    const PictureNotice notice = PictureNotice::fromJson(json);
    std::string sender = parser->username();
    const auto supernode = CurrentSupernode::installed();
    // A notice names another sender when it is delivered for someone. That name is used if this
    // hub is signed out or if the connection's user is the current supernode; otherwise the
    // connection's own user stays the sender.
    const bool onBehalf =
        !notice.onBehalf.empty() &&
        (!signedIn() || (supernode && text::equalsIgnoreCase(sender, supernode->currentUsername())));
    bool verified;
    if (onBehalf) {
        TLOG_INFO("[QC+IM] onImageMessageNotifyUser - Offline ImageMessage from {}", notice.onBehalf);
        sender = notice.onBehalf;
        // The sender taken from the notice did not sign this message, so it is the supernode's
        // signature that has to hold.
        verified = verifySupernodeSignature(*parser);
    } else {
        verified = parser->isContactSignatureValid(false);
    }
    // A notice that fails this test gets no reply. An unknown but verified sender, handled below,
    // is answered with the authorise error.
    if (sender.empty() || !verified) {
        TLOG_ERROR("[QC+IM] onImageMessageNotifyUser - Skipping incoming message (invalid signature or missing "
                   "sender) {}",
                   notice.id);
        return;
    }
    const auto contacts = getContactList();
    const auto user = contacts ? contacts->getContact(sender, ContactTypeUser) : nullptr;
    if (!user) {
        TLOG_ERROR("[QC+IM] onImageMessageNotifyUser - Skipping incoming message {} from unknown {} {}", notice.id,
                   "user", sender);
        // There is no contact to answer, so a temporary user is made from the name just for the
        // reply.
        replyWithMessage(User::initWithName(sender), connection, parser,
                         TovikProtocol::getErrorMessage(TovikProtocol::errorAuthorise()));
        return;
    }
    // The id names the picture's files: only a safe name is taken.
    if (!ImageMessage::isSafeId(notice.id)) {
        TLOG_ERROR("[QC+IM] onImageMessageNotifyUser - Skipping incoming message with an invalid id from {}", sender);
        replyWithMessage(user, connection, parser, TovikProtocol::getErrorMessage(TovikProtocol::errorInvalid()));
        return;
    }
    // The reply precedes the duplicate check, so a sender that repeats a notice still gets a
    // success and can stop repeating it.
    replyWithMessage(user, connection, parser, TovikProtocol::getSuccessMessage());
    auto im = std::make_shared<ImageMessage>(notice.id);
    im->setLastActivity(now());
    notice.applyTo(*im);
    im->setAuthor(ChannelUser::initWithName(""));
    im->setContact(contacts->getUser(sender));
    im->setContactName(sender);
    im->updateFlags(IF_CLIENT_NOTIFICATION);
    // A stored picture from the user the last push named was announced by that push.
    if (onBehalf && text::equalsIgnoreCase(sender, pushNotificationUsername())) im->setFromPushNotification(true);
    // add() refuses an id that is already listed. Stopping here keeps a repeated notice from
    // raising a second event and starting a second download.
    if (!unFinishedMessageList_->add(im)) {
        TLOG_ERROR("[QC+IM] onImageMessageNotifyUser - Ignore duplicate imageMessageNotify");
        return;
    }
    sendEvent(ImageMessageEvent::initWithCommand(TovikProtocol::image(), notice.id, im->contact()));
    // The download looks its record up in the unfinished list, so it must come after the add
    // above.
    downloadImageMessageThumbnail(notice.id);
}

void TovikClient::onImageMessageNotifyChannel(const std::shared_ptr<TovikConnection>& connection,
                                              const std::shared_ptr<ProtocolParser>& parser,
                                              const nlohmann::json& json) {
    // Takes notices from a channel, which serve two purposes: announcing a new picture, perhaps
    // one to be reviewed, and carrying a moderator's verdict on a picture already known.
    if (!parser) return;
    const PictureNotice notice = PictureNotice::fromJson(json);
    const std::string sender = parser->username();
    if (sender.empty() || !parser->isContactSignatureValid(true)) {
        TLOG_ERROR("[QC+IM] onImageMessageNotifyChannel - Skipping incoming message (invalid signature or missing "
                   "sender) {}",
                   notice.id);
        return;
    }
    const auto contacts = getContactList();
    const auto channel = contacts ? contacts->getChannel(sender, true) : nullptr;
    if (!channel) {
        TLOG_ERROR("[QC+IM] onImageMessageNotifyChannel - Skipping incoming message {} from unknown {} {}",
                   notice.id, "user", sender);
        replyWithMessage(User::initWithName(sender), connection, parser,
                         TovikProtocol::getErrorMessage(TovikProtocol::errorAuthorise()));
        return;
    }
    if (!ImageMessage::isSafeId(notice.id)) {
        TLOG_ERROR("[QC+IM] onImageMessageNotifyChannel - Skipping incoming message with an invalid id from {}",
                   sender);
        replyWithMessage(channel, connection, parser, TovikProtocol::getErrorMessage(TovikProtocol::errorInvalid()));
        return;
    }
    // A null author is carried on for now: the mute test below skips it, and the missing author
    // gets its own log entry and return after that.
    const auto author = notice.author.empty()
                            ? nullptr
                            : ChannelUser::initWithName(notice.author, notice.authorFullName, 0, 0,
                                                        noticeCrosslink(*contacts, notice),
                                                        orNone(notice.originalSender));
    auto im = std::make_shared<ImageMessage>(notice.id);
    const auto history = getHistory();
    const auto entry = history ? history->getMediaMessageUsingGuid(notice.id) : nullptr;
    // Starting from the stored flags keeps what is known about the picture when the record is
    // later written over the history entry.
    if (entry) im->setFlags(entry->flags());
    // The channel gets a success although the picture is dropped, so the muting does not show in
    // the reply. No record is listed and nothing is downloaded.
    if ((author && contacts->isUserMuted(author->name())) || !channel->allowImages()) {
        replyWithMessage(channel, connection, parser, TovikProtocol::getSuccessMessage());
        return;
    }
    if (!author) {
        TLOG_ERROR("[QC+IM] onImageMessageNotifyChannel - Image from Channel but missing author {}", json.dump());
        replyWithMessage(channel, connection, parser, TovikProtocol::getSuccessMessage());
        return;
    }
    // One of the two pictures is already here, so nothing is fetched again. The event carries no
    // contact, unlike the one for a new picture.
    if (entry && (entry->flags() & (IF_THUMBNAIL_DOWNLOADED | IF_IMAGE_DOWNLOADED))) {
        replyWithMessage(channel, connection, parser, nlohmann::json{{"status", "success"}, {"d", true}}.dump());
        sendEvent(ImageMessageEvent::initWithCommand(TovikProtocol::reviewedBy(), notice.id, nullptr));
        return;
    }
    replyWithMessage(channel, connection, parser, TovikProtocol::getSuccessMessage());
    im->setReviewedBy(notice.reviewedBy);
    if (notice.review) {
        im->updateFlags(IF_NEEDS_REVIEW);
        // The whole notice is kept because imageMessageReview() refuses a record without it.
        // Clearing it in the other branch therefore also withdraws the possibility to review.
        im->setJsonReviewResponse(json.dump());
    } else {
        im->updateFlags(0, IF_NEEDS_REVIEW);
        im->setJsonReviewResponse("");
    }
    // A verdict counts if it names a reviewer and really contains the approval field. A notice
    // that leaves the field out is thus not mistaken for a rejection.
    if (!notice.reviewedBy.empty() && notice.hasApproved) {
        if (notice.approved) im->updateFlags(IF_IMAGE_APPROVED);
        else im->updateFlags(0, IF_IMAGE_APPROVED);
        // No entry, or one that is not incoming, means there is nothing to download. An incoming
        // picture goes on below with its approval bit updated.
        if (!entry || !entry->isIncoming()) {
            // The verdict on the own picture.
            if (entry) {
                const auto own = entry->imageMessage();
                // These flags began as the entry's own, with just the review and approval bits
                // changed since, so copying them whole loses none of the picture's other marks.
                own->setFlags(im->flags());
                own->setReviewedBy(notice.reviewedBy);
                history->updateMediaItemDetails(own);
            }
            sendEvent(ImageMessageEvent::initWithCommand(TovikProtocol::reviewedBy(), notice.id, nullptr));
            return;
        }
    }
    if ((im->flags() & IF_NEEDS_REVIEW) && !im->reviewedBy().empty())
        TLOG_ERROR("[QC+IM] onImageMessageNotifyChannel - needs review on by reviewedBy present! {}", json.dump());
    im->setLastActivity(now());
    notice.applyTo(*im);
    im->setChannelUser(notice.channelUser);
    im->setSubChannel(notice.subChannel);
    im->setVid(notice.vid);
    im->setAuthor(author);
    im->setContact(contacts->getChannel(sender));
    im->setContactName(sender);
    im->updateFlags(IF_CLIENT_NOTIFICATION);
    if (!unFinishedMessageList_->add(im)) {
        TLOG_ERROR("[QC+IM] onImageMessageNotifyChannel - Ignore duplicate imageMessageNotify");
        // The picture is already being worked on, but this notice may bring a new review state, so
        // the history is updated before the duplicate is dropped.
        if (history) history->updateMediaItemDetails(im);
        sendEvent(ImageMessageEvent::initWithCommand(TovikProtocol::reviewedBy(), notice.id, nullptr));
        return;
    }
    // A non-null entry was read from the history, so the history pointer needs no test of its own
    // here.
    if (entry) history->updateMediaItemDetails(im);
    // The flags copied from the entry may include failures of an earlier attempt. They are cleared
    // before the download starts afresh.
    im->clearErrorFlags();
    sendEvent(ImageMessageEvent::initWithCommand(TovikProtocol::image(), notice.id, im->contact()));
    downloadImageMessageThumbnail(notice.id);
}

std::shared_ptr<ImageMessage> TovikClient::getActiveImageMessage(const std::string& guid) {
    // The listed record comes first because it is the one the running requests and the retry loop
    // work on.
    if (auto im = listed(*this, guid)) return im;
    const auto history = getHistory();
    const auto entry = history ? history->getMediaMessageUsingGuid(guid) : nullptr;
    if (!entry) return nullptr;
    TLOG_INFO("[QC+IM] getActiveImageMessage from history {}", guid);
    // A record found this way is not put on the list, so the retry loop does not see it. A caller
    // that needs retries adds it itself, as onImageReceipt() does.
    return entry->imageMessage();
}

namespace {

// What differs between the thumbnail and the full download.
struct DownloadStep {
    bool thumbnail;
    int32_t doneBit;
    int32_t failedBit;
    // These texts are passed as run-time formats, so the compiler does not check their
    // placeholders. This one and the next take the guid; the last is logged without arguments and
    // must contain no placeholder.
    const char* notListed;
    const char* gone;
    const char* alreadyDone;
};

constexpr DownloadStep kThumbnailStep{
    true,
    IF_THUMBNAIL_DOWNLOADED,
    IF_THUMBNAIL_DOWNLOAD_FAILED,
    "[QC+IM] downloadImageMessageThumbnail: imageMessage is not found {}",
    "[QC+IM] downloadImageThumbnailMessage: im >NOT FOUND< {}",
    "[QC+IM] downloadImageThumbnailMessage - thumbnail is already downloaded ignore error",
};
constexpr DownloadStep kImageStep{
    false,
    IF_IMAGE_DOWNLOADED,
    IF_IMAGE_DOWNLOAD_FAILED,
    "[QC+IM] downloadImageMessage: imageMessage is not found {}",
    "[QC+IM] doDownloadImageMessage: im >NOT FOUND< {}",
    "[QC+IM] doDownloadImageMessage - image is already downloaded ignore error",
};

// The thumbnail arrived: the record, its file, the history entry and the recents row.
void onThumbnailStored(TovikClient& hub, const std::shared_ptr<ImageMessage>& im) {
    // The file is written first, then the history entry is made, because the recents row below
    // needs the entry's id. That id stays empty when there is no history.
    im->saveThumbnail();
    const auto history = hub.getHistory();
    const std::string historyId =
        hub.isHistoryAvailable() && history ? history->addImageMessageIn(im).value_or("") : std::string();
    Recents::addEntry(im->contact(), "", true, im->messageGuid(), authorName(*im), historyId, false);
    hub.sendEvent(ImageMessageEvent::initWithCommand(TovikProtocol::downloadImageThumbnail(), im->messageGuid(),
                                                     im->contact()));
    if (im->fromPushNotification()) {
        // The push already told the user: a quiet notice instead of an alert.
        im->setFromPushNotification(false);
        // The remembered name is used up together with the record's mark, so the next picture from
        // the same user raises a normal alert.
        hub.setPushNotificationUsername("");
        hub.statusBarNotificationEvent(StatusBarPictureMessage, im->contact(), im->messageGuid());
    } else if (const auto alerter = hub.alerter()) {
        alerter->onImageMessageAlert(im->contact(), im->author(), im->messageGuid());
    }
    hub.onPendingMessagesCountChanged();
}

// Both downloads share this path, and the step says which bits and texts apply. The chain for a
// new picture is notice, thumbnail, full picture, receipt, each started by the completion before
// it.
void runDownload(TovikClient& hub, const std::string& guid, const DownloadStep& step) {
    if (guid.empty()) {
        hub.sendEvent(ErrorEvent::initWithError(kErrorNoRecord));
        return;
    }
    const auto im = listed(hub, guid);
    if (!im) {
        TLOG_ERROR(fmt::runtime(step.notListed), guid);
        return;
    }
    auto request = std::make_shared<NetworkPictureDownload>(hub.shared_from_this(), im, step.thumbnail);
    // The step is captured by reference and read after this function has returned. That works
    // because the two steps are constants at namespace scope; a local one would be gone by then.
    request->runAsync([weakHub = hub.weak_from_this(), request, guid, &step] {
        const auto hub = weakHub.lock();
        if (!hub) return;
        // The record can leave the list while the download runs, for example when the user is no
        // longer authorised. The late data is then dropped.
        const auto found = listed(*hub, guid);
        if (!found) {
            TLOG_ERROR(fmt::runtime(step.gone), guid);
            return;
        }
        const std::vector<uint8_t> jpeg = request->success() ? request->takeJpegData() : std::vector<uint8_t>{};
        // Damaged bytes count as a failed download: nothing is stored for them.
        const auto picture = jpeg.empty() ? nullptr : kit::Image::decode(jpeg);
        if (picture) {
            found->setLastActivity(now());
            found->setDirection(ImageMessage::Incoming);
            if (step.thumbnail) {
                // Clears just the thumbnail's own failure. The full picture, the later step,
                // clears the whole failure mask.
                found->updateFlags(IF_THUMBNAIL_DOWNLOADED, IF_THUMBNAIL_DOWNLOAD_FAILED);
                found->setThumbnailData(jpeg);
                found->setThumbnailImage(picture);
                onThumbnailStored(*hub, found);
                found->updateImageMessageFlags();
                // Started last, when the thumbnail is stored and shown, so the user sees something
                // while the larger file is on its way.
                hub->downloadImageMessage(guid);
            } else {
                found->updateFlags(IF_IMAGE_DOWNLOADED, kImageMessageFailureMask);
                found->setImageData(jpeg);
                found->setImage(picture);
                found->saveImage();
                hub->sendEvent(ImageMessageEvent::initWithCommand(TovikProtocol::downloadImage(), guid,
                                                                  found->contact()));
                found->updateImageMessageFlags();
                // A "received" receipt that gets through takes the record off the list. Until then
                // it stays there, so a failed receipt can be repeated.
                hub->imageMessageReceivedNotify(found, "received");
            }
            return;
        }
        // Another request for the same picture has already succeeded, so this failure is not
        // recorded and no retry starts.
        if (found->flags() & step.doneBit) {
            TLOG_INFO(fmt::runtime(step.alreadyDone));
            found->updateImageMessageFlags();
            return;
        }
        found->updateFlags(step.failedBit);
        if (request->isErrorNotFound() || request->isErrorBadId()) {
            if (found->isChannel()) {
                // A channel cannot be asked to send the picture again, so a picture it no longer
                // has is final.
                found->setRetries(kGivenUp);
                found->updateImageMessageFlags();
                return;
            }
            // Downloading again would fail the same way, so the bit goes and the sender is asked
            // to resend. Once that receipt gets through the record leaves the list, and the
            // sender's new notice is not taken for a duplicate.
            found->updateFlags(0, step.failedBit);
            hub->imageMessageReceivedNotify(found, "error_resend");
        }
        hub->handleMessageRetry();
        found->updateImageMessageFlags();
    });
}

}  // namespace

void TovikClient::downloadImageMessageThumbnail(const std::string& guid) { runDownload(*this, guid, kThumbnailStep); }

void TovikClient::downloadImageMessage(const std::string& guid) { runDownload(*this, guid, kImageStep); }

// ---- Receipts, review and removal -----------------------------------------------

void TovikClient::imageMessageReceivedNotify(const std::shared_ptr<ImageMessage>& im, const std::string& status) {
    // Sends a receipt with the given status, "received" or "error_resend", to the picture's
    // sender. Success closes the record in both cases; failure leaves it to the retry loop.
    if (!im) {
        sendEvent(ErrorEvent::initWithError(kErrorNoRecord));
        return;
    }
    auto request = std::make_shared<NetworkContactImageMessage>(
        shared_from_this(), ImageMessageCommand{TovikProtocol::receipt(), im, status, false});
    request->runAsync([weakHub = weak_from_this(), request, guid = im->messageGuid()] {
        const auto hub = weakHub.lock();
        if (!hub) return;
        const auto found = hub->getActiveImageMessage(guid);
        // If the record is in neither the list nor the history, the request's own copy takes the
        // marks, so the steps below need no null test.
        const auto im = found ? found : request->im();
        if (request->success()) {
            im->updateFlags(IF_RECEIPT_SENT, kImageMessageFailureMask);
            im->clearImageData();
            im->updateImageMessageFlags();
            hub->unFinishedMessageList()->remove(guid, ImageMessage::kType);
            return;
        }
        if (hub->checkAuthorizeError(im, request->errorString())) return;
        TLOG_INFO("[QC+IM] doImageMessageReceivedNotify: (receipt) failed flags: {:x} retry: {}", im->flags(),
                  im->retries());
        // Like the failed notice: the old flags tell whether the mark was already there. Just the
        // first failure since the last attempt checks the user and starts the timer.
        if (im->updateFlags(IF_RECEIPT_FAILED) & IF_RECEIPT_FAILED) {
            TLOG_INFO("[QC+IM] doImageMessageReceivedNotify: receipt already marked failed");
            return;
        }
        hub->doCheckUser(nameOf(im->contact()));
        im->updateImageMessageFlags();
        hub->handleMessageRetry();
    });
}

void TovikClient::onImageMessageReceiptNotify(const std::shared_ptr<TovikConnection>& connection,
                                              const std::shared_ptr<ProtocolParser>& parser,
                                              const nlohmann::json& json) {
    const std::string sender = parser ? parser->username() : std::string();
    // A null parser gives an empty sender, so the first test also keeps the second from using a
    // null parser.
    if (sender.empty() || !parser->isContactSignatureValid(false)) return;
    TLOG_INFO("[QC+IM] onImageMessageReceiptNotify sender: {} : {}", sender, json.dump());
    const auto contacts = getContactList();
    std::shared_ptr<Contact> user = contacts ? contacts->getUser(sender) : nullptr;
    // A sender missing from the contact list still gets an answer. Whether the receipt counts is
    // decided later, by comparing names with the picture's recipient.
    if (!user) user = User::initWithName(sender);
    // Sent before the fields are read, so a receipt without an id or a status is acknowledged too
    // and then dropped.
    replyWithMessage(user, connection, parser, TovikProtocol::getSuccessMessage());
    const auto guid = JsonHelper::stringForKey(json, TovikProtocol::identifier());
    const auto status = JsonHelper::stringForKey(json, TovikProtocol::status());
    if (!guid || !status) {
        TLOG_ERROR("[QC+IM] onImageReceiptNotify: missing guid: {} or status: {}", guid.value_or("(null)"),
                   status.value_or("(null)"));
        return;
    }
    onImageReceipt(sender, *guid, *status);
}

// Applies a verified receipt to an outgoing picture: "received" finishes it, "error_resend" sends
// its notice again. Another status just refreshes the activity time and, for a record from the
// history, puts it on the list.
void TovikClient::onImageReceipt(const std::string& sender, const std::string& guid, const std::string& status) {
    auto im = listed(*this, guid);
    bool fromHistory = false;
    if (!im) {
        TLOG_INFO("[QC+IM] onImageMessageReceiptNotify - not in our list, pull from history {}", guid);
        const auto history = getHistory();
        const auto entry = history ? history->getMediaMessageUsingGuid(guid) : nullptr;
        if (!entry) {
            TLOG_INFO("[QC+IM] onImageMessageReceiptNotify - could not locate in history: {}", guid);
            TLOG_ERROR("[QC+IM] onImageReceiptNotify: missing image message guid: {}", guid);
            return;
        }
        im = entry->imageMessage();
        fromHistory = true;
    }
    // Only the picture's recipient speaks for it; anyone else's receipt is ignored.
    if (im->isChannel() || im->direction() != ImageMessage::Outgoing || !Contact::isSameName(sender, nameOf(im->contact()))) {
        TLOG_ERROR("[QC+IM] onImageReceiptNotify: receipt for {} from {}, not its recipient: ignored", guid, sender);
        return;
    }
    // Listed only after the recipient check, so a receipt from somebody else cannot bring an old
    // picture back. The retry loop needs the record on the list to resend its notice.
    if (fromHistory) unFinishedMessageList_->add(im);
    im->setLastActivity(now());
    if (isReceivedStatus(status)) {
        // A repeated receipt finds the mark set and stops here, so the removal is requested once.
        if (im->flags() & IF_CLIENT_DOWNLOADED) {
            TLOG_INFO("[QC+IM] onImageMessageReceiptNotify - already removed {}", guid);
            return;
        }
        // Clearing the failure bits together with setting the mark leaves the retry loop nothing
        // to repeat on a picture the recipient already has.
        im->updateFlags(IF_CLIENT_DOWNLOADED, kImageMessageFailureMask);
        im->clearImageData();
        removeImageMessage(im);
        im->updateImageMessageFlags();
        unFinishedMessageList_->remove(guid, ImageMessage::kType);
    } else if (text::equalsIgnoreCase(status, "error_resend")) {
        TLOG_ERROR("[QC+IM] onImageReceiptNotify: error_resend guid: {}", guid);
        sendImageMessage(im);
        // The thumbnail sent again stops at its mark of being uploaded: the notice
        // the recipient never took goes again through the retry loop.
        im->updateFlags(IF_CLIENT_NOTIFY_FAILED, IF_CLIENT_NOTIFIED);
        handleMessageRetry();
    }
}

void TovikClient::imageMessageReview(const std::string& guid, bool approved) {
    const auto im = getActiveImageMessage(guid);
    // The stored review notice is what makes a picture reviewable. A successful review empties it,
    // so a second one for the same picture ends here with an error event.
    if (!im || im->jsonReviewResponse().empty()) {
        sendEvent(ErrorEvent::initWithError(kErrorNoRecord));
        return;
    }
    auto request = std::make_shared<NetworkContactImageMessage>(
        shared_from_this(), ImageMessageCommand{TovikProtocol::imageReview(), im, "", approved});
    request->runAsync([weakHub = weak_from_this(), request, guid, approved] {
        const auto hub = weakHub.lock();
        if (!hub) return;
        const auto found = hub->getActiveImageMessage(guid);
        const auto im = found ? found : request->im();
        if (!request->success()) {
            if (hub->checkAuthorizeError(im, request->errorString())) return;
            TLOG_INFO("[QC+IM] doImageMessageReview: (reviewedBy) failed flags: {:x} retry: {}", im->flags(),
                      im->retries());
            // The stored notice is left as it was, so the moderator can review again. No failure
            // bit is set, which means the retry loop does not repeat a review.
            hub->sendEvent(ErrorEvent::initWithErrorAndErrorMessage(kErrorReviewFailed, nameOf(im->contact())));
            return;
        }
        if (approved) im->updateFlags(IF_IMAGE_APPROVED);
        else im->updateFlags(0, IF_IMAGE_APPROVED);
        im->setJsonReviewResponse("");
        im->setReviewedBy(hub->username());
        // As with the notice, an empty vid does not overwrite the one on record.
        if (const std::string vid = request->vid(); !vid.empty()) im->setVid(vid);
        if (const auto history = hub->getHistory()) history->updateMediaItemDetails(im);
        hub->sendEvent(ImageMessageEvent::initWithCommand(TovikProtocol::imageReview(), guid, im->contact()));
    });
}

void TovikClient::removeImageMessage(const std::shared_ptr<ImageMessage>& im) {
    if (!im || im->messageGuid().empty()) {
        sendEvent(ErrorEvent::initWithError(kErrorNoRecord));
        return;
    }
    auto request = std::make_shared<NetworkPictureRemove>(shared_from_this(), im);
    // The id and the contact are copied now, because the caller goes on working with the record
    // while the request runs and the event should name the picture as it was.
    request->runAsync([weakHub = weak_from_this(), request, guid = im->messageGuid(), contact = im->contact()] {
        const auto hub = weakHub.lock();
        if (!hub) return;
        if (request->success())
            hub->sendEvent(ImageMessageEvent::initWithCommand(TovikProtocol::removeImage(), guid, contact));
        else
            TLOG_ERROR("[QC+IM] doRemoveImageMessage failed to remove image message");
    });
}

// ---- The incoming rows -----------------------------------------------------------

void addPictureRows(IncomingCommandTable& table) {
    using Variant = IncomingCommandTable::Variant;
    // The command "image" has two rows. The variant marks the one for channels, and the row
    // without a variant below serves pictures from users.
    table.add(
        "image",
        [](TovikClient& hub, const std::shared_ptr<TovikConnection>& connection,
           const std::shared_ptr<ProtocolParser>& parser,
           const nlohmann::json& json) { hub.onImageMessageNotifyChannel(connection, parser, json); },
        Variant::PictureToChannel);
    table.add("image", [](TovikClient& hub, const std::shared_ptr<TovikConnection>& connection,
                          const std::shared_ptr<ProtocolParser>& parser,
                          const nlohmann::json& json) { hub.onImageMessageNotifyUser(connection, parser, json); });
    // This row too carries a variant, which ties the handler to receipts for pictures rather than
    // to the "receipt" command as a whole.
    table.add(
        "receipt",
        [](TovikClient& hub, const std::shared_ptr<TovikConnection>& connection,
           const std::shared_ptr<ProtocolParser>& parser,
           const nlohmann::json& json) { hub.onImageMessageReceiptNotify(connection, parser, json); },
        Variant::ReceiptForPicture);
}

}  // namespace tovik
