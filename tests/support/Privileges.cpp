/*
 * Helpers for tests that need an ordinary user's limits, or that must know whether CI is running.
 */
#include "Privileges.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessel::testing {

bool RunningUnderCi()
{
    const char* value = std::getenv("CI");
    return value != nullptr && *value != '\0';
}

bool RunAsUnprivilegedUser(const std::function<void()>& body)
{
    // A process that is not root already has an ordinary user's limits, so body runs here and its
    // failures are recorded by gtest as usual.
    if (geteuid() != 0) {
        body();
        return !::testing::Test::HasFailure();
    }
    constexpr uid_t kNobody = 65534;
    // Flushing before fork keeps buffered output from being printed twice, once by each process.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return false;
    }
    if (child == 0) {
        // Groups are dropped before the user id, because after setuid the process can no longer
        // change them.
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
            std::fprintf(stderr, "cannot become user %u: %s\n", kNobody, std::strerror(errno));
            std::_Exit(2);
        }
        body();
        std::fflush(stdout);
        // _Exit leaves without running the copied test process's destructors or exit handlers.
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    // waitpid is retried when a signal interrupts it. A child killed by a signal counts as failed.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace tessel::testing
