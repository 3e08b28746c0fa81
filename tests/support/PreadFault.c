/* A test shim, loaded with LD_PRELOAD, that makes the machine fail:
 * - pread fails with EIO on chosen byte ranges of one file, as on a disk with
 *   unreadable sectors; a read that touches a range fails whole.
 *     TESSEL_FAULT_FILE    the file's real path
 *     TESSEL_FAULT_RANGES  "start-end,start-end" (end excluded)
 * - write fails with ENOSPC once a number of bytes went to files in a folder,
 *   as on a disk that fills up.
 *     TESSEL_FAULT_WRITE_DIR    the folder's real path
 *     TESSEL_FAULT_WRITE_LIMIT  bytes that may still be written there */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

typedef ssize_t (*PreadFunction)(int, void*, size_t, off_t);
typedef ssize_t (*WriteFunction)(int, const void*, size_t);

static long long g_written = 0;

/* The real path of an open file; "" when it cannot be learned. */
static void FdPath(int fd, char* target, size_t size)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, target, size - 1);
    target[length < 0 ? 0 : length] = '\0';
}

static int TouchesFaultyRange(int fd, size_t count, off_t offset)
{
    const char* file = getenv("TESSEL_FAULT_FILE");
    const char* ranges = getenv("TESSEL_FAULT_RANGES");
    if (file == NULL || ranges == NULL || count == 0) {
        return 0;
    }
    char target[4096];
    FdPath(fd, target, sizeof target);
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

ssize_t write(int fd, const void* buffer, size_t count)
{
    const char* folder = getenv("TESSEL_FAULT_WRITE_DIR");
    const char* limit = getenv("TESSEL_FAULT_WRITE_LIMIT");
    if (folder != NULL && limit != NULL) {
        char target[4096];
        FdPath(fd, target, sizeof target);
        if (strncmp(target, folder, strlen(folder)) == 0) {
            const long long room = atoll(limit) - g_written;
            if (room <= 0) {
                errno = ENOSPC;
                return -1;
            }
            if ((long long)count > room) {
                count = (size_t)room;
            }
            g_written += (long long)count;
        }
    }
    WriteFunction real = (WriteFunction)dlsym(RTLD_NEXT, "write");
    return real(fd, buffer, count);
}
