/* The public interface of libtessel: one entry point, RepairEntry, which scans
 * one damaged PSD source file and writes everything it recovers into an output
 * folder, reporting progress and messages through a callback. */
#ifndef TESSEL_TESSEL_H
#define TESSEL_TESSEL_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Every byte of a RepairArgs record travels XOR-ed with this value. */
#define TESSEL_SCRAMBLE_BYTE 0x5Au

/* Message numbers sent through the callback; their values are part of the calling convention and never change. */
enum {
    TESSEL_MSG_PROGRESS = 1524,   /* param: const uint8_t* percentage 0..100 */
    TESSEL_MSG_SOURCE = 1535,     /* param: const char16_t* source path */
    TESSEL_MSG_LOG = 1568,        /* param: const char16_t* log line */
    TESSEL_MSG_FILE_WRITTEN = 1569, /* param: const char16_t* full path of a file just written */
    TESSEL_MSG_STOP_QUERY = 1575, /* param: 0; a nonzero answer stops the scan */
    TESSEL_MSG_ERROR = 1577,      /* param: const char16_t* error text */
    TESSEL_MSG_MESSAGE_BOX = 1724 /* param: const char16_t* text for a message box */
};

/* Colour modes as numbered in the PSD header. */
enum {
    TESSEL_MODE_BITMAP = 0,
    TESSEL_MODE_GRAYSCALE = 1,
    TESSEL_MODE_INDEXED = 2,
    TESSEL_MODE_RGB = 3,
    TESSEL_MODE_CMYK = 4,
    TESSEL_MODE_MULTICHANNEL = 7,
    TESSEL_MODE_DUOTONE = 8,
    TESSEL_MODE_LAB = 9
};

/* Bits of TOptionsStruct.dwFlags. With the word 0 the engine does exactly
 * the classic recovery, byte for byte and message for message. */
enum {
    TESSEL_FLAG_EXTENDED_RECOVERY = 1u << 0, /* ZIP channels, 16/32-bit layer blocks, properties from the data */
    TESSEL_FLAG_COARSE_PROGRESS = 1u << 1    /* progress only when the percentage changes; stop query every 64 KiB */
};

#pragma pack(push, 1)
/* Image properties assumed until a document header is recognised; the PSD
 * header's fields from the channel count on, in host byte order. */
typedef struct TImageProperty {
    uint16_t wChannels;
    uint32_t dwRows;
    uint32_t dwColumns;
    uint16_t wDepth;
    uint16_t wMode;
} TImageProperty;

typedef struct TOptionsStruct {
    uint32_t dwFlags;             /* TESSEL_FLAG_* bits; 0 for the classic recovery */
    uint16_t wLangID;             /* language of the engine's texts (a Windows LANGID, e.g. 1033) */
    TImageProperty ImgProperty;
    uint32_t bHeuristicRecovery;  /* kept with the options; no step depends on it */
} TOptionsStruct;
#pragma pack(pop)

/* The message parameter and the user data are pointer-sized. Every pointer
 * passed in a message is valid only until the callback returns. */
typedef uint32_t (*RepairCallback)(uint32_t message, uintptr_t parameter, uintptr_t userData);

/* Six pointer-sized slots, in this order. Paths are zero-terminated UTF-16;
 * a null path counts as empty. The output folder must exist. */
typedef struct RepairArgs {
    const char16_t* SrcFile;
    const TOptionsStruct* Options; /* may be null: 3 channels, 600 x 800, depth 8, RGB, English */
    uintptr_t Reserved;            /* never read */
    const char16_t* DstFolder;
    RepairCallback Callback;       /* may be null */
    uintptr_t UserData;            /* handed back as the callback's third argument */
} RepairArgs;

/* Takes a record scrambled with TESSEL_SCRAMBLE_BYTE (see TesselScramble) and
 * leaves it unchanged. Returns 1 when at least one file was written, else 0. */
__attribute__((visibility("default"))) int32_t RepairEntry(const RepairArgs* scrambledArgs);

/* Scrambles (or unscrambles) a whole record in place. */
static inline void TesselScramble(RepairArgs* args)
{
    unsigned char* bytes = (unsigned char*)args;
    for (size_t i = 0; i < sizeof(RepairArgs); ++i) {
        bytes[i] ^= TESSEL_SCRAMBLE_BYTE;
    }
}

#ifdef __cplusplus
}
#endif

#endif
