// Cube files: our own versioned format. Numbers are big-endian.
//
//   "KQCUBE" 0x00 | version (uint16) | flags (uint8: 1 data, 2 compressed,
//   4 encrypted)
//   version 2, encrypted: salt | opslimit (uint64) | memlimit (uint64) |
//                         nonce | key check (16 bytes)
//   version 2, plain:     payload checksum (16 bytes)
//   version 3:            payload size (uint64, before compression) |
//                         rows (uint32) | columns (uint32) of the data
//   version 2:            header checksum (16 bytes, over all of the above)
//   version 1, encrypted: salt | opslimit | memlimit | nonce
//   then the payload.
//
// The payload is a CBOR map (layout, and the source rows when saved with
// data), compressed with qCompress when asked, then sealed with libsodium's
// secretbox under a key derived from the password with crypto_pwhash
// (Argon2id) at the one cost this program writes; a file naming another cost
// is refused as damaged before any key is derived. The key check (a keyed
// BLAKE2b of the key) tells a wrong password (1021) from a damaged file
// (1032): the header checksum is checked first, then the key check, then the
// sealed payload. Version 1 files have no checks: there a payload that fails
// to open reads as a wrong password.
//
// A compressed payload unpacks in steps that stop at its declared size, its
// room growing as the data comes; a size beyond 64 times the compressed
// bytes (or 2 GB) is refused before anything is unpacked.

#include "cube/model/cubemodel.h"

#include "cube/model/cubemodel_p.h"

#include "data/dataerror.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <QtEndian>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sodium.h>
#include <unistd.h>
#include <zlib.h>

namespace kq::cube::model {

namespace {

const QByteArray kMagic("KQCUBE\0", 7);
const quint16 kVersion = 3;
enum : quint8 { FileData = 1, FileCompressed = 2, FileEncrypted = 4 };
// The key-derivation cost of every protected file this program writes.
const quint64 kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
const quint64 kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
const int kCheckBytes = 16;
const char kKeyCheckLabel[] = "kq-730 cube key check";

QString damaged()
{
    return QStringLiteral("O arquivo do cubo está danificado.");
}

// Why the file could not be written, a full disk told as the database files
// tell it.
QString writeFailure(const QString &path, int errnum, const QString &libraryText)
{
    if (errnum == ENOSPC || errnum == EDQUOT)
        return QStringLiteral("Não há espaço livre no disco para gravar o arquivo \"%1\". Nada foi "
                              "gravado: libere espaço e tente de novo.")
            .arg(path);
    const QString reason = kq::data::fileErrorReason(errnum, libraryText);
    if (reason.isEmpty())
        return QStringLiteral("Não foi possível gravar %1.").arg(path);
    return QStringLiteral("Não foi possível gravar %1: %2.").arg(path, reason);
}

void syncFolder(const QString &folder)
{
    const int fd
        = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Puts the bytes in the file's place whole or not at all: they reach the disk
// before the new file takes the old one's name, and the folder is synced
// after. False with the failure's text in *why; the old file stays then.
bool writeWhole(const QString &path, const QByteArray &header, const QByteArray &body, QString *why)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    errno = 0;
    const bool written = file.open(QIODevice::WriteOnly) && file.write(header) == header.size()
                         && file.write(body) == body.size() && file.flush()
                         && ::fsync(file.handle()) == 0;
    int errnum = errno;
    if (written) {
        errno = 0;
        if (file.commit()) {
            syncFolder(QFileInfo(QFileInfo(path).canonicalFilePath()).absolutePath());
            return true;
        }
        errnum = errno;
    }
    *why = writeFailure(path, errnum, file.errorString());
    return false;
}

// How far a payload may unpack: 64 times its compressed bytes, never beyond
// 2 GB, whatever the rows and columns its header claims (anyone can sum a
// header). A payload that packs tighter is saved as it is.
qint64 unpackLimit(qint64 packed)
{
    const qint64 kMost = qint64(2) << 30;
    return packed > kMost / 64 ? kMost : packed * 64;
}

// Unpacks qCompress's output (the size, 4 bytes big-endian, then a zlib
// stream) into no more than its declared size, which must not pass `limit`
// and must be `expected` when that is known (not negative); false unless the
// stream ends exactly there. The room grows as the data comes, so a stream
// that breaks off early takes no more than it gave.
bool unpack(QByteArrayView packed, qint64 limit, qint64 expected, QByteArray *out)
{
    constexpr qsizetype kFirstRoom = 64 * 1024;
    out->clear();
    if (packed.size() < 4)
        return false;
    const quint32 declared = qFromBigEndian<quint32>(packed.data());
    if (declared > limit || (expected >= 0 && declared != expected))
        return false;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    QByteArrayView in = packed.sliced(4);
    qsizetype room = 0;
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (z.avail_in == 0 && !in.isEmpty()) {
            const qsizetype chunk = qMin<qsizetype>(in.size(), 1 << 30);
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data()));
            z.avail_in = uInt(chunk);
            in = in.sliced(chunk);
        }
        if (z.avail_out == 0 && room < qsizetype(declared)) {
            const qsizetype used = room;
            room = qMin<qsizetype>(qsizetype(declared), qMax(kFirstRoom, room * 2));
            out->resize(room);
            z.next_out = reinterpret_cast<Bytef *>(out->data()) + used;
            z.avail_out = uInt(room - used);
        }
        rc = inflate(&z, Z_NO_FLUSH);
    }
    const bool whole = rc == Z_STREAM_END && z.avail_out == 0 && room == qsizetype(declared)
                       && z.avail_in == 0 && in.isEmpty();
    inflateEnd(&z);
    if (!whole)
        out->clear();
    return whole;
}

// BLAKE2b of the bytes, 16 bytes long; keyed when a key is given.
QByteArray checksum(QByteArrayView bytes, const unsigned char *key = nullptr, size_t keyLength = 0)
{
    QByteArray out(kCheckBytes, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char *>(out.data()), size_t(out.size()),
                       reinterpret_cast<const unsigned char *>(bytes.data()), quint64(bytes.size()),
                       key, keyLength);
    return out;
}

QByteArray keyCheck(const unsigned char *key)
{
    return checksum(QByteArrayView(kKeyCheckLabel), key, crypto_secretbox_KEYBYTES);
}

bool sodiumReady()
{
    static const bool ok = sodium_init() >= 0;
    return ok;
}

bool deriveKey(const QString &password, const unsigned char *salt, quint64 ops, quint64 mem,
               unsigned char *key)
{
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash(key, crypto_secretbox_KEYBYTES, pw.constData(), quint64(pw.size()), salt,
                         ops, size_t(mem), crypto_pwhash_ALG_ARGON2ID13)
           == 0;
}

QCborValue encodeValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QCborValue(QCborValue::Null);
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return QCborArray({QStringLiteral("d"), v.toDate().toString(Qt::ISODate)});
    case QMetaType::QDateTime:
        return QCborArray({QStringLiteral("t"), v.toDateTime().toString(Qt::ISODate)});
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        return QCborValue(v.toLongLong());
    case QMetaType::Double:
        return QCborValue(v.toDouble());
    default:
        return QCborValue(v.toString());
    }
}

QVariant decodeValue(const QCborValue &c)
{
    if (c.isNull() || c.isUndefined())
        return QVariant();
    if (c.isInteger())
        return QVariant(qlonglong(c.toInteger()));
    if (c.isDouble())
        return QVariant(c.toDouble());
    if (c.isString())
        return QVariant(c.toString());
    if (c.isArray()) {
        const QCborArray a = c.toArray();
        const QString tag = a.at(0).toString();
        if (tag == u"d")
            return QDate::fromString(a.at(1).toString(), Qt::ISODate);
        if (tag == u"t")
            return QDateTime::fromString(a.at(1).toString(), Qt::ISODate);
    }
    return QVariant();
}

QCborMap encodeFont(const QFont &f)
{
    return QCborMap({{QStringLiteral("f"), f.toString()}});
}

QFont decodeFont(const QCborValue &v, const QFont &fallback)
{
    QFont f = fallback;
    if (v.isMap())
        f.fromString(v.toMap().value(QStringLiteral("f")).toString());
    return f;
}

QCborMap encodeStyle(const CubeStyle &s)
{
    QCborMap m;
    m[QStringLiteral("borderStyle")] = s.borderStyle;
    m[QStringLiteral("rowStyle")] = s.rowStyle;
    m[QStringLiteral("colStyle")] = s.colStyle;
    m[QStringLiteral("gridStyle")] = s.gridStyle;
    m[QStringLiteral("gridColor")] = s.gridColor;
    m[QStringLiteral("cubeBackColor")] = s.cubeBackColor;
    m[QStringLiteral("cellBackColor")] = s.cellBackColor;
    m[QStringLiteral("cellForeColor")] = s.cellForeColor;
    m[QStringLiteral("fieldsBackColor")] = s.fieldsBackColor;
    m[QStringLiteral("fieldsForeColor")] = s.fieldsForeColor;
    m[QStringLiteral("filteredFieldsBackColor")] = s.filteredFieldsBackColor;
    m[QStringLiteral("filteredFieldsForeColor")] = s.filteredFieldsForeColor;
    m[QStringLiteral("headingsBackColor")] = s.headingsBackColor;
    m[QStringLiteral("headingsForeColor")] = s.headingsForeColor;
    m[QStringLiteral("totalsBackColor")] = s.totalsBackColor;
    m[QStringLiteral("totalsForeColor")] = s.totalsForeColor;
    m[QStringLiteral("font")] = encodeFont(s.font);
    m[QStringLiteral("fieldFont")] = encodeFont(s.fieldFont);
    m[QStringLiteral("filteredFieldFont")] = encodeFont(s.filteredFieldFont);
    m[QStringLiteral("headingsFont")] = encodeFont(s.headingsFont);
    m[QStringLiteral("totalsFont")] = encodeFont(s.totalsFont);
    return m;
}

CubeStyle decodeStyle(const QCborMap &m)
{
    CubeStyle s;
    auto i = [&](const char *k, int &out) {
        const QCborValue v = m.value(QLatin1String(k));
        if (v.isInteger())
            out = int(v.toInteger());
    };
    i("borderStyle", s.borderStyle);
    i("rowStyle", s.rowStyle);
    i("colStyle", s.colStyle);
    i("gridStyle", s.gridStyle);
    i("gridColor", s.gridColor);
    i("cubeBackColor", s.cubeBackColor);
    i("cellBackColor", s.cellBackColor);
    i("cellForeColor", s.cellForeColor);
    i("fieldsBackColor", s.fieldsBackColor);
    i("fieldsForeColor", s.fieldsForeColor);
    i("filteredFieldsBackColor", s.filteredFieldsBackColor);
    i("filteredFieldsForeColor", s.filteredFieldsForeColor);
    i("headingsBackColor", s.headingsBackColor);
    i("headingsForeColor", s.headingsForeColor);
    i("totalsBackColor", s.totalsBackColor);
    i("totalsForeColor", s.totalsForeColor);
    s.font = decodeFont(m.value(QStringLiteral("font")), s.font);
    s.fieldFont = decodeFont(m.value(QStringLiteral("fieldFont")), s.fieldFont);
    s.filteredFieldFont
        = decodeFont(m.value(QStringLiteral("filteredFieldFont")), s.filteredFieldFont);
    s.headingsFont = decodeFont(m.value(QStringLiteral("headingsFont")), s.headingsFont);
    s.totalsFont = decodeFont(m.value(QStringLiteral("totalsFont")), s.totalsFont);
    return s;
}

} // namespace

// --- writing -----------------------------------------------------------------

QCborMap CubeModelPrivate::encode(bool withData)
{
    CubeModelPrivate *d = this;
    QCborMap m;
    m[QStringLiteral("connectType")] = d->connectType;
    m[QStringLiteral("connect")] = d->connect;
    m[QStringLiteral("databaseName")] = d->databaseName;
    m[QStringLiteral("recordSource")] = d->recordSource;
    m[QStringLiteral("autoRefresh")] = d->autoRefresh;
    m[QStringLiteral("yearPart")] = d->yearPart;
    m[QStringLiteral("quarterPart")] = d->quarterPart;
    m[QStringLiteral("monthPart")] = d->monthPart;
    m[QStringLiteral("weekPart")] = d->weekPart;
    m[QStringLiteral("header")] = d->header;
    m[QStringLiteral("footer")] = d->footer;
    m[QStringLiteral("style")] = encodeStyle(d->style);
    m[QStringLiteral("nextDataIndex")] = d->nextDataIndex;
    QCborArray fields;
    for (const CubeFieldPrivate *f : std::as_const(d->fields)) {
        QCborMap fm;
        fm[QStringLiteral("source")] = f->source;
        fm[QStringLiteral("caption")] = f->caption;
        fm[QStringLiteral("name")] = f->name;
        fm[QStringLiteral("orientation")] = f->orientation;
        fm[QStringLiteral("position")] = f->position();
        fm[QStringLiteral("dataIndex")] = f->dataIndex;
        fm[QStringLiteral("format")] = f->numberFormat;
        fm[QStringLiteral("aggregate")] = f->aggregate;
        fm[QStringLiteral("calculated")] = f->calculated;
        fm[QStringLiteral("expression")] = f->expression;
        fm[QStringLiteral("opaque")] = f->opaque;
        fm[QStringLiteral("groupFooter")] = f->groupFooter;
        fm[QStringLiteral("totalCaption")] = f->totalCaption;
        fm[QStringLiteral("expanded")] = f->expanded;
        fm[QStringLiteral("shown")] = f->shown;
        fm[QStringLiteral("width")] = double(f->width);
        fm[QStringLiteral("sortType")] = f->sortType;
        fm[QStringLiteral("rankDataField")] = f->rankDataField;
        fm[QStringLiteral("labelDescending")] = f->labelDescending;
        QCborArray totals;
        for (auto it = f->totalExpr.cbegin(); it != f->totalExpr.cend(); ++it)
            totals.append(QCborArray({it.key(), it.value().first, it.value().second}));
        fm[QStringLiteral("totals")] = totals;
        QCborArray expanded;
        for (auto it = f->memberExpanded.cbegin(); it != f->memberExpanded.cend(); ++it)
            expanded.append(QCborArray({it.key(), it.value()}));
        fm[QStringLiteral("memberExpanded")] = expanded;
        QCborArray items;
        for (const CubeDataItemPrivate *i : f->items) {
            if (i->caption != i->name || !i->included)
                items.append(QCborArray({i->value, i->caption, i->included}));
        }
        for (auto it = f->savedItems.cbegin(); it != f->savedItems.cend(); ++it)
            items.append(QCborArray({it.key(), it.value().first, it.value().second}));
        fm[QStringLiteral("items")] = items;
        fields.append(fm);
    }
    m[QStringLiteral("fields")] = fields;
    if (withData && d->haveData) {
        QCborMap data;
        data[QStringLiteral("rows")] = d->rowCount;
        QCborArray cols;
        for (const CubeColumn &c : std::as_const(d->columns)) {
            QCborMap cm;
            cm[QStringLiteral("name")] = c.name;
            QCborArray dict;
            for (const QVariant &v : c.dict)
                dict.append(encodeValue(v));
            cm[QStringLiteral("dict")] = dict;
            // Big-endian 32-bit codes.
            QByteArray codes(c.codes.size() * 4, Qt::Uninitialized);
            qToBigEndian<qint32>(c.codes.constData(), c.codes.size(), codes.data());
            cm[QStringLiteral("codes")] = codes;
            cols.append(cm);
        }
        data[QStringLiteral("columns")] = cols;
        m[QStringLiteral("data")] = data;
    }
    return m;
}

CubeResult CubeModel::save(const QString &path, int flags, const CubeProgress &progress)
{
    d->clearError();
    // Steps: the cube, packed, sealed, written.
    auto step = [&](int done) {
        if (!progress || progress(done, 4))
            return true;
        d->fail(CubeErrCancelled, QStringLiteral("Operação cancelada."),
                QStringLiteral("DCube.Save"));
        return false;
    };
    if (path.isEmpty()) {
        d->fail(CubeErrWrite, QStringLiteral("Falta o nome do arquivo."),
                QStringLiteral("DCube.Save"));
        return d->result();
    }
    const bool withData = (flags & SaveWithData) != 0;
    if (withData && !d->haveData)
        ensureLayout();
    if (!step(0))
        return d->result();
    QByteArray payload = d->encode(withData).toCborValue().toCbor();
    const quint64 payloadSize = quint64(payload.size());
    quint8 fileFlags = withData && d->haveData ? FileData : 0;
    const quint32 rows = fileFlags & FileData ? quint32(d->rowCount) : 0;
    const quint32 columns = fileFlags & FileData ? quint32(d->columns.size()) : 0;
    if (!step(1))
        return d->result();
    if (flags & SaveCompressed) {
        // Level 1: a large cube took seconds at the usual level 6.
        QByteArray packed = qCompress(payload, 1);
        if (qint64(payload.size()) <= unpackLimit(packed.size())) {
            payload = std::move(packed);
            fileFlags |= FileCompressed;
        }
    }
    if (!sodiumReady()) {
        d->fail(CubeErrWrite, QStringLiteral("A criptografia não está disponível."),
                QStringLiteral("DCube.Save"));
        return d->result();
    }
    const bool encrypt = !d->password.isEmpty();
    if (encrypt)
        fileFlags |= FileEncrypted;
    if (!step(2))
        return d->result();
    QByteArray header = kMagic;
    QDataStream ds(&header, QIODevice::Append);
    ds.setByteOrder(QDataStream::BigEndian);
    ds << kVersion << fileFlags;
    QByteArray body = payload;
    if (encrypt) {
        unsigned char salt[crypto_pwhash_SALTBYTES];
        unsigned char nonce[crypto_secretbox_NONCEBYTES];
        unsigned char key[crypto_secretbox_KEYBYTES];
        randombytes_buf(salt, sizeof salt);
        randombytes_buf(nonce, sizeof nonce);
        if (!deriveKey(d->password, salt, kOpsLimit, kMemLimit, key)) {
            d->fail(CubeErrWrite,
                    QStringLiteral("Memória insuficiente para preparar a chave da senha."),
                    QStringLiteral("DCube.Save"));
            return d->result();
        }
        body.resize(payload.size() + crypto_secretbox_MACBYTES);
        crypto_secretbox_easy(reinterpret_cast<unsigned char *>(body.data()),
                              reinterpret_cast<const unsigned char *>(payload.constData()),
                              quint64(payload.size()), nonce, key);
        const QByteArray check = keyCheck(key);
        sodium_memzero(key, sizeof key);
        ds.writeRawData(reinterpret_cast<const char *>(salt), sizeof salt);
        ds << kOpsLimit << kMemLimit;
        ds.writeRawData(reinterpret_cast<const char *>(nonce), sizeof nonce);
        ds.writeRawData(check.constData(), int(check.size()));
    } else {
        const QByteArray sum = checksum(payload);
        ds.writeRawData(sum.constData(), int(sum.size()));
    }
    ds << payloadSize << rows << columns;
    const QByteArray headerSum = checksum(header);
    ds.writeRawData(headerSum.constData(), int(headerSum.size()));
    if (!step(3))
        return d->result();
    QString why;
    if (!writeWhole(path, header, body, &why))
        d->fail(CubeErrWrite, why, QStringLiteral("DCube.Save"));
    return d->result();
}

// --- reading -----------------------------------------------------------------

void CubeModelPrivate::apply(const QCborMap &m)
{
    CubeModelPrivate *d = this;
    d->autoRefresh = m.value(QStringLiteral("autoRefresh")).toBool(true);
    d->yearPart = m.value(QStringLiteral("yearPart")).toString();
    d->quarterPart = m.value(QStringLiteral("quarterPart")).toString();
    d->monthPart = m.value(QStringLiteral("monthPart")).toString();
    d->weekPart = m.value(QStringLiteral("weekPart")).toString();
    d->header = m.value(QStringLiteral("header")).toString();
    d->footer = m.value(QStringLiteral("footer")).toString();
    d->style = decodeStyle(m.value(QStringLiteral("style")).toMap());
    QVector<QPair<int, CubeFieldPrivate *>> placed[5];
    for (const QCborValue &fv : m.value(QStringLiteral("fields")).toArray()) {
        const QCborMap fm = fv.toMap();
        int orientation = int(fm.value(QStringLiteral("orientation")).toInteger());
        if (orientation < OrientHidden || orientation > OrientPage)
            orientation = OrientHidden;
        CubeFieldPrivate *f = addField(fm.value(QStringLiteral("source")).toString(),
                                       fm.value(QStringLiteral("caption")).toString(), orientation);
        f->name = fm.value(QStringLiteral("name")).toString();
        f->dataIndex = int(fm.value(QStringLiteral("dataIndex")).toInteger());
        f->numberFormat = fm.value(QStringLiteral("format")).toString();
        f->aggregate = int(fm.value(QStringLiteral("aggregate")).toInteger());
        f->calculated = fm.value(QStringLiteral("calculated")).toBool();
        f->expression = fm.value(QStringLiteral("expression")).toString();
        f->opaque = int(fm.value(QStringLiteral("opaque")).toInteger());
        f->groupFooter = fm.value(QStringLiteral("groupFooter")).toBool(true);
        f->totalCaption = fm.value(QStringLiteral("totalCaption")).toString();
        f->expanded = fm.value(QStringLiteral("expanded")).toBool(true);
        f->shown = fm.value(QStringLiteral("shown")).toBool(true);
        f->width = float(fm.value(QStringLiteral("width")).toDouble(100));
        f->sortType = int(fm.value(QStringLiteral("sortType")).toInteger());
        f->rankDataField = int(fm.value(QStringLiteral("rankDataField")).toInteger());
        f->labelDescending = int(fm.value(QStringLiteral("labelDescending")).toInteger());
        for (const QCborValue &t : fm.value(QStringLiteral("totals")).toArray()) {
            const QCborArray a = t.toArray();
            f->totalExpr.insert(a.at(0).toString(), {int(a.at(1).toInteger()), a.at(2).toString()});
        }
        for (const QCborValue &e : fm.value(QStringLiteral("memberExpanded")).toArray()) {
            const QCborArray a = e.toArray();
            f->memberExpanded.insert(a.at(0).toString(), a.at(1).toBool());
        }
        for (const QCborValue &i : fm.value(QStringLiteral("items")).toArray()) {
            const QCborArray a = i.toArray();
            f->savedItems.insert(a.at(0).toString(), {a.at(1).toString(), a.at(2).toBool()});
        }
        placed[orientation].append({int(fm.value(QStringLiteral("position")).toInteger()), f});
    }
    for (int o = 0; o < 5; ++o) {
        std::stable_sort(placed[o].begin(), placed[o].end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        d->order[o].clear();
        for (const auto &p : placed[o])
            d->order[o].append(p.second);
    }
    d->nextDataIndex = int(m.value(QStringLiteral("nextDataIndex")).toInteger(1));
    for (const CubeFieldPrivate *f : std::as_const(d->fields))
        d->nextDataIndex = qMax(d->nextDataIndex, f->dataIndex + 1);
}

bool CubeModelPrivate::applyData(const QCborMap &data, const CubeProgress &progress,
                                 bool *cancelled)
{
    CubeModelPrivate *d = this;
    const qint64 rows = data.value(QStringLiteral("rows")).toInteger(-1);
    if (rows < 0 || rows > std::numeric_limits<int>::max())
        return false;
    QVector<CubeColumn> cols;
    const QCborArray columns = data.value(QStringLiteral("columns")).toArray();
    for (const QCborValue &cv : columns) {
        if (progress && !progress(cols.size(), columns.size())) {
            *cancelled = true;
            return false;
        }
        const QCborMap cm = cv.toMap();
        CubeColumn c;
        c.name = cm.value(QStringLiteral("name")).toString();
        for (const QCborValue &v : cm.value(QStringLiteral("dict")).toArray())
            c.dict.append(decodeValue(v));
        const QByteArray codes = cm.value(QStringLiteral("codes")).toByteArray();
        if (codes.size() != rows * 4)
            return false;
        c.codes.resize(rows);
        qFromBigEndian<qint32>(codes.constData(), rows, c.codes.data());
        const qsizetype dictSize = c.dict.size();
        for (const int code : std::as_const(c.codes)) {
            if (code < -1 || code >= dictSize)
                return false;
        }
        cols.append(c);
    }
    d->columns = cols;
    d->rowCount = int(rows);
    d->haveData = true;
    d->sourceDirty = false;
    return true;
}

namespace {

// The header of a cube file, after its magic text.
struct FileHeader
{
    quint16 version = 0;
    quint8 flags = 0;
    unsigned char salt[crypto_pwhash_SALTBYTES];
    unsigned char nonce[crypto_secretbox_NONCEBYTES];
    quint64 ops = 0;
    quint64 mem = 0;
    QByteArray check = QByteArray(kCheckBytes, Qt::Uninitialized);
    // Known from version 3 on.
    qint64 payloadSize = -1;
    quint32 rows = 0;
    quint32 columns = 0;
    qsizetype payloadAt = 0; // where the payload starts in the file

    bool encrypted() const { return (flags & FileEncrypted) != 0; }
};

core::Expected<FileHeader> readHeader(const QByteArray &all)
{
    FileHeader h;
    QDataStream ds(all);
    ds.setByteOrder(QDataStream::BigEndian);
    ds.skipRawData(int(kMagic.size()));
    ds >> h.version >> h.flags;
    if (h.version > kVersion)
        return core::unexpected(
            QStringLiteral("O arquivo do cubo é de uma versão mais nova do programa."),
            CubeErrVersion);
    if (h.version < 1 || (h.flags & ~(FileData | FileCompressed | FileEncrypted)) != 0)
        return core::unexpected(damaged(), CubeErrCorrupt);
    if (h.encrypted()) {
        ds.readRawData(reinterpret_cast<char *>(h.salt), sizeof h.salt);
        ds >> h.ops >> h.mem;
        ds.readRawData(reinterpret_cast<char *>(h.nonce), sizeof h.nonce);
    }
    if (h.version >= 2) {
        ds.readRawData(h.check.data(), kCheckBytes);
        if (h.version >= 3) {
            quint64 size = 0;
            ds >> size >> h.rows >> h.columns;
            h.payloadSize = qint64(qMin<quint64>(size, std::numeric_limits<qint64>::max()));
        }
        const qsizetype summed = ds.device()->pos();
        QByteArray headerSum(kCheckBytes, Qt::Uninitialized);
        ds.readRawData(headerSum.data(), kCheckBytes);
        if (ds.status() != QDataStream::Ok || !sodiumReady()
            || checksum(QByteArrayView(all).first(summed)) != headerSum)
            return core::unexpected(damaged(), CubeErrCorrupt);
    }
    // Only the rows and columns of the data it holds.
    if (ds.status() != QDataStream::Ok || (!(h.flags & FileData) && (h.rows || h.columns)))
        return core::unexpected(damaged(), CubeErrCorrupt);
    h.payloadAt = ds.device()->pos();
    return h;
}

// The payload as written: decrypted with the password, or checked.
core::Expected<QByteArray> openPayload(const FileHeader &h, const QByteArray &rest,
                                       const QString &password)
{
    if (!h.encrypted()) {
        if (h.version >= 2 && checksum(rest) != h.check)
            return core::unexpected(damaged(), CubeErrCorrupt);
        return rest;
    }
    // Only the cost this program writes: any other is a damaged header,
    // refused before a key is derived.
    if (h.ops != kOpsLimit || h.mem != kMemLimit || rest.size() < crypto_secretbox_MACBYTES)
        return core::unexpected(damaged(), CubeErrCorrupt);
    if (password.isEmpty())
        return core::unexpected(QStringLiteral("O arquivo do cubo pede senha."), CubeErrPassword);
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!sodiumReady() || !deriveKey(password, h.salt, h.ops, h.mem, key))
        return core::unexpected(QStringLiteral("Não foi possível preparar a chave da senha."),
                                CubeErrCorrupt);
    if (h.version >= 2 && keyCheck(key) != h.check) {
        sodium_memzero(key, sizeof key);
        return core::unexpected(QStringLiteral("Senha incorreta."), CubeErrPassword);
    }
    QByteArray payload(rest.size() - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    const int rc
        = crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(payload.data()),
                                     reinterpret_cast<const unsigned char *>(rest.constData()),
                                     quint64(rest.size()), h.nonce, key);
    sodium_memzero(key, sizeof key);
    if (rc != 0) {
        if (h.version >= 2)
            return core::unexpected(damaged(), CubeErrCorrupt);
        return core::unexpected(QStringLiteral("Senha incorreta."), CubeErrPassword);
    }
    return payload;
}

// The payload unpacked when it was packed, of the size the header says.
core::Expected<QByteArray> unpackedPayload(const FileHeader &h, const QByteArray &payload)
{
    if (h.flags & FileCompressed) {
        QByteArray unpacked;
        if (!unpack(payload, unpackLimit(payload.size()), h.payloadSize, &unpacked))
            return core::unexpected(damaged(), CubeErrCorrupt);
        return unpacked;
    }
    if (h.payloadSize >= 0 && payload.size() != h.payloadSize)
        return core::unexpected(damaged(), CubeErrCorrupt);
    return payload;
}

} // namespace

// The cube a file holds, built into fresh over this cube's own source: the
// connection, database and statement stored in a file are never taken, nor
// run.
core::Expected<void> CubeModelPrivate::readInto(CubeModelPrivate &fresh, const QCborMap &map,
                                                quint8 flags, qint64 rows, qint64 columns,
                                                const CubeProgress &progress) const
{
    fresh.connectType = connectType;
    fresh.connect = connect;
    fresh.databaseName = databaseName;
    fresh.recordSource = recordSource;
    fresh.apply(map);
    fresh.password = password;
    if (flags & FileData) {
        bool stopped = false;
        if (!fresh.applyData(map.value(QStringLiteral("data")).toMap(), progress, &stopped))
            return stopped ? core::unexpected(QString(), CubeErrCancelled)
                           : core::unexpected(damaged(), CubeErrCorrupt);
        // Rows and columns as the header says, where it says them.
        if (rows >= 0 && (fresh.rowCount != rows || fresh.columns.size() != columns))
            return core::unexpected(damaged(), CubeErrCorrupt);
    } else {
        // Layout only: its fields over the rows of the cube's own source.
        if (!fresh.loadSource(progress))
            return fresh.lastCode == CubeErrCancelled
                       ? core::unexpected(QString(), CubeErrCancelled)
                       : core::unexpected(fresh.lastError, CubeErrDataSource);
    }
    fresh.aggDirty = true;
    fresh.displayDirty = true;
    return {};
}

CubeResult CubeModel::load(const QString &path, const CubeProgress &progress)
{
    // While the file is read, painting shows the cube as it is.
    struct Busy
    {
        CubeModelPrivate *d;
        bool was;
        ~Busy() { d->busy = was; }
    } busy{d.get(), d->busy};
    auto failed = [&](int code, const QString &text) {
        d->busy = busy.was;
        return d->failed(code, text, QStringLiteral("DCube.Load"));
    };
    auto failure = [&](const core::Unexpected &f) {
        return f.number == CubeErrCancelled
                   ? failed(f.number, QStringLiteral("Operação cancelada."))
                   : failed(f.number, f.error);
    };
    // Steps: read, open, unpack, parse, then the columns or the source rows.
    const int kSteps = 4;
    auto step = [&](int done) {
        return !progress || progress(done, kSteps);
    };
    const core::Unexpected cancelled{QString(), CubeErrCancelled};
    d->clearError();
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return failed(CubeErrFileMissing, QStringLiteral("Arquivo não encontrado."));
    if (!file.open(QIODevice::ReadOnly))
        return failed(CubeErrFileMissing, QStringLiteral("Arquivo não encontrado."));
    d->busy = true;
    const QByteArray all = file.readAll();
    if (!all.startsWith(kMagic) || all.size() < kMagic.size() + 3)
        return failed(CubeErrNotCubeFile, QStringLiteral("O arquivo não é um arquivo de cubo."));
    if (!step(1))
        return failure(cancelled);
    const core::Expected<FileHeader> header = readHeader(all);
    if (!header)
        return failure(header.failure());
    QCborValue root;
    {
        const core::Expected<QByteArray> opened
            = openPayload(*header, all.mid(header->payloadAt), d->password);
        if (!opened)
            return failure(opened.failure());
        if (!step(2))
            return failure(cancelled);
        const core::Expected<QByteArray> payload = unpackedPayload(*header, *opened);
        if (!payload)
            return failure(payload.failure());
        if (!step(3))
            return failure(cancelled);
        QCborParserError perr;
        root = QCborValue::fromCbor(*payload, &perr);
        if (perr.error != QCborError::NoError || !root.isMap())
            return failed(CubeErrCorrupt, damaged());
    }
    if (!step(4))
        return failure(cancelled);
    // Build the new cube aside; the current one stays as it is on failure.
    CubeModel fresh;
    const bool counted = header->version >= 3;
    const core::Expected<void> read
        = d->readInto(*fresh.d, root.toMap(), header->flags, counted ? qint64(header->rows) : -1,
                      counted ? qint64(header->columns) : -1, progress);
    if (!read)
        return failure(read.failure());
    // The fields and the collections go with the state they belong to.
    std::swap(d, fresh.d);
    d->q = this;
    fresh.d->q = &fresh;
    busy.d = d.get();
    busy.was = false;
    d->busy = false;
    d->layout();
    return d->result();
}

CubeResult CubeModel::openUrl(const QString &url)
{
    const QUrl u(url);
    if (u.isLocalFile())
        return load(u.toLocalFile());
    if (!u.scheme().isEmpty() && u.scheme().size() > 1) {
        return d->failed(CubeErrUnsupported, QStringLiteral("Endereços da web não são aceitos."),
                         QStringLiteral("DCube.URL"));
    }
    return load(url);
}

} // namespace kq::cube::model
