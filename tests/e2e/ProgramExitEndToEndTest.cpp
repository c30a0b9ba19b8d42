// A client program on the manual clock ends at "quit" while a request to a login
// server that never answers is still on its way: nobody advances its clock any
// more, and the request's time-out must end it all the same.
#include "drivers/ControlledProgram.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tovik::test {
namespace {

TEST(ProgramExitEndToEnd, AQuitWhileTheLoginServerIsSilentEndsTheManualClockProgram) {
    TestnetProgram testnet;
    ASSERT_EQ(testnet.ready().value("event", ""), "ready") << testnet.log();
    ClientProgram ann("ann", testnet.resources());
    ASSERT_EQ(ann.registerAndSignIn("ann"), "");

    for (size_t server = 0; server < testnet.ready()["login_servers"].size(); ++server)
        ASSERT_TRUE(testnet.switchLoginServer(server, {{"silent", true}}));
    // The add waits for the silent server's answer on the client's command thread.
    ASSERT_TRUE(ok(ann.send({{"op", "add"}, {"username", "bob"}})));
    EXPECT_TRUE(ok(ann.send({{"op", "quit"}})));
    EXPECT_EQ(ann.finish(), 0) << ann.log();
}

}  // namespace
}  // namespace tovik::test
