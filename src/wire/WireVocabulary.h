#pragma once

#include "foundation/ServerKeys.h"

// The wire vocabulary: every command name, JSON key, fixed value and error text of
// the protocol, one row per TovikProtocol class operation, in declaration order.
// X(operation, text) is expanded once for the declarations and once for the
// definitions, so each text is written here and nowhere else (the keys that
// Constants reads come from ServerKeys). Several operations share a text; each is
// named after its use.
#define TOVIK_WIRE_VOCABULARY(X) \
    /* Envelope, replies and lookups */ \
    X(command, "command") \
    X(bulkCommand, "bulk_command") \
    X(commands, "commands") \
    X(commandStatus, "status") \
    X(commandSuccess, "success") \
    X(commandError, "error") \
    X(findNearest, "find_nearest") \
    X(location, "location") \
    X(locations, "locations") \
    X(findChannel, "find_channel") \
    X(findNode, "find_node") \
    X(statusUpdate, "status_update") \
    X(connectionUnreliable, "connection_unreliable") \
    /* Subscription and presence */ \
    X(userName, "username") \
    X(name, "name") \
    X(channelName, "name") \
    X(status, "status") \
    X(upToDate, "up to date") \
    X(to, "to") \
    X(offlineGet, "offline_get") \
    X(onBehalf, "on_behalf") \
    X(enableOffline, "enable_offline") \
    X(timestamp, "timestamp") \
    X(live, "live") \
    X(redirectTo, "redirect_to") \
    X(subscribe, "subscribe") \
    X(unsubscribe, "unsubscribe") \
    X(reconnect, "reconnect") \
    X(partialUnsubscribe, "part_unsubscribe") \
    X(publicKeyGet, "get_public_key") \
    X(statusMessage, "status_message") \
    /* Voice messages, sleep and wake */ \
    X(messageBegin, "message") \
    X(messageEnd, "end_message") \
    X(messageSetup, "message_setup") \
    X(messagePause, "message_pause") \
    X(messageCancel, "message_cancel") \
    X(messageKeepAlive, "message_ka") \
    X(sleep, "sleep") \
    X(wake, "wake") \
    X(standby, "standby") \
    X(checkUser, "check_user") \
    X(getSubscribers, "get_subscribers") \
    X(getSubscribersEx, "get_subscribers_ex") \
    X(channelBlock, "channel_block") \
    X(channelUnblock, "channel_unblock") \
    X(channelUpdateInfo, "channel_update_info") \
    X(subscribers, "subscribers") \
    X(subscribersOffline, "subscribers_offline") \
    /* Message, status and subscription fields */ \
    X(messageId, "message_id") \
    X(codecHeader, "codec_header") \
    X(messageChannel, "channel") \
    X(messageAuthor, "author") \
    X(platform, "platform") \
    X(online, "online") \
    X(offline, "offline") \
    X(away, "away") \
    X(busy, "busy") \
    X(headphones, "headphones") \
    X(keepExisting, "keep_existing") \
    X(finalPart, "final_part") \
    X(timeout, "timeout") \
    X(udpTimeout, "udp_timeout") \
    X(connectionCookie, "connection_cookie") \
    X(lastCid, "lcid") \
    X(users, "users") \
    X(items, "items") \
    X(channels, "channels") \
    X(awaitingAuthorization, "awaiting_auth") \
    X(ignoreList, "ignore_list") \
    X(usersCount, "users_count") \
    X(usersOnline, "users_online") \
    X(usersReadonly, "users_readonly") \
    X(usersOffline, "users_offline") \
    X(authorize, "authorize") \
    X(publicKey, "public_key") \
    X(messageKey, "key") \
    X(duration, "duration") \
    X(codec, "codec") \
    X(codecSpeex, "speex") \
    X(codecAmr, "amr") \
    X(codecOpus, "opus") \
    X(connectionRank, "cr") \
    X(readOnly, "read_only") \
    X(statusOnly, "status_only") \
    /* Error texts */ \
    X(errorCodec, "unsupported codec") \
    X(errorInvalid, "invalid") \
    X(errorDisabled, "disabled") \
    X(errorBusy, "busy") \
    X(errorAuthorise, "authorise") \
    X(errorInvalidUsername, "invalid username") \
    X(errorInvalidPassword, "invalid password") \
    X(errorChannelBusy, "channel busy") \
    X(errorChannelReadonly, "channel_readonly") \
    X(errorChannelFull, "channel full") \
    X(errorChannelBlocked, "blocked") \
    X(errorChannelKicked, "kicked") \
    X(errorChannelWoodpecker, "woodpecker prohibited") \
    X(errorChannelNoRecipient, "no recipient") \
    X(errorEmptyMessage, "empty message") \
    X(errorChannelClosed, "channel_closed") \
    X(errorEmailRequired, "no email") \
    X(errorPhoneRequired, "no phone") \
    X(errorUnknown, "unknown") \
    X(errorUnableToVerify, "unable to verify") \
    /* The request engine's own failure texts */ \
    X(errorConnect, "connect error") \
    X(errorSend, "send error") \
    X(errorRead, "read error") \
    /* Platform words */ \
    X(platformDesktop, "desktop") \
    X(platformMobile, "mobile") \
    X(platformWindows, "windows") \
    X(platformBlackberry, "blackberry") \
    X(platformAndroid, "android") \
    X(platformIos, "ios") \
    X(platformRadioGw, "radio gateway") \
    /* Push registration and notification keys */ \
    X(apnToken, "apn_token") \
    X(apnVoipToken, "apn_voip_token") \
    X(apnPaid, "apn_paid") \
    X(apnMessage, "apn_message") \
    X(apnImageMessage, "apn_image_message") \
    X(apnLocationMessage, "apn_location_message") \
    X(apnLocationMessageDefault, "apn_location_message_default") \
    /* Alerts, moderation and account fields */ \
    X(callAlert, "alert") \
    X(message, "message") \
    X(addModerator, "add_moderator") \
    X(removeModerator, "remove_moderator") \
    X(blocked, "blocked") \
    X(unblocked, "unblocked") \
    X(getBlocked, "get_blocked") \
    X(blockUpdate, "block_update") \
    X(platformType, "mobile") \
    X(platformName, "ios") \
    X(channelInvite, "channel_invite") \
    X(passwordHash, "ph") \
    X(language, "language") \
    X(deviceId, "did") \
    X(contactInvitationResponse, "contact_invitation_response") \
    X(email, "email") \
    X(phone, "phone") \
    X(phoneVerified, "phone_verified") \
    /* Location fields */ \
    X(locationId, "id") \
    X(latitude, "latitude") \
    X(longitude, "longitude") \
    X(reverseGeocodedLocation, "rgl") \
    X(accuracy, "acc") \
    X(historyAccuracy, "accuracy") \
    X(isLocation, "isLocation") \
    X(geotrackerAccuracy, "accuracy") \
    X(sendLocation, "send_location") \
    /* Profile requests */ \
    X(updateProfile, "update_profile") \
    X(getMetadata, "get_metadata") \
    X(channelCheckPath, "channel_check_path") \
    X(path, "path") \
    X(profile, "profile") \
    X(profileTimeStamp, "profile_ts") \
    /* Channel roles, sub-channels and options */ \
    X(addTrusted, "add_trusted") \
    X(removeTrusted, "remove_trusted") \
    X(getTrusted, "get_trusted") \
    X(isFor, "for") \
    X(subchannel, "subchannel") \
    X(subchannelTypeAdmin, "admin") \
    X(subchannelTypeMute, "mute") \
    X(channelSetOptions, "channel_set_options") \
    X(channelProtected, "channel_protected") \
    X(channelBroadcast, "channel_readonly") \
    X(passwordHashLong, "passhash") \
    /* Local channels, contact requests and intros */ \
    X(setLocation, "set_location") \
    X(identifier, "id") \
    X(coordinates, "coordinates") \
    X(radius, "radius") \
    X(limit, "limit") \
    X(followOwner, "follow_owner") \
    X(title, "title") \
    X(topic, "topic") \
    X(topics, "topics") \
    X(conversation, "conversation") \
    X(distance, "distance") \
    X(user, "user") \
    X(type, "type") \
    X(push, "push") \
    X(action, "action") \
    X(localUpdate, "local_update") \
    X(localRemove, "local_remove") \
    X(loc, "loc") \
    X(ts, "ts") \
    X(allowMapping, "allow_mapping") \
    X(errorPenalty, "penalty") \
    X(reportAction, "report_action") \
    X(alertId, "id") \
    X(version, "v") \
    X(addContact, "add_contact") \
    X(countUsers, "count_users") \
    X(radiusNotify, "rn") \
    X(radiusConnect, "rc") \
    X(topicName, "n") \
    X(localSubscribe, "local_subscribe") \
    X(getLocalUsers, "get_local_users") \
    X(errorText, "strerror") \
    X(blockUser, "block_user") \
    X(unblockUser, "unblock_user") \
    X(addLocalContact, "add_contact") \
    X(locationUpdate, "location_update") \
    X(radiusDisconnect, "radius_disconnect") \
    X(localKillSwitch, "lks") \
    X(localUserCount, "localUserCount") \
    X(declineContact, "decline_contact") \
    X(localStatusUpdate, "localStatusUpdate") \
    X(playIntro, "play_intro") \
    X(isIntro, "is_intro") \
    /* Pictures, receipts, UDP switches and picture review */ \
    X(plus, "plus") \
    X(images, "images") \
    X(imageTimestamp, "ti") \
    X(uploadImageThumbnail, "upload_image_thumb") \
    X(uploadImage, "upload_image") \
    X(removeImage, "remove_image") \
    X(downloadImageThumbnail, "download_image_thumb") \
    X(downloadImage, "download_image") \
    X(server, "server") \
    X(image, "image") \
    X(receipt, "receipt") \
    X(disableUDP, "disable_udp") \
    X(enableUDP, "enable_udp") \
    X(messageCancelAll, "message_cancel_all") \
    X(review, "review") \
    X(reviewedBy, "reviewed_by") \
    X(approved, "approved") \
    X(imageReview, "image_review") \
    /* Contact list edits and list names */ \
    X(removeChannel, "remove_channel") \
    X(removeContact, "remove_contact") \
    X(blockContact, "block_contact") \
    X(unBlockContact, "unblock_contact") \
    X(renameContact, "rename_contact") \
    X(removeContactAuth, "remove_contact_auth") \
    X(channelConnect, "channel_connect") \
    X(channelDisconnect, "channel_disconnect") \
    X(rollback, "rollback") \
    X(channel, "channel") \
    X(contactListTimestamp, "clts") \
    X(editBuddyList, "edit_buddy_list") \
    X(item, "item") \
    X(root, "root") \
    X(blockedChannelsList, "blocked_channels_list") \
    X(outgoingChannelInviteList, "outgoing_channel_invite_list") \
    X(outgoingContactInviteList, "outgoing_contact_invite_list") \
    X(incomingContactInviteList, "incoming_contact_invite_list") \
    X(mutedList, "muted_list") \
    X(value, "value") \
    X(editMutedList, "edit_muted_list") \
    X(mute, "mute") \
    X(unMute, "unmute") \
    X(fullname, "full_name") \
    X(passwordOnlyHash, "passwordOnlyHash") \
    X(incomingChannelInviteList, "invite_list") \
    X(buddyList, "buddy_list") \
    X(contactList, "contact_list") \
    X(code, "code") \
    X(picture, "picture") \
    X(pictureThumbnail, "picture_thumb") \
    X(connected, "connected") \
    X(editList, "edit_list") \
    X(add, "add") \
    X(remove, "rem") \
    X(kicked, "kicked") \
    X(releaseTime, "release") \
    X(channelMute, "channel_mute") \
    X(channelUnMute, "channel_unmute") \
    X(channelKick, "channel_kick") \
    X(muted, "muted") \
    /* Channel and profile fields */ \
    X(mediaKey, "mkey") \
    X(tags, "tags") \
    X(categories, "categories") \
    X(explicitkey, "explicit") \
    X(has_password, "has_password") \
    X(promote, "promote") \
    X(require_verified_email, "require_verified_email") \
    X(require_verified_phone, "require_verified_phone") \
    X(img, "img") \
    X(about, "about") \
    X(website, "website") \
    X(key, "key") \
    X(voice, "voice") \
    X(hide_picture, "hide_picture") \
    X(languages, "languages") \
    X(created, "created") \
    X(description, "description") \
    X(link, "link") \
    X(channel_description, "channel_description") \
    X(messages, "messages") \
    X(displayName, "displayName") \
    X(imageType, "imageType") \
    X(contactDataList, "contactDataList") \
    X(uid, "uid") \
    /* Features, votes, admins and picture content type */ \
    X(received, "received") \
    X(serverFeatures, "sf") \
    X(featureFlags, "f") \
    X(featureOffFlags, "foff") \
    X(sendTimeStamp, "sts") \
    X(ip, "ip") \
    X(altLocation, "alt_location") \
    X(errorInvalidSignature, "invalid signature") \
    X(invite, "invite") \
    X(vid, "vid") \
    X(vote, "vote") \
    X(updateVotes, "update_votes") \
    X(like, "like") \
    X(unlike, "unlike") \
    X(removeVote, "remove") \
    X(votes, "votes") \
    X(ki, "ki") \
    X(admin, "admin") \
    X(addAdmin, "add_admin") \
    X(removeAdmin, "remove_admin") \
    X(contentTypeJpeg, "image/jpeg") \
    /* Delivery status and message kinds */ \
    X(tls, "tls") \
    X(errorLostPackets, "lost packets") \
    X(size, "size") \
    X(eid, "eid") \
    X(timeStamp, "timestamp") \
    X(alert, "alert") \
    X(audio, "audio") \
    X(for0, "for") \
    X(statusErrorFatal, "error_fatal") \
    X(statusReceived, "received") \
    X(errorStatusResend, "error_resend") \
    X(statusViewed, "viewed") \
    X(errorInboxFull, "inbox full") \
    /* Reputation */ \
    X(rep, "rep") \
    X(rank, "rank") \
    X(sixMonths, "six_months") \
    X(chart, "chart") \
    X(rank6m, "rank6m") \
    X(rep6m, "rep6m") \
    X(data, "data") \
    /* Supernode names, channel settings, channel alerts, connection flags and remote actions */ \
    X(snPrefix, "vozudove") \
    X(perPage, "per_page") \
    X(bad, "bad") \
    X(channelsSettings, "channels_settings") \
    X(settings, "settings") \
    X(manager, "manager") \
    X(noDisconnect, "no_disconnect") \
    X(listenOnly, "listen_only") \
    X(allowAlerts, "allow_alerts") \
    X(anId, "id") \
    X(level, "level") \
    X(recipients, "recipients") \
    X(channelAlert, "channel_alert") \
    X(channelAlerts, "channel_alerts") \
    X(setChannelAlert, "set_channel_alert") \
    X(getChannelAlert, "get_channel_alert") \
    X(decline, "decline") \
    X(adminInterruptTime, "admin_interrupt_time") \
    X(userInterruptTime, "user_interrupt_time") \
    X(deletePicture, "delete_picture") \
    X(deleteVoice, "delete_voice") \
    X(login, ServerKeys::login) \
    X(alwaysOn, "always_on") \
    X(disconnected, "disconnected") \
    X(listHash, "listhash") \
    X(actionGetLog, "get_log") \
    X(actionOpen, "open") \
    X(actionOpenTarget, "target") \
    X(actionOpenTalk, "talk") \
    X(actionOpenContact, "contact") \
    X(actionOpenIsChannel, "is_channel") \
    X(actionUpdateFeatureFlags, "update_feature_flags") \
    /* Crosslinks, company profile and compact channel-user fields */ \
    X(crosslink, "crosslink") \
    X(crosslinks, "crosslinks") \
    X(jobTitle, "job_title") \
    X(fullName, "full_name") \
    X(companyLogo, "company_logo") \
    X(companyName, "company_name") \
    X(params, "params") \
    X(network, ServerKeys::network) \
    X(sharedWith, "shared_with") \
    X(companyProfile, "company_profile") \
    X(authorFullName, "author_full_name") \
    X(clientSettings, "client_settings") \
    X(originalSender, "original_sender") \
    X(channelUserRoles, "r") \
    X(channelUserCount, "u") \
    X(channelUserName, "n") \
    X(channelCrosslink, "c") \
    /* Group conversations */ \
    X(createConversation, "create_conversation") \
    X(conversationInvite, "conversation_invite") \
    X(invitedBy, "invited_by") \
    X(invitedOn, "invited_on") \
    X(conversationId, "id") \
    X(conversationName, "conversation_name") \
    X(participants, "participants") \
    X(addToConversation, "add_to_conversation") \
    X(renameConversation, "rename_conversation") \
    X(leaveConversation, "leave_conversation") \
    X(conversationUpdate, "conversation_update") \
    X(newUsers, "new_users") \
    X(usersLeft, "users_left") \
    X(renamedBy, "renamed_by") \
    X(conversations, "conversations") \
    X(conversationsTimestamp, "cts") \
    X(getConversationList, "get_conversation_list") \
    X(removed, "removed") \
    X(noReputation, "no_rep") \
    /* Location reports */ \
    X(updateLocation, "update_location") \
    X(altitude, "altitude") \
    X(speed, "speed") \
    X(heading, "heading") \
    X(batteryLevel, "batteryLevel") \
    X(chargingStatus, "chargingStatus") \
    X(signalStrength, "signalStrength") \
    X(createTime, "createTime") \
    X(rtt, "rtt") \
    /* Image message fields and lookup errors */ \
    X(imageMessage, "image_message") \
    X(imageSource, "s") \
    X(imageHeight, "h") \
    X(imageWidth, "w") \
    X(thumbnailSize, "tl") \
    X(imageSize, "il") \
    X(timeAquired, "tts") \
    X(contentType, "ct") \
    X(notFound, "not found") \
    X(badId, "bad id") \
    /* Phone verification, server kinds, accounts, history and notification fields */ \
    X(verifyPhone, "verify_phone") \
    X(contentTypeAudioSpeex, "audio/speex") \
    X(available, "available") \
    X(loginServer, ServerKeys::loginServer) \
    X(profileServer, ServerKeys::profileServer) \
    X(contentServer, ServerKeys::contentServer) \
    X(webServer, ServerKeys::webServer) \
    X(trendingServer, ServerKeys::trendingServer) \
    X(channelSearchServer, ServerKeys::channelSearchServer) \
    X(update, ServerKeys::update) \
    X(domain, ServerKeys::domain) \
    X(httpGet, "GET") \
    X(apnDevelopment, "apn_development") \
    X(details, "details") \
    X(subscribersReadonly, "subscribers_readonly") \
    X(wait, "wait") \
    X(altServer, "alt_server") \
    X(removeAccount, "remove_account") \
    X(mediaGuid, "media_guid") \
    X(historyEnabled, "historyEnabled") \
    X(incoming, "incoming") \
    X(historyId, "history_id") \
    X(recentsList, "recents_list") \
    X(date, "date") \
    X(supernodeFeatureFlags, "sf") \
    X(contentTypeJsonPlus, "j+") \
    X(offset, "offset") \
    X(alertMessage, "alertmessage") \
    X(locationMessage, "locationmessage") \
    X(background, "background") \
    X(messageGuid, "messageGuid") \
    X(serverId, "serverId") \
    X(lang, "lang") \
    /* Profile store and channel profile values */ \
    X(contactname, "contactname") \
    X(profileList, "profile_list") \
    X(verifiedPhoneNever, "never") \
    X(imageTypeAdmin, "admin") \
    X(imageTypeOpen, "open") \
    X(imageTypePremod, "premod") \
    X(channelTypeOpen, "open") \
    X(channelTypeBroadcast, "broadcast") \
    X(channelTypeProtected, "protected") \
    X(channelTypeProtectedPlus, "protected+")
