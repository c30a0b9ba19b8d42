#pragma once

#include "foundation/Vector.h"
#include "voice/UnFinishedMessage.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tovik {

// The hub's messages awaiting a retry, at most one per GUID, kept in the record
// order (UnFinishedMessage::getCompareBlock) as they are added. Every operation
// holds the list's recursive lock; the snapshots share the records, not copies.
// Any thread.
class UnFinishedMessageList {
public:
    using Record = std::shared_ptr<UnFinishedMessage>;
    using Records = Vector<Record>;

    // NO, adding nothing, for nullptr or when a record with its GUID is present.
    bool add(const Record& record);
    // Removes the record with the GUID whatever its type; YES when one went.
    bool remove(const std::string& guid, int type);
    // The record with the GUID; nullptr when none, or (logged) when it is of
    // another type.
    Record get(const std::string& guid, int type) const;
    // The first record with that GUID (compared case-sensitively), or kNotFound.
    int64_t indexFromGuid(const std::string& guid) const;
    std::shared_ptr<Records> getList() const;
    // The records to retry: failed or with no flags yet, whose contact is online.
    std::shared_ptr<Records> getActiveList() const;
    std::shared_ptr<Records> getFailedList() const;
    void reset();

private:
    Records unFinishedMessages_;
};

}  // namespace tovik
