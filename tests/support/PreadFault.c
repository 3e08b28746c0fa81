/* A test shim, loaded with LD_PRELOAD: pread fails with EIO on chosen byte
 * ranges of one file, as on a disk with unreadable sectors.
 *   TESSEL_FAULT_FILE    the file's real path
 *   TESSEL_FAULT_RANGES  "start-end,start-end" (end excluded)
 * A read that touches a range fails whole. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

typedef ssize_t (*PreadFunction)(int, void*, size_t, off_t);

static int TouchesFaultyRange(int fd, size_t count, off_t offset)
{
    const char* file = getenv("TESSEL_FAULT_FILE");
    const char* ranges = getenv("TESSEL_FAULT_RANGES");
    if (file == NULL || ranges == NULL || count == 0) {
        return 0;
    }
    char link[64];
    char target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length < 0) {
        return 0;
    }
    target[length] = '\0';
    if (strcmp(target, file) != 0) {
        return 0;
    }
    const char* cursor = ranges;
    while (*cursor != '\0') {
        char* end = NULL;
        const long long start = strtoll(cursor, &end, 10);
        if (*end != '-') {
            return 0;
        }
        const long long stop = strtoll(end + 1, &end, 10);
        if (offset < stop && offset + (long long)count > start) {
            return 1;
        }
        cursor = *end == ',' ? end + 1 : end;
        if (*end != ',' && *end != '\0') {
            return 0;
        }
    }
    return 0;
}

static ssize_t Forward(const char* name, int fd, void* buffer, size_t count, off_t offset)
{
    if (TouchesFaultyRange(fd, count, offset)) {
        errno = EIO;
        return -1;
    }
    PreadFunction real = (PreadFunction)dlsym(RTLD_NEXT, name);
    return real(fd, buffer, count, offset);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset)
{
    return Forward("pread", fd, buffer, count, offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset)
{
    return Forward("pread64", fd, buffer, count, offset);
}
