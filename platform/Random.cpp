/*
 * Serialises all draws through one mutex, since the generator and the test source are shared by
 * every thread.
 */
#include "platform/Random.h"

#include <algorithm>
#include <mutex>
#include <random>
#include <utility>

namespace platform {

namespace {

std::mutex g_randomMutex;
std::function<int(int)> g_source;

std::mt19937 &Generator() {
    // Seeded on the first draw only.
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

} // namespace

int RandomInt(int range) {
    if (range < 1)
        return 0;
    std::lock_guard lock(g_randomMutex);
    if (g_source)
        return std::clamp(g_source(range), 0, range - 1);
    return std::uniform_int_distribution<int>(0, range - 1)(Generator());
}

void SetRandomSourceForTesting(std::function<int(int range)> source) {
    std::lock_guard lock(g_randomMutex);
    g_source = std::move(source);
}

} // namespace platform
