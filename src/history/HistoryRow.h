#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tovik {

// One row of the history table, its 34 columns in table order (rows are read by
// position, so the order is part of the stored format). Texts are absent until set
// and stored as NULL while absent; integers start at 0. The two times are 64-bit so
// that dates after 2038 and status times keep their value.
struct HistoryRow {
    int64_t time = 0;  // whole seconds since 2001-01-01 00:00:00 UTC
    // The part of the time below the second (of time's sign), kept in the same column:
    // entries of one second are listed by it, after a reload too.
    double timeFraction = 0;
    bool read = false;
    std::optional<std::string> historyId;
    std::optional<std::string> codec;
    int32_t data = 0;
    int32_t size = 0;
    int32_t duration = 0;
    std::optional<std::string> from;  // column userFrom
    std::optional<std::string> to;    // column userTo
    std::optional<std::string> type;
    std::optional<std::string> author;
    std::optional<std::string> subChannel;
    std::optional<std::string> channelUser;
    std::optional<std::string> alertMessage;
    std::optional<std::string> string1;
    std::optional<std::string> string2;
    int32_t int1 = 0;
    int32_t int2 = 0;
    std::optional<std::string> string3;
    std::optional<std::string> string4;
    int32_t int3 = 0;
    int32_t int4 = 0;
    int32_t int5 = 0;
    int64_t int6 = 0;  // status time, whole seconds since 1970
    std::optional<std::string> string5;
    std::optional<std::string> string6;
    std::optional<std::string> string7;
    std::optional<std::string> string8;
    std::optional<std::string> string9;
    std::optional<std::string> string10;
    int32_t int7 = 0;
    int32_t int8 = 0;
    std::optional<std::string> string11;
    std::optional<std::string> string12;

    bool operator==(const HistoryRow&) const = default;

    // The line that logs name a row by: id and type only, since the other columns
    // hold message texts, places and names that must not reach problem reports.
    std::string logLine() const;
};

}  // namespace tovik
