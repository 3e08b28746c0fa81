/* A test shim, loaded with LD_PRELOAD, that makes the machine fail on demand:
 * - pread fails with EIO on chosen byte ranges of one file, as on a disk with
 *   unreadable sectors; a read that touches a range fails whole.
 *     TESSEL_FAULT_FILE    the file's real path
 *     TESSEL_FAULT_RANGES  "start-end,start-end" (end excluded)
 * - write and copy_file_range fail with ENOSPC once a number of bytes went to
 *   files in a folder, as on a disk that fills up.
 *     TESSEL_FAULT_WRITE_DIR    the folder's real path
 *     TESSEL_FAULT_WRITE_LIMIT  bytes that may still be written there
 * - copy_file_range fails with EXDEV, as on file systems that cannot copy.
 *     TESSEL_FAULT_NO_COPY_RANGE  set to anything
 * - a file appears at a path just before the program creates it there, as
 *   when another program wins a race for the name; it holds the word "theirs".
 *     TESSEL_FAULT_APPEAR_PATH  the path
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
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

/* Cuts `count` to the room left when `fd` is in the watched folder; -1 when
 * there is none left. */
static long long AllowedBytes(int fd, size_t count)
{
    const char* folder = getenv("TESSEL_FAULT_WRITE_DIR");
    const char* limit = getenv("TESSEL_FAULT_WRITE_LIMIT");
    if (folder == NULL || limit == NULL) {
        return (long long)count;
    }
    char target[4096];
    FdPath(fd, target, sizeof target);
    if (strncmp(target, folder, strlen(folder)) != 0) {
        return (long long)count;
    }
    const long long room = atoll(limit) - g_written;
    if (room <= 0) {
        return -1;
    }
    const long long allowed = (long long)count > room ? room : (long long)count;
    g_written += allowed;
    return allowed;
}

ssize_t write(int fd, const void* buffer, size_t count)
{
    const long long allowed = AllowedBytes(fd, count);
    if (allowed < 0) {
        errno = ENOSPC;
        return -1;
    }
    WriteFunction real = (WriteFunction)dlsym(RTLD_NEXT, "write");
    return real(fd, buffer, (size_t)allowed);
}

typedef ssize_t (*CopyFunction)(int, loff_t*, int, loff_t*, size_t, unsigned int);

ssize_t copy_file_range(int in, loff_t* inOffset, int out, loff_t* outOffset, size_t count, unsigned int flags)
{
    if (getenv("TESSEL_FAULT_NO_COPY_RANGE") != NULL) {
        errno = EXDEV;
        return -1;
    }
    const long long allowed = AllowedBytes(out, count);
    if (allowed < 0) {
        errno = ENOSPC;
        return -1;
    }
    CopyFunction real = (CopyFunction)dlsym(RTLD_NEXT, "copy_file_range");
    return real(in, inOffset, out, outOffset, (size_t)allowed, flags);
}

typedef int (*OpenFunction)(const char*, int, ...);

static int OpenAfterRival(const char* name, const char* path, int flags, va_list arguments)
{
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? (mode_t)va_arg(arguments, int) : 0;
    OpenFunction real = (OpenFunction)dlsym(RTLD_NEXT, name);
    const char* rival = getenv("TESSEL_FAULT_APPEAR_PATH");
    if (rival != NULL && (flags & O_CREAT) != 0 && strcmp(path, rival) == 0) {
        const int fd = real(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            WriteFunction write = (WriteFunction)dlsym(RTLD_NEXT, "write");
            write(fd, "theirs", 6);
            close(fd);
        }
    }
    return real(path, flags, mode);
}

int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const int fd = OpenAfterRival("open", path, flags, arguments);
    va_end(arguments);
    return fd;
}

int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const int fd = OpenAfterRival("open64", path, flags, arguments);
    va_end(arguments);
    return fd;
}
