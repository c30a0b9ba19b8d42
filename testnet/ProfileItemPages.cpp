#include "testnet/ProfileItemPages.h"

#include <httplib.h>

namespace tovik::testnet {

ProfileItemPages::ProfileItemPages(Lookup lookup) : lookup_(std::move(lookup)) {}

ProfileItemPages::~ProfileItemPages() { stop(); }

bool ProfileItemPages::start() {
    if (server_) return false;
    server_ = std::make_unique<httplib::Server>();
    server_->Get(R"(/profiles/([cu])/([^/]+)/([^/]+))", [this](const httplib::Request& request, httplib::Response& response) {
        const bool isChannel = request.matches[1] == "c";
        const std::string file = request.matches[3];
        const auto bytes = lookup_(isChannel, request.matches[2], file);
        if (!bytes || bytes->empty()) {
            response.status = 404;
            return response.set_content("<html>no such item</html>", "text/html");
        }
        response.set_content(std::string(bytes->begin(), bytes->end()), contentTypeOf(file));
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        server_.reset();
        return false;
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::yield();
    return true;
}

void ProfileItemPages::stop() {
    if (!server_) return;
    server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
}

std::string ProfileItemPages::contentTypeOf(const std::string& file) {
    const auto dot = file.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : file.substr(dot + 1);
    if (extension == "jpg") return "image/jpeg";
    if (extension == "wav") return "audio/wav";
    if (extension == "mp3") return "audio/mpeg";
    return "application/octet-stream";
}

}  // namespace tovik::testnet
