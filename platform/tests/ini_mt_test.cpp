// Ini writes from several threads: each update reads, changes and replaces the
// whole file, so without taking turns one thread's key would be lost.
#include "kplat/ini.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "temp_folder.h"

namespace {

TEST(IniThreads, ConcurrentWritesKeepEveryKey) {
    TempFolder dir;
    const std::string path = dir / "config.ini";
    constexpr int THREADS = 4;
    constexpr int KEYS = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&path, t] {
            for (int k = 0; k < KEYS; ++k) {
                std::string key = "Key" + std::to_string(t) + "_" + std::to_string(k);
                EXPECT_TRUE(
                    kplat::writeIniString(path, t % 2 ? "Display" : "Audio", key.c_str(), std::to_string(k).c_str()));
            }
        });
    }
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < THREADS; ++t) {
        for (int k = 0; k < KEYS; ++k) {
            std::string key = "Key" + std::to_string(t) + "_" + std::to_string(k);
            char value[16];
            kplat::readIniString(path, t % 2 ? "Display" : "Audio", key.c_str(), "lost", value, sizeof value);
            EXPECT_EQ(std::string(value), std::to_string(k)) << key;
        }
    }
}

}  // namespace
