/*
 * Gives store tests a private folder on disk and helpers that read and write files byte for byte,
 * so a test can prepare a save file, let the store work on it and compare the exact result.
 */
#pragma once
// A fresh database store per test: an empty persistent folder of its own, the cache emptied, the
// real file access, and the store pointed at the game "game".
#include "Render/Database/LocalDb.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace DatabaseTesting {

// A file that is missing gives an empty text, the same as an empty file.
inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test's name keep parallel runs apart; leftovers under the same
        // name are deleted first.
        m_folder = std::filesystem::temp_directory_path() /
                   ("storyplayer-db-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        (void)Render::Database::LocalDb::SetFileStore(nullptr);
        Render::Database::LocalDb::Reset();
        Render::Database::LocalDb::SetPersistentDataPath(m_folder);
        Render::Database::LocalDb::Init("game");
        // Drops anything cached so far, so the test's first access has to go to the file.
        Render::Database::LocalDb::Singleton().Destroy();
    }

    void TearDown() override
    {
        // The cache and any replaced file access are shared by the whole process and must not
        // reach the next test.
        Render::Database::LocalDb::Singleton().Destroy();
        (void)Render::Database::LocalDb::SetFileStore(nullptr);
        std::filesystem::remove_all(m_folder);
    }

    [[nodiscard]] std::filesystem::path SaveFile() const { return m_folder / "game-sys"; }
    [[nodiscard]] const std::filesystem::path& Folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
};

} // namespace DatabaseTesting
