#include "Platform/Core/Console.h"
#include "Platform/Core/MainQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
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

TEST(MainQueue, WeakPosterFeedsTheQueueWhileItLivesAndDropsPostsAfterIt)
{
    auto queue = std::make_unique<MainQueue>();
    const MainQueue::WeakPoster poster = queue->GetWeakPoster();
    auto token = std::make_shared<int>(0); // counts the callbacks that still hold it
    std::atomic<int> accepted {0};
    std::atomic<int> ran {0};
    std::atomic<bool> queueGone {false};
    std::atomic<bool> droppedAfterGone {false};

    // The worker posts until it has seen the queue go, then once more: that post must be dropped.
    std::thread worker([&, poster] {
        for (;;) {
            const bool gone = queueGone.load();
            const bool posted = poster.Post([token, &ran] { ++ran; });
            if (posted)
                ++accepted;
            if (gone) {
                droppedAfterGone = !posted;
                return;
            }
        }
    });
    while (ran.load() < 100) {
        queue->Drain();
        std::this_thread::yield();
    }
    // Destroyed while the worker still posts: posts under way finish first, later ones drop.
    queue.reset();
    queueGone = true;
    worker.join();

    EXPECT_TRUE(droppedAfterGone);
    EXPECT_GE(accepted.load(), ran.load());
    EXPECT_EQ(token.use_count(), 1); // queued and dropped callbacks alike are released

    // A poster made of std::function form (as clients take it) behaves the same.
    const int before = ran.load();
    std::function<void(MainQueue::Callback)> asFunction = poster;
    asFunction([&ran] { ++ran; });
    EXPECT_EQ(ran.load(), before);
    EXPECT_FALSE(MainQueue::WeakPoster(poster).Post([] {}));
}

TEST(MainQueue, CallbacksDyingWithTheQueueMayPostThroughItsWeakPoster)
{
    int ran = 0;
    {
        MainQueue queue;
        MainQueue::WeakPoster poster = queue.GetWeakPoster();
        // Its captures post again while the queue destroys them: dropped, and no lock is held twice.
        struct PostsWhenDestroyed {
            PostsWhenDestroyed(MainQueue::WeakPoster to, int* counter) : poster(std::move(to)), ran(counter) {}
            MainQueue::WeakPoster poster;
            int* ran;
            ~PostsWhenDestroyed() { poster.Post([ran = ran] { ++*ran; }); }
        };
        auto dying = std::make_shared<PostsWhenDestroyed>(poster, &ran);
        queue.Post([dying] {});
        dying.reset();
        EXPECT_TRUE(poster.Post([&ran] { ++ran; }));
        EXPECT_EQ(queue.Drain(), 2u);
        EXPECT_EQ(ran, 1);
        // The drained callback died and posted again; that post waits in the queue.
        EXPECT_EQ(queue.PendingCount(), 1u);
        queue.Post([keep = std::make_shared<PostsWhenDestroyed>(poster, &ran)] {});
    }
    EXPECT_EQ(ran, 1);
}
