#include "FileSearch.h"

#include "FolderWalker.h"
#include "MountTable.h"

#include <QThread>
#include <chrono>
#include <variant>

namespace {

// A batch goes out when it is this large or this old, whichever comes first.
constexpr std::size_t kBatchEvents = 512;
constexpr std::chrono::milliseconds kBatchAge(40);

}  // namespace

struct TFileSearch::TEvent {
    std::variant<QString, TFoundFile> what;  // a folder entered, or a file found
};

// Collects the walk's events on the search thread and posts them to the
// search object's thread in batches.
class TFileSearch::TBatchSink final : public TSearchSink {
public:
    explicit TBatchSink(TFileSearch* search) : FSearch(search) {}

    void EnterFolder(const QString& folder) override { Add({folder}); }
    void FoundFile(TFoundFile file) override { Add({std::move(file)}); }
    void Poll() override
    {
        if (!FEvents.empty() && Clock::now() - FLastPost >= kBatchAge) {
            Post(false, TSearchEnd::Completed);
        }
    }

    void Post(bool last, TSearchEnd how)
    {
        QMetaObject::invokeMethod(
            FSearch, [search = FSearch, events = std::move(FEvents), last, how] { search->Deliver(events, last, how); },
            Qt::QueuedConnection);
        FEvents.clear();
        FLastPost = Clock::now();
    }

private:
    using Clock = std::chrono::steady_clock;

    void Add(TEvent event)
    {
        FEvents.push_back(std::move(event));
        if (FEvents.size() >= kBatchEvents || Clock::now() - FLastPost >= kBatchAge) {
            Post(false, TSearchEnd::Completed);
        }
    }

    TFileSearch* FSearch;
    std::vector<TEvent> FEvents;
    Clock::time_point FLastPost = Clock::now();
};

TFileSearch::TFileSearch(QObject* parent) : QObject(parent) {}

TFileSearch::~TFileSearch()
{
    if (FThread) {
        FCancel->store(true);
        FThread->wait();
    }
}

bool TFileSearch::Start(const TSearchCriteria& criteria)
{
    if (IsRunning()) {
        return false;
    }
    FCancel = std::make_shared<std::atomic<bool>>(false);
    FThread.reset(QThread::create([this, criteria, cancel = FCancel] {
        TBatchSink sink(this);
        const TMountTable mounts = TMountTable::Read();
        const TSearchEnd how = WalkFolders(criteria, mounts, sink, *cancel);
        sink.Post(true, how);
    }));
    FThread->start();
    return true;
}

void TFileSearch::Cancel()
{
    if (FCancel) {
        FCancel->store(true);
    }
}

void TFileSearch::Deliver(const std::vector<TEvent>& events, bool last, TSearchEnd how)
{
    // Consecutive files go out together; a folder between them keeps its place.
    QList<TFoundFile> files;
    for (const TEvent& event : events) {
        if (const auto* folder = std::get_if<QString>(&event.what)) {
            if (!files.isEmpty()) {
                emit FilesFound(files);
                files.clear();
            }
            emit FolderEntered(*folder);
        } else {
            files.append(std::get<TFoundFile>(event.what));
        }
    }
    if (!files.isEmpty()) {
        emit FilesFound(files);
    }
    if (last) {
        FThread->wait();
        FThread.reset();
        // A search the user stopped before its end reached this thread counts
        // as cancelled, as the user saw it running when they stopped it.
        emit Ended(FCancel->load() ? TSearchEnd::Cancelled : how);
    }
}
