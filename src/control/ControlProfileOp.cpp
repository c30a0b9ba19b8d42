/*
 * Answers a request for a user's profile from the local profile list, optionally asking the hub to
 * fetch it anew first. The reply does not wait for that fetch, so a caller who wants the fresh
 * data asks again once the profile event has come.
 */
#include "control/ControlSessionOps.h"

#include "contacts/Contact.h"
#include "contacts/ProfileList.h"
#include "contacts/UserProfile.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"

namespace tovik {

namespace {

nlohmann::ordered_json profileJson(const UserProfile& profile) {
    return {{"name", profile.contactName()},        {"fullName", profile.userFullName()},
            {"location", profile.location()},       {"website", profile.website()},
            {"about", profile.about()},             {"pictureUrl", profile.pictureUrl()},
            {"thumbnailUrl", profile.pictureThumbnailUrl()}, {"voiceUrl", profile.voiceUrl()}};
}

}  // namespace

void addProfileOp(ControlLineReader& reader, const std::shared_ptr<TovikClient>& hub) {
    reader.addOp("profile", signedInOnly(hub, [hub](const nlohmann::json& request,
                                                    const std::shared_ptr<ControlReply>& reply) {
        const auto name = ControlLineReader::text(request, "user");
        if (!name || name->empty()) return reply->fail("\"user\" must be a text, not empty");
        // A "fetch" that is present but yields no flag is refused here; a missing one passes and
        // counts as false below.
        if (request.contains("fetch") && !ControlLineReader::flag(request, "fetch"))
            return reply->fail("\"fetch\" must be true or false");
        const auto profiles = Tovik::getProfileList();
        if (ControlLineReader::flag(request, "fetch").value_or(false)) {
            // A name asked for once is not asked for again until its mark is gone.
            profiles->removeRequestedProfile(*name, ContactTypeUser);
            hub->getUserProfileMetaData(*name);
        }
        // Read right after any fetch was started, so the reply carries what is stored at this
        // moment, possibly the older profile.
        const auto profile = profiles->getUserProfile(*name);
        // A default-constructed JSON value is null, so "profile" is present in the reply even when
        // nothing is stored.
        reply->succeed({{"profile", profile ? profileJson(*profile) : nlohmann::ordered_json()}});
    }));
}

}  // namespace tovik
