#pragma once

#include <string>
#include <vector>

namespace tovik::testnet {

// One op of testnet --control and what it does, as --help prints it.
struct NetworkControlOp {
    const char* name;
    // Lines of at most 62 characters, joined by "\n".
    const char* text;
};

// Every op NetworkControl (with its LoginServerControl) dispatches, in the order
// --help lists them.
const std::vector<NetworkControlOp>& networkControlOps();

// The ops' list for --help: each name, then its text, later lines indented under it.
std::string networkControlOpsHelp();

}  // namespace tovik::testnet
