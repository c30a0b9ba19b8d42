// Writes the seed inputs of the fuzz targets, each made by the code that writes
// such input in the client: a saved store and configuration, a contact list and
// conversations written by their writers, profiles, a theme file and archive,
// pictures encoded by kit::Image, and the fixed packets.
// Usage: write_fuzz_seeds <fixtures folder>; seeds go to <area>/corpus/<target>/.
#include "FuzzSupport.h"

#include "config/ThemeEntry.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/ProfileList.h"
#include "contacts/User.h"
#include "foundation/JsonHelper.h"
#include "kit/audio/AiffFile.h"
#include "kit/audio/WavFile.h"
#include "kit/bundle/Bundle.h"
#include "kit/camera/QrCode.h"
#include "kit/clock/Clock.h"
#include "kit/graphics/Image.h"
#include "kit/storage/AtomicFile.h"
#include "kit/storage/KeyValueStore.h"
#include "kit/storage/PropertyList.h"
#include "kit/watch/WatchSession.h"
#include "wire/TovikProtocol.h"

#include <minizip/zip.h>
#include <plist/plist.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace tovik;
using nlohmann::json;
namespace fs = std::filesystem;

// Set by main from the command line before any seed is written; writeSeed builds its paths on it.
fs::path fixtures;

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The area "kit", target "property_list" and name "xml-store" give
// <fixtures>/kit/corpus/property_list/xml-store. Folders that already exist are fine, and the same
// three names lead to the same file on each run, so a name must be unique within its target.
void writeSeed(const std::string& area, const std::string& target, const std::string& name,
               const std::vector<uint8_t>& bytes) {
    const fs::path folder = fixtures / area / "corpus" / target;
    fs::create_directories(folder);
    tovik::fuzz::writeFile(folder / name, bytes.data(), bytes.size());
}

// The value must have a JSON text, as the optional is dereferenced directly.
std::string jsonText(const json& value) { return *JsonHelper::JSONRepresentation(value); }

// The binary property list of an XML one.
std::vector<uint8_t> binaryPlist(const std::vector<uint8_t>& xml) {
    // The library allocates both the tree and the output buffer, and both belong to this function
    // until they are released below.
    plist_t root = nullptr;
    plist_from_xml(reinterpret_cast<const char*>(xml.data()), static_cast<uint32_t>(xml.size()), &root);
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    // Copies the bytes out, because the buffer is freed on the next line. It goes back through the
    // library's own function, which matches the way it was allocated.
    std::vector<uint8_t> binary(bytes, bytes + length);
    plist_to_bin_free(bytes);
    plist_free(root);
    return binary;
}

// Makes the same store in both property list forms: the file as the store wrote it, and that file
// converted to binary.
void writeStoreSeeds() {
    const fs::path file = tovik::fuzz::dataFolderPath() / "seed-store.plist";
    kit::storage::KeyValueStore store(file, 0600);
    // The configuration is stored as JSON text, a single string in the list, while the contacts
    // below are stored as a tree. The seed so holds both shapes.
    store.setObject("config", jsonText(json{{"configVersion", 3}, {"username", "ann"}}));
    // Mixes the kinds of value a property list can hold: text, a fraction, a boolean, a positive
    // and a negative integer, and raw bytes that include 0x00 and 0xFF.
    store.setObject("ann.contacts", json{{"name", "ann"},
                                         {"since", 1700000000.5},
                                         {"flags", json::array({true, 7, -3})},
                                         {"token", json::binary({0x00, 0xFF, 0x10})}});
    // Has to come before the read below, which takes the file from disk and not the values in
    // memory.
    store.synchronize();
    const auto xml = *kit::storage::readWholeFile(file);
    writeSeed("kit", "property_list", "xml-store", xml);
    writeSeed("kit", "property_list", "binary-store", binaryPlist(xml));
}

void writeConfigSeeds() {
    auto& config = *TovikConfig::get();
    // Taken before the setters below run, as they change the same shared instance and the seed
    // would no longer show the defaults.
    writeSeed("config", "stored_config", "defaults", bytesOf(jsonText(*config.getConfig())));
    config.setMicrophoneGain(0.5f);
    config.setAlertsVolume(80);
    writeSeed("config", "stored_config", "changed",
              bytesOf(jsonText(json{{"configVersion", 1},
                                    {"MicrophoneGain", 0.5},
                                    {"alertsVolume", 80},
                                    {"otherLocationCoordinates", {{"latitude", 48.2}, {"longitude", 16.4}}},
                                    {"ann_connectedChannels", json::array({"news"})}})));
}

void writeJsonSeeds() {
    // This seed depends on the bundle: without the resource it is left out and the others are
    // still written.
    if (auto path = kit::Bundle::resourcePath("deployment", "json"))
        writeSeed("foundation", "json_helper", "deployment", *kit::storage::readWholeFile(*path));
    // Gives mutation a start near the edge cases of the readers: a server listed twice, a port as
    // text, a negative one, a fractional one, 70000, which is above the highest port 65535, and a
    // set whose elements differ in type.
    writeSeed("foundation", "json_helper", "servers",
              bytesOf(jsonText(json{{"servers", json::array({"127.0.0.1:8080", "example.org:443", "127.0.0.1:8080"})},
                                    {"ports", json::array({80, "443", -1, 70000, 1.5})},
                                    {"flag", true},
                                    {"set", json::array({"a", 1, false})}})));
    // The root is an array here, where the other seeds hold an object, and its elements are of two
    // kinds.
    writeSeed("foundation", "json_helper", "array", bytesOf(jsonText(json::array({json{{"k", "v"}}, 2}))));
}

// Puts at least one entry into each part of the list that is set here: users, a channel, the
// ignored, muted and blocked names, invitations in both directions and a conversation. The time
// stamps are constants, so they do not vary from run to run.
std::shared_ptr<ContactList> sampleContactList() {
    auto list = std::make_shared<ContactList>();
    auto ann = User::initWithName(std::string("ann"), std::string("Ann Smith"));
    ann->setLatitude(48.2f);
    list->add(ann);
    auto bob = User::initWithName(std::string("bob"));
    bob->setAuthorized(false);
    list->add(bob);
    list->add(Channel::initWithName(std::string("news"), true, false));
    list->addIgnore("troll");
    list->addMuted("noisy");
    list->addBlockedChannel("spam");
    // The two channel invitations fill opposite optional arguments: this one gives "ann" and
    // leaves the next two out, the outgoing one leaves that place empty and gives "hash" and
    // "bob". Between them each is seen both present and absent. The contact invitations do the
    // same with "carl".
    list->addIncomingChannelInvite(ChannelInvitation::initWithChannel("club", "ann", std::nullopt, std::nullopt,
                                                                      1700000000));
    list->addOutgoingChannelInvite(ChannelInvitation::initWithChannel("news", std::nullopt, "hash", "bob",
                                                                      1700000000));
    list->addIncomingContactInvite(ContactInvitation::initWithCode("code1", 1700000000, "carl"));
    list->addOutgoingContactInvite(ContactInvitation::initWithCode("code2", 1700000000));
    list->setTimeStamp(1700000000);
    list->addConversation(Conversation::initWithId("c##1", "Trip", Conversation::Names{"ann", "bob"}, 2, "ann", 5),
                          9);
    return list;
}

// The contact list target's first byte: bit 0 the enterprise edition, bit 1 a sign-in reply.
std::vector<uint8_t> flagged(uint8_t flags, const std::string& text) {
    // The flag byte comes first and the JSON text starts at the second byte. Flags of 3 set both
    // bits and so mean a sign-in reply read by the enterprise edition.
    std::vector<uint8_t> bytes{flags};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// Derives the contact list seeds from one sample list: as stored, wrapped in a sign-in reply, and
// extended with enterprise fields in both of these forms.
void writeContactSeeds() {
    auto list = sampleContactList();
    const json stored = list->toJSON();
    writeSeed("contacts", "contact_list", "stored", flagged(0, jsonText(stored)));
    // The list is nested as JSON text inside the JSON, so it has to be parsed a second time; the
    // enterprise reply below nests it as an object instead. The channel list likewise mixes a bare
    // name with an object.
    writeSeed("contacts", "contact_list", "sign-in",
              flagged(2, jsonText(json{{"buddy_list", jsonText(stored)},
                                       {"my_channel_list", json::array({"news", json{{"name", "mine"}}})},
                                       {"moderator", json::array({"news"})}})));
    // A copy, so the enterprise fields do not touch the list the plain seeds were made from. The
    // lines below rely on "contact_list" being an array the sample has already filled: new entries
    // go to its end, and index 0 is still one of the sample's own contacts.
    json mesh = stored;
    // The id "x1" ties three places together: "ops" is shared with it, "desk" belongs to it, and
    // "crosslinks" declares it. Changing it in one place alone would leave a reference that leads
    // nowhere.
    mesh["contact_list"].push_back(json{{"name", "ops"}, {"channel", true}, {"shared_with", json::array({"x1"})}});
    mesh["contact_list"].push_back(json{{"name", "desk"}, {"channel", true}, {"crosslink", "x1"}});
    mesh["contact_list"][0]["job_title"] = "Engineer";
    mesh["crosslinks"] = json::array({json{{"id", "x1"}}});
    mesh["company_profile"] = {{"company_logo", "logo.png"}, {"company_name", "Acme"}};
    mesh["full_name"] = "Ann Smith";
    mesh["channels_settings"] = json::array({json{{"channel", "ops"}, {"settings", {{"listen_only", true}}}}});
    writeSeed("contacts", "contact_list", "enterprise", flagged(1, jsonText(mesh)));
    writeSeed("contacts", "contact_list", "enterprise-sign-in", flagged(3, jsonText(json{{"buddy_list", mesh}})));

    writeSeed("contacts", "conversations", "stored", bytesOf(jsonText(list->conversationsToJSON())));

    auto user = UserProfile::initWithContactName("ann");
    user->setUserFullName("Ann Smith");
    user->setAbout("Hiking");
    user->setLanguages(std::vector<std::string>{"en", "de"});
    user->setTimeStamp(1699990000);
    auto channel = ChannelProfile::initWithContactName("news");
    // Given out of alphabetical order, so a reader that sorts the categories has something to do.
    channel->setCategories(std::vector<std::string>{"b", "a"});
    channel->setTimeStamp(1699990000);
    writeSeed("contacts", "profile_list", "stored",
              bytesOf(jsonText(json{{"profile_list", json::array({ProfileList::profileToJSON(*user),
                                                                   ProfileList::profileToJSON(*channel)})}})));
}

// Fills the theme by position in the key table, not by key name, so which keys get a value follows
// the order of that table. It needs at least seven keys, as index 6 is used directly.
std::vector<uint8_t> themeFile() {
    json theme{{"name", "dark"}, {"version", 2.0}};
    const auto& keys = ThemeEntry::colorStrings();
    theme[keys[3]] = ThemeSettings::colorData(20, 30, 40, 1);
    theme[keys[4]] = ThemeSettings::colorData(250, 250, 250, 0.5f);
    // Visits 5, 12, 19 and so on. None of these is 3, 4 or 6, so the two colours and the picture
    // name keep their values.
    for (size_t index = 5; index < keys.size(); index += 7) theme[keys[index]] = 3;
    // The same file name is packed under "images/" by writeThemeSeeds, so the theme in the archive
    // refers to a picture that is there.
    theme[keys[6]] = "dark_button.png";
    return *kit::storage::PropertyList::encodeXml(theme);
}

// Builds the archive in a temporary file in the data folder, reads it back and removes it. Entries
// are written in the order given; a name ending in "/" with no content stands for a folder.
std::vector<uint8_t> zipArchive(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
    const fs::path path = tovik::fuzz::dataFolderPath() / "seed.zip";
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    for (const auto& [name, content] : entries) {
        // Zeroed, so no current time goes into the entry and the same contents give the same
        // archive.
        zip_fileinfo info{};
        zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0);
        zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size()));
        zipCloseFileInZip(zip);
    }
    // Closing writes the central directory at the end of the file, without which the bytes read
    // below would not be a complete archive.
    zipClose(zip, nullptr);
    auto bytes = *kit::storage::readWholeFile(path);
    fs::remove(path);
    return bytes;
}

void writeThemeSeeds() {
    const auto xml = themeFile();
    writeSeed("config", "theme_file", "xml", xml);
    writeSeed("config", "theme_file", "binary", binaryPlist(xml));
    const auto picture = kit::Image::filled({4, 4}, kit::Color::rgb255(10, 20, 30))->pngData();
    writeSeed("config", "theme_archive", "theme",
              zipArchive({{"theme.plist", xml}, {"images/", {}}, {"images/dark_button.png", picture}}));
}

// The picture with the big-endian width at the offset, of the length, changed.
std::vector<uint8_t> announcingWidth(std::vector<uint8_t> bytes, size_t at, size_t length, uint32_t width) {
    // Leaves the picture unchanged when the field would reach past its end. This also covers a
    // marker that was not found, whose offset then lies behind the last byte.
    if (at + length > bytes.size()) return bytes;
    // Writes the highest byte first. With a length of 2 and a width of 0x1234, the first step
    // shifts by 8 and stores 0x12, the second shifts by 0 and stores 0x34.
    for (size_t i = 0; i < length; ++i) bytes[at + i] = uint8_t(width >> (8 * (length - 1 - i)));
    return bytes;
}

void writeImageSeeds() {
    for (const char* name : {"online.png", "UserPlaceholder.png"}) {
        auto image = kit::Image::fromFile((kit::Bundle::resourcesFolder() / "images" / name).string());
        // A picture that cannot be loaded is passed over, so one absent file does not stop the
        // rest.
        if (!image) continue;
        const std::string stem = fs::path(name).stem().string();
        writeSeed("kit", "image_decode", stem + ".png", image->pngData());
        writeSeed("kit", "image_decode", stem + ".jpg", image->jpegData(80));
    }
    // As long as a side may be, and the same announcing one pixel more in its header:
    // the PNG is refused as too large, the JPEG decoded at a reduced scale.
    const auto wide = kit::Image::filled({double(kit::Image::kMaxSide), 8}, kit::Color::rgb255(90, 160, 30));
    const auto png = wide->pngData(), jpeg = wide->jpegData(80);
    writeSeed("kit", "image_decode", "wide.png", png);
    writeSeed("kit", "image_decode", "wide.jpg", jpeg);
    // The width of a PNG starts at byte 16: 8 bytes of signature, then 4 of chunk length and 4 of
    // chunk type come before it.
    writeSeed("kit", "image_decode", "wider.png", announcingWidth(png, 16, 4, kit::Image::kMaxSide + 1));
    const uint8_t frame[] = {0xFF, 0xC0};
    // Finds the start of the baseline frame header. After the two marker bytes come 2 bytes of
    // length, 1 of precision and 2 of height, which puts the 2-byte width at offset 7. If the
    // marker is absent, the search returns the end and announcingWidth changes nothing.
    const auto at = size_t(std::search(jpeg.begin(), jpeg.end(), std::begin(frame), std::end(frame)) - jpeg.begin());
    writeSeed("kit", "image_decode", "wider.jpg", announcingWidth(jpeg, at + 7, 2, kit::Image::kMaxSide + 1));
}

// Songs of the music library: a short WAV and AIFF tone and four frames of MP3
// silence (MPEG-1 layer III, 128 kbit/s, 44.1 kHz); AIFF files as the exporter
// writes them, mono and stereo.
void writeSoundSeeds() {
    kit::audio::WavAudio tone;
    tone.sampleRate = 8000;
    // 800 samples at 8000 per second last a tenth of a second. They are all zero, so the tone is
    // silent.
    tone.samples.assign(800, 0);
    writeSeed("kit", "sound_duration", "tone.wav", kit::audio::WavFile::encode(tone));
    writeSeed("kit", "sound_duration", "tone.aif", kit::audio::AiffFile::encode(tone));
    writeSeed("kit", "aiff_file", "mono-8k.aif", kit::audio::AiffFile::encode(tone));
    writeSeed("kit", "sound_file", "tone-aiff", kit::audio::AiffFile::encode(tone));
    kit::audio::WavAudio stereo{44100, 2, {}};
    // Interleaved samples for two channels: 882 values are 441 per channel, or 10 ms at 44100 Hz.
    // The ramp leaves the 16-bit range and wraps in the cast: 448 gives 32704, while 449 gives
    // 32777, which becomes -32759. The samples so take both signs.
    for (int i = 0; i < 2 * 441; ++i) stereo.samples.push_back(int16_t(i * 73));
    writeSeed("kit", "aiff_file", "stereo-44k.aif", kit::audio::AiffFile::encode(stereo));
    std::vector<uint8_t> frames;
    for (int i = 0; i < 4; ++i) {
        // The frame length follows from the format: 144 * 128000 / 44100 is 417.96, cut to 417 for
        // a frame without padding. A reader finds the next header exactly where this frame ends,
        // so a different length would break the chain of four.
        std::vector<uint8_t> frame(417, 0);
        frame[0] = 0xFF;
        frame[1] = 0xFB;
        frame[2] = 0x90;
        frames.insert(frames.end(), frame.begin(), frame.end());
    }
    writeSeed("kit", "sound_duration", "silence.mp3", frames);
}

// Camera frames with a code: alone, and on a larger frame beside other content.
// The first four bytes are the target's scan rectangle.
void writeQrCodeSeeds() {
    const std::vector<uint8_t> wholeFrame{0, 0, 255, 255};
    auto code = kit::QrCode::encode("http://web.example/users/s?name=abc", {120, 120}, 1);
    // Without a code there is no picture to encode, so neither seed is written.
    if (!code) return;
    // Starts from a fresh copy of the rectangle for each seed, so the picture always begins at the
    // fifth byte.
    auto seed = [&](const std::vector<uint8_t>& bytes) {
        std::vector<uint8_t> withRect = wholeFrame;
        withRect.insert(withRect.end(), bytes.begin(), bytes.end());
        return withRect;
    };
    writeSeed("kit", "qr_code_decode", "code.png", seed(code->pngData()));
    writeSeed("kit", "qr_code_decode", "code.jpg", seed(code->jpegData(80)));
}

// The two voice headers come without sound data, so four payload bytes are appended to each to
// make a whole packet. That count equals the last argument of both calls; change them together.
void writePacketSeeds() {
    auto header = TovikProtocol::getUdpAudioHeaderWithMessageId(7, 3, 4);
    header.insert(header.end(), {1, 2, 3, 4});
    writeSeed("wire", "audio_packet_header", "udp-voice", header);
    writeSeed("wire", "audio_packet_header", "confirm", *TovikProtocol::getConfirm("cid-1", "rid-2"));
    writeSeed("wire", "audio_packet_header", "keep-alive", *TovikProtocol::getSnKeepAlive("ann"));
    auto voice = *TovikProtocol::getTcpAudioHeaderWithAddressString("bob", 7, 3, 60, 4);
    voice.insert(voice.end(), {1, 2, 3, 4});
    writeSeed("wire", "audio_packet_header", "tcp-voice", voice);
}

// Requests as the watch sends them, one with an archived list holding a picture.
void writeWatchSeeds() {
    using kit::WatchSession;
    writeSeed("kit", "watch_request", "get-recents", WatchSession::encode({{"action", "getRecents"}}));
    writeSeed("kit", "watch_request", "contact-details",
              WatchSession::encode({{"action", "getContactDetails"}, {"contactname", "bob"}, {"type", 0},
                                    {"needProfilePicture", true}, {"size", 34.5}}));
    // The list is archived into one value of the request and holds binary data itself, so a reader
    // has to open the archive before it meets the picture.
    const json records = json::array({{{"contactname", "bob"}, {"image", json::binary({0x89, 'P', 'N', 'G'})}}});
    writeSeed("kit", "watch_request", "archived-list",
              WatchSession::encode({{"action", "x"}, {"list", WatchSession::archive(records)}}));
}

// The entries include gaps a reader has to cope with: an empty e-mail address beside a real one, a
// phone number without a label, a person with neither e-mails nor phones, and a first name that is
// the text "(null)".
void writeAddressBookSeeds() {
    const json book = {
        {"nameOrder", 0},
        {"sources",
         json::array({{{"people", json::array({{{"firstName", "Ann"},
                                                {"lastName", "Lee"},
                                                {"emails", json::array({"ann@example.org", ""})},
                                                {"phones", json::array({{{"label", "_$!<Mobile>!$_"}, {"value", "+1 555"}},
                                                                        {{"value", "0100"}}})}},
                                               {{"firstName", "(null)"}, {"lastName", "Solo"}}})}}})}};
    writeSeed("kit", "address_book_file", "two-people", bytesOf(jsonText(book)));
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly one argument is expected; otherwise nothing is written and the exit code is 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <fixtures folder>\n", argv[0]);
        return 2;
    }
    fixtures = argv[1];
    // Comes before the writers, several of which use the data folder, the bundle or the shared
    // configuration.
    tovik::fuzz::setUpProcess();
    // Holds the clock still, so code that stamps the time from it gives the same bytes on each
    // run. The moment is 100 seconds after the 1700000000 used in the contact seeds, which puts
    // their invitations in the past.
    kit::Clock::useManualTime(1700000100);
    writeStoreSeeds();
    writeConfigSeeds();
    writeJsonSeeds();
    writeContactSeeds();
    writeThemeSeeds();
    writeImageSeeds();
    writeQrCodeSeeds();
    writeSoundSeeds();
    writePacketSeeds();
    writeWatchSeeds();
    writeAddressBookSeeds();
    return 0;
}
