// What every fuzz target sets up once: a data folder of its own (removed when the
// process ends), the system's log lines silenced, and helpers to turn the input
// into what the client reads.
#pragma once

#include "kit/log/Log.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace tovik::fuzz {

inline std::filesystem::path& dataFolderPath() {
    static std::filesystem::path folder;
    return folder;
}

// Points TOVIK_HOME at a fresh temporary folder and silences the logs.
inline void setUpProcess() {
    kit::log::removeAllLoggers();
    std::string pattern = (std::filesystem::temp_directory_path() / "tovik-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dataFolderPath() = pattern;
    setenv("TOVIK_HOME", pattern.c_str(), 1);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(dataFolderPath(), ignored);
    });
}

inline std::vector<uint8_t> bytesOf(const uint8_t* data, size_t size) { return std::vector<uint8_t>(data, data + size); }

inline std::string textOf(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

inline void writeFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out.flush()) std::abort();
}

// A property that must hold whatever the input: its failure is a finding.
inline void require(bool holds) {
    if (!holds) __builtin_trap();
}

}  // namespace tovik::fuzz
