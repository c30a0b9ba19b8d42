#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tovik {

// The votes of one channel message that has no history entry: like and unlike
// counts as last reported and the signed-in user's own vote. Callers change a stored
// entry in place from any thread, so the counts and the state are atomic.
class VoteListEntry {
public:
    // The signed-in user's own vote.
    enum : int32_t { VoteNone = 0, VoteLike = 1, VoteUnlike = 2 };

    explicit VoteListEntry(std::string vid) : vid_(std::move(vid)) {}
    VoteListEntry(std::string vid, int32_t likes, int32_t unlikes)
        : vid_(std::move(vid)), likeCount_(likes), unlikeCount_(unlikes) {}
    VoteListEntry(const VoteListEntry&) = delete;
    VoteListEntry& operator=(const VoteListEntry&) = delete;

    static std::shared_ptr<VoteListEntry> initWithVid(std::string vid) {
        return std::make_shared<VoteListEntry>(std::move(vid));
    }
    static std::shared_ptr<VoteListEntry> initWithVid(std::string vid, int32_t likes, int32_t unlikes) {
        return std::make_shared<VoteListEntry>(std::move(vid), likes, unlikes);
    }

    // The message's vote id: the entry's identity, compared case-sensitively.
    const std::string& vid() const { return vid_; }
    int32_t likeCount() const { return likeCount_; }
    void setLikeCount(int32_t count) { likeCount_ = count; }
    int32_t unlikeCount() const { return unlikeCount_; }
    void setUnlikeCount(int32_t count) { unlikeCount_ = count; }
    int32_t voteState() const { return voteState_; }
    void setVoteState(int32_t state) { voteState_ = state; }

    bool operator==(const VoteListEntry& other) const { return vid_ == other.vid_; }
    std::size_t hash() const { return std::hash<std::string>()(vid_); }

private:
    const std::string vid_;
    std::atomic<int32_t> likeCount_{0};
    std::atomic<int32_t> unlikeCount_{0};
    std::atomic<int32_t> voteState_{VoteNone};
};

// The client-wide votes of channel messages without a history entry: one entry per
// vote id, kept sorted by vid (plain byte order) and found by binary search. Any
// thread may call in; one lock guards the list, not the entries it hands out.
class VoteList {
public:
    VoteList() = default;
    VoteList(const VoteList&) = delete;
    VoteList& operator=(const VoteList&) = delete;

    // Takes over the counts (not the own vote) of the given entry into the stored
    // one of its vid; NO when there is none.
    bool update(const VoteListEntry& entry);
    // NO when no entry has that vid.
    bool remove(const std::string& vid);
    // The stored entry, to be changed in place; nullptr when there is none.
    std::shared_ptr<VoteListEntry> get(const std::string& vid) const;
    // Adds the entry in vid order; NO (and the list stays) when its vid is present.
    bool insert(std::shared_ptr<VoteListEntry> entry);

    std::size_t count() const;

private:
    // The position of the first entry whose vid is not below the given one.
    std::vector<std::shared_ptr<VoteListEntry>>::const_iterator lowerBound(const std::string& vid) const;

    mutable std::mutex lock_;
    std::vector<std::shared_ptr<VoteListEntry>> list_;
};

}  // namespace tovik
