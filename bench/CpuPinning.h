#pragma once

#include <pthread.h>
#include <sched.h>

#include <vector>

namespace tovik::bench {

// The CPUs the calling thread may run on, in ascending order: the process's until
// the thread is pinned, then its one CPU.
inline std::vector<int> allowedCpus() {
    cpu_set_t allowed;
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
    return cpus;
}

// Pins the calling thread to these CPUs; the threads it starts afterwards start there too.
inline void pinCallingThread(const std::vector<int>& cpus) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : cpus) CPU_SET(cpu, &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

// Pins the calling thread to one CPU; the threads it starts afterwards start there too.
inline void pinCallingThread(int cpu) { pinCallingThread(std::vector<int>{cpu}); }

}  // namespace tovik::bench
