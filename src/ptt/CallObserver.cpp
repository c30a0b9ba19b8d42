#include "ptt/CallObserver.h"

namespace tovik {

CallObserver& CallObserver::instance() {
    static auto* observer = new CallObserver();
    return *observer;
}

}  // namespace tovik
