// What a test needs from the machine it runs on: an ordinary user's limits
// (a file it may not read, a folder it may not write), and CI's rule that
// every test runs.
#pragma once

#include <gtest/gtest.h>

#include <functional>

namespace tessel::testing {

// True when the environment variable CI is set and not empty.
bool RunningUnderCi();

// Runs `body` with an ordinary user's rights: directly when the test already
// runs as one; as root, in a child process that first drops to the account
// nobody (user and group 65534, no supplementary groups), which owns no
// file. Returns whether `body` ran to its end without a failed expectation;
// the child prints its own failures.
bool RunAsUnprivilegedUser(const std::function<void()>& body);

}  // namespace tessel::testing

// Outside CI a test may skip when a fixture or tool it needs is missing here;
// under CI that is a failure naming what is missing.
#define TESSEL_SKIP_UNLESS_CI(reason)                                         \
    do {                                                                      \
        if (::tessel::testing::RunningUnderCi()) {                            \
            FAIL() << "needed when CI is set, but missing: " << (reason);    \
        }                                                                     \
        GTEST_SKIP() << (reason);                                             \
    } while (false)
