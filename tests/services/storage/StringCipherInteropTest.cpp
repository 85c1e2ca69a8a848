// The cipher against an independent implementation: OpenSSL's command-line tool derives the key and
// enciphers the text, and our cipher must agree with it in both directions.
#include "engine/Crypto.h"
#include "services/storage/Crypt.h"
#include "services/storage/StringCipher.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program. posix_spawnp receives it below, so the tool
// inherits the test's environment.
extern char** environ;

namespace {

// The tool takes key, salt and initialisation vector as hexadecimal digits. Raw bytes could not
// travel as arguments, since a zero byte would end the C string.
std::string toHex(std::string_view bytes) {
    return engine::crypto::hexEncode(bytes);
}

// A file that cannot be opened gives an empty string, not an error, so callers check what they
// get, as the key's size check does.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ASSERT_TRUE leaves only this function, so the caller wraps the call in ASSERT_NO_FATAL_FAILURE
// to stop as well.
void writeFile(const std::filesystem::path& path, std::string_view data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

class OpensslTool : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, which is why it needs a modifiable buffer and why
        // folder is set only afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-openssl-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        folder = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Runs openssl with arguments, without a shell (no argument is ever interpreted), its standard
    // output and error going to files. Fails the test with the tool's message when it does not succeed.
    void run(const std::vector<std::string>& arguments) {
        std::vector<char*> argv;
        std::string program = "openssl";
        argv.push_back(program.data());
        // posix_spawnp wants pointers to modifiable characters. The copies own them and must
        // neither grow nor go away before the spawn, or the pointers in argv would dangle.
        std::vector<std::string> copies = arguments;
        for (std::string& argument : copies) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        const std::string errorPath = (folder / "stderr.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // An empty standard input keeps the tool from waiting for someone to type.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        // The error number is the return value and errno need not be set, hence strerror(spawned)
        // below.
        const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(spawned, 0) << "cannot start the openssl command-line tool (" << std::strerror(spawned)
                              << "); tools/setup.sh installs it";
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid) << std::strerror(errno);
        ASSERT_TRUE(WIFEXITED(status)) << "openssl ended by a signal";
        // A failed exec may show up only as the child's exit status 127, even though the spawn
        // itself returned 0.
        ASSERT_NE(WEXITSTATUS(status), 127)
            << "the openssl command-line tool is missing; tools/setup.sh installs it";
        ASSERT_EQ(WEXITSTATUS(status), 0) << "openssl failed: " << readFile(errorPath);
    }

    std::filesystem::path folder;
};

}  // namespace

TEST_F(OpensslTool, AgreesWithOurCipherInBothDirections) {
    const services::CipherParameters& parameters = services::StringCipher::parameters();
    struct Case {
        std::string text;
        std::string pass;
    };
    // The 16-byte text gains a whole padding block and becomes 32 bytes, while the 12-byte one
    // fills up to 16.
    const Case cases[] = {
        {"hello, world", "correct horse battery staple"},
        {"", "an empty text is one padding block"},
        {"sixteen bytes...", "whole block"},
        {R"({"coins":120,"name":"Zoë","note":"世界 🚀"})", "päss wörd ✓"},
        {std::string(1000, 'q'), "pass with spaces; and $(no) `shell`"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pass);
        const std::filesystem::path keyPath = folder / "key.bin";
        const std::filesystem::path plainPath = folder / "plain.txt";
        const std::filesystem::path cipherPath = folder / "cipher.txt";
        // Digest, 1000 rounds and 32 bytes must match what our cipher derives. Without -binary the
        // key would be written as hexadecimal text.
        ASSERT_NO_FATAL_FAILURE(run({"kdf", "-keylen", "32", "-kdfopt", "digest:SHA1", "-kdfopt",
                                     "pass:" + c.pass, "-kdfopt", "hexsalt:" + toHex(parameters.salt),
                                     "-kdfopt", "iter:1000", "-binary", "-out", keyPath.string(), "PBKDF2"}));
        const std::string key = readFile(keyPath);
        ASSERT_EQ(key.size(), 32u);

        ASSERT_NO_FATAL_FAILURE(writeFile(plainPath, c.text));
        // -K hands over the derived key, so enc derives none itself. -A keeps the Base64 on one
        // line, where the 1000-byte text would otherwise be wrapped.
        ASSERT_NO_FATAL_FAILURE(
            run({"enc", "-aes-256-cbc", "-K", toHex(key), "-iv", toHex(parameters.initVectorBytes), "-base64",
                 "-A", "-in", plainPath.string(), "-out", cipherPath.string()}));
        std::string toolCipherText = readFile(cipherPath);
        while (!toolCipherText.empty() && (toolCipherText.back() == '\n' || toolCipherText.back() == '\r')) {
            toolCipherText.pop_back();
        }

        EXPECT_EQ(services::Crypt::decrypt(toolCipherText, c.pass), c.text);
        // Comparing cipher texts exactly works only because salt and initialisation vector are
        // fixed, so equal input gives equal output.
        EXPECT_EQ(services::Crypt::encrypt(c.text, c.pass), toolCipherText);
    }
}
