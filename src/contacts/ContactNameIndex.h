#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tovik {

class Contact;

// The first contact of each name key and kind in a sorted contact list, by hash: a
// lookup by name costs one hash and one probe instead of a binary search whose steps
// each wait for the memory of a long list. It holds the keys as the list's key block
// does (as read when each contact joined) and follows the list's changes.
//
// Any thread. It has a reader's lock of its own, so that lookups by name, the most
// frequent reads of the list, neither wait for one another nor for a step of the
// list that holds the list's lock; the list changes it only under that lock, one
// change at a time, and a whole new index replaces the old one at once.
class ContactNameIndex {
public:
    ContactNameIndex() = default;
    // Moves the entries, not the lock: for an index built aside, before replace().
    ContactNameIndex(ContactNameIndex&& other) noexcept : contacts_(std::move(other.contacts_)) {}

    std::shared_ptr<Contact> find(std::string_view key, int contactType) const {
        std::shared_lock lock(mutex_);
        auto found = contacts_.find(Probe{key, contactType});
        return found == contacts_.end() ? nullptr : found->second;
    }
    // A contact put at its key's lower bound: it is now the first of its key and kind.
    void inserted(std::string_view key, int contactType, const std::shared_ptr<Contact>& contact) {
        Entry entry{std::string(key), contactType};
        std::lock_guard lock(mutex_);
        contacts_.insert_or_assign(std::move(entry), contact);
    }
    // A contact taken out of the list; `next` is the contact now at its place when that
    // one has the same key and kind, else nullptr.
    void erased(std::string_view key, int contactType, const Contact* contact, std::shared_ptr<Contact> next) {
        std::lock_guard lock(mutex_);
        auto found = contacts_.find(Probe{key, contactType});
        if (found == contacts_.end() || found->second.get() != contact) return;
        if (next)
            found->second = std::move(next);
        else
            contacts_.erase(found);
    }
    // This index's entries become those of the one built aside, in one step.
    void replace(ContactNameIndex built) {
        std::lock_guard lock(mutex_);
        contacts_.swap(built.contacts_);
    }
    // For an index built aside, which no other thread reads yet.
    void reserve(std::size_t contacts) { contacts_.reserve(contacts); }
    // A contact of the list in list order; the first of each key and kind stays. For
    // an index built aside.
    void append(std::string_view key, int contactType, const std::shared_ptr<Contact>& contact) {
        contacts_.try_emplace(Entry{std::string(key), contactType}, contact);
    }

private:
    struct Entry {
        std::string key;
        int contactType;
    };
    struct Probe {
        std::string_view key;
        int contactType;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(const Probe& probe) const {
            return std::hash<std::string_view>{}(probe.key) ^ static_cast<std::size_t>(probe.contactType);
        }
        std::size_t operator()(const Entry& entry) const { return (*this)(Probe{entry.key, entry.contactType}); }
    };
    struct Equal {
        using is_transparent = void;
        static Probe probe(const Entry& entry) { return {entry.key, entry.contactType}; }
        static Probe probe(const Probe& probe) { return probe; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            const Probe left = probe(a);
            const Probe right = probe(b);
            return left.contactType == right.contactType && left.key == right.key;
        }
    };

    mutable std::shared_mutex mutex_;
    std::unordered_map<Entry, std::shared_ptr<Contact>, Hash, Equal> contacts_;
};

}  // namespace tovik
