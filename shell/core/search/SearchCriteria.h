// What a file search looks for and what it reports of each file it finds.
#pragma once

#include <QDateTime>
#include <QFlags>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

enum class TFileAttribute : std::uint8_t {
    ReadOnly = 1,  // the user may not write the file, or its mode lets nobody write it
    Hidden = 2,    // the name starts with "."
    System = 4,    // no Linux file carries it
    Archive = 8,   // no Linux file carries it
};
Q_DECLARE_FLAGS(TFileAttributes, TFileAttribute)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFileAttributes)

// How a walk treats the file systems mounted below the folder it started in.
enum class TMountCrossing {
    // Into every mounted file system except pseudo ones (/proc, /sys, /dev, /run and the like).
    AllButPseudo,
    // Never: each listed file system is walked on its own, so none is walked twice.
    None,
};

struct TSearchCriteria {
    // Name masks with "*" and "?", matched without regard to letter case; "*.*" matches every name.
    QStringList masks;
    QStringList folders;
    bool searchSubFolders = true;
    TMountCrossing mountCrossing = TMountCrossing::AllButPseudo;
    // Bounds in bytes; 0 sets no bound.
    std::uint64_t minSize = 0;
    std::uint64_t maxSize = 0;
    // When set, a file must carry every attribute of the set (an empty set asks for nothing).
    std::optional<TFileAttributes> requiredAttributes;
    // When set, the file's time must be later than this moment.
    std::optional<QDateTime> createdAfter;
    std::optional<QDateTime> accessedAfter;
    std::optional<QDateTime> modifiedAfter;
};

struct TFoundFile {
    QString folder;  // without a trailing "/" unless it is "/"
    QString name;
    std::uint64_t size = 0;
    TFileAttributes attributes;
    QDateTime created;  // the birth time where the file system records it, else the status-change time
    QDateTime lastAccessed;
    QDateTime lastModified;

    // The folder, a "/" when the folder lacks one, and the name.
    QString FullPath() const;
};

// How a search ended.
enum class TSearchEnd { Completed, Cancelled };
