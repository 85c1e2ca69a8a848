/*
 * Checks that archives are downloaded, verified, cached and opened in the background. A loopback
 * server sends whatever body_ holds and counts its replies in served_, which lets a test tell a
 * download from a cache hit. fetch starts a request and returns after finish has polled it to its
 * end, so archive() and error() can be read straight away. The later tests cover addresses that
 * are refused, local files and bytes, and resources loaded by name. The cache and resource folders
 * are process-wide settings, so they are reset afterwards.
 */
#include "engine/ArchiveRequest.h"

#include "engine/AppFolders.h"
#include "engine/Files.h"
#include "engine/Resources.h"
#include "engine/Workers.h"
#include "support/LoopbackHttpServer.h"
#include "support/ZipBuilder.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

using engine::Archive;
using engine::ArchiveDownload;
using engine::ArchiveRequest;

namespace {

// Polls as the main thread does once per frame, letting the workers finish in between.
bool finish(const std::shared_ptr<ArchiveRequest>& request) {
    // One round may not be enough, since a request can need a poll to go on after its background
    // work. The limit turns a request that does not complete into a failed check instead of an
    // endless loop.
    for (int frame = 0; frame < 1000; ++frame) {
        engine::workers::waitIdle();
        if (request->isDone()) {
            return true;
        }
    }
    return false;
}

class ArchiveDownloads : public testing::Test {
protected:
    void SetUp() override {
        // Each test gets a folder under its own name, emptied first, so files from an earlier run
        // cannot pass for cache hits.
        cache_ = engine::files::dataFolder() /
                 ("cache-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(cache_);
        ArchiveRequest::setCacheFolder(cache_);
        archive_ = testing_support::makeZip({{"entry.json", "{\"x\": 1}"}});
        hash_ = Archive::contentHash(archive_);
        // The handler reads body_ when a request arrives, so a test can change the reply between
        // fetches. It runs on a server thread, which is why the counter is atomic.
        server_.server.Get("/a", [this](const httplib::Request&, httplib::Response& res) {
            ++served_;
            res.set_content(body_, "application/octet-stream");
        });
        server_.start();
    }
    void TearDown() override { ArchiveRequest::setCacheFolder({}); }

    // The description is taken by value, so a test can reuse its own copy for several fetches. Any
    // url it holds is replaced.
    std::shared_ptr<ArchiveRequest> fetch(ArchiveDownload download) {
        download.url = server_.url("/a");
        auto request = ArchiveRequest::download(std::move(download));
        // This has to be EXPECT, because the ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_TRUE(finish(request));
        return request;
    }

    testing_support::LoopbackHttpServer server_;
    std::filesystem::path cache_;
    std::string archive_;
    std::string hash_;
    std::string body_;
    std::atomic<int> served_{0};
};

TEST_F(ArchiveDownloads, ChecksHashesAndCrcBeforeOpening) {
    body_ = archive_;
    const std::string otherHash = Archive::contentHash("something else");
    struct Case {
        const char* what;
        std::optional<std::string> expected;
        std::uint32_t crc;
        std::string error;  // empty: opens
    };
    // The server sends the same good archive for each case, so a failure comes from the expected
    // values alone. A CRC of 0 means no check, and flipping the lowest bit with ^ 1 gives one that
    // is sure to differ.
    const Case cases[] = {
        {"no checks", std::nullopt, 0, ""},
        {"right hash and CRC", hash_, Archive::crc32(archive_), ""},
        {"hash mismatch", otherHash, 0, "content hash mismatch"},
        {"CRC mismatch", std::nullopt, Archive::crc32(archive_) ^ 1u, "CRC mismatch"},
    };
    for (const Case& c : cases) {
        ArchiveDownload download;
        download.expectedHash = c.expected;
        download.crc = c.crc;
        auto request = fetch(download);
        if (c.error.empty()) {
            ASSERT_NE(request->archive(), nullptr) << c.what << ": " << request->error();
            EXPECT_EQ(request->archive()->read("entry.json"), "{\"x\": 1}");
            EXPECT_EQ(request->progress(), 1.0f);
        } else {
            EXPECT_EQ(request->archive(), nullptr) << c.what;
            EXPECT_NE(request->error().find(c.error), std::string::npos)
                << c.what << ": " << request->error();
        }
    }
}

TEST_F(ArchiveDownloads, CorruptOrMissingDownloadsAreErrors) {
    // These bodies arrive with a successful HTTP status, so the error has to come from opening
    // them. The address after the loop has no handler and fails with the status itself.
    for (const std::string& body :
         {std::string("garbage"), archive_.substr(0, archive_.size() / 2), std::string()}) {
        body_ = body;
        auto request = fetch({});
        EXPECT_EQ(request->archive(), nullptr);
        EXPECT_FALSE(request->error().empty());
    }
    ArchiveDownload download;
    download.url = server_.url("/absent");
    auto request = ArchiveRequest::download(download);
    ASSERT_TRUE(finish(request));
    EXPECT_EQ(request->error(), "HTTP 404");
}

TEST_F(ArchiveDownloads, ADownloadAboveItsCapFails) {
    body_ = archive_;
    ArchiveDownload download;
    // The cap is inclusive: a reply of exactly maxBytes passes, and one byte less of allowance
    // makes the same reply fail.
    download.maxBytes = archive_.size();
    EXPECT_NE(fetch(download)->archive(), nullptr);
    download.maxBytes = archive_.size() - 1;
    auto request = fetch(download);
    EXPECT_EQ(request->archive(), nullptr);
    EXPECT_EQ(request->error(), fmt::format("the reply is larger than {} bytes", archive_.size() - 1));
}

TEST_F(ArchiveDownloads, CacheKeepsCheckedArchivesByContentHash) {
    body_ = archive_;
    ArchiveDownload download;
    // cacheHash is both the file name in the cache and the hash that the content must have.
    download.cacheHash = hash_;
    ASSERT_NE(fetch(download)->archive(), nullptr);
    EXPECT_EQ(served_, 1);
    EXPECT_EQ(engine::files::readWhole(cache_ / hash_), archive_);

    // If the cache were skipped, this body would make the fetch fail and raise the counter to 2.
    body_ = "the server now sends garbage";
    ASSERT_NE(fetch(download)->archive(), nullptr) << "served from the cache";
    EXPECT_EQ(served_, 1);

    // A damaged cache file is dropped and fetched again.
    std::ofstream(cache_ / hash_, std::ios::binary | std::ios::trunc) << "damaged";
    body_ = archive_;
    ASSERT_NE(fetch(download)->archive(), nullptr);
    EXPECT_EQ(served_, 2);
    EXPECT_EQ(engine::files::readWhole(cache_ / hash_), archive_);
}

TEST_F(ArchiveDownloads, MismatchedDownloadIsNeverCached) {
    // The reply is a well-formed archive with other content, so the hash is the one thing wrong
    // with it. It must leave no file under the expected name, or later fetches would find it
    // there.
    body_ = testing_support::makeZip({{"other.json", "{}"}});
    ArchiveDownload download;
    download.cacheHash = hash_;
    auto request = fetch(download);
    EXPECT_EQ(request->archive(), nullptr);
    EXPECT_NE(request->error().find("content hash mismatch"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(cache_ / hash_));
}

TEST(ArchiveRequests, RefusesUnsafeAddressesAndCacheKeysWithoutFetching) {
    struct Case {
        std::string url;
        std::optional<std::string> cacheHash;
        const char* error;
    };
    // Plain http is accepted for a loopback host, as the fixture's server shows, so these cases
    // test how the host is picked out of the address. In the last one the address is acceptable
    // but the cache key would lead out of the cache folder.
    const Case cases[] = {
        {"http://example.invalid/a", std::nullopt, "only https"},
        {"ftp://127.0.0.1/a", std::nullopt, "only https"},
        // A loopback name before "@" is only a user name: the host is the one after it.
        {"http://127.0.0.1:1@example.invalid/a", std::nullopt, "only https"},
        {"http://localhost:80@example.invalid/a", std::nullopt, "only https"},
        {"http://[::1]:1@example.invalid", std::nullopt, "only https"},
        {"https://127.0.0.1:1/a", std::string("../../escape"), "bad content hash"},
    };
    for (const Case& c : cases) {
        ArchiveDownload download;
        download.url = c.url;
        download.cacheHash = c.cacheHash;
        auto request = ArchiveRequest::download(download);
        // There is no waiting here: a refused request is already done when download returns.
        EXPECT_TRUE(request->isDone()) << c.url;
        EXPECT_EQ(request->archive(), nullptr);
        EXPECT_NE(request->error().find(c.error), std::string::npos) << request->error();
    }
}

TEST(ArchiveRequests, OpensFilesAndBytesInTheBackground) {
    const std::string bytes = testing_support::makeZip({{"e", "data"}});
    const auto path = engine::files::dataFolder() / "background.zip";
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // worker opens it.
    std::ofstream(path, std::ios::binary) << bytes;

    // All four requests are started before the first wait, so they can be pending together.
    auto fromFile = ArchiveRequest::openFile(path, Archive::crc32(bytes));
    auto wrongCrc = ArchiveRequest::openFile(path, Archive::crc32(bytes) + 1);
    auto fromBytes = ArchiveRequest::openBytes(bytes, "bytes");
    auto truncated = ArchiveRequest::openBytes(bytes.substr(0, 10), "truncated");
    for (const auto& request : {fromFile, wrongCrc, fromBytes, truncated}) {
        ASSERT_TRUE(finish(request));
    }
    EXPECT_EQ(fromFile->archive()->read("e"), "data");
    EXPECT_EQ(fromBytes->archive()->read("e"), "data");
    EXPECT_EQ(wrongCrc->archive(), nullptr);
    EXPECT_NE(wrongCrc->error().find("CRC mismatch"), std::string::npos);
    EXPECT_EQ(truncated->archive(), nullptr);
    EXPECT_FALSE(truncated->error().empty());
}

TEST(Resources, LoadByNameInTheBackground) {
    const auto folder = engine::files::dataFolder() / "resources";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "ab_manifest_meta", std::ios::binary) << "{}";
    engine::AppFolders::setResources(folder);
    auto present = engine::Resources::loadAsync("ab_manifest_meta");
    auto absent = engine::Resources::loadAsync("nothing");
    // This path leads back to the file that exists, so an empty result shows that the name is
    // refused, not that nothing was found.
    auto escaping = engine::Resources::loadAsync("../resources/ab_manifest_meta");
    engine::workers::waitIdle();
    ASSERT_TRUE(present->isDone() && absent->isDone() && escaping->isDone());
    EXPECT_EQ(present->value(), "{}");
    EXPECT_FALSE(absent->value());
    EXPECT_FALSE(escaping->value());
    engine::AppFolders::setResources({});
}

}  // namespace
