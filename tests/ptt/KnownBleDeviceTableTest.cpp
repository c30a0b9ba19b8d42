/*
 * Checks how the table of known Bluetooth buttons is searched and merged, how a downloaded JSON
 * list turns into rows for it, and how UUID text is read and printed. Table order matters
 * throughout: a search returns the first row that fits, so replacements keep their index and new
 * rows go to the end. Rows are shared pointers, so a state set through rows() is set on the
 * table's own entry. Parsing drops bad elements one by one and yields empty lists for an unusable
 * body.
 */
#include <gtest/gtest.h>

#include "kit/bluetooth/Peripheral.h"
#include "kit/log/Log.h"
#include "ptt/BleDeviceEntry.h"
#include "ptt/KnownBleDeviceTable.h"

namespace tovik {
namespace {

using kit::bluetooth::BleUuid;
using kit::bluetooth::Service;

// Each text must be one that BleUuid::fromString can read, since the result is dereferenced
// without a check.
std::vector<std::shared_ptr<Service>> services(std::initializer_list<const char*> uuids) {
    std::vector<std::shared_ptr<Service>> list;
    for (const char* text : uuids) list.push_back(std::make_shared<Service>(*BleUuid::fromString(text)));
    return list;
}

std::shared_ptr<BleDeviceEntry> row(const char* name, const char* service, const char* characteristic, int mode) {
    return std::make_shared<BleDeviceEntry>(name, *BleUuid::fromString(service), *BleUuid::fromString(characteristic),
                                            mode);
}

TEST(KnownBleDeviceTable, BuiltInRowsInOrder) {
    const auto rows = KnownBleDeviceTable().rows();
    // An assertion that stops the test, because the indexes below go up to 16.
    ASSERT_EQ(rows.size(), 17u);
    EXPECT_EQ(rows[0]->name(), "Tovik Button");
    EXPECT_EQ(rows[0]->buttonService().toString(), "FFE0");
    EXPECT_EQ(rows[8]->buttonCharacteristic().toString(), "894C8042-E841-461C-A5C9-5A73D25DB08E");
    EXPECT_EQ(rows[13]->name(), "AWIRE PTT");
    EXPECT_EQ(rows[13]->buttonService().toString(), "180F");
    EXPECT_EQ(rows[16]->name(), "PTT-M");
    EXPECT_EQ(rows[7]->buttonMode(), BleButtonModeToggle);
    EXPECT_EQ(rows[3]->buttonMode(), BleButtonModeSpecial);
}

// A row fits when the device's name starts with the row's name, ignoring case, or when the row's
// button service is among the device's services. "iFound" with service FFE0 therefore gives "Tovik
// Button": row 0 fits by service before the search gets to the row with the matching name. Service
// 180F is left out of this search, so the "AWIRE PTT" row, which has it, is found by name only.
TEST(KnownBleDeviceTable, LookupsByNamePrefixAndServiceInTableOrder) {
    const KnownBleDeviceTable table;
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<Service>> services;
        const char* row;  // nullptr: none
    };
    const Case cases[] = {
        {"tovik button 2", {}, "Tovik Button"},
        {"iFoundXYZ", {}, "iFound"},
        {"", {}, nullptr},
        {"Speaker", {}, nullptr},
        {"iFound", services({"0xffe0"}), "Tovik Button"},  // row 0 finds the service first
        {"Speaker", services({"FFA0"}), "iHere"},
        {"Speaker", services({"0x180f"}), nullptr},  // the Battery service never counts here
        {"AWIRE PTT 7", services({"0x180f"}), "AWIRE PTT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = table.getKnownPeripheralEntry(c.name, c.services);
        // A missing entry becomes the text "none", so both sides compare as strings and a mismatch
        // prints readable names.
        EXPECT_EQ(found ? found->name() : std::string("none"), c.row ? c.row : "none");
    }
    EXPECT_TRUE(table.isKnownByService(services({"180F"}))) << "the listing counts the Battery service";
    EXPECT_TRUE(table.isKnownByAdvertisedService({*BleUuid::fromString("0x180f")}));
    EXPECT_FALSE(table.isKnownByAdvertisedService({*BleUuid::fromString("0x1234")}));
    EXPECT_FALSE(table.isKnownByName(""));
}

TEST(KnownBleDeviceTable, MergeReplacesSameNamesInPlaceAndAppendsNewOnes) {
    KnownBleDeviceTable table;
    // Gives the old row a state other than 0, so that the check after the merge can tell a
    // replaced entry from one edited in place.
    table.rows()[11]->setButtonState(1);
    kit::log::Capture capture;
    // Differs from the built-in "Allcom Control" only in case, which still counts as the same
    // name.
    const auto replacement = row("allcom control", "0xaaa0", "0xaaa1", 11);
    table.updateKnownPeripheralList({replacement, row("New Button", "0xffe0", "0xffe1", 12)});
    const auto rows = table.rows();
    // 17 built-in rows, one replaced at index 11 and one appended at index 17, make 18.
    ASSERT_EQ(rows.size(), 18u);
    EXPECT_EQ(rows[11], replacement);
    EXPECT_EQ(rows[11]->buttonState(), 0) << "the old row's state went with it";
    EXPECT_EQ(rows[17]->name(), "New Button");
    EXPECT_TRUE(capture.contains("[BTLE]->ukpl replacing known device Old: [Allcom Control"));
    EXPECT_TRUE(capture.contains("[BTLE]->ukpl adding New device: [New Button"));
    // A built-in row finding the same service comes first.
    EXPECT_EQ(table.getKnownPeripheralEntry("New Button", services({"0xffe0"}))->name(), "Tovik Button");
}

// Of the six button elements, A, D and E become rows, while B, C and the bare string are dropped.
// E stays although its mode does not fit an int: only the mode falls back to 0. Of the four remote
// controls just the one with a non-empty name is kept.
TEST(KnownPeripheralList, ReadsRowsAndRemoteControlsSkippingBadElements) {
    kit::log::Capture capture;
    const auto list = KnownPeripheralList::parse(R"({
        "bluetoothle": [
            {"name": "A", "buttonService": "0xabc0", "buttonCharacteristic": "abc1"},
            {"name": "B", "buttonService": "0xabc0", "buttonCharacteristic": ""},
            {"name": "C", "buttonService": "not a uuid", "buttonCharacteristic": "abc1"},
            "text",
            {"name": "D", "buttonService": "127FACE1-CB21-11E5-93D0-0002A5D5C51B",
             "buttonCharacteristic": "127FBEEF-CB21-11E5-93D0-0002A5D5C51B", "buttonMode": 12},
            {"name": "E", "buttonService": "0xabc0", "buttonCharacteristic": "abc1", "buttonMode": 99999999999}
        ],
        "bluetoothRemoteControl": [{"name": "Car Kit"}, {"name": ""}, {}, 3]
    })");
    ASSERT_EQ(list.rows.size(), 3u);
    EXPECT_EQ(list.rows[0]->name(), "A");
    EXPECT_EQ(list.rows[0]->buttonMode(), BleButtonModePushAndHold) << "no mode reads as 10";
    EXPECT_EQ(list.rows[0]->buttonCharacteristic().toString(), "ABC1");
    EXPECT_EQ(list.rows[1]->name(), "D") << "elements after bad ones are still read";
    EXPECT_EQ(list.rows[1]->buttonMode(), BleButtonModeSpecial);
    EXPECT_EQ(list.rows[2]->buttonMode(), 0) << "a mode beyond int decodes nothing";
    ASSERT_EQ(list.remoteControls.size(), 1u);
    EXPECT_EQ(list.remoteControls[0].name, "Car Kit");
    int invalid = 0;
    for (const auto& text : capture.texts()) invalid += text == "[QC] PeripheralListFromServer invalid data";
    // Three elements are dropped but this line is logged for two of them, so one kind of bad
    // element is skipped without it.
    EXPECT_EQ(invalid, 2);
    EXPECT_TRUE(capture.contains("[QC] arrayBlueToolRcAllowedList invalid data"));

    // In turn an empty body, a wrong top-level type, null, a list that is a number, and JSON cut
    // off in the middle. Each must give empty lists and let no exception out.
    for (const char* body : {"", "[]", "null", "{\"bluetoothle\": 5}", "{\"bluetoothle\": [{"}) {
        const auto empty = KnownPeripheralList::parse(body);
        EXPECT_TRUE(empty.rows.empty() && empty.remoteControls.empty()) << body;
    }
}

// Four hex digits, with or without 0x, and a full UUID on the Bluetooth base both print as four
// upper-case digits; other full UUIDs keep their long form. The last long text has the right 36
// characters but lacks the fourth dash, so the length alone does not make it readable.
TEST(BleUuid, SixteenBitFormsAndTheFullForm) {
    struct Case {
        const char* text;
        const char* expected;  // nullptr: unreadable
    };
    const Case cases[] = {
        {"0xffe0", "FFE0"},
        {"FFE0", "FFE0"},
        {"0X2a19", "2A19"},
        {"0000ffe0-0000-1000-8000-00805f9b34fb", "FFE0"},
        {"0000ace1-1212-efde-1523-785feabcd123", "0000ACE1-1212-EFDE-1523-785FEABCD123"},
        {"ffe", nullptr},
        {"0xgg00", nullptr},
        {"0000ace1-1212-efde-1523785feabcd1234", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const auto uuid = BleUuid::fromString(c.text);
        EXPECT_EQ(uuid ? uuid->toString() : std::string("none"), c.expected ? c.expected : "none") << c.text;
    }
    EXPECT_EQ(*BleUuid::fromString("180f"), *BleUuid::fromString("0000180F-0000-1000-8000-00805F9B34FB"));
}

}  // namespace
}  // namespace tovik
