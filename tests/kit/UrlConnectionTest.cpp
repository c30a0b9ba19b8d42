/*
 * Runs downloads against a local HTTP server and checks which delegate calls arrive, in which
 * order and on which thread. A connection reports through the run loop of the thread that started
 * it, so tests on the main thread must run the main loop before they hear anything. The "/held"
 * route keeps a request open until the test releases it, which lets a cancel, a stopped loop or a
 * replaced address fall in the middle of a transfer. The same server also feeds blocking sends and
 * the loading of pictures into image views.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kit/graphics/Image.h"
#include "kit/http/HttpClient.h"
#include "kit/http/UrlConnection.h"
#include "kit/ThreadName.h"
#include "kit/runloop/RunLoop.h"
#include "kit/runloop/Thread.h"
#include "kit/ui/ImageLoading.h"
#include "support/LocalHttpServer.h"
#include "support/Recorder.h"

namespace tovik::kit {
namespace {

// Writes each call down as text, so one comparison checks kind, content and order. A plain vector
// will do because the calls come on the main thread, which is also the one that reads it.
class Heard : public UrlConnectionDelegate {
public:
    void didReceiveResponse(UrlConnection&, const HttpResponse& response) override {
        calls.push_back("response " + std::to_string(response.status));
        EXPECT_TRUE(RunLoop::isMainThread());
    }
    void didReceiveData(UrlConnection& connection, const std::vector<uint8_t>& bytes) override {
        calls.push_back("data " + std::string(bytes.begin(), bytes.end()));
        // Cancels from inside a delegate call, while the connection is still delivering.
        if (cancelOnData) connection.cancel();
    }
    void connectionDidFinishLoading(UrlConnection&) override { calls.push_back("finished"); }
    void didFailWithError(UrlConnection&, const std::string&) override { calls.push_back("failed"); }
    std::vector<std::string> calls;
    bool cancelOnData = false;
};

// Must be called on the main thread, whose loop delivers the calls that end the connection. A
// connection cancelled before its answer never counts as finished, so this is no way to wait for
// one.
bool runUntilEnded(const std::shared_ptr<UrlConnection>& connection) {
    return RunLoop::main()->runUntil([&] { return connection->isFinished(); });
}

class UrlConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.server().Get("/ok", [](const httplib::Request&, httplib::Response& r) { r.set_content("abc", "text/plain"); });
        server.server().Get("/missing", [](const httplib::Request&, httplib::Response& r) { r.status = 404; });
        server.server().Get("/held", [this](const httplib::Request&, httplib::Response& r) {
            // Blocks the server's handler until the test calls release(); the answer is set only
            // after that.
            server.held().hold();
            r.set_content("late", "text/plain");
        });
    }
    test::LocalHttpServer server;
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
};

TEST_F(UrlConnectionTest, TellsResponseDataAndEndOnTheMainLoop) {
    struct Case {
        const char* path;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"/ok", {"response 200", "data abc", "finished"}},
        {"/missing", {"response 404", "finished"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        heard->calls.clear();
        auto connection = UrlConnection::start(HttpRequest(server.url(c.path)), heard);
        // start() itself calls nothing: the calls wait for the main loop, which has not run yet.
        EXPECT_TRUE(heard->calls.empty());
        ASSERT_TRUE(runUntilEnded(connection));
        EXPECT_EQ(heard->calls, c.calls);
    }
}

TEST_F(UrlConnectionTest, NoServerIsAFailure) {
    // The port is read while the server still runs. After the stop nothing listens there and the
    // connection cannot be made.
    int port = server.port();
    server.server().stop();
    auto connection = UrlConnection::start(HttpRequest("http://127.0.0.1:" + std::to_string(port) + "/ok"), heard);
    ASSERT_TRUE(runUntilEnded(connection));
    EXPECT_EQ(heard->calls, std::vector<std::string>{"failed"});
}

TEST_F(UrlConnectionTest, CancelStopsTheTransferAndSilencesTheDelegate) {
    auto connection = UrlConnection::start(HttpRequest(server.url("/held")), heard);
    // Without this wait the cancel could come before the request was sent, and no running transfer
    // would be tested.
    server.held().waitUntilArrived();
    connection->cancel();
    server.held().release();
    // Whatever comes back now goes unheard.
    RunLoop::main()->runUntil([] { return false; }, 0.2);
    EXPECT_TRUE(heard->calls.empty());
    // The cancelled transfer is not marked as finished, so the wait above has to be one of fixed
    // length.
    EXPECT_FALSE(connection->isFinished());

    heard->cancelOnData = true;
    auto second = UrlConnection::start(HttpRequest(server.url("/ok")), heard);
    // Here the cancel comes from within the data call, and the connection does reach its finished
    // state, though the delegate is not told.
    ASSERT_TRUE(runUntilEnded(second));
    EXPECT_EQ(heard->calls, (std::vector<std::string>{"response 200", "data abc"}));
}

// A download opened on another thread hears its end on that thread's run loop,
// and hears a failure even when that loop has ended before the answer came.
TEST_F(UrlConnectionTest, TheOpenersRunLoopHearsItOrTheFailureWhenItHasEnded) {
    // The calls come on the worker's thread while the main thread reads, hence the Recorder in
    // place of a plain vector.
    class OnThread : public UrlConnectionDelegate {
    public:
        void connectionDidFinishLoading(UrlConnection&) override { ends.add(currentThreadName()); }
        void didFailWithError(UrlConnection&, const std::string& error) override { ends.add("failed: " + error); }
        test::Recorder<std::string> ends;
    };
    auto onThread = std::make_shared<OnThread>();
    auto worker = Thread::start("Downloader");
    std::shared_ptr<UrlConnection> connection;
    // Starting inside the worker's block makes its loop the one that hears the answer.
    // performAndWait also makes sure that the connection is assigned before the test goes on.
    worker->performAndWait([&] { connection = UrlConnection::start(HttpRequest(server.url("/ok")), onThread); });
    ASSERT_TRUE(RunLoop::main()->runUntil([&] { return onThread->ends.values().size() == 1; }));
    EXPECT_EQ(onThread->ends.values(), std::vector<std::string>{"Downloader"});

    worker->performAndWait([&] { connection = UrlConnection::start(HttpRequest(server.url("/held")), onThread); });
    server.held().waitUntilArrived();
    // The loop must end while the server still holds the answer. Released first, the answer might
    // be delivered in the normal way.
    worker->stop();
    server.held().release();
    ASSERT_TRUE(RunLoop::main()->runUntil([&] { return onThread->ends.values().size() == 2; }));
    // With the opener's loop gone, the failure still reaches the delegate and carries its own
    // text, so it can be told from a network error.
    EXPECT_EQ(onThread->ends.values().back(), std::string("failed: ") + UrlConnection::kRunLoopEnded);
}

TEST_F(UrlConnectionTest, CancellationEndsABlockingSendAtOnce) {
    HttpRequest request(server.url("/held"));
    request.cancellation = std::make_shared<HttpCancellation>();
    // send() blocks this thread, so the cancel has to come from another one, and only once the
    // request has reached the server.
    std::thread canceller([&] {
        server.held().waitUntilArrived();
        request.cancellation->cancel();
    });
    HttpResponse response = HttpClient::send(request);
    canceller.join();
    // Released only after send() has returned, so it was the cancel and not an answer that ended
    // it.
    server.held().release();
    EXPECT_EQ(response.error, "cancelled");
    EXPECT_FALSE(response.timedOut);

    HttpRequest early(server.url("/ok"));
    early.cancellation = std::make_shared<HttpCancellation>();
    // A request cancelled before it is sent reports the same error, even though this path would
    // answer.
    early.cancellation->cancel();
    EXPECT_EQ(HttpClient::send(early).error, "cancelled");
}

TEST_F(UrlConnectionTest, ImageViewsShowThePlaceholderUntilThePictureComes) {
    auto picture = Image::filled({3, 2}, Color::redColor(), 1)->pngData();
    server.server().Get("/picture.png", [&](const httplib::Request&, httplib::Response& r) {
        r.set_content(std::string(picture.begin(), picture.end()), "image/png");
    });
    server.server().Get("/notapicture", [](const httplib::Request&, httplib::Response& r) { r.set_content("x", "text/plain"); });
    auto placeholder = Image::filled({1, 1}, Color::grayColor(), 1);

    struct Case {
        const char* path;
        bool arrives;
    };
    // The two failing rows differ in kind: one address answers 404, the other answers with bytes
    // that are no picture.
    for (Case c : {Case{"/picture.png", true}, Case{"/missing", false}, Case{"/notapicture", false}}) {
        SCOPED_TRACE(c.path);
        auto view = std::make_shared<ui::ImageView>();
        ui::ImageLoading::setImageWithURL(view, server.url(c.path), placeholder);
        // The placeholder is there as soon as the call returns, before the loop has run.
        EXPECT_EQ(view->image, placeholder);
        ASSERT_TRUE(RunLoop::main()->runUntil([&] { return !ui::ImageLoading::isLoading(*view); }));
        if (c.arrives) {
            ASSERT_NE(view->image, placeholder);
            // The placeholder is grey, so full red in the first pixel shows that the served
            // picture was decoded.
            EXPECT_EQ(view->image->pixelAt(0, 0).red, 255);
        } else {
            EXPECT_EQ(view->image, placeholder);
        }
    }

    // A second address replaces the first, whose picture never shows.
    auto view = std::make_shared<ui::ImageView>();
    ui::ImageLoading::setImageWithURL(view, server.url("/held"), placeholder);
    // Comes while the first request is still open. The null placeholder also takes the earlier one
    // off the view.
    ui::ImageLoading::setImageWithURL(view, server.url("/missing"), nullptr);
    server.held().release();
    ASSERT_TRUE(RunLoop::main()->runUntil([&] { return !ui::ImageLoading::isLoading(*view); }));
    // The second address answers 404, so its null placeholder stays; neither the first address nor
    // the first placeholder may come back.
    EXPECT_EQ(view->image, nullptr);

    // A view that goes while its picture loads is simply left out.
    auto gone = std::make_shared<ui::ImageView>();
    const ui::ImageView* address = gone.get();
    ui::ImageLoading::setImageWithURL(gone, server.url("/picture.png"), placeholder);
    gone.reset();
    RunLoop::main()->runUntil([&] { return !ui::ImageLoading::isLoading(*address); });
    EXPECT_FALSE(ui::ImageLoading::isLoading(*address));
}

}  // namespace
}  // namespace tovik::kit
