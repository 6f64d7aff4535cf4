#pragma once
// A fresh game database per test: the store of DatabaseFixture.h, Db forgotten, the global save on
// virtual time, and its main-thread hand-over into a queue the test drains.
#include "Render/Database/DatabaseFixture.h"

#include "Render/Models/Db.h"
#include "Render/Structs/RecordJson.h"

#include "Platform/Core/MainQueue.h"
#include "Platform/Core/OneShotTimer.h"

namespace DbTesting {

using Render::Models::Db;
using Render::Models::Json;

class DbTest : public DatabaseTesting::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        Db::Reset();
        Db::SetTimerSource(m_timers);
        Db::SetMainThreadInvoker([this](std::function<void()> action) {
            ++m_handedOver;
            m_mainQueue.Post(std::move(action));
        });
    }

    void TearDown() override
    {
        Db::Reset();
        Db::SetMainThreadInvoker(nullptr);
        Db::SetTimerSource(Platform::OneShotTimerSource::Real());
        StoreTest::TearDown();
    }

    // Moves virtual time and runs what the timers handed to the main thread.
    void Advance(double ms)
    {
        m_timers.Advance(ms);
        m_mainQueue.Drain();
    }

    // Reads a description holding only the given "db" schema (and optional "cg" entries) and
    // installs the schema.
    static Render::Structs::Game::Root Game(std::string_view db, std::string_view cg = "[]")
    {
        const std::string text = "{\"db\":" + std::string(db) + ",\"cg\":" + std::string(cg) + "}";
        auto root = Render::Structs::ReadRoot(text, "test game");
        EXPECT_TRUE(root.has_value());
        return root ? std::move(*root) : Render::Structs::Game::Root {};
    }
    static void Install(std::string_view db)
    {
        auto root = Game(db);
        Db::Install(*root.db, true);
    }

    [[nodiscard]] int HandedOver() const { return m_handedOver; }

private:
    Platform::ManualTimerSource m_timers;
    Platform::MainQueue m_mainQueue;
    int m_handedOver = 0;
};

} // namespace DbTesting
