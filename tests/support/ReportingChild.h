#pragma once
// A helper program a crash test starts and kills: it is given its arguments followed by the descriptor of a
// pipe on which it reports, one line at a time, what it has finished.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

class ReportingChild {
public:
    ReportingChild(const std::string& program, std::vector<std::string> arguments) {
        int fds[2];
        if (::pipe(fds) != 0) {
            throw std::runtime_error("pipe failed");
        }
        arguments.insert(arguments.begin(), program);
        arguments.push_back(std::to_string(fds[1]));
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        reports = fds[0];
        if (spawned != 0) {
            ::close(reports);
            throw std::runtime_error("cannot start " + program);
        }
    }
    ~ReportingChild() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        ::close(reports);
    }
    ReportingChild(const ReportingChild&) = delete;
    ReportingChild& operator=(const ReportingChild&) = delete;

    // The next reported line (without its end), or nullopt at the end of the reports (the child is gone).
    std::optional<std::string> nextLine() {
        std::string line;
        char c = 0;
        while (true) {
            const ssize_t got = ::read(reports, &c, 1);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                return std::nullopt;
            }
            if (c == '\n') {
                return line;
            }
            line.push_back(c);
        }
    }
    // Kills the child; true when SIGKILL ended it (and not a fault of its own first).
    bool kill() {
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t pid = -1;
    int reports = -1;
};

}  // namespace testing_support
