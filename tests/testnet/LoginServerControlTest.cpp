/*
 * Feeds control requests as lines of JSON straight into a reader, with no socket between, and
 * checks both the reply and the state left in a cluster of login servers. The control is built on
 * that same reader and cluster, so what a line changes can be read back from the cluster. A
 * refused line must leave that state as it was.
 */
#include "testnet/LoginServerControl.h"

#include "control/ControlLineReader.h"
#include "foundation/StringHelper.h"
#include "testnet/LoginServer.h"

#include <gtest/gtest.h>

namespace tovik::testnet {
namespace {

class LoginServerControlTest : public ::testing::Test {
protected:
    std::string handle(const std::string& line) {
        std::string written;
        reader_.handle(line, [&](const std::string& text) { written = text; });
        return written;
    }
    // A line that got no reply leaves an empty string, and the parse then throws, so silence fails
    // the test.
    nlohmann::json send(const std::string& line) { return nlohmann::json::parse(handle(line)); }

    // With two servers the valid indexes are 0 and 1. Both this and the reader must be declared
    // before the control, whose constructor takes them.
    LoginCluster cluster_{2};
    ControlLineReader reader_;
    LoginServerControl control_{cluster_, reader_};
};

TEST_F(LoginServerControlTest, SwitchesGivenAreSetAndTheOthersKept) {
    EXPECT_EQ(send(R"({"id":7,"op":"login_server","index":1,"silent":true,"slow":0.5,"rsa":2048,"tls":true})"),
              (nlohmann::json{{"id", 7}, {"ok", true}}));
    // An explicit null clears the RSA setting, while the unnamed silent, slow and tls keep their
    // values from the first request. Without an id in the request the reply has none.
    EXPECT_EQ(send(R"({"op":"login_server","index":1,"error":"busy","rsa":null})"), (nlohmann::json{{"ok", true}}));
    const auto behaviour = cluster_.at(1).behaviour();
    EXPECT_TRUE(behaviour.silent);
    EXPECT_EQ(behaviour.delaySeconds, 0.5);
    EXPECT_EQ(behaviour.errorText, "busy");
    EXPECT_FALSE(behaviour.rsa.has_value());
    EXPECT_EQ(behaviour.tls, true);
    EXPECT_FALSE(cluster_.at(0).behaviour().silent);
}

TEST_F(LoginServerControlTest, ARequestItCannotTakeGetsAnErrorAndChangesNothing) {
    // The login_server lines also carry a valid silent switch, so a request applied before it was
    // checked in full would show on server 0.
    const char* const lines[] = {
        "not json",
        "[1,2]",
        R"({"id":1})",
        R"({"id":1,"op":"restart"})",
        R"({"id":1,"op":"login_server","silent":true})",
        R"({"id":1,"op":"login_server","index":2,"silent":true})",
        R"({"id":1,"op":"login_server","index":-1,"silent":true})",
        R"({"id":1,"op":"login_server","index":0,"silent":true,"loud":true})",
        R"({"id":1,"op":"login_server","index":0,"silent":true,"slow":61})",
        R"({"id":1,"op":"login_server","index":0,"silent":true,"slow":-1})",
        R"({"id":1,"op":"login_server","index":0,"silent":true,"dead":"yes"})",
        R"({"id":1,"op":"login_server","index":0,"silent":true,"rsa":1.5})",
        R"({"id":1,"op":"login_server","index":0,"silent":true,"error":5})",
        R"({"id":1,"op":"account","username":"ann"})",
        R"({"id":1,"op":"account","username":"","password":"x"})",
    };
    for (const char* line : lines) {
        const auto reply = send(line);
        // The default of true makes a reply without "ok" fail too.
        EXPECT_EQ(reply.value("ok", true), false) << line;
        EXPECT_TRUE(reply.contains("error")) << line;
        EXPECT_FALSE(cluster_.at(0).behaviour().silent) << line;
    }
    EXPECT_FALSE(cluster_.accounts()->find("ann"));
}

TEST_F(LoginServerControlTest, AnAccountKeepsOnlyThePasswordsHashAndServersAreNamed) {
    // The raw text is kept here so that it can be searched for the password before parsing.
    const std::string reply = handle(R"({"id":"a","op":"account","username":"ann","password":"secret"})");
    EXPECT_EQ(reply.find("secret"), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(reply), (nlohmann::json{{"id", "a"}, {"ok", true}}));
    const auto account = cluster_.accounts()->find("ann");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->passwordHash, StringHelper::md5hex("secret"));

    ASSERT_TRUE(cluster_.start());
    EXPECT_EQ(send(R"({"op":"servers"})")["servers"],
              (nlohmann::json{cluster_.at(0).hostAndPort(), cluster_.at(1).hostAndPort()}));
}

}  // namespace
}  // namespace tovik::testnet
