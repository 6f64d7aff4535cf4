#include "Platform/Core/Console.h"
#include "Platform/Core/MainQueue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

using Platform::MainQueue;

TEST(MainQueue, PostsMadeDuringADrainWaitForTheNextDrain)
{
    MainQueue queue;
    std::vector<int> ran;
    queue.Post([&] {
        ran.push_back(1);
        queue.Post([&] { ran.push_back(3); });
        EXPECT_EQ(queue.Drain(), 0u); // a nested drain does nothing
    });
    queue.Post([&] { ran.push_back(2); });
    EXPECT_EQ(queue.Drain(), 2u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(queue.PendingCount(), 1u);
    EXPECT_EQ(queue.Drain(), 1u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(MainQueue, ThrowingCallbackIsLoggedAndTheDrainGoesOn)
{
    Platform::ConsoleCapture capture;
    MainQueue queue;
    bool after = false;
    queue.Post([] { throw std::runtime_error("queue item broke"); });
    queue.Post([] { throw 42; });
    queue.Post([&] { after = true; });
    queue.Drain();
    EXPECT_TRUE(after);
    EXPECT_EQ(capture.Count("queue item broke"), 1u);
    EXPECT_EQ(capture.Count("unknown error"), 1u);
}

TEST(MainQueue, WorkersPostInOrderPerThreadAndNothingIsLost)
{
    MainQueue queue;
    constexpr int perThread = 2000;
    std::vector<int> seenA, seenB;
    std::thread a([&] {
        for (int i = 0; i < perThread; ++i)
            queue.Post([&seenA, i] { seenA.push_back(i); });
    });
    std::thread b([&] {
        for (int i = 0; i < perThread; ++i)
            queue.Post([&seenB, i] { seenB.push_back(i); });
    });
    // Drains may overlap with the posts; only the main thread runs callbacks.
    while (seenA.size() + seenB.size() < 2 * perThread) {
        queue.Drain();
        std::this_thread::yield();
    }
    a.join();
    b.join();
    for (int i = 0; i < perThread; ++i) {
        ASSERT_EQ(seenA[i], i);
        ASSERT_EQ(seenB[i], i);
    }
}
