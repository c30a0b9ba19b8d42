#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tovik {

class Contact;

// The screens that still stand in for their full forms note here what they were
// made with ("MediaViewController initWithContact:andMediaGuid: bob g1"), so that a
// test can see which screen an opener made. Main thread only.
class ScreenCreations {
public:
    static void add(std::string line) { store().push_back(std::move(line)); }
    // Oldest first.
    static const std::vector<std::string>& lines() { return store(); }
    static void clear() { store().clear(); }
    // The contact as the lines name it: its name, "nil" for none.
    static std::string nameOf(const std::shared_ptr<Contact>& contact);

    ScreenCreations() = delete;

private:
    static std::vector<std::string>& store() {
        static std::vector<std::string> lines;
        return lines;
    }
};

}  // namespace tovik
