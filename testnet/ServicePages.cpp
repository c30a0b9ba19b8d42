#include "testnet/ServicePages.h"

#include "testnet/ReputationChart.h"
#include "testnet/ToneWav.h"

#include "foundation/RsaKeysImpl.h"
#include "foundation/Text.h"
#include "kit/audio/WavFile.h"
#include "kit/graphics/Image.h"

#include <httplib.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

namespace tovik::testnet {

namespace {

const httplib::Request& asRequest(const void* request) { return *static_cast<const httplib::Request*>(request); }

// The fields of a form body, decoded ("+" for a blank); a field that does not decode
// is kept as it came.
void addFormFields(const std::string& body, httplib::Params& params) {
    std::istringstream fields(body);
    std::string field;
    while (std::getline(fields, field, '&')) {
        if (field.empty()) continue;
        const auto equals = field.find('=');
        std::string name = field.substr(0, equals);
        std::string value = equals == std::string::npos ? std::string() : field.substr(equals + 1);
        for (std::string* part : {&name, &value}) {
            std::replace(part->begin(), part->end(), '+', ' ');
            if (const auto decoded = text::percentDecoded(*part)) *part = *decoded;
        }
        params.emplace(std::move(name), std::move(value));
    }
}

void answerJson(httplib::Response& response, const nlohmann::json& json) {
    response.set_content(json.dump(), "application/json");
}

}  // namespace

ServicePages::Hit ServicePages::record(const void* raw, const std::string& signedText) {
    const auto& request = asRequest(raw);
    Hit hit;
    hit.method = request.method;
    hit.path = request.path;
    hit.target = request.target;
    for (const auto& [name, value] : request.params) hit.params.emplace(name, value);
    for (const auto& [name, value] : request.headers) hit.headers[name] = value;
    hit.body = request.body;
    const std::string user = request.has_header("User") ? request.get_header_value("User") : std::string();
    std::string owner = user;
    if (owner.empty()) {
        const auto json = nlohmann::json::parse(request.body, nullptr, false);
        if (json.is_object() && json.contains("user") && json["user"].is_string()) owner = json["user"];
    }
    std::string keyText;
    std::function<std::string(const std::string&)> lookup;
    {
        std::lock_guard lock(mutex_);
        const auto key = userKeys_.find(owner);
        if (key != userKeys_.end()) keyText = key->second;
        lookup = keyLookup_;
    }
    // Asked outside the lock: the lookup reaches the login servers.
    if (keyText.empty() && lookup && !owner.empty()) keyText = lookup(owner);
    if (!keyText.empty() && request.has_header("Sign")) {
        RsaKeyPublicImpl publicKey;
        const std::vector<uint8_t> bytes(signedText.begin(), signedText.end());
        hit.signatureValid = publicKey.deserialize(keyText) &&
                             publicKey.verify(bytes, 0, static_cast<int64_t>(bytes.size()), request.get_header_value("Sign"));
    }
    std::lock_guard lock(mutex_);
    hits_.push_back(hit);
    return hit;
}

void ServicePages::route(httplib::Server& server) {
    routeLists(server);
    // A report carries the whole log, past the size up to which the server library
    // decodes a form itself: the body is read and decoded here.
    server.Post("/report/", [this](const httplib::Request& request, httplib::Response& response,
                                   const httplib::ContentReader& read) {
        httplib::Request whole = request;
        read([&whole](const char* data, size_t length) {
            whole.body.append(data, length);
            return true;
        });
        addFormFields(whole.body, whole.params);
        record(&whole, "");
        std::lock_guard lock(mutex_);
        response.set_content(reportAnswer_, "text/plain");
    });
    server.Post("/", [this](const httplib::Request& request, httplib::Response& response) {
        record(&request, "");
        std::lock_guard lock(mutex_);
        if (!invitationCodes_) {
            response.status = 500;
            return;
        }
        answerJson(response, {{"code", "invite-" + std::to_string(++invitations_)}});
    });
    server.Get(R"(/info/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
        record(&request, "");
        answerJson(response, {{"from", "inviter"}, {"code", std::string(request.matches[1])}});
    });
    server.Get("/info-all", [this](const httplib::Request& request, httplib::Response& response) {
        record(&request, "");
        std::lock_guard lock(mutex_);
        response.set_content(invitationsBody_, invitationsType_);
    });
    server.Get("/channels-names", [this](const httplib::Request& request, httplib::Response& response) {
        record(&request, "");
        nlohmann::json names = nlohmann::json::array();
        std::stringstream list(request.get_param_value("channels"));
        for (std::string hash; std::getline(list, hash, ',');)
            names.push_back({{"channel", hash.empty() ? "" : "channel-" + hash}});
        answerJson(response, names);
    });
    server.Post("/share/meta/", [this](const httplib::Request& request, httplib::Response& response) {
        answerJson(response, shareMeta(record(&request, request.body)));
    });
    server.Post(R"(/share/upload/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
        const std::string id = request.matches[1];
        const auto hit = record(&request, id);
        if (!hit.signatureValid) return answerJson(response, {{"error", "unable to verify"}, {"message", "Not signed"}});
        if (id.rfind("refuse-", 0) == 0) return answerJson(response, {{"error", "refused"}, {"message", "Upload refused"}});
        answerJson(response, {{"status", "uploaded"}, {"URL", "http://" + request.get_header_value("Host") + "/shared/" + id}});
    });
    server.Get(R"(/chart/([^/]+)/(.+)\.png)", [this](const httplib::Request& request, httplib::Response& response) {
        record(&request, "");
        const std::string channel = request.matches[1] == "all" ? std::string() : std::string(request.matches[1]);
        const std::string user = request.matches[2];
        std::unique_lock lock(mutex_);
        if (user == "slow") slowReleased_.wait(lock, [this] { return slowOpen_; });
        const auto figures = !chart_ && reputationOf_ ? reputationOf_(channel, user) : std::nullopt;
        std::vector<uint8_t> picture;
        if (chart_)
            picture = *chart_;
        else if (figures)
            picture = reputationChartPng(figures->first, figures->second);
        else
            picture = kit::Image::filled({300, 150}, kit::Color::rgb255(214, 232, 246))->pngData();
        if (picture.empty()) {
            response.status = 404;
            return response.set_content("<html>no chart here</html>", "text/html");
        }
        response.set_content(std::string(picture.begin(), picture.end()), "image/png");
    });
    server.Get(R"(/sounds/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
        record(&request, "");
        const std::string name = request.matches[1];
        if (name == "missing.wav") {
            response.status = 404;
            return response.set_content("<html>no sound here</html>", "text/html");
        }
        if (name == "slow.wav") {
            std::unique_lock lock(mutex_);
            slowReleased_.wait(lock, [this] { return slowOpen_; });
        }
        const auto tone = toneWav(name);
        response.set_content(std::string(tone.begin(), tone.end()), "audio/wav");
    });
    server.Get(R"(/greetings/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
        record(&request, "");
        const std::string name = request.matches[1];
        if (name == "missing") {
            response.status = 404;
            return response.set_content("<html>no greeting here</html>", "text/html");
        }
        if (name == "slow") {
            std::unique_lock lock(mutex_);
            slowReleased_.wait(lock, [this] { return slowOpen_; });
        }
        response.set_content("voice of " + name, "audio/speex");
    });
}

nlohmann::json ServicePages::shareMeta(const Hit& hit) {
    const auto json = nlohmann::json::parse(hit.body, nullptr, false);
    if (!json.is_object()) return {{"error", "invalid"}};
    if (!hit.signatureValid) return {{"error", "unable to verify"}, {"message", "Not signed"}};
    const std::string title = json.value("title", "");
    if (title == "error") return {{"error", "refused"}, {"message", "Sharing is paused"}};
    if (title == "error-bare") return {{"error", "refused"}};
    if (title == "duplicate") return {{"status", "known"}, {"ID", "dup-1"}, {"duplicate", true}, {"URL", "http://share.example/s/dup-1"}};
    if (title == "duplicate-bare") return {{"status", "known"}, {"ID", "dup-2"}, {"duplicate", true}, {"URL", ""}};
    if (title == "no-id") return {{"status", "ok"}, {"ID", ""}};
    if (title == "refused-upload") return {{"status", "ok"}, {"ID", "refuse-1"}};
    std::lock_guard lock(mutex_);
    return {{"status", "ok"}, {"ID", "share-" + std::to_string(++shares_)}};
}

void ServicePages::setReportAnswer(std::string answer) {
    std::lock_guard lock(mutex_);
    reportAnswer_ = std::move(answer);
}

void ServicePages::setInvitationsAnswer(std::string body, std::string contentType) {
    std::lock_guard lock(mutex_);
    invitationsBody_ = std::move(body);
    invitationsType_ = std::move(contentType);
}

void ServicePages::setInvitationCodes(bool given) {
    std::lock_guard lock(mutex_);
    invitationCodes_ = given;
}

void ServicePages::setUserKey(const std::string& username, const std::string& publicKeyText) {
    std::lock_guard lock(mutex_);
    userKeys_[username] = publicKeyText;
}

void ServicePages::setKeyLookup(std::function<std::string(const std::string& username)> lookup) {
    std::lock_guard lock(mutex_);
    keyLookup_ = std::move(lookup);
}

void ServicePages::setChartPicture(std::vector<uint8_t> png) {
    std::lock_guard lock(mutex_);
    chart_ = std::move(png);
}

void ServicePages::setReputationLookup(ReputationLookup lookup) {
    std::lock_guard lock(mutex_);
    reputationOf_ = std::move(lookup);
}

void ServicePages::releaseSlowGreetings() {
    std::lock_guard lock(mutex_);
    slowOpen_ = true;
    slowReleased_.notify_all();
}

std::vector<ServicePages::Hit> ServicePages::hits(const std::string& pathPrefix) const {
    std::lock_guard lock(mutex_);
    std::vector<Hit> found;
    for (const auto& hit : hits_)
        if (hit.path.rfind(pathPrefix, 0) == 0) found.push_back(hit);
    return found;
}

}  // namespace tovik::testnet
