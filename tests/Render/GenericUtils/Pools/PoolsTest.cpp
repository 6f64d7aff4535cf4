#include "Render/GenericUtils/Pools/ListPool.h"
#include "Render/GenericUtils/Pools/QueuePool.h"

#include "Platform/Core/Console.h"

#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace Render::GenericUtils::Pools;

namespace {

struct Item {
    int serial = 0;
};
using ItemPointer = std::shared_ptr<Item>;

// Counts what the pool makes and records every hook, so a test sees that the derived factory and
// hooks are the ones called, also for the items a constructor asks for.
template <class Base>
class CountingPool : public Base {
public:
    using Base::Base;
    std::vector<std::string> events;
    int made = 0;

protected:
    ItemPointer CreateItem() override { return std::make_shared<Item>(Item{++made}); }
    void OnCreate(ItemPointer& item) override { events.push_back("create " + std::to_string(item->serial)); }
    void OnGet(ItemPointer& item) override { events.push_back("get " + std::to_string(item->serial)); }
    void OnRecycle(ItemPointer& item) override { events.push_back("recycle " + std::to_string(item->serial)); }
};

using CountingListPool = CountingPool<ListPool<ItemPointer>>;
using CountingQueuePool = CountingPool<QueuePool<ItemPointer>>;

} // namespace

TEST(Pools, EmptyPoolRefillsEight)
{
    CountingListPool list;
    EXPECT_EQ(list.UsableCount(), 0u);
    ItemPointer item = list.Get();
    EXPECT_EQ(list.made, 8);
    EXPECT_EQ(list.UsableCount(), 7u);
    EXPECT_EQ(item->serial, 8);  // last in, first out
    EXPECT_EQ(list.events.front(), "create 1");
    EXPECT_EQ(list.events.back(), "get 8");

    CountingQueuePool queue;
    EXPECT_EQ(queue.Get()->serial, 1);  // first in, first out
    EXPECT_EQ(queue.UsableCount(), 7u);
}

TEST(Pools, ConstructorAmountUsesTheDerivedFactoryAndHooks)
{
    CountingQueuePool pool(3);
    EXPECT_EQ(pool.UsableCount(), 3u);
    EXPECT_EQ(pool.events, (std::vector<std::string>{"create 1", "create 2", "create 3"}));
    pool.Create(2);
    EXPECT_EQ(pool.UsableCount(), 5u);
    // Create() makes an item that the pool does not keep.
    ItemPointer loose = pool.Create();
    EXPECT_EQ(loose->serial, 6);
    EXPECT_EQ(pool.UsableCount(), 5u);
}

TEST(Pools, RecycleOrderAndRefusals)
{
    CountingQueuePool queue;
    CountingListPool list;
    auto a = std::make_shared<Item>(Item{100}), b = std::make_shared<Item>(Item{200});
    queue.Recycle(a);
    queue.Recycle(b);
    list.Recycle(a);
    list.Recycle(b);
    EXPECT_EQ(queue.Get(), a);
    EXPECT_EQ(list.Get(), b);

    Platform::ConsoleCapture capture;
    list.Recycle(b);
    list.Recycle(b);
    list.Recycle(nullptr);
    EXPECT_EQ(capture.Count("Duplicate item in pool."), 1u);
    EXPECT_EQ(capture.Count("Null item in pool."), 1u);
    EXPECT_EQ(capture.Lines().size(), 2u);
    EXPECT_EQ(capture.Lines()[0].level, Platform::LogLevel::Error);
    EXPECT_EQ(list.UsableCount(), 2u);  // a and one b
    EXPECT_EQ(std::count(list.events.begin(), list.events.end(), "recycle 200"), 2);
}

TEST(Pools, UntypedFace)
{
    CountingListPool pool;
    IPool<>& untyped = pool;
    untyped.RecycleObject(std::string("not an item"));
    untyped.RecycleObject(42);
    EXPECT_EQ(pool.UsableCount(), 0u);
    auto item = std::any_cast<ItemPointer>(untyped.GetObject());
    EXPECT_EQ(untyped.UsableCount(), 7u);
    untyped.RecycleObject(item);
    EXPECT_EQ(untyped.UsableCount(), 8u);
    EXPECT_NE(std::any_cast<ItemPointer>(untyped.CreateObject()), nullptr);
    EXPECT_EQ(untyped.UsableCount(), 8u);
}

TEST(Pools, HooksMayCallThePoolUnderItsLock)
{
    // A hook that asks the pool for its count must not deadlock on the pool's own lock.
    class Reentrant : public QueuePool<int> {
    public:
        size_t seenInHook = 0;

    protected:
        int CreateItem() override { return next++; }
        void OnGet(int&) override { seenInHook = UsableCount(); }

    private:
        int next = 1;
    };
    Reentrant pool;
    EXPECT_EQ(pool.Get(), 1);
    EXPECT_EQ(pool.seenInHook, 7u);
    pool.Recycle(1);
    pool.Recycle(1);  // plain values are checked for duplicates too
    EXPECT_EQ(pool.UsableCount(), 8u);
}

TEST(Pools, ThreadsShareAPoolWithoutLosingOrDoublingItems)
{
    // Workers hand items out and back at the same time; the pool's lock keeps its list whole, so
    // every item the pool made ends up idle exactly once.
    CountingQueuePool queue;
    CountingListPool list;
    auto work = [](IPool<ItemPointer>* pool) {
        for (int i = 0; i < 2000; ++i) {
            ItemPointer first = pool->Get();
            ItemPointer second = pool->Get();
            pool->Recycle(first);
            pool->Recycle(second);
        }
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < 2; ++t) {
        workers.emplace_back(work, &queue);
        workers.emplace_back(work, &list);
    }
    for (std::thread& worker : workers)
        worker.join();

    auto drain = [](IPool<ItemPointer>& pool) {
        std::set<Item*> idle;
        for (size_t count = pool.UsableCount(); count > 0; --count)
            idle.insert(pool.Get().get());
        return idle.size();
    };
    EXPECT_EQ(queue.made % 8, 0);  // only whole refills
    EXPECT_EQ(list.made % 8, 0);
    EXPECT_EQ(drain(queue), static_cast<size_t>(queue.made));
    EXPECT_EQ(drain(list), static_cast<size_t>(list.made));
}
