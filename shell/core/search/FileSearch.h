// A file search on a thread of its own. What the walk finds reaches the
// object's thread (the user-interface thread) as signals, in the order it was
// found, in small batches so that a search with many results does not flood
// the event queue. Cancellation is honoured between two entries of a folder.
#pragma once

#include "SearchCriteria.h"

#include <QList>
#include <QObject>
#include <atomic>
#include <memory>

class QThread;

class TFileSearch : public QObject {
    Q_OBJECT
public:
    explicit TFileSearch(QObject* parent = nullptr);
    // Cancels a running search and waits for its thread.
    ~TFileSearch() override;

    // From Start until Ended has been emitted.
    bool IsRunning() const { return FThread != nullptr; }
    // Starts a search; refuses (returns false) while one runs.
    bool Start(const TSearchCriteria& criteria);
    // Asks the running search to end; Ended(Cancelled) follows.
    void Cancel();

signals:
    void FolderEntered(const QString& folder);
    void FilesFound(const QList<TFoundFile>& files);
    // The last signal of a search; IsRunning is already false.
    void Ended(TSearchEnd how);

private:
    struct TEvent;
    class TBatchSink;
    void Deliver(const std::vector<TEvent>& events, bool last, TSearchEnd how);

    std::unique_ptr<QThread> FThread;
    std::shared_ptr<std::atomic<bool>> FCancel;
};
