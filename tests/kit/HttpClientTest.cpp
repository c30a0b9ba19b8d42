/*
 * Sends real requests through HttpClient to a server the fixture holds and checks the HttpResponse
 * that comes back. A test that needs a handler registers it on server_ before sending, since
 * send() blocks until the exchange has ended. The checks keep two outcomes apart: an answer with
 * an error status still counts as received, while a refused redirect, an oversized body, a missing
 * server or a time out does not. The last two tests cover time and threads: one drives the time
 * out with the manual clock, the other checks which queue runs the completion.
 */
#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/http/HttpClient.h"

#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <thread>

namespace tovik::kit {
namespace {

class HttpClientTest : public ::testing::Test {
protected:
    std::string url(const std::string& path) const { return local_.url(path); }

    test::LocalHttpServer local_;
    // A reference into local_, so it must stay declared after it: members are initialised in order
    // of declaration, and server() needs a constructed local_.
    httplib::Server& server_ = local_.server();
};

TEST_F(HttpClientTest, GetDeliversStatusHeadersAndBody) {
    // The handler writes this through a reference while send() waits, so it is read only after
    // send() has returned.
    std::string seenHeader;
    server_.Get("/hello", [&](const httplib::Request& request, httplib::Response& response) {
        seenHeader = request.get_header_value("X-Client");
        response.set_header("X-Answer", "42");
        response.set_content("hello there", "text/plain");
    });
    HttpRequest request{url("/hello")};
    request.headers = {{"X-Client", "tovik"}};
    HttpResponse response = HttpClient::send(request);
    EXPECT_TRUE(response.received()) << response.error;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.bodyText(), "hello there");
    // Set as X-Answer and asked for in lower case: header names match whatever their case.
    EXPECT_EQ(response.header("x-answer"), "42");
    EXPECT_EQ(response.finalUrl, url("/hello"));
    EXPECT_EQ(seenHeader, "tovik");
}

TEST_F(HttpClientTest, PostSendsTheBody) {
    server_.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.body, "application/octet-stream");
    });
    HttpRequest request{url("/echo"), "POST"};
    // The zero byte in the middle shows that the body travels by length. Treated as a C string it
    // would end after 'a', one byte instead of three.
    request.body = {'a', 0, 'b'};
    HttpResponse response = HttpClient::send(request);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, request.body);

    // The same request is sent again with no body: an empty POST must still reach the handler and
    // bring back an empty answer, not an error or the earlier bytes.
    request.body.clear();
    response = HttpClient::send(request);
    EXPECT_EQ(response.status, 200);
    EXPECT_TRUE(response.body.empty());
}

TEST_F(HttpClientTest, AnErrorStatusIsAReceivedResponse) {
    // No handler is registered for this path, so the server answers 404 by itself. received()
    // tells whether an answer arrived, not whether it was a success.
    HttpResponse response = HttpClient::send({url("/missing")});
    EXPECT_TRUE(response.received());
    EXPECT_EQ(response.status, 404);
}

TEST_F(HttpClientTest, RedirectsAreFollowedToTheFinalStatus) {
    server_.Get("/old", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(url("/new"), 302);
        response.set_header("X-Hop", "first");
    });
    server_.Get("/new", [](const httplib::Request&, httplib::Response& response) {
        // An error status at the end of the redirect shows that the caller gets the target's own
        // status, neither the 302 nor a general failure.
        response.status = 503;
        response.set_content("later", "text/plain");
    });
    HttpResponse response = HttpClient::send({url("/old")});
    EXPECT_EQ(response.status, 503);
    EXPECT_EQ(response.finalUrl, url("/new"));
    EXPECT_EQ(response.bodyText(), "later");
    EXPECT_EQ(response.header("X-Hop"), "");  // headers of the final response only
}

TEST_F(HttpClientTest, APostRedirectedWithSeeOtherFetchesTheResult) {
    server_.Post("/submit", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(url("/result"), 303);
    });
    // Registered for GET only, so a client that repeated the POST after the 303 would find no
    // handler here and get 404 instead of 200.
    server_.Get("/result", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("done", "text/plain");
    });
    HttpRequest request{url("/submit"), "POST"};
    request.body = {'x'};
    HttpResponse response = HttpClient::send(request);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.bodyText(), "done");
}

TEST_F(HttpClientTest, RedirectsOutsideHttpOrInALoopFail) {
    server_.Get("/file", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("file:///etc/passwd", 302);
    });
    server_.Get("/loop", [&](const httplib::Request&, httplib::Response& response) {
        // The path redirects to itself without end, so the test finishes only because send() gives
        // up on its own.
        response.set_redirect(url("/loop"), 302);
    });
    for (const char* path : {"/file", "/loop"}) {
        HttpResponse response = HttpClient::send({url(path)});
        EXPECT_FALSE(response.received()) << path;
        // The 302 that led here must not show through: a failed redirect reads as no status and no
        // body.
        EXPECT_EQ(response.status, 0);
        EXPECT_TRUE(response.body.empty());
    }
}

// The limit holds whether the length is announced (refused before the body) or
// only found while the body arrives in chunks.
TEST_F(HttpClientTest, ABodyPastItsLimitEndsAsTooLarge) {
    // The number in the path is the length of the body, so /bytes/101 answers with 101 bytes and
    // announces that length.
    server_.Get(R"(/bytes/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(std::string(std::stoul(request.matches[1].str()), 'x'), "application/octet-stream");
    });
    server_.Get(R"(/chunked/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        const size_t length = std::stoul(request.matches[1].str());
        // The provider is called again and again with the count of bytes already written, after
        // the handler has returned, hence the copy of length. For 101 bytes it writes fourteen
        // pieces of 7, which makes 98, then one of 3, so a limit of 100 is passed only in the last
        // piece.
        response.set_chunked_content_provider("application/octet-stream", [length](size_t offset, httplib::DataSink& sink) {
            if (offset >= length) {
                sink.done();
                return true;
            }
            const std::string piece(std::min<size_t>(7, length - offset), 'x');
            return sink.write(piece.data(), piece.size());
        });
    });
    // A body of exactly the limit is received and one byte more is refused, in both ways of
    // sending. The last case shows that a limit of 0 means no limit.
    const struct {
        const char* path;
        size_t limit;
        bool received;
    } cases[] = {{"/bytes/100", 100, true},   {"/bytes/101", 100, false}, {"/chunked/100", 100, true},
                 {"/chunked/101", 100, false}, {"/bytes/101", 0, true}};
    for (const auto& c : cases) {
        HttpRequest request{url(c.path)};
        request.maxBodyBytes = c.limit;
        const HttpResponse response = HttpClient::send(request);
        EXPECT_EQ(response.received(), c.received) << c.path << " " << c.limit << ": " << response.error;
        if (c.received) continue;
        EXPECT_EQ(response.error, HttpClient::kTooLarge) << c.path;
        // The bytes that arrived before the limit was passed are dropped, so a caller never takes
        // part of a body for the whole.
        EXPECT_TRUE(response.body.empty()) << c.path;
    }
}

TEST(HttpClient, NoServerMeansNoResponse) {
    // A port the system just handed out and took back: nobody listens there.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    // Zeroing the address leaves the port at 0, which asks the system to choose a free one.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), length), 0);
    // bind() does not write the chosen port back, so it has to be read from the socket.
    ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    int port = ntohs(address.sin_port);
    close(probe);
    HttpResponse response = HttpClient::send({"http://127.0.0.1:" + std::to_string(port) + "/"});
    EXPECT_FALSE(response.received());
    // A refused connection and a time out both leave the status at 0; this flag tells them apart.
    EXPECT_FALSE(response.timedOut);
    EXPECT_EQ(response.status, 0);
}

TEST_F(HttpClientTest, TheTimeOutRunsOnTheClock) {
    Clock::useManualTime();
    test::HeldAnswer& held = local_.held();
    server_.Get("/slow", [&](const httplib::Request&, httplib::Response& response) {
        held.hold();
        response.set_content("too late", "text/plain");
    });
    // send() blocks its caller, so it runs on another thread and leaves this one free to move the
    // clock.
    auto pending = std::async(std::launch::async, [&] { return HttpClient::send({url("/slow")}); });
    // The request must be under way before time moves; seconds advanced earlier might not count
    // towards its time out.
    held.waitUntilArrived();
    // The request sets no time out of its own, so this checks the default of 15 seconds: after 14
    // it must still be waiting, and one more ends it. The 50 milliseconds below are real time,
    // giving a request that ended too early the chance to show it.
    Clock::advance(14);
    EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    Clock::advance(1);
    HttpResponse response = pending.get();
    EXPECT_TRUE(response.timedOut);
    EXPECT_FALSE(response.received());
    EXPECT_EQ(response.status, 0);
}

TEST_F(HttpClientTest, AsyncCompletesOnTheGivenQueue) {
    server_.Get("/hello", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("hi", "text/plain");
    });
    auto queue = DispatchQueue::makeSerial("test.http");
    // Only the address of the key matters, and being static it stays unique. The lookup in the
    // completion gives &marker only when it runs on this queue.
    static const int key = 0;
    int marker = 1;
    queue->setSpecific(&key, &marker);
    std::promise<std::pair<HttpResponse, bool>> done;
    HttpClient::sendAsync({url("/hello")},
                          [&](HttpResponse response) {
                              done.set_value({std::move(response), DispatchQueue::getSpecific(&key) == &marker});
                          },
                          queue);
    // Waiting here also keeps done and marker alive until the completion, which holds them by
    // reference, has used them.
    auto [response, onQueue] = done.get_future().get();
    EXPECT_EQ(response.bodyText(), "hi");
    EXPECT_TRUE(onQueue);
}

}  // namespace
}  // namespace tovik::kit
