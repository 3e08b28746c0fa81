// The walk of a file search: the folders of the criteria and, when asked,
// everything below them, without recursion, so a tree of any depth is walked.
#pragma once

#include "MountTable.h"
#include "SearchCriteria.h"

#include <atomic>

// Receives what a walk finds, in the order it finds it.
class TSearchSink {
public:
    virtual ~TSearchSink() = default;
    virtual void EnterFolder(const QString& folder) = 0;
    virtual void FoundFile(TFoundFile file) = 0;
    // Called now and then while the walk reads long folders without finding anything.
    virtual void Poll() {}
};

// Walks on the calling thread. Symbolic links to folders are never followed
// (a link to a file is reported as that file); folders that cannot be opened
// and files that vanish are passed over without a word. `cancel` is read
// before every entry of a folder; once it is set the walk returns Cancelled.
TSearchEnd WalkFolders(const TSearchCriteria& criteria, const TMountTable& mounts, TSearchSink& sink,
                       const std::atomic<bool>& cancel);
