/*
 * Runs a request in the background and reports its outcome to a weakly held delegate on the run
 * loop that was current when start was called.
 */
#include "kit/http/UrlConnection.h"

#include "kit/runloop/RunLoop.h"

namespace tovik::kit {

std::shared_ptr<UrlConnection> UrlConnection::start(HttpRequest request, std::weak_ptr<UrlConnectionDelegate> delegate) {
    std::shared_ptr<UrlConnection> connection(new UrlConnection(request.url, std::move(delegate)));
    request.cancellation = connection->cancellation_;
    // The completion holds the connection until it has told the end.
    HttpClient::sendAsync(std::move(request), [connection, loop = RunLoop::current()](HttpResponse response) {
        // When the loop does not take the work, the delegate is told of a failure directly on the
        // completion's thread, and the response is dropped.
        if (loop->perform([connection, response] { connection->deliver(response); })) return;
        HttpResponse ended;
        ended.error = kRunLoopEnded;
        connection->deliver(ended);
    });
    return connection;
}

void UrlConnection::cancel() {
    cancelled_ = true;
    cancellation_->cancel();
}

void UrlConnection::deliver(const HttpResponse& response) {
    if (cancelled_) return;
    // The locked pointer keeps the delegate alive through all the calls below, even if its owner
    // lets go meanwhile.
    auto delegate = delegate_.lock();
    finished_ = true;
    if (delegate == nullptr) return;
    if (!response.received()) {
        delegate->didFailWithError(*this, response.error);
        return;
    }
    delegate->didReceiveResponse(*this, response);
    // A delegate may cancel while it is told.
    if (!cancelled_ && !response.body.empty()) delegate->didReceiveData(*this, response.body);
    if (!cancelled_) delegate->connectionDidFinishLoading(*this);
}

}  // namespace tovik::kit
