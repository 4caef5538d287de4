#pragma once

#include "DocumentList.h"

#include <QObject>
#include <atomic>
#include <vector>

class QThread;

namespace qm {

class DBStreamer;

// Reads the list of notes of a range on a connection and a thread of its own, so that the window
// keeps working meanwhile, and hands the rows over to the window's thread a batch at a time, each
// batch small enough to be shown without holding the window up. Cancel stops it: nothing more is
// handed over, and the loader frees itself once its thread has ended. Destroying it waits for
// its thread.
class ListLoader : public QObject {
    Q_OBJECT
public:
    // Rows handed over in one batch at most.
    static constexpr int kBatchRows = 256;

    ListLoader(DBStreamer* db, const ListRange& range, QObject* parent = nullptr,
               int sliceRows = kListSliceRows);
    ~ListLoader() override;

    void Cancel();
    bool Cancelled() const { return cancelled_; }

signals:
    // On the window's thread: the next rows (to be moved from), and how many of the range's `total`
    // layers have been read; the first batch is empty and says the total.
    void Rows(std::vector<NoteListRow>* rows, qint64 done, qint64 total);
    // Every row has been handed over (read), or reading failed with the clerk's words (error).
    void Finished(bool read, const QString& error);

private:
    void Run(DBStreamer* db, const ListRange& range, int sliceRows);
    void HandOver(std::vector<NoteListRow>&& rows, qint64 done, qint64 total);

    std::atomic<bool> cancelled_{false};
    QThread* thread_ = nullptr;
};

} // namespace qm
