#pragma once

// A client's two sockets as a test network's supernode sees them, for the tests of
// its servers.
#include "testnet/Supernode.h"

#include "support/Eventually.h"

#include <asio.hpp>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tovik::testnet {

// A client's two sockets as the supernode sees them: its pipe and its UDP socket.
// Reads are bounded in real time.
class FakeClient {
public:
    FakeClient(Supernode& supernode, std::string name, bool pipe = true) : name_(std::move(name)) {
        pipe_.connect({asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(supernode.tcpPort())});
        udp_.open(asio::ip::udp::v4());
        udp_.bind({asio::ip::make_address("127.0.0.1"), 0});
        if (!pipe) return;
        // A keep-alive makes the connection its pipe; its answer is read off here.
        const std::string keepAlive = "QM\nct:snka\nun:" + name_ + "\ncl:0\n\n";
        pipeSend({keepAlive.begin(), keepAlive.end()});
        readPipe();
    }
    void pipeSend(const std::vector<uint8_t>& packet) { asio::write(pipe_, asio::buffer(packet)); }
    void datagramTo(const std::string& location, const std::vector<uint8_t>& data) {
        // "UDP 127.0.0.1:<port> 30"
        const auto colon = location.rfind(':');
        const int port = std::stoi(location.substr(colon + 1));
        udp_.send_to(asio::buffer(data), {asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(port)});
    }
    std::optional<std::vector<uint8_t>> readPipe(double boundSeconds = test::kHangBoundSeconds) {
        return readPipeUntil([this] { return takePacket(); }, boundSeconds);
    }
    // The next count bytes of the pipe, packets or not.
    std::optional<std::vector<uint8_t>> readPipeBytes(size_t count, double boundSeconds = test::kHangBoundSeconds) {
        return readPipeUntil(
            [this, count]() -> std::optional<std::vector<uint8_t>> {
                if (pending_.size() < count) return std::nullopt;
                const auto end = pending_.begin() + static_cast<std::ptrdiff_t>(count);
                std::vector<uint8_t> bytes(pending_.begin(), end);
                pending_.erase(pending_.begin(), end);
                return bytes;
            },
            boundSeconds);
    }
    std::optional<std::vector<uint8_t>> readDatagram(double boundSeconds = test::kHangBoundSeconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(boundSeconds * 1000));
        while (std::chrono::steady_clock::now() < deadline) {
            if (udp_.available() > 0) {
                std::vector<uint8_t> data(65536);
                asio::ip::udp::endpoint from;
                data.resize(udp_.receive_from(asio::buffer(data), from));
                return data;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return std::nullopt;
    }

private:
    // Reads the pipe until take() finds what it wants in what came.
    template <class Take>
    std::optional<std::vector<uint8_t>> readPipeUntil(Take take, double boundSeconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(boundSeconds * 1000));
        while (std::chrono::steady_clock::now() < deadline) {
            if (auto taken = take()) return taken;
            if (pipe_.available() == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            std::array<uint8_t, 4096> chunk{};
            const size_t count = pipe_.read_some(asio::buffer(chunk));
            pending_.insert(pending_.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(count));
        }
        return std::nullopt;
    }

    // One whole text packet off the front of what the pipe delivered: its header
    // up to the empty line, then "cl" bytes.
    std::optional<std::vector<uint8_t>> takePacket() {
        const std::string text(pending_.begin(), pending_.end());
        const size_t headerEnd = text.find("\n\n");
        if (headerEnd == std::string::npos) return std::nullopt;
        const size_t at = text.find("\ncl:");
        if (at == std::string::npos || at > headerEnd) return std::nullopt;
        const size_t end = headerEnd + 2 + std::stoul(text.substr(at + 4));
        if (pending_.size() < end) return std::nullopt;
        std::vector<uint8_t> packet(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(end));
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(end));
        return packet;
    }

    std::string name_;
    asio::io_context context_;
    asio::ip::tcp::socket pipe_{context_};
    asio::ip::udp::socket udp_{context_};
    std::vector<uint8_t> pending_;
};

}  // namespace tovik::testnet
