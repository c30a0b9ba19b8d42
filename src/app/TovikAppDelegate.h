#pragma once

#include <nlohmann/json.hpp>

#include <exception>
#include <mutex>
#include <optional>
#include <string>

namespace tovik {

// The application shell as the lower subsystems reach it through Tovik::getApp().
// Least form: the crash-reporting hand-over, the radio rank, the background
// period and the watch hand-over. Any thread.
class TovikAppDelegate {
public:
    // Reports a caught exception with the caller's text to the crash reporting.
    void sendException(const std::exception& exception, const std::string& error);

    // The connection rank of the current mobile radio technology.
    int radioTechnologyRank() const;
    // 0 for GPRS, EDGE and CDMA 1x, 40 for LTE, 20 for any other technology or
    // none. The name may carry the platform's "CTRadioAccessTechnology" prefix.
    static int rankFromRadioTechnology(const std::string& technology);

    // When the tracked background period started (seconds since 2001-01-01), or
    // nothing outside one.
    std::optional<double> backgroundStart() const;
    void setBackgroundStart(std::optional<double> start);

    // Sends the message to the watch companion, under the delegate's lock, so that
    // messages from several threads reach it whole and in the order they came.
    void notifyWatch(const nlohmann::json& message);

private:
    mutable std::mutex mutex_;
    std::optional<double> backgroundStart_;
    std::mutex watchMutex_;
};

}  // namespace tovik
