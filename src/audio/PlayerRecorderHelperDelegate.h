#pragma once

namespace tovik {

// The screen behind a PlayerRecorderHelper. Called on the recorder's or the
// player's queue (or the caller's thread for a stop before ready and a decoder that
// cannot open): hand the work to the main thread.
class PlayerRecorderHelperDelegate {
public:
    virtual ~PlayerRecorderHelperDelegate() = default;
    virtual void onPlayerDidStart() = 0;
    virtual void onPlayerDidStop() = 0;
    virtual void onPlayerHasError() = 0;
    virtual void onRecorderDidStart() = 0;
    virtual void onRecorderDidStop() = 0;
    virtual void onRecorderHasError() = 0;
};

}  // namespace tovik
