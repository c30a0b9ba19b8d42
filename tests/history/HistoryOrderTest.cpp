// The order of the history's entries as they arrive and after a reload: oldest first
// by their times, which the senders give in different precisions (a picture and a
// location whole seconds, an alert and a voice message fractions). Within a second,
// the entries dated to a fraction are listed by it, and an entry of whole seconds,
// which may have been sent at any moment of its second, where it came. The list must
// be the same live and loaded.
#include <gtest/gtest.h>

#include <map>

#include "HistoryOpsSupport.h"
#include "history/HistoryItemAudioIn.h"
#include "history/HistoryItemLocation.h"

namespace tovik {
namespace {

constexpr double kSecond = 1800000000;  // some second of 2027, seconds since 1970

enum class Kind { Alert, Picture, Location, Voice };

struct Arrival {
    Kind kind;
    double time;  // as the wire gives it
    const char* label;
};

// Adds each arrival through the store's add operation for its kind and waits until
// the pump has filed it, as entries come from the network one after another.
std::map<std::string, std::string> receive(test::ActiveHistory& open, const std::shared_ptr<User>& pal,
                                           const std::vector<Arrival>& arrivals) {
    std::map<std::string, std::string> labels;
    for (const Arrival& arrival : arrivals) {
        const int64_t before = open.history->items().size();
        std::optional<std::string> id;
        switch (arrival.kind) {
            case Kind::Alert:
                id = open.history
                         ->addAlertIn(std::string(arrival.label), pal, arrival.time, std::string(arrival.label),
                                      std::nullopt, 0, nullptr, 1)
                         ->itemId();
                break;
            case Kind::Picture:
                id = open.history->addImageMessageIn(test::pictureFor(pal, arrival.label, arrival.time));
                break;
            case Kind::Location:
                id = open.history
                         ->addLocationIn(static_cast<int64_t>(arrival.time), std::string(arrival.label), pal, nullptr,
                                         48.86, 2.34, std::string("Louvre, Paris"), 5)
                         ->itemId();
                break;
            case Kind::Voice: {
                auto voice = std::make_shared<HistoryItemAudioInNew>(History::generateId(), std::string(arrival.label));
                voice->setContact(pal, nullptr);
                voice->setTimestamp(arrival.time);
                auto packets = std::make_shared<AudioPacketQueue>();
                packets->add(std::vector<uint8_t>(10, 1));
                voice->setData(std::string("opus"), std::vector<uint8_t>{0xAA}, packets, 20);
                open.history->addAudioIn(voice);
                id = voice->itemId();
                break;
            }
        }
        labels[id.value_or("")] = arrival.label;
        EXPECT_TRUE(test::eventually([&] { return open.history->items().size() == before + 1; })) << arrival.label;
    }
    return labels;
}

std::vector<std::string> orderOf(History& history, const std::map<std::string, std::string>& labels) {
    std::vector<std::string> order;
    for (const auto& item : history.items().queue()) {
        const auto found = labels.find(item->itemId().value_or(""));
        order.push_back(found == labels.end() ? "?" : found->second);
    }
    return order;
}

TEST(HistoryOrder, EntriesAreListedInOneOrderLiveAndAfterAReload) {
    struct Case {
        const char* name;
        std::vector<Arrival> arrivals;  // in the order they arrive
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"an alert late in its second, then a picture and a location of that second",
         {{Kind::Alert, kSecond + 0.485, "alert"},
          {Kind::Picture, kSecond, "picture"},
          {Kind::Location, kSecond, "location"}},
         {"alert", "picture", "location"}},
        {"an alert, a picture, then a voice message dated before the alert in their second",
         {{Kind::Alert, kSecond + 0.485, "alert"},
          {Kind::Picture, kSecond, "picture"},
          {Kind::Voice, kSecond + 0.3, "voice"}},
         {"voice", "alert", "picture"}},
        {"a voice message, then an alert with a smaller fraction of that second",
         {{Kind::Voice, kSecond + 0.9, "voice"}, {Kind::Alert, kSecond + 0.2, "alert"}},
         {"alert", "voice"}},
        {"alerts a ten-thousandth of a second apart, arriving out of order",
         {{Kind::Alert, kSecond + 0.2859, "#4"},
          {Kind::Alert, kSecond + 0.2865, "#6"},
          {Kind::Alert, kSecond + 0.2861, "#5"},
          {Kind::Alert, kSecond + 0.2870, "#7"}},
         {"#4", "#5", "#6", "#7"}},
        {"an alert dated before one that came earlier, with a picture between them",
         {{Kind::Alert, kSecond + 0.6, "later"},
          {Kind::Picture, kSecond, "picture"},
          {Kind::Alert, kSecond + 0.4, "earlier"}},
         {"earlier", "later", "picture"}},
        {"two alerts of the very same time keep their arrival",
         {{Kind::Alert, kSecond + 0.25, "first"}, {Kind::Alert, kSecond + 0.25, "second"}},
         {"first", "second"}},
        {"across seconds the second decides, whichever arrives first",
         {{Kind::Location, kSecond + 1, "location"},
          {Kind::Alert, kSecond + 0.9, "alert"},
          {Kind::Voice, kSecond + 2.1, "voice"},
          {Kind::Picture, kSecond + 2, "picture"}},
         {"alert", "location", "voice", "picture"}},
        {"an alert kept while the user was away, dated a second before the voice message that came first",
         {{Kind::Voice, kSecond + 5.3, "voice"}, {Kind::Alert, kSecond + 4.8, "alert"}},
         {"alert", "voice"}},
        {"every kind at the very start of one second",
         {{Kind::Voice, kSecond, "voice"},
          {Kind::Location, kSecond, "location"},
          {Kind::Alert, kSecond, "alert"},
          {Kind::Picture, kSecond, "picture"}},
         {"voice", "location", "alert", "picture"}},
    };
    const auto pal = test::listedUser("pal");
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string user = "order" + std::to_string(index++);
        std::map<std::string, std::string> labels;
        {
            test::ActiveHistory open(user);
            labels = receive(open, pal, c.arrivals);
            EXPECT_EQ(orderOf(*open.history, labels), c.order) << "live";
            open.stopAndWait();
        }
        test::ActiveHistory reloaded(user);
        EXPECT_EQ(orderOf(*reloaded.history, labels), c.order) << "after a reload";
        reloaded.stopAndWait();
    }
}

}  // namespace
}  // namespace tovik
