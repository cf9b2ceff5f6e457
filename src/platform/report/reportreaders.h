#pragma once

// Internal to the report library: a report's groups read on threads of their
// own.

#include "report/model/reportquery.h"
#include "platform/report/reportlines.h"

#include <QVector>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kq::data {
class SnapshotReaders;
} // namespace kq::data

namespace kq::platform::report {

// Reads the groups of a reading in parts (runs of groups in order), each
// part on one of the connections of a snapshot, one thread a connection, the
// next part to the first thread free. Each part's rows become lines of its
// own, handed over a piece at a time; they are taken in the report's order.
class ReportReaders
{
public:
    // `fields`: the query column of each column, then of each group. Throws
    // std::system_error when no thread starts.
    ReportReaders(std::unique_ptr<kq::data::SnapshotReaders> connections,
                  kq::report::model::ReportQuery::Parts parts, const LineRules &rules,
                  const QVector<int> &fields);
    // Stops the threads.
    ~ReportReaders();
    int threads() const { return int(m_threads.size()); }

    // What comes next in the report's order.
    struct Piece
    {
        PackedLines lines;
        qint64 records = 0;     // read into these lines
        bool runStarts = false; // the first lines of a part that has rows
        // A part that had rows ended: the groups it left open.
        std::optional<LineBuilder::Open> runEnds;
        bool end = false; // the last part ended
    };
    // Waits at most `ms` for the next piece; false when none came. Rethrows
    // the failure of a part where it comes, after the lines read before it.
    bool take(Piece *piece, int ms);

    ReportReaders(const ReportReaders &) = delete;
    ReportReaders &operator=(const ReportReaders &) = delete;

private:
    struct Part
    {
        qsizetype from = 0; // groups [from, to)
        qsizetype to = 0;
        std::deque<std::pair<PackedLines, qint64>> lines; // with their records
        bool done = false;
        std::exception_ptr failure;
        std::optional<LineBuilder::Open> open; // when it had rows
    };
    void work(int connection);
    void read(Part &part, int connection);

    std::unique_ptr<kq::data::SnapshotReaders> m_connections;
    const kq::report::model::ReportQuery::Parts m_query;
    const LineRules &m_rules;
    const QVector<int> m_fields;
    std::deque<Part> m_parts;
    std::atomic<size_t> m_next{0}; // the next part a thread reads
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex; // guards the parts' lines, done, failure and open
    std::condition_variable m_ready;
    size_t m_taking = 0;  // the part taken from
    bool m_taken = false; // lines of it taken
    std::vector<std::thread> m_threads;
};

} // namespace kq::platform::report
