#pragma once

#include "signin/AccountManager.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <unistd.h>

namespace tovik::bench {

// A new folder of this run as TOVIK_HOME, where the client keeps its files, removed
// again at the end.
class BenchHome {
public:
    BenchHome() {
        std::string folder = (std::filesystem::temp_directory_path() / "tovik-bench-XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr || setenv("TOVIK_HOME", folder.c_str(), 1) != 0) return;
        folder_ = folder;
    }
    ~BenchHome() {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    BenchHome(const BenchHome&) = delete;
    BenchHome& operator=(const BenchHome&) = delete;

    bool made() const { return !folder_.empty(); }

private:
    std::filesystem::path folder_;
};

// Stores an account and makes it the active one: the list loaders read its settings.
inline void activateBenchAccount() {
    auto account = std::make_shared<AccountEntry>("me", "", false);
    AccountManager::addAccount(account);
    AccountManager::setActiveAccount(account);
}

}  // namespace tovik::bench
