// The abuse reports in JSON and the web lists of the service's web side.
#include "testnet/ServicePages.h"

#include <httplib.h>

namespace tovik::testnet {

namespace {

constexpr const char* kTrendingPath = "/channels-suggest/";
constexpr const char* kSearchPath = "/find_channels";

// The channels the trending array's entries ("name", "channel_owner") or the
// search's parallel arrays ("channel_list", "owner") name.
std::vector<ServicePages::ListedChannel> channelsOf(const std::string& path, const nlohmann::json& body) {
    std::vector<ServicePages::ListedChannel> channels;
    const auto text = [](const nlohmann::json& value) { return value.is_string() ? value.get<std::string>() : ""; };
    if (path == kTrendingPath && body.is_array()) {
        for (const auto& entry : body)
            if (entry.is_object()) channels.push_back({text(entry.value("name", nlohmann::json())),
                                                       text(entry.value("channel_owner", nlohmann::json()))});
    }
    if (path == kSearchPath && body.is_object() && body.contains("channel_list") && body["channel_list"].is_array()) {
        const auto& names = body["channel_list"];
        const auto owners = body.value("owner", nlohmann::json::array());
        for (size_t i = 0; i < names.size(); ++i)
            channels.push_back({text(names[i]), owners.is_array() && i < owners.size() ? text(owners[i]) : ""});
    }
    std::erase_if(channels, [](const ServicePages::ListedChannel& channel) { return channel.name.empty(); });
    return channels;
}

// A list's addresses that start with "/" become addresses of the server the list
// came from, as the client reached it.
nlohmann::json withServerAddresses(nlohmann::json body, const std::string& host) {
    if (!body.is_object() || !body.contains("alerts") || !body["alerts"].is_array()) return body;
    for (auto& entry : body["alerts"]) {
        if (!entry.is_object() || !entry.contains("url") || !entry["url"].is_string()) continue;
        const std::string url = entry["url"];
        if (!url.empty() && url.front() == '/') entry["url"] = "http://" + host + url;
    }
    return body;
}

const nlohmann::json& sampleList(const std::string& path) {
    static const std::map<std::string, nlohmann::json> samples = {
        {kSearchPath,
         {{"channel_list", {"hikers", "divers"}},
          {"subscribers", {12, 30}},
          {"owner", {"ann", "bob"}},
          {"channel_options", {1, 2}},
          {"channel_description", {"up hills", "down seas"}},
          {"channel_online", {3, 4}},
          {"channel_thumbs", {"thumb-1", "thumb-2"}}}},
        {kTrendingPath,
         nlohmann::json::array({{{"name", "trending-1"},
                                 {"channel_description", "most\nheard"},
                                 {"users_online", 7},
                                 {"users_count", 70},
                                 {"channel_owner", "zoe"},
                                 {"senders", 5},
                                 {"messages", 50},
                                 {"lang_details", {{{"name", "en"}, {"messages", 40}, {"part", 80}}}}}})},
        {"/get",
         {{"id", "alert-1"},
          {"message", "Service is back"},
          {"title", "Notice"},
          {"link", "http://status.example/"},
          {"positive", "Read"},
          {"negative", "Later"}}},
        {"/bluetoothle/list",
         {{"bluetoothle",
           {{{"name", "Clicker"},
             {"buttonService", "0000FFE0-0000-1000-8000-00805F9B34FB"},
             {"buttonCharacteristic", "0000FFE1-0000-1000-8000-00805F9B34FB"},
             {"buttonMode", 11}}}},
          {"bluetoothRemoteControl", {{{"name", "Car Kit"}}}}}},
        // Addresses starting with "/" are this server's sound files (see answerList).
        {"/alerts/list",
         {{"alerts",
           {{{"name", "Chime"}, {"group", "soft"}, {"url", "/sounds/chime.wav"}, {"duration", 1},
             {"types", {"incoming", "call_alert"}}},
            {{"name", "Bell"}, {"group", "classic"}, {"url", "/sounds/bell.wav"}, {"duration", 1}},
            {{"name", "Gone"}, {"group", "classic"}, {"url", "/sounds/missing.wav"}, {"duration", 1}}}}}},
        {"/themes/list/themeList.txt",
         {{"themes",
           {{{"displayName", "Night"},
             {"url", "http://themes.example/themes/night.zip"},
             {"description", "dark"},
             {"version", 2.5}}}}}},
        {"/categories/list", {{"categories", {{{"code", "music"}, {"displayName", "Music"}}}}}},
    };
    static const nlohmann::json none;
    const auto it = samples.find(path);
    return it != samples.end() ? it->second : none;
}

}  // namespace

void ServicePages::routeLists(httplib::Server& server) {
    for (const char* path : {"/abusive-channel", "/abusive-user"}) {
        server.Post(path, [this](const httplib::Request& request, httplib::Response& response) {
            record(&request, request.body);
            std::lock_guard lock(mutex_);
            response.set_content(jsonReportAnswer_, "application/json");
        });
    }
    for (const char* path : {kSearchPath, "/get", "/bluetoothle/list", "/alerts/list",
                             "/themes/list/themeList.txt", "/categories/list"}) {
        server.Get(path, [this, path = std::string(path)](const httplib::Request& request, httplib::Response& response) {
            answerList(&request, &response, path);
        });
    }
    server.Get(R"(/channels-suggest/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
        answerList(&request, &response, kTrendingPath);
    });
}

void ServicePages::answerList(const void* rawRequest, void* rawResponse, const std::string& path) {
    record(rawRequest, "");
    auto& response = *static_cast<httplib::Response*>(rawResponse);
    std::unique_lock lock(mutex_);
    switch (listAnswer_) {
        case ListAnswer::Status500:
            response.status = 500;
            return response.set_content(R"({"error":"busy"})", "application/json");
        case ListAnswer::EmptyBody:
            return response.set_content("", "application/json");
        case ListAnswer::NotJson:
            return response.set_content("<html>maintenance</html>", "text/html");
        case ListAnswer::Slow:
            slowReleased_.wait(lock, [this] { return slowOpen_; });
            break;
        case ListAnswer::Listed:
            break;
    }
    const auto it = lists_.find(path);
    const auto& request = *static_cast<const httplib::Request*>(rawRequest);
    const nlohmann::json body = it != lists_.end()                             ? it->second
                                : path == kSearchPath && channelSearch_ ? channelSearch_(request.get_param_value("name"))
                                                                        : sampleList(path);
    lock.unlock();
    if (const auto channels = channelsOf(path, body); !channels.empty()) channelsListed_(channels);
    response.set_content(withServerAddresses(body, request.get_header_value("Host")).dump(), "application/json");
}

void ServicePages::setListAnswer(ListAnswer answer) {
    std::lock_guard lock(mutex_);
    listAnswer_ = answer;
}

void ServicePages::setList(const std::string& path, nlohmann::json body) {
    std::lock_guard lock(mutex_);
    lists_[path] = std::move(body);
}

void ServicePages::setChannelSearch(std::function<nlohmann::json(const std::string& name)> search) {
    std::lock_guard lock(mutex_);
    channelSearch_ = std::move(search);
}

void ServicePages::setChannelsListed(ChannelsListed listed) { channelsListed_.set(std::move(listed)); }

void ServicePages::setJsonReportAnswer(std::string answer) {
    std::lock_guard lock(mutex_);
    jsonReportAnswer_ = std::move(answer);
}

}  // namespace tovik::testnet
