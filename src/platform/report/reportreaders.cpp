#include "platform/report/reportreaders.h"

#include "data/rowstream.h"

#include <chrono>
#include <system_error>

using namespace kq::report::model;

namespace kq::platform::report {

namespace {
// Parts a thread reads on average: the threads stay busy to the end whatever
// the size of each group.
constexpr qsizetype kPartsPerThread = 4;
// Records a piece holds: few at first, so that the first page comes at once.
constexpr qint64 kFirstPiece = 64;
constexpr qint64 kLargestPiece = 16384;
} // namespace

ReportReaders::ReportReaders(std::unique_ptr<kq::data::SnapshotReaders> connections,
                             ReportQuery::Parts parts, const LineRules &rules,
                             const QVector<int> &fields)
    : m_connections(std::move(connections))
    , m_query(std::move(parts))
    , m_rules(rules)
    , m_fields(fields)
{
    const qsizetype groups = m_query.groupCount();
    const qsizetype perPart
        = std::max<qsizetype>(1, groups / (qsizetype(m_connections->count()) * kPartsPerThread));
    for (qsizetype from = 0; from < groups; from += perPart) {
        Part &part = m_parts.emplace_back();
        part.from = from;
        part.to = std::min(groups, from + perPart);
    }
    const int threads = int(std::min<size_t>(size_t(m_connections->count()), m_parts.size()));
    try {
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back([this, i] { work(i); });
    } catch (const std::system_error &) {
        // The threads that started read every part.
        if (m_threads.empty())
            throw;
    }
    for (int i = int(m_threads.size()); i < m_connections->count(); ++i)
        m_connections->release(i);
}

ReportReaders::~ReportReaders()
{
    m_stop = true;
    m_connections->interrupt();
    for (std::thread &thread : m_threads)
        thread.join();
}

void ReportReaders::work(int connection)
{
    for (;;) {
        const size_t next = m_next.fetch_add(1);
        if (next >= m_parts.size() || m_stop)
            break;
        read(m_parts[next], connection);
    }
    m_connections->release(connection);
}

void ReportReaders::read(Part &part, int connection)
{
    LineBuilder builder(m_rules);
    std::vector<kq::data::RowStream::Cell> cells(size_t(m_fields.size()));
    qint64 records = 0;
    bool anyRow = false;
    auto handOver = [&](bool done, std::exception_ptr failure) {
        PackedLines lines = builder.lines().take();
        {
            const std::lock_guard lock(m_mutex);
            if (lines.size() > 0)
                part.lines.emplace_back(std::move(lines), records);
            if (done) {
                part.done = true;
                part.failure = failure;
                if (anyRow && !failure)
                    part.open = builder.takeOpen();
            }
        }
        m_ready.notify_all();
        records = 0;
    };
    try {
        const auto rows = m_query.open(*m_connections, connection, part.from, part.to);
        qint64 piece = kFirstPiece;
        while (!m_stop.load(std::memory_order_relaxed) && rows->next()) {
            rows->cells(m_fields.constData(), int(m_fields.size()), cells.data());
            builder.addRow(cells.data());
            anyRow = true;
            if (++records >= piece) {
                handOver(false, nullptr);
                piece = std::min(piece * 2, kLargestPiece);
            }
        }
    } catch (...) {
        handOver(true, std::current_exception());
        return;
    }
    handOver(true, nullptr);
}

bool ReportReaders::take(Piece *piece, int ms)
{
    std::unique_lock lock(m_mutex);
    Part &part = m_parts[m_taking];
    if (!m_ready.wait_for(lock, std::chrono::milliseconds(ms),
                          [&part] { return !part.lines.empty() || part.done; }))
        return false;
    if (!part.lines.empty()) {
        piece->lines = std::move(part.lines.front().first);
        piece->records = part.lines.front().second;
        part.lines.pop_front();
        piece->runStarts = !m_taken;
        m_taken = true;
        return true;
    }
    if (part.failure)
        std::rethrow_exception(part.failure);
    if (m_taken)
        piece->runEnds = std::move(part.open);
    m_taken = false;
    piece->end = ++m_taking == m_parts.size();
    return true;
}

} // namespace kq::platform::report
