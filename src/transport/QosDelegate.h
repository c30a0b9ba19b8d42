#pragma once

namespace tovik {

// Told of every change of the connection quality: the level, the delay or whether
// it is relevant. Called on the thread that brought the measurement or the mark,
// never under the tracker's lock.
class QosDelegate {
public:
    virtual ~QosDelegate() = default;
    virtual void onQosUpdate() = 0;
};

}  // namespace tovik
