/*
 * Checks that a file written through a temporary neighbour and a rename is either replaced
 * completely or left as it was, with no stray file beside it. A WriteSteps subclass fails on
 * demand at the write or at the rename and forwards to the base otherwise, so real files take part
 * in the failures. The tests use both the single call and the stream, which goes through Open,
 * Append and then Commit or Abandon. Results are judged by reading the target back and by listing
 * the names in its folder.
 */
#include "Platform/Storage/AtomicFile.h"

#include "Platform/Archive/TestFiles.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

using Platform::Status;
using Platform::Storage::AtomicFileStream;
using Platform::Storage::Durability;
using Platform::Storage::WriteFileAtomically;
using Platform::Storage::WriteSteps;
using TestFiles::TempDir;

namespace {

// The braces choose the iterator-range constructor, since iterators do not convert to char, so
// zero bytes survive too.
std::string ReadText(const std::filesystem::path& path) {
    auto bytes = TestFiles::ReadFile(path);
    return {bytes.begin(), bytes.end()};
}

// Every name in the folder: shows a temporary file left behind.
std::set<std::string> Names(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Fails the way a full disk or a failing device would: after half the bytes, or at the rename.
class FailingSteps : public WriteSteps {
public:
    enum class Step { HalfWrite, Rename };
    explicit FailingSteps(Step step) : m_step(step) {}

    // Writes the first half for real, so that a partial temporary file exists when the failure is
    // reported. Given the 19 bytes of "new content, longer", 9 reach the file.
    Status WriteBytes(int descriptor, std::string_view bytes) override {
        if (m_step != Step::HalfWrite)
            return WriteSteps::WriteBytes(descriptor, bytes);
        (void)WriteSteps::WriteBytes(descriptor, bytes.substr(0, bytes.size() / 2));
        return Platform::Failure("No space left on device");
    }
    Status Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        if (m_step != Step::Rename)
            return WriteSteps::Rename(from, to);
        // The temporary file must be complete and beside the target when it is renamed.
        seenTemporary = from;
        // Read here, since the temporary file is expected to be gone once the caller has the
        // error.
        seenContent = ReadText(from);
        return Platform::Failure("Input/output error");
    }

    std::filesystem::path seenTemporary;
    std::string seenContent;

private:
    Step m_step;
};

} // namespace

TEST(AtomicFile, FailedWriteLeavesTheOldFileAndNoTemporary) {
    for (auto durability : {Durability::Synced, Durability::Cache}) {
        for (auto step : {FailingSteps::Step::HalfWrite, FailingSteps::Step::Rename}) {
            TempDir dir;
            const auto target = dir / "save.json";
            ASSERT_TRUE(WriteFileAtomically(target, std::string_view("old content")));

            FailingSteps steps(step);
            Status written = WriteFileAtomically(target, std::string_view("new content, longer"), durability, steps);
            EXPECT_FALSE(written);
            // The device's message names no file, so the error has to add the target's path for
            // the caller.
            EXPECT_NE(written.Error().find(target.string()), std::string::npos) << written.Error();
            EXPECT_EQ(ReadText(target), "old content");
            EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"save.json"});
            if (step == FailingSteps::Step::Rename) {
                // A rename cannot cross file systems, so the temporary file has to lie in the
                // target's own folder.
                EXPECT_EQ(steps.seenTemporary.parent_path(), target.parent_path());
                EXPECT_EQ(steps.seenContent, "new content, longer");
            }
        }
    }
}

TEST(AtomicFile, StreamReplacesTheTargetOnlyAtTheCommit) {
    for (auto durability : {Durability::Synced, Durability::Cache}) {
        TempDir dir;
        const auto target = dir / "deep" / "folder" / "file.bin";
        // Nothing has made these folders, so the write has to create them.
        ASSERT_TRUE(WriteFileAtomically(target, std::string_view("old")));

        auto stream = AtomicFileStream::Open(target, durability);
        ASSERT_TRUE(stream) << stream.Error();
        ASSERT_TRUE(stream->Append(std::string_view("first ")));
        const std::vector<uint8_t> second = TestFiles::Bytes("second");
        ASSERT_TRUE(stream->Append(second));
        EXPECT_EQ(ReadText(target), "old"); // a reader still sees the whole old file
        // The appended text and bytes are readable through the path before the commit, so neither
        // may be waiting in a buffer of the stream.
        EXPECT_EQ(ReadText(stream->TemporaryPath()), "first second");
        EXPECT_EQ(stream->TemporaryPath().parent_path(), target.parent_path());

        ASSERT_TRUE(stream->Commit());
        EXPECT_FALSE(stream->IsOpen());
        EXPECT_EQ(ReadText(target), "first second");
        EXPECT_EQ(Names(target.parent_path()), std::set<std::string>{"file.bin"});
        // A committed stream takes nothing more, and a late abandon does not touch the file.
        EXPECT_FALSE(stream->Append(std::string_view("more")));
        EXPECT_FALSE(stream->Commit());
        stream->Abandon();
        EXPECT_EQ(ReadText(target), "first second");
    }
}

TEST(AtomicFile, AbandonedStreamsLeaveNothing) {
    // Destroy has no branch below: its stream just goes out of scope at the end of the loop body.
    enum class End { Abandon, Destroy, FailedAppend, MovedFromThenDestroyed };
    for (End end : {End::Abandon, End::Destroy, End::FailedAppend, End::MovedFromThenDestroyed}) {
        TempDir dir;
        const auto kept = dir / "kept.bin";
        const auto fresh = dir / "fresh.bin";
        ASSERT_TRUE(WriteFileAtomically(kept, std::string_view("old")));
        // Append calls these steps after Open has returned, so the object is declared outside the
        // block and outlives its streams.
        FailingSteps failing(FailingSteps::Step::HalfWrite);
        {
            std::optional<AtomicFileStream> holder;
            // One target has an old file to keep, the other must not come into being.
            for (const auto& target : {kept, fresh}) {
                auto stream = AtomicFileStream::Open(target, Durability::Synced,
                                                     end == End::FailedAppend ? failing : WriteSteps::System());
                ASSERT_TRUE(stream) << stream.Error();
                Status appended = stream->Append(std::string_view("partial data"));
                if (end == End::FailedAppend) {
                    EXPECT_FALSE(appended);
                    EXPECT_FALSE(stream->IsOpen());
                    EXPECT_FALSE(stream->Commit()); // a failed stream cannot be committed after all
                } else if (end == End::Abandon) {
                    stream->Abandon();
                    EXPECT_FALSE(stream->Commit());
                } else if (end == End::MovedFromThenDestroyed) {
                    // The receiving stream is destroyed first, by the reset, and the moved-from
                    // one at the end of the loop body; only one of them may own the temporary
                    // file.
                    holder.emplace(std::move(*stream));
                    holder.reset();
                }
            }
        }
        EXPECT_EQ(ReadText(kept), "old");
        EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"kept.bin"}) << int(end);
    }
}

TEST(AtomicFile, TargetsThatCannotBeWrittenAreErrors) {
    TempDir dir;
    TestFiles::WriteFile(dir / "plain", "a file, not a folder");
    // The first path needs a folder where a plain file stands; the second ends in a separator and
    // so has no file name.
    for (const auto& target : {dir / "plain" / "below.bin", dir.Path() / ""}) {
        auto stream = AtomicFileStream::Open(target);
        EXPECT_FALSE(stream) << target;
        EXPECT_FALSE(WriteFileAtomically(target, std::string_view("x"))) << target;
    }
    // A folder in the target's place is not replaced by a file.
    std::filesystem::create_directories(dir / "folder" / "inside");
    EXPECT_FALSE(WriteFileAtomically(dir / "folder", std::string_view("x")));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder" / "inside"));
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"folder", "plain"}));
}

TEST(AtomicFile, OwnerOnlyFilesAreNeverReadableByOthers) {
    TempDir dir;
    using std::filesystem::perms;
    const auto secret = dir / "secret.bin";
    // Replacing a file others could read does not carry its readers over.
    ASSERT_TRUE(WriteFileAtomically(secret, std::string_view("old")));
    ASSERT_TRUE(WriteFileAtomically(secret, std::string_view("token"), Durability::Synced, WriteSteps::System(),
                                    Platform::Storage::Readers::OwnerOnly));
    // None of the read, write and execute bits may remain for group or others; the owner's bits
    // are not part of this check.
    EXPECT_EQ(std::filesystem::status(secret).permissions() & (perms::group_all | perms::others_all), perms::none);
    EXPECT_EQ(ReadText(secret), "token");
}
