/*
 * Builds ZIP archives in memory and checks how Archive opens, reads, loads and unloads them.
 * kEntries supplies the usual content, and the tests damage, shrink or mislabel the resulting
 * bytes. Failures are expected as a null or empty result with a text in the error argument, not as
 * exceptions. Other tests cover the size cap for entries, the lifetime of loaded objects, the
 * manifest entry and the checksum functions. The size cap is a static setting, so the test that
 * changes it must put it back.
 */
#include "engine/Archive.h"

#include "engine/Files.h"
#include "support/ZipBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using engine::Archive;
using testing_support::makeZip;

namespace {

// The map is sorted by name, which gives the order expected from entryNames. The long run of one
// letter compresses well, and "c" checks that an empty entry reads as an empty string instead of
// as an error.
const std::map<std::string, std::string> kEntries = {
    {"assets/a.json", R"({"a": 1})"},
    {"assets/b.txt", std::string(5000, 'b') + "end"},
    {"c", ""},
};

std::filesystem::path writeTemp(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = engine::files::dataFolder() / name;
    // The temporary stream is closed at the end of this statement, so the bytes are on file before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(Archive, OpensBytesListsAndReadsEveryEntry) {
    std::string error;
    auto archive = Archive::openBytes(makeZip(kEntries), "test", &error);
    ASSERT_NE(archive, nullptr) << error;
    EXPECT_EQ(archive->entryNames(), (std::vector<std::string>{"assets/a.json", "assets/b.txt", "c"}));
    for (const auto& [path, data] : kEntries) {
        EXPECT_TRUE(archive->contains(path));
        EXPECT_EQ(archive->read(path, &error), data) << path;
    }
    EXPECT_FALSE(archive->read("missing", &error));
    EXPECT_NE(error.find("missing"), std::string::npos);
}

// Archives can come from a download: every kind of damage is an error value, at open or at read.
TEST(Archive, DamagedBytesAreErrorsNotCrashes) {
    const std::string good = makeZip(kEntries);
    // The first match is the name in the entry's local header, which comes before the directory.
    // The name has 12 characters, so adding 20 lands 8 bytes behind it, where the entry's data
    // follows.
    const std::size_t dataAt = good.find(std::string("assets/b.txt")) + 20;
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The cuts fall in different parts of the ZIP. Its end record is 22 bytes long without a
    // comment, and "PK\x01\x02" starts the central directory, so cutting there leaves the local
    // headers and their data.
    std::vector<Case> cases = {
        {"empty", ""},
        {"not a zip", "this is not an archive at all, only text"},
        {"first half", good.substr(0, good.size() / 2)},
        {"one byte short", good.substr(0, good.size() - 1)},
        {"no end record", good.substr(0, good.size() - 22)},
        {"local headers only", good.substr(0, good.find("PK\x01\x02"))},
    };
    std::string flipped = good;
    // XOR with a value other than zero is sure to change the byte, whatever it was.
    flipped[dataAt] = static_cast<char>(flipped[dataAt] ^ 0x55);
    cases.push_back({"flipped data byte", flipped});
    std::string badDirectory = good;
    const std::size_t directory = good.find("PK\x01\x02");
    // The CRC-32 lies 16 bytes into a central directory header. The first header is changed here,
    // and the entry's data stays intact.
    badDirectory[directory + 16] = static_cast<char>(badDirectory[directory + 16] ^ 0xff);  // stored CRC
    cases.push_back({"wrong entry CRC", badDirectory});

    for (const Case& c : cases) {
        std::string error;
        auto archive = Archive::openBytes(c.bytes, c.what, &error);
        // Damage may show in either of two places. A refused archive must give an error text, and
        // one that opens must fail to return at least one entry unchanged.
        if (archive == nullptr) {
            EXPECT_FALSE(error.empty()) << c.what;
            continue;
        }
        bool allRead = true;
        for (const auto& [path, data] : kEntries) {
            std::optional<std::string> read = archive->read(path, &error);
            // The optional is tested before it is dereferenced, and one bad entry keeps the flag
            // false for the rest of the loop.
            allRead = allRead && read && *read == data;
        }
        EXPECT_FALSE(allRead) << c.what << ": damage went unnoticed";
    }
}

// A few kilobytes of archive can inflate to gigabytes: an entry is read only up to the cap and up to the
// size it declares.
TEST(Archive, AnEntryIsInflatedNoFurtherThanTheCapOrItsDeclaredSize) {
    // The destructor restores the default cap on every way out, including the early return of a
    // failed ASSERT. Otherwise the low cap would carry over to later tests.
    struct LimitGuard {
        ~LimitGuard() { Archive::setMaxEntryBytes(Archive::DEFAULT_MAX_ENTRY_BYTES); }
    } restore;
    Archive::setMaxEntryBytes(1 << 20);
    // Three MiB of zeros against a cap of 1 MiB. The check on the zip size confirms that the
    // packed form stays under 20,000 bytes, so the input's size gives no hint of the inflated one.
    const std::string zeros(std::size_t{3} << 20, '\0');
    const std::string zip = makeZip({{"big", zeros}, {"small", "fits"}});
    ASSERT_LT(zip.size(), 20000u);
    std::string error;
    auto archive = Archive::openBytes(zip, "bomb", &error);
    ASSERT_NE(archive, nullptr) << error;
    // The cap applies to each entry on its own: a small one still reads from an archive that also
    // holds an oversized one.
    EXPECT_EQ(archive->read("small", &error), std::optional<std::string>("fits"));
    EXPECT_EQ(archive->read("big", &error), std::nullopt);
    EXPECT_NE(error.find("more than the 1048576 an entry may have"), std::string::npos) << error;
    EXPECT_EQ(archive->load("big", &error), nullptr);

    // Declaring 100 bytes does not let it inflate to its real 3 MB.
    auto liar =
        Archive::openBytes(testing_support::withDeclaredSize(makeZip({{"big", zeros}}), 100), "liar", &error);
    // The false size does not stop the archive from opening. It comes to light when the entry is
    // read and inflates past 100 bytes.
    ASSERT_NE(liar, nullptr) << error;
    EXPECT_EQ(liar->read("big", &error), std::nullopt);
    EXPECT_NE(error.find("more than the 100 bytes it declares"), std::string::npos) << error;

    // The archive opened earlier now returns the entry, so the cap is looked up at each read and
    // not fixed at opening, and the earlier failure is not remembered.
    Archive::setMaxEntryBytes(std::size_t{4} << 20);
    EXPECT_EQ(archive->read("big", &error), std::optional<std::string>(zeros));
}

TEST(Archive, OpenFileChecksTheWholeFileCrcWhenGiven) {
    const std::string bytes = makeZip(kEntries);
    const auto path = writeTemp("crc.zip", bytes);
    const std::uint32_t crc = Archive::crc32(bytes);
    struct Case {
        std::uint32_t crc;
        bool opens;
    };
    // A CRC of 0 turns the check off, the right one passes, and one that differs in a single bit
    // is refused.
    for (const Case& c : {Case{0, true}, Case{crc, true}, Case{crc ^ 1u, false}}) {
        std::string error;
        auto archive = Archive::openFile(path, c.crc, &error);
        EXPECT_EQ(archive != nullptr, c.opens) << c.crc << " " << error;
        if (!c.opens) {
            EXPECT_NE(error.find("CRC mismatch"), std::string::npos) << error;
        }
    }
    std::string error;
    EXPECT_EQ(Archive::openFile(engine::files::dataFolder() / "absent.zip", 0, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(Archive, UnloadWithObjectsReleasesWhatWasLoaded) {
    auto archive = Archive::openBytes(makeZip(kEntries), "test");
    ASSERT_NE(archive, nullptr);
    std::shared_ptr<const std::string> first = archive->load("assets/a.json");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(archive->load("assets/a.json"), first) << "a second load shares the object";
    // The weak pointer watches the object without keeping it alive. Once first is reset, the
    // archive's own reference is what holds it.
    std::weak_ptr<const std::string> watch = first;
    first.reset();

    archive->unload(false);
    EXPECT_FALSE(archive->isLoaded());
    EXPECT_FALSE(watch.expired()) << "without objects the loaded ones stay";
    EXPECT_FALSE(archive->read("assets/a.json"));
    EXPECT_EQ(archive->load("assets/a.json"), nullptr) << "nothing new loads from an unloaded archive";
    EXPECT_TRUE(archive->entryNames().empty());

    // Unloading with objects still works on an archive that is already unloaded, and it drops the
    // last reference.
    archive->unload(true);
    EXPECT_TRUE(watch.expired());
}

TEST(Archive, ManifestObjectIsReadOrAnError) {
    const std::string manifest =
        R"({"archives":[{"file":"a_0123456789abcdef0123456789abcdef","hash":"0123456789abcdef0123456789abcdef",)"
        R"("dependencies":["b"]},{"file":"b","hash":"ffffffffffffffffffffffffffffffff","dependencies":[]}]})";
    auto good = Archive::openBytes(makeZip({{std::string(Archive::MANIFEST_ENTRY), manifest}}), "m");
    ASSERT_NE(good, nullptr);
    std::optional<engine::ArchiveManifest> read = good->manifest();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->allArchives(), (std::vector<std::string>{"a_0123456789abcdef0123456789abcdef", "b"}));
    EXPECT_EQ(read->directDependencies("a_0123456789abcdef0123456789abcdef"), std::vector<std::string>{"b"});
    // An unknown name gives an empty list here, but no value at all from contentHash, so the two
    // lookups report it differently.
    EXPECT_TRUE(read->directDependencies("unknown").empty());
    EXPECT_EQ(read->contentHash("b"), "ffffffffffffffffffffffffffffffff");
    EXPECT_EQ(read->contentHash("unknown"), std::nullopt);
    // Writing the manifest out and parsing it again must keep both entries.
    EXPECT_EQ(engine::ArchiveManifest::parse(read->toJson()).entries().size(), 2u);

    // The bad manifests fail at different depths: text that is no JSON, a root that is not an
    // object, a file name that is a number, and a dependency that is a number.
    for (const std::string& bad :
         {std::string("not json"), std::string("[]"), std::string(R"({"archives":[{"file":1}]})"),
          std::string(R"({"archives":[{"file":"a","hash":"h","dependencies":[1]}]})")}) {
        auto archive = Archive::openBytes(makeZip({{std::string(Archive::MANIFEST_ENTRY), bad}}), "m");
        std::string error;
        EXPECT_FALSE(archive->manifest(&error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    // An archive without the manifest entry opens normally, and asking for its manifest gives no
    // value.
    EXPECT_FALSE(Archive::openBytes(makeZip(kEntries), "plain")->manifest(&error));
}

TEST(Archive, ChecksumsAndContentHashes) {
    // This is the standard check value of CRC-32 for the digits 1 to 9.
    EXPECT_EQ(Archive::crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(Archive::crc32(""), 0u);
    // The content hash is the first 32 hex digits, or 128 bits, of the SHA-256 digest.
    EXPECT_EQ(Archive::contentHash("abc"), "ba7816bf8f01cfea414140de5dae2223");
    struct Case {
        const char* text;
        bool hash;
    };
    // A content hash has exactly 32 lowercase hex digits. The others break that rule through
    // uppercase letters, a length of 31, and no text at all, while the path has the right length
    // of 32 and fails by its characters.
    for (const Case& c :
         {Case{"ba7816bf8f01cfea414140de5dae2223", true}, Case{"BA7816BF8F01CFEA414140DE5DAE2223", false},
          Case{"ba7816bf8f01cfea414140de5dae222", false}, Case{"../../../../../../../../../etc/x", false},
          Case{"", false}}) {
        EXPECT_EQ(Archive::isContentHash(c.text), c.hash) << c.text;
    }
}

}  // namespace
