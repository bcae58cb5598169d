// Messages posted from other threads while the window thread reads the queue.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kplat/messages.h"
#include "kplat/testing.h"
#include "kplat/window.h"

namespace {

using namespace kplat;

// wParam carries the poster's number and lParam its running count, so order is checked per thread
// and nothing is assumed about how the threads interleave.
TEST(MessagesThreads, PostsFromManyThreadsArriveOnceAndInOrder) {
    Window* w = createWindow(0, 0, 64, 64, false, "Threads");
    ASSERT_NE(w, nullptr);
    clearMessages();
    constexpr int THREADS = 4, EACH = 2000;
    std::atomic<int> done{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < THREADS; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < EACH; ++i) ASSERT_TRUE(postMessage(w, MSG_KEYDOWN, static_cast<uintptr_t>(t), i));
            ++done;
        });
    // next[t] is the lParam expected from thread t; a lost, repeated or reordered message shows up
    // as a mismatch.
    std::vector<int> next(THREADS, 0);
    int received = 0;
    while (received < THREADS * EACH) {
        Message m;
        if (!takeMessage(&m)) {
            // done is read before the queue: once all posters have finished nothing more can
            // arrive, so an empty queue then is final.
            if (done == THREADS && !peekMessage(nullptr) && received < THREADS * EACH) break;
            continue;
        }
        if (m.message != MSG_KEYDOWN) continue;
        // wParam indexes next below, so its range is checked first.
        ASSERT_LT(m.wParam, static_cast<uintptr_t>(THREADS));
        EXPECT_EQ(m.lParam, next[m.wParam]) << "thread " << m.wParam;
        ++next[m.wParam];
        ++received;
    }
    // The posters use the window, so they are joined before it is destroyed.
    for (std::thread& p : posters) p.join();
    EXPECT_EQ(received, THREADS * EACH);
    destroyWindow(w);
}

}  // namespace
