#include "platform/report/reportlines.h"

#include "core/format.h"

#include <cmath>
#include <cstring>

using namespace kq::core;
using namespace kq::report::model;

namespace kq::platform::report {

namespace {

using Cell = kq::data::RowStream::Cell;
using Type = kq::data::RowStream::Type;

constexpr size_t kBlockSize = size_t(4) << 20;
constexpr char kSeparator = kCellSeparator;

QString cellText(const QVariant &v, const QString &format)
{
    if (!v.isValid() || v.isNull())
        return QString();
    return formatValue(v, format);
}

// The formats a report writes most, told apart once per run.
enum CellFormat { AsText, Day, Fixed2, Other };

CellFormat cellFormatOf(const QString &format)
{
    const QString f = format.trimmed().toLower();
    if (f.isEmpty())
        return AsText;
    if (f == QLatin1String("dd/mm/yyyy") || f == QLatin1String("short date"))
        return Day;
    if (f == QLatin1String("0.00"))
        return Fixed2;
    return Other;
}

// The decimal point "0.00" is written with in the program's locale, where
// that locale writes plain digits and "-" (empty otherwise).
QByteArray fixedPointOf()
{
    const QString probe = formatValue(-1234567.5, QStringLiteral("0.00"));
    if (probe.size() != 11 || !probe.startsWith(QLatin1String("-1234567"))
        || !probe.endsWith(QLatin1String("50")))
        return QByteArray();
    return QString(probe[8]).toUtf8();
}

// "dd/mm/yyyy" of an ISO date text as stored, without parsing it.
bool appendIsoDay(QByteArrayView text, QByteArray *out)
{
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9')
            return false;
    const char day[10]
        = {text[8], text[9], '/', text[5], text[6], '/', text[0], text[1], text[2], text[3]};
    out->append(day, 10);
    return true;
}

// Whether a row's cell equals a group's value as QVariant compares them;
// `utf8` is the value's text as the row gave it.
bool sameValue(const Cell &cell, const QVariant &value, const QByteArray &utf8)
{
    switch (cell.type) {
    case Type::Null:
        return !value.isValid();
    case Type::Integer:
        return QVariant(qlonglong(cell.integer)) == value;
    case Type::Real:
        return QVariant(cell.real) == value;
    case Type::Text:
        if (value.typeId() != QMetaType::QString)
            return false;
        return QByteArrayView(utf8) == cell.bytes || cell.value() == value;
    case Type::Blob:
        return value.typeId() == QMetaType::QByteArray
               && QByteArrayView(value.toByteArray()) == cell.bytes;
    }
    return false;
}

} // namespace

bool groupsStayApart(kq::data::RowStream &values)
{
    while (values.next()) {
        const Type type = values.type(0);
        if (type == Type::Null)
            continue;
        if (type != Type::Text)
            return false;
        const QByteArrayView bytes = values.bytes(0);
        if (QByteArrayView(QString::fromUtf8(bytes).toUtf8()) != bytes)
            return false;
    }
    return true;
}

void ExactSum::add(double value)
{
    if (!std::isfinite(value)) {
        m_special += value;
        return;
    }
    // Shewchuk's sum: each part added exactly, as a rounded sum and its error.
    double x = value;
    size_t kept = 0;
    for (size_t i = 0; i < m_parts.size(); ++i) {
        double y = m_parts[i];
        if (std::fabs(x) < std::fabs(y))
            std::swap(x, y);
        const double hi = x + y;
        if (!std::isfinite(hi)) { // beyond the doubles: so is the total
            m_special += hi;
            m_parts.resize(kept);
            return;
        }
        const double lo = y - (hi - x);
        if (lo != 0)
            m_parts[kept++] = lo;
        x = hi;
    }
    m_parts.resize(kept);
    m_parts.push_back(x);
}

void ExactSum::add(const ExactSum &other)
{
    for (double part : other.m_parts)
        add(part);
    m_special += other.m_special;
}

double ExactSum::value() const
{
    if (m_special != 0 || std::isnan(m_special))
        return m_special;
    // The parts from the largest down, until the rest cannot change the
    // rounding; a rest of exactly half a unit rounds as the parts below say.
    size_t n = m_parts.size();
    if (n == 0)
        return 0;
    double hi = m_parts[--n];
    double lo = 0;
    while (n > 0) {
        const double x = hi;
        const double y = m_parts[--n];
        hi = x + y;
        lo = y - (hi - x);
        if (lo != 0)
            break;
    }
    if (n > 0 && ((lo < 0 && m_parts[n - 1] < 0) || (lo > 0 && m_parts[n - 1] > 0))) {
        const double y = lo * 2;
        const double x = hi + y;
        if (y == x - hi)
            hi = x;
    }
    return hi;
}

void ExactSum::clear()
{
    m_parts.clear();
    m_special = 0;
}

void PackedLines::append(const ReportLine &line)
{
    QByteArray bytes = line.text.toUtf8();
    for (const QString &cell : line.cells) {
        bytes += kSeparator;
        bytes += cell.toUtf8();
    }
    append(line.kind, line.level, bytes);
}

void PackedLines::append(ReportLine::Kind kind, int level, const QByteArray &bytes)
{
    const quint32 length = quint32(std::min<qsizetype>(bytes.size(), 0xffff));
    const size_t size = 4 + size_t(length);
    if (m_blocks.empty() || m_blockUsed + size > m_blockSize) {
        m_blockSize = std::max(kBlockSize, size);
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(m_blockSize));
        m_blockUsed = 0;
    }
    char *at = m_blocks.back().get() + m_blockUsed;
    at[0] = char(kind);
    at[1] = char(level);
    at[2] = char(length & 0xff);
    at[3] = char((length >> 8) & 0xff);
    std::memcpy(at + 4, bytes.constData(), length);
    m_index.push_back(quint64(m_blocks.size() - 1) << 32 | quint64(m_blockUsed));
    m_kinds.push_back(quint8(kind));
    m_blockUsed += size;
}

QByteArrayView PackedLines::bytes(int i) const
{
    const quint64 at = m_index[size_t(i)];
    const char *p = m_blocks[size_t(at >> 32)].get() + (at & 0xffffffffu);
    const int length = int(quint8(p[2])) | int(quint8(p[3])) << 8;
    return QByteArrayView(p + 4, length);
}

ReportLine PackedLines::line(int i) const
{
    const quint64 at = m_index[size_t(i)];
    const char *p = m_blocks[size_t(at >> 32)].get() + (at & 0xffffffffu);
    ReportLine l;
    l.kind = ReportLine::Kind(p[0]);
    l.level = p[1];
    const QByteArrayView view = bytes(i);
    const QByteArray bytes = QByteArray::fromRawData(view.data(), view.size());
    const QList<QByteArray> parts = bytes.split(kSeparator);
    l.text = QString::fromUtf8(parts.value(0));
    for (int k = 1; k < parts.size(); ++k)
        l.cells << QString::fromUtf8(parts[k]);
    return l;
}

void PackedLines::trim()
{
    if (m_blocks.empty() || m_blockUsed == m_blockSize)
        return;
    auto block = std::make_unique_for_overwrite<char[]>(m_blockUsed);
    std::memcpy(block.get(), m_blocks.back().get(), m_blockUsed);
    m_blocks.back() = std::move(block);
    m_blockSize = m_blockUsed;
}

PackedLines PackedLines::take()
{
    trim();
    PackedLines taken = std::move(*this);
    *this = PackedLines();
    return taken;
}

void PackedLines::append(PackedLines &&lines)
{
    if (lines.m_index.empty())
        return;
    trim();
    const quint64 base = quint64(m_blocks.size()) << 32;
    for (quint64 at : lines.m_index)
        m_index.push_back(base + at);
    m_kinds.insert(m_kinds.end(), lines.m_kinds.begin(), lines.m_kinds.end());
    for (auto &block : lines.m_blocks)
        m_blocks.push_back(std::move(block));
    m_blockSize = lines.m_blockSize;
    m_blockUsed = lines.m_blockUsed;
    lines = PackedLines();
}

LineRules::LineRules(const ReportDefinition &definition)
    : def(definition)
    , columns(int(definition.columns.size()))
    , groups(int(definition.groups.size()))
    , fixedPoint(fixedPointOf())
{
    for (int c = 0; c < columns; ++c) {
        formats << cellFormatOf(def.columns[c].format);
        summed << (def.columns[c].total == QLatin1String("soma"));
        if (!def.columns[c].total.isEmpty()) {
            totalled << c;
            anyTotal = true;
        }
    }
}

LineBuilder::LineBuilder(const LineRules &rules)
    : m_rules(rules)
{
    m_open.sums = QVector<QVector<ExactSum>>(rules.groups + 1, QVector<ExactSum>(rules.columns));
    m_open.counts = QVector<QVector<int>>(rules.groups + 1, QVector<int>(rules.columns, 0));
}

void LineBuilder::totalLine(int level, const QString &caption)
{
    const ReportDefinition &def = m_rules.def;
    ReportLine l;
    l.kind = level == m_rules.groups ? ReportLine::GrandTotal : ReportLine::GroupTotal;
    l.level = level;
    l.text = caption;
    for (int c = 0; c < m_rules.columns; ++c) {
        const QString t = def.columns[c].total;
        if (t == QLatin1String("soma"))
            l.cells << cellText(m_open.sums[level][c].value(), def.columns[c].format.isEmpty()
                                                                   ? QStringLiteral("0.00")
                                                                   : def.columns[c].format);
        else if (t == QLatin1String("contagem"))
            l.cells << QString::number(m_open.counts[level][c]);
        else
            l.cells << QString();
    }
    for (ExactSum &sum : m_open.sums[level])
        sum.clear();
    m_open.counts[level].fill(0);
    m_lines.append(l);
}

void LineBuilder::closeGroups(int from)
{
    const int ng = m_rules.groups;
    if (m_open.current.size() == ng)
        for (int g = ng - 1; g >= from; --g)
            totalLine(g, QStringLiteral("Total ") + m_open.captions[g]);
}

int LineBuilder::changedGroup(const Cell *row) const
{
    const int nc = m_rules.columns;
    const int ng = m_rules.groups;
    if (m_open.current.size() < ng)
        return 0;
    for (int g = 0; g < ng; ++g)
        if (!sameValue(row[nc + g], m_open.current[g], m_open.currentBytes[g]))
            return g;
    return ng;
}

void LineBuilder::addRow(const Cell *row)
{
    const ReportDefinition &def = m_rules.def;
    const int nc = m_rules.columns;
    const int ng = m_rules.groups;
    const int changed = changedGroup(row);
    if (changed < ng) {
        closeGroups(changed);
        m_open.current.resize(ng);
        m_open.currentBytes.resize(ng);
        m_open.captions.resize(ng);
        for (int g = changed; g < ng; ++g) {
            const Cell &cell = row[nc + g];
            m_open.current[g] = cell.value();
            m_open.currentBytes[g] = cell.type == Type::Text
                                         ? QByteArray(cell.bytes.data(), cell.bytes.size())
                                         : QByteArray();
        }
        for (int g = changed; g < ng; ++g) {
            const ReportGroup &grp = def.groups[g];
            const QString value = cellText(m_open.current[g], grp.format);
            m_open.captions[g]
                = grp.caption.isEmpty() ? value : grp.caption + QStringLiteral(": ") + value;
            ReportLine h;
            h.kind = ReportLine::GroupHeader;
            h.level = g;
            h.text = m_open.captions[g];
            m_lines.append(h);
        }
    }
    // The detail line packed straight from the row: no caption, then the cells.
    m_packed.clear();
    for (int c = 0; c < nc; ++c) {
        m_packed += kSeparator;
        const Cell &cell = row[c];
        if (cell.type == Type::Null)
            continue;
        const int format = m_rules.formats[c];
        const bool text = cell.type == Type::Text && cell.bytes.isValidUtf8();
        const bool number = cell.type == Type::Real || cell.type == Type::Integer;
        if (text && format == AsText)
            m_packed.append(cell.bytes.data(), cell.bytes.size());
        else if (text && format == Day && appendIsoDay(cell.bytes, &m_packed))
            continue;
        else if (!number || format != Fixed2 || m_rules.fixedPoint.isEmpty()
                 || !appendFixed2(cell.type == Type::Real ? cell.real : double(cell.integer),
                                  m_rules.fixedPoint, &m_packed))
            m_packed += cellText(cell.value(), def.columns[c].format).toUtf8();
    }
    for (int c : m_rules.totalled) {
        const Cell &cell = row[c];
        if (cell.type == Type::Null)
            continue;
        const double value = !m_rules.summed[c]           ? 0
                             : cell.type == Type::Real    ? cell.real
                             : cell.type == Type::Integer ? double(cell.integer)
                                                          : cell.value().toDouble();
        for (int level = 0; level <= ng; ++level) {
            if (m_rules.summed[c])
                m_open.sums[level][c].add(value);
            ++m_open.counts[level][c];
        }
    }
    m_lines.append(ReportLine::Detail, 0, m_packed);
}

void LineBuilder::finish()
{
    closeGroups(0);
    if (m_rules.anyTotal)
        totalLine(m_rules.groups, QStringLiteral("Total Geral"));
}

LineBuilder::Open LineBuilder::takeOpen()
{
    return std::move(m_open);
}

void LineBuilder::closeForRun()
{
    closeGroups(0);
    m_open.current.clear();
}

void LineBuilder::join(Open &&run)
{
    const int ng = m_rules.groups;
    m_open.current = std::move(run.current);
    m_open.currentBytes = std::move(run.currentBytes);
    m_open.captions = std::move(run.captions);
    for (int level = 0; level < ng; ++level) {
        m_open.sums[level] = std::move(run.sums[level]);
        m_open.counts[level] = std::move(run.counts[level]);
    }
    for (int c = 0; c < m_rules.columns; ++c) {
        m_open.sums[ng][c].add(run.sums[ng][c]);
        m_open.counts[ng][c] += run.counts[ng][c];
    }
}

} // namespace kq::platform::report
