// The hub's internal commands: the queue in front of the command thread, the
// thread itself, and the dispatch of each command to its worker.
#include "hub/TovikClient.h"

#include "hub/HeadDuplicateRule.h"
#include "kit/ThreadName.h"
#include "kit/log/Log.h"
#include "kit/runloop/Thread.h"
#include "signin/LoginServerConnector.h"
#include "signin/Supernodes.h"

namespace tovik {
namespace {

constexpr const char* kPumpStartName = "TovikClient pump";
constexpr const char* kPumpName = "Tovik_Pump";

// The name as toString() gives it, without making a text of its own: this runs for
// every queued command.
std::string_view nameForLog(const Command& command) {
    return CommandNameTable::nameOf(command.commandId()).value_or("(null)");
}

}  // namespace

void addHubCommandRows(CommandDispatchTable& table) {
    table.add(InternalCommandId::THEME_CHANGE, [](TovikClient& hub, const CommandValue&) { hub.doThemeChange(); });
}

void TovikClient::queueCommand(std::shared_ptr<Command> command) {
    if (!command) return;
    kit::Thread* thread = startedPumpThread_.load(std::memory_order_acquire);
    if (thread == nullptr) {
        TLOG_INFO("[QC] Command pumpThread is not running, starting it now");
        start();
        thread = startedPumpThread_.load(std::memory_order_acquire);
    }
    const std::string_view name = nameForLog(*command);
    const int id = command->commandId();
    // The look at the head and the put take the queue's lock once, and the size is the
    // one before the put.
    const std::optional<int> waiting = commandsQueue_.putUnless(std::move(command), &HeadDuplicateRule::drops);
    if (!waiting) {
        TLOG_INFO("[QC] Skip duplicate command: {} {}", name, id);
        return;
    }
    TLOG_INFO("[QC] QueueCommand putting command on queue {} {}, queue size {}", name, id, *waiting);
    postProcessCommand(*thread);
}

void TovikClient::postProcessCommand(kit::Thread& thread) {
    // Weakly: a run still queued when the hub goes finds nothing to run. The pointer
    // is good while the run can run: runs run only inside pump(), which holds it.
    thread.perform([hub = pumpHub_.get()] {
        if (const auto strong = hub->lock()) strong->processCommand();
    });
}

void TovikClient::start() {
    std::lock_guard lock(pumpMutex_);
    // Once the hub has ended no thread starts again: its end has taken the thread it
    // stops (under this lock, after setting the flag), so nothing would stop a later one.
    if (pumpThread_ || *ended_) return;
    pumpHub_ = std::make_shared<const std::weak_ptr<TovikClient>>(weak_from_this());
    pumpThread_ = kit::Thread::start(kPumpStartName, [this] { pump(); });
    startedPumpThread_.store(pumpThread_.get(), std::memory_order_release);
}

std::shared_ptr<kit::Thread> TovikClient::getClientThread() const {
    std::lock_guard lock(pumpMutex_);
    return pumpThread_;
}

std::shared_ptr<kit::RunLoop> TovikClient::getClientRunloop() const {
    const auto thread = getClientThread();
    return thread ? thread->runLoop() : nullptr;
}

void TovikClient::pump() {
    // What the loop below reads outlives the hub: the hub may end inside a block of
    // this very thread, and then stops the loop without waiting for it. The queued
    // runs of processCommand() point at keptHub.
    const auto ended = ended_;
    const auto keptHub = pumpHub_;
    const auto loop = kit::RunLoop::current();
    TLOG_INFO("[QC] pump starting....");
    initPump();
    kit::setCurrentThreadName(kPumpName);
    // Posted runs and timers, one at a time; asleep while none is due. The hub's end
    // sets the flag and stops the loop.
    while (!*ended) loop->run();
}

void TovikClient::initPump() {
    auto supernodes = std::make_shared<Supernodes>(weak_from_this(), getQualityOfService());
    ClientKeyPairSource::install(keyPair_);
    running_ = true;
    signedIn_ = false;
    working_ = false;
    signingIn_ = false;
    signingOut_ = false;
    auto connector = std::make_shared<LoginServerConnector>(weak_from_this());
    makeClientQueue();
    connector->setDelegate(weak_from_this());
    connector->setRunLoop(kit::RunLoop::current());
    // Packets count as supernode-signed only against the stage's current supernode.
    CurrentSupernode::install(supernodes);
    std::lock_guard lock(pumpMutex_);
    supernodes_ = std::move(supernodes);
    loginSrvConn_ = std::move(connector);
}

void TovikClient::processCommand() {
    const auto command = commandsQueue_.get();
    if (!command) {
        TLOG_INFO("[QC] Pump: NO command !!!!!");
        return;
    }
    // The data leaves the command before the worker runs and goes after it, as a
    // clear of the data afterwards would leave it.
    const CommandValue data = command->takeCommandData();
    if (const auto worker = commandDispatchTable_.find(command->commandId())) worker(*this, data);
}

std::shared_ptr<LoginServerConnector> TovikClient::getLoginServerConnector() const {
    std::lock_guard lock(pumpMutex_);
    return loginSrvConn_;
}

std::shared_ptr<Supernodes> TovikClient::supernodes() const {
    std::lock_guard lock(pumpMutex_);
    return supernodes_;
}

void TovikClient::themeChange() { queueCommand(std::make_shared<Command>(InternalCommandId::THEME_CHANGE)); }

void TovikClient::doThemeChange() { sendEvent(std::make_shared<Event>(EVENT_THEME_CHANGE)); }

}  // namespace tovik
