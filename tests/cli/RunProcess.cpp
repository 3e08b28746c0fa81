/*
 * Runs a program as a child process, captures its standard output and standard error, and reports
 * how it ended, its peak resident memory and its wall time. The caller's environment is inherited
 * with the request's extra entries appended. The parent reads both pipes until each reaches end of
 * file, meanwhile sending SIGINT and SIGKILL once their configured delays have passed. It then
 * reaps the child with wait4 to collect its status and resource usage.
 */
#include "RunProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tessel::testing {

ProcessResult RunProcess(const ProcessRequest& request)
{
    int out[2];
    int err[2];
    // O_CLOEXEC keeps the original pipe ends out of the executed program; the descriptors dup2
    // creates as 1 and 2 do not carry the flag, so only those copies survive execve.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        environment.emplace_back(*entry);
    }
    environment.insert(environment.end(), request.extraEnvironment.begin(), request.extraEnvironment.end());
    // The pointers gathered below point into request.arguments and environment, so neither may
    // change until execve; this is why envp is built only after environment is complete.
    std::vector<char*> argv;
    std::vector<char*> envp;
    for (const std::string& argument : request.arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    for (const std::string& entry : environment) {
        envp.push_back(const_cast<char*>(entry.c_str()));
    }
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails, so a program that cannot be started reports exit status
        // 127.
        _exit(127);
    }
    // The parent closes its copies of the write ends; otherwise read would never see end of file
    // after the child exits.
    close(out[1]);
    close(err[1]);
    ProcessResult result;
    const auto start = std::chrono::steady_clock::now();
    bool interrupted = false;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        if (request.interruptAfterSeconds > 0 && !interrupted &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >=
                request.interruptAfterSeconds) {
            kill(child, SIGINT);
            interrupted = true;
        }
        if (request.killAfterSeconds > 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >=
                request.killAfterSeconds) {
            // This is re-sent on every pass once the deadline has passed, until both pipes close.
            kill(child, SIGKILL);
        }
        // The 20 ms timeout bounds how late the interrupt and kill deadlines are noticed while the
        // child prints nothing.
        if (poll(fds, 2, 20) <= 0) {
            continue;
        }
        for (pollfd& fd : fds) {
            // Closed entries hold -1, which poll ignores. POLLHUP is included so that a pipe whose
            // writer has closed is still read, and its 0-byte read closes it.
            if (fd.fd < 0 || (fd.revents & (POLLIN | POLLHUP)) == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = read(fd.fd, buffer, sizeof buffer);
            // Both end of file and a read error close that stream; the loop ends when both streams
            // are closed.
            if (got <= 0) {
                close(fd.fd);
                fd.fd = -1;
                --open;
            } else {
                (&fd == &fds[0] ? result.standardOutput : result.standardError).append(buffer, static_cast<size_t>(got));
            }
        }
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    // A child killed by a signal reports 128 plus the signal number, e.g. SIGKILL (9) gives 137.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MiB.
    result.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    // Measured after wait4, so the time includes the wait for the child to exit after its pipes
    // closed.
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

}  // namespace tessel::testing
