#pragma once

#include "testnet/ReplaceableCallback.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

namespace tovik::testnet {

// The service's web endpoints beside the address pages: the short problem report,
// the invitation site, the message-sharing service and the channels' voice
// greetings. Each request is recorded as the server decoded it.
//
//   POST /report/               a form; answers "1", or the text setReportAnswer gave
//   POST /                      a new invitation (JSON): {"code": "invite-N"}; a 500
//                               without a code while setInvitationCodes(false)
//   GET  /info/<code>           {"from": "inviter", "code": the code as it arrived}
//   GET  /info-all?...          the answer setInvitationsAnswer gave (a JSON list by default)
//   GET  /channels-names?channels=h1,h2  [{"channel": "channel-h1"}, ...]
//   POST /share/meta/           title "error": an error with a message; "duplicate":
//                               a duplicate with its link; "duplicate-bare": without
//                               one; "no-id": an empty id; "refused-upload": an id whose
//                               upload is refused; else a new id. The "Sign" must verify
//                               over the body.
//   POST /share/upload/<id>     the "Sign" over the id; answers the link
//   GET  /greetings/<name>      200 with "voice of <name>"; "missing" is 404 with a body;
//                               "slow" answers only once releaseSlowGreetings() is called
//   GET  /chart/<channel>/<user>.png  the reputation chart: a PNG, or a 404 with a
//                               body once setChartPicture was given no bytes; the
//                               user "slow" answers only once releaseSlowGreetings() is called
//   GET  /sounds/<name>          a short WAV tone; "missing.wav" is 404 with a body,
//                               "slow.wav" answers only once releaseSlowGreetings() is called
//   POST /abusive-channel       JSON reports; answer {"status": "ok"}, or the text
//   POST /abusive-user          setJsonReportAnswer gave; "Sign" checked with the user's key
//   and the web lists (GET), each answering its setList body as JSON, or as
//   setListAnswer switches all of them:
//        /find_channels?name=&languages=   the search's parallel arrays
//        /channels-suggest/<languages>     the trending array ("?filtered=false" too)
//        /get?lang=...                     the service alert
//        /bluetoothle/list  /alerts/list?lang=  /themes/list/themeList.txt
//        (an alert sound "url" starting with "/" is given as this server's address)
//        /categories/list?lang=
//
// Any thread; requests are answered on the web server's threads.
class ServicePages {
public:
    struct Hit {
        std::string method;
        std::string path;
        // The request line's target as sent, still escaped.
        std::string target;
        // Query and form fields, decoded.
        std::multimap<std::string, std::string> params;
        std::map<std::string, std::string> headers;
        std::string body;
        // The "Sign" header verified with the sender's key.
        bool signatureValid = false;
    };

    // How every web list answers.
    enum class ListAnswer { Listed, Status500, EmptyBody, NotJson, Slow };

    void route(httplib::Server& server);

    void setReportAnswer(std::string answer);
    void setInvitationsAnswer(std::string body, std::string contentType = "application/json");
    // Whether new invitations get a code (they do until told otherwise).
    void setInvitationCodes(bool given);
    // The sharing service checks "Sign" headers of that user with this key text.
    void setUserKey(const std::string& username, const std::string& publicKeyText);
    // Where the key text of a user without a key set here comes from (the login
    // servers a client registers with); "" for none. Called on the web server's threads.
    void setKeyLookup(std::function<std::string(const std::string& username)> lookup);
    // Releases the slow greetings, charts and web lists.
    void releaseSlowGreetings();
    void setListAnswer(ListAnswer answer);
    // The body of the list served at the path (as in the table above, without the
    // query); each starts with a small sample.
    void setList(const std::string& path, nlohmann::json body);
    // Once given, "/find_channels" answers what this makes of the searched "name"
    // (LoginChannels::search), unless a list was set for it.
    void setChannelSearch(std::function<nlohmann::json(const std::string& name)> search);
    // A channel a list names, with its owner ("" when the list names none).
    struct ListedChannel {
        std::string name;
        std::string owner;
    };
    using ChannelsListed = std::function<void(const std::vector<ListedChannel>& channels)>;
    // Once given, called with the channels of the trending list and of a channel
    // search each time one is handed out, before its answer goes, so that each of
    // them can be served by then. Once setChannelsListed returns, the one it
    // replaced is not called any more.
    void setChannelsListed(ChannelsListed listed);
    void setJsonReportAnswer(std::string answer);
    // The bytes every chart address answers with; none: a 404.
    void setChartPicture(std::vector<uint8_t> png);
    // A user's reputation in a channel ("" for the whole service): all time and the last
    // six months, or none. Until a picture is set above, a chart address of a user it
    // knows answers with the chart of those figures. Called on the web server's threads.
    using ReputationLookup =
        std::function<std::optional<std::pair<int64_t, int64_t>>(const std::string& channel, const std::string& user)>;
    void setReputationLookup(ReputationLookup lookup);
    // Requests so far whose path starts with the prefix, in order.
    std::vector<Hit> hits(const std::string& pathPrefix = "") const;

private:
    Hit record(const void* request, const std::string& signedText);
    void routeLists(httplib::Server& server);
    void answerList(const void* request, void* response, const std::string& path);
    nlohmann::json shareMeta(const Hit& hit);

    mutable std::mutex mutex_;
    std::condition_variable slowReleased_;
    bool slowOpen_ = false;
    std::string reportAnswer_ = "1";
    std::string jsonReportAnswer_ = R"({"status":"ok"})";
    ListAnswer listAnswer_ = ListAnswer::Listed;
    std::map<std::string, nlohmann::json> lists_;
    std::function<nlohmann::json(const std::string& name)> channelSearch_;
    ReplaceableCallback<void(const std::vector<ListedChannel>&)> channelsListed_;
    std::string invitationsBody_ = "[]";
    std::string invitationsType_ = "application/json";
    std::map<std::string, std::string> userKeys_;
    std::function<std::string(const std::string&)> keyLookup_;
    std::vector<Hit> hits_;
    std::optional<std::vector<uint8_t>> chart_;  // nullopt: the figures' chart, else a plain picture
    ReputationLookup reputationOf_;
    int invitations_ = 0;
    bool invitationCodes_ = true;
    int shares_ = 0;
};

}  // namespace tovik::testnet
