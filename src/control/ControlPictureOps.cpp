/*
 * Registers the two picture requests of the control, one that sends a picture file to a contact
 * and one that passes on a moderator's verdict. Each handler checks its fields first and answers
 * the first problem it meets, so the hub is asked to act only on a complete request. Both are
 * wrapped by signedInOnly, which refuses them before their fields are read while the hub is signed
 * out.
 */
#include "control/ControlPictureOps.h"

#include "contacts/ContactList.h"
#include "control/ControlSessionOps.h"
#include "hub/TovikClient.h"
#include "kit/graphics/Image.h"
#include "media/ImageMessage.h"

namespace tovik {

namespace {

using Reader = ControlLineReader;
using Reply = std::shared_ptr<ControlReply>;

void sendPicture(TovikClient& hub, const nlohmann::json& request, const Reply& reply) {
    const auto user = Reader::text(request, "user");
    const auto channel = Reader::text(request, "channel");
    const auto file = Reader::text(request, "file");
    // Equal has_value results mean that both names or neither were given, so one test refuses both
    // cases.
    if (user.has_value() == channel.has_value()) return reply->fail("name either a \"user\" or a \"channel\"");
    if (!file || file->empty()) return reply->fail("\"file\" must name a picture file");
    const auto contacts = hub.getContactList();
    const auto contact = !contacts ? nullptr
                         : user    ? std::static_pointer_cast<Contact>(contacts->getUser(*user))
                                   : std::static_pointer_cast<Contact>(contacts->getChannel(*channel));
    if (!contact) return reply->fail("no such contact in the list");
    kit::Image::DecodeFailure failure;
    const auto picture = kit::Image::fromFile(*file, 1.0, &failure);
    if (!picture) return reply->fail("\"file\" is " + failure.text());
    auto im = std::make_shared<ImageMessage>(picture, "library");
    im->setContact(contact);
    im->generateImageData();
    // Both buffers are checked after generateImageData and before the hand-over, so a picture that
    // yields no thumbnail or no image data is answered as an error and never sent.
    if (im->thumbnailData().empty() || im->imageData().empty()) return reply->fail("the picture could not be encoded");
    hub.sendImageMessage(im);
    // Success means only that the message was handed to the hub; the guid lets the caller match
    // later events to it.
    reply->succeed({{"picture", im->messageGuid()}});
}

void review(TovikClient& hub, const nlohmann::json& request, const Reply& reply) {
    const auto id = Reader::text(request, "picture");
    const auto approve = Reader::flag(request, "approve");
    if (!id || id->empty())
        return reply->fail("\"picture\" must name a picture (\"id\" is the request's own, given back in its reply)");
    // This tests whether a value was given, not the value itself: "approve" false passes and
    // reaches the hub as a rejection.
    if (!approve) return reply->fail("\"approve\" must be true or false");
    hub.imageMessageReview(*id, *approve);
    reply->succeed();
}

}  // namespace

void addPictureOps(ControlLineReader& reader, const std::shared_ptr<TovikClient>& hub) {
    reader.addOp("picture",
                 signedInOnly(hub, [hub](const auto& request, const auto& reply) { sendPicture(*hub, request, reply); }));
    reader.addOp("review",
                 signedInOnly(hub, [hub](const auto& request, const auto& reply) { review(*hub, request, reply); }));
}

}  // namespace tovik
