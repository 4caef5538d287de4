/*
 * Runs ReadDocumentList on a thread of its own, with a connection opened there. Each slice's rows
 * are posted back in batches, followed by one Finished; all posts are queued to the loader, so
 * they arrive in the order they were made. The atomic cancelled_ flag is shared by both threads:
 * once it is set, the sink stops reading and posted signals are dropped.
 */
#include "ListLoader.h"

#include "DBStreamer.h"

#include <QThread>
#include <algorithm>
#include <iterator>
#include <memory>

namespace qm {

ListLoader::ListLoader(DBStreamer* db, const ListRange& range, QObject* parent, int sliceRows)
    : QObject(parent) {
    auto connect = db->SecondConnection();
    thread_ = QThread::create([this, connect = std::move(connect), range, sliceRows] {
        {
            // The connection is made, used and destroyed on this thread; the inner block destroys
            // it before EndThread.
            const std::unique_ptr<DBStreamer> own = connect();
            Run(own.get(), range, sliceRows);
        }
        DBStreamer::EndThread();
    });
    // A cancelled loader is no one's any more: it goes when its thread has ended.
    QObject::connect(thread_, &QThread::finished, this, [this] {
        if (Cancelled()) deleteLater();
    });
    thread_->start();
}

ListLoader::~ListLoader() {
    // Setting the flag first makes the sink return false, so reading stops before the wait.
    cancelled_ = true;
    thread_->wait();
    delete thread_;
}

void ListLoader::Cancel() {
    cancelled_ = true;
    // If the thread has already ended, its finished signal passed while the loader was not
    // cancelled, so the loader must go now.
    if (thread_->isFinished()) deleteLater();
}

// On the loader's thread.
void ListLoader::Run(DBStreamer* db, const ListRange& range, int sliceRows) {
    QString error;
    bool read = db->Connected();
    if (!read) {
        error = db->LastError();
    } else {
        read = ReadDocumentList(
            db, range,
            [this](std::vector<NoteListRow>&& rows, qint64 done, qint64 total) {
                HandOver(std::move(rows), done, total);
                return !Cancelled();
            },
            sliceRows);
        if (!read) error = db->LastError();
    }
    QMetaObject::invokeMethod(
        this,
        [this, read, error] {
            if (!Cancelled()) emit Finished(read, error);
        },
        Qt::QueuedConnection);
}

// On the loader's thread: the rows go over in batches, each shown in one turn of the window's loop.
void ListLoader::HandOver(std::vector<NoteListRow>&& rows, qint64 done, qint64 total) {
    size_t first = 0;
    // The do-while posts one batch even for an empty vector, so the first, empty call still
    // carries the total; 600 rows go as 256, 256 and 88.
    do {
        const size_t end = std::min(rows.size(), first + size_t(kBatchRows));
        // The shared pointer keeps the batch alive until the posted call has run; receivers may
        // move rows out of it only during the emission.
        auto batch = std::make_shared<std::vector<NoteListRow>>(
            std::make_move_iterator(rows.begin() + qsizetype(first)),
            std::make_move_iterator(rows.begin() + qsizetype(end)));
        QMetaObject::invokeMethod(
            this,
            [this, batch, done, total] {
                if (!Cancelled()) emit Rows(batch.get(), done, total);
            },
            Qt::QueuedConnection);
        first = end;
    } while (first < rows.size());
}

} // namespace qm
