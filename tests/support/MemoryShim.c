/* A test shim, loaded with LD_PRELOAD, that makes memory run out: malloc of
 * 1 MiB or more (and an aligned allocation of as much) fails once a number
 * of such blocks were given.
 *   TESSEL_FAULT_LARGE_ALLOCATIONS  how many large blocks succeed
 * Kept apart from the other faults, since a sanitizer runtime owns malloc. */
#include <errno.h>
#include <stdlib.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);

static long long g_largeAllocations = 0;

static int Exhausted(size_t size)
{
    if (size >= (1u << 20)) {
        const char* allowed = getenv("TESSEL_FAULT_LARGE_ALLOCATIONS");
        if (allowed != NULL && ++g_largeAllocations > atoll(allowed)) {
            return 1;
        }
    }
    return 0;
}

void* malloc(size_t size)
{
    if (Exhausted(size)) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_malloc(size);
}

void* aligned_alloc(size_t alignment, size_t size)
{
    if (Exhausted(size)) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** memory, size_t alignment, size_t size)
{
    if (Exhausted(size)) {
        return ENOMEM;
    }
    void* block = __libc_memalign(alignment, size);
    if (block == NULL) {
        return ENOMEM;
    }
    *memory = block;
    return 0;
}
