#pragma once

#include <functional>

namespace tovik::kit {

// The platform's permission questions (camera, photo library, microphone, address
// book) and the background-refresh switch. On a desktop nothing asks the user, so every permission
// starts authorized; a test scripts other states and answers the questions itself.
// Safe from any thread; answers come on the thread that gives them (answer()).
class Permissions {
public:
    enum class Kind { Camera, PhotoLibrary, Microphone, BackgroundRefresh, AddressBook };
    enum class Status { NotDetermined, Restricted, Denied, Authorized };

    static Status status(Kind kind);
    // Asks the user. With the status not determined the question stays open until
    // answer(); otherwise the current status answers at once.
    static void request(Kind kind, std::function<void(bool granted)> onAnswer);

    // For tests: sets the status (open questions stay open).
    static void setStatus(Kind kind, Status status);
    // For tests: the user answers every open question of that kind; the status
    // becomes Authorized or Denied. Answers how many questions were open.
    static int answer(Kind kind, bool granted);
    static int openQuestions(Kind kind);
    // For tests: every permission authorized again, no open questions.
    static void reset();
};

}  // namespace tovik::kit
