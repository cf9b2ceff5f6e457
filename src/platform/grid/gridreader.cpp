#include "platform/grid/gridreader.h"

#include "platform/grid/gridtypes.h"

#include "data/dataerror.h"
#include "data/rowstream.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace kq::platform::grid {

namespace {

const QString kSource = QStringLiteral("GridEX");
constexpr int kBatchRows = 64; // rows stepped before they go to the fields

// A failure of the file or the server is told as the data layer tells it; a
// fault of the source as the grid's own.
GridError gridFailure(const kq::data::DataError &e)
{
    if (kq::data::isStorageFailure(e.number()))
        return GridError(e.number(), e.description(), kSource, e.detail());
    return GridError(
        GridErrorNumber::RecordSource,
        QStringLiteral("A origem dos registros da grade falhou: %1").arg(e.description()), kSource,
        e.detail());
}

constexpr int kThreadBatchRows = 256;  // rows the reading thread hands over at once
constexpr size_t kSpareBatches = 32;   // appended batches kept to be read into again
constexpr size_t kQueuedBatches = 512; // batches read ahead before the thread waits
                                       // (the window's thread may lay out or paint)

} // namespace

// A value of a batch: a number, or where its bytes are in the batch's bytes.
struct RowReader::Staged
{
    kq::data::RowStream::Type type;
    quint32 size;
    union
    {
        qint64 integer;
        double real;
        size_t offset;
    };
};

// Rows stepped together, row by row, one value per slot.
struct RowReader::Batch
{
    int rows = 0;
    std::vector<Staged> values;
    PodArray<char> bytes; // grown without being cleared first
    std::vector<kq::data::RowStream::Cell> cells; // one row's cells, reused
    // Reads up to maxRows rows of `rows` (fewer only at their end).
    void stage(kq::data::RowStream &source, const QVector<int> &columns, int maxRows);
};

void RowReader::Batch::stage(kq::data::RowStream &source, const QVector<int> &columns, int maxRows)
{
    using Type = kq::data::RowStream::Type;
    const qsizetype fields = columns.size();
    values.resize(size_t(maxRows * fields));
    bytes.resize(0);
    cells.resize(static_cast<size_t>(fields));
    Staged *out = values.data();
    rows = 0;
    while (rows < maxRows && source.next()) {
        source.cells(columns.constData(), int(fields), cells.data());
        for (qsizetype s = 0; s < fields; ++s, ++out) {
            const kq::data::RowStream::Cell &c = cells[size_t(s)];
            out->type = c.type;
            out->size = 0;
            switch (c.type) {
            case Type::Integer:
                out->integer = c.integer;
                break;
            case Type::Real:
                out->real = c.real;
                break;
            case Type::Text:
            case Type::Blob:
                out->offset = bytes.size();
                out->size = quint32(c.bytes.size());
                bytes.append(c.bytes.data(), out->size);
                break;
            case Type::Null:
                break;
            }
        }
        ++rows;
    }
}

// The thread that steps the rows, and the batches it has read.
struct RowReader::Thread
{
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::unique_ptr<Batch>> ready;
    std::vector<std::unique_ptr<Batch>> spare; // appended, to be read into again
    bool ended = false;                        // no more batches will come
    std::optional<kq::data::DataError> failure;
    std::atomic<bool> stop{false};
    std::thread thread;

    void run(kq::data::RowStream *rows, QVector<int> columns);
};

void RowReader::Thread::run(kq::data::RowStream *rows, QVector<int> columns)
{
    try {
        bool more = true;
        while (more && !stop.load()) {
            std::unique_ptr<Batch> batch;
            {
                std::lock_guard lock(mutex);
                if (!spare.empty()) {
                    batch = std::move(spare.back());
                    spare.pop_back();
                }
            }
            if (!batch)
                batch = std::make_unique<Batch>();
            batch->stage(*rows, columns, kThreadBatchRows);
            more = batch->rows == kThreadBatchRows;
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return ready.size() < kQueuedBatches || stop.load(); });
            ready.push_back(std::move(batch));
            changed.notify_all();
        }
    } catch (const kq::data::DataError &e) {
        std::lock_guard lock(mutex);
        failure = e;
    }
    std::lock_guard lock(mutex);
    ended = true;
    changed.notify_all();
}

RowReader::RowReader(std::unique_ptr<kq::data::SnapshotReaders> connection,
                     std::unique_ptr<kq::data::RowStream> rows)
    : m_connection(std::move(connection))
    , m_rows(std::move(rows))
    , m_names(m_rows->fieldNames())
{}

RowReader::~RowReader()
{
    if (m_thread) {
        {
            std::lock_guard lock(m_thread->mutex);
            m_thread->stop.store(true);
        }
        m_thread->changed.notify_all();
        m_connection->interrupt();
        m_thread->thread.join();
    }
    m_rows.reset();
    m_connection.reset();
}

std::unique_ptr<RowReader> RowReader::open(const QString &path, const QString &sql,
                                           const QVariantList &values)
{
    try {
        std::unique_ptr<kq::data::SnapshotReaders> connection;
        try {
            connection = kq::data::SnapshotReaders::open(path, 1);
        } catch (const kq::data::DataError &) {
            // A connection of its own is only quicker: the rows are read here.
        }
        std::unique_ptr<kq::data::RowStream> rows
            = connection ? connection->rows(0, sql, values)
                         : kq::data::RowStream::open(path, sql, values);
        return std::unique_ptr<RowReader>(new RowReader(std::move(connection), std::move(rows)));
    } catch (const kq::data::DataError &e) {
        throw gridFailure(e);
    }
}

QStringList RowReader::fieldNames() const
{
    return m_names;
}

int RowReader::read(std::vector<FieldData> &data, int maxRows)
{
    return take(data, maxRows, true);
}

int RowReader::readReady(std::vector<FieldData> &data, int maxRows)
{
    return take(data, maxRows, false);
}

int RowReader::take(std::vector<FieldData> &data, int maxRows, bool wait)
{
    int total = 0;
    while (total < maxRows && !m_atEnd) {
        if ((!m_batch || m_taken == m_batch->rows) && !nextBatch(wait))
            break;
        const int n = std::min(maxRows - total, m_batch->rows - m_taken);
        unstage(data, m_taken, n);
        m_taken += n;
        total += n;
    }
    return total;
}

// The next batch to append; false when none is ready (without waiting) or at
// the end. Throws GridError where the reading failed.
bool RowReader::nextBatch(bool wait)
{
    m_taken = 0;
    if (m_connection && !m_thread) {
        m_thread = std::make_unique<Thread>();
        m_thread->thread
            = std::thread(&Thread::run, m_thread.get(), m_rows.get(), QVector<int>(m_columns));
    }
    if (!m_thread) {
        if (!m_batch)
            m_batch = std::make_unique<Batch>();
        m_batch->rows = 0;
        try {
            if (!m_sourceEnded)
                m_batch->stage(*m_rows, m_columns, kBatchRows);
        } catch (const kq::data::DataError &e) {
            m_atEnd = true;
            throw gridFailure(e);
        }
        m_sourceEnded = m_batch->rows < kBatchRows;
        m_atEnd = m_batch->rows == 0;
        return !m_atEnd;
    }
    std::unique_lock lock(m_thread->mutex);
    if (m_batch && m_thread->spare.size() < kSpareBatches)
        m_thread->spare.push_back(std::move(m_batch));
    if (wait)
        m_thread->changed.wait(lock, [&] { return !m_thread->ready.empty() || m_thread->ended; });
    if (!m_thread->ready.empty()) {
        m_batch = std::move(m_thread->ready.front());
        m_thread->ready.pop_front();
        m_thread->changed.notify_all();
        return true;
    }
    m_batch.reset();
    if (!m_thread->ended)
        return false;
    m_atEnd = true;
    if (m_thread->failure)
        throw gridFailure(*m_thread->failure);
    return false;
}

void RowReader::unstage(std::vector<FieldData> &data, int from, int rows) const
{
    using Type = kq::data::RowStream::Type;
    const size_t fields = data.size();
    for (size_t s = 0; s < fields; ++s) {
        FieldData &f = data[s];
        const Staged *in = m_batch->values.data() + size_t(from) * fields + s;
        const char *bytes = m_batch->bytes.data();
        for (int r = 0; r < rows; ++r, in += fields) {
            switch (in->type) {
            case Type::Integer:
                f.appendInt(in->integer);
                break;
            case Type::Real:
                f.appendReal(in->real);
                break;
            case Type::Text:
                f.appendText(bytes + in->offset, int(in->size));
                break;
            case Type::Blob:
                f.append(QByteArray(bytes + in->offset, in->size));
                break;
            case Type::Null:
                f.appendNull();
                break;
            }
        }
    }
}

} // namespace kq::platform::grid
