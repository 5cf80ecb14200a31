#include "core/db/row.h"
#include <QAtomicInt>
#include <cstdlib>
#include <cstring>
#include <new>

namespace qv {

namespace {
enum Kind : quint32 { Null = 0, Int, Double, Date, Text, Money, Other };
using Cell = RowBuilder::Cell;
}  // namespace

// A row: this header, its cells, then the texts of its Text cells.
struct Row::Data {
    int count = 0;
    int reserved = 0;

    Cell* cells() { return reinterpret_cast<Cell*>(this + 1); }
    const Cell* cells() const { return reinterpret_cast<const Cell*>(this + 1); }
    const char* text() const { return reinterpret_cast<const char*>(cells() + count); }
    char* text() { return reinterpret_cast<char*>(cells() + count); }
    static qsizetype bytes(int count, qsizetype textBytes)
    {
        const qsizetype n = qsizetype(sizeof(Data)) + qsizetype(sizeof(Cell)) * count + textBytes;
        return (n + 7) & ~qsizetype(7);
    }
};

// A block of rows; freed when the last row placed in it (and its builder) let go.
struct Row::Chunk {
    QAtomicInt ref;
    qsizetype used = 0;
    qsizetype capacity = 0;
    QVector<QVariant>* others = nullptr;     // values of Other cells; only a chunk of a single row has them

    char* bytes() { return reinterpret_cast<char*>(this + 1); }

    static Chunk* make(qsizetype capacity)
    {
        static_assert(sizeof(Chunk) % alignof(Cell) == 0 && sizeof(Data) % alignof(Cell) == 0);
        void* block = std::malloc(sizeof(Chunk) + size_t(capacity));
        if (!block) throw std::bad_alloc();
        Chunk* c = new (block) Chunk;
        c->ref.storeRelaxed(1);
        c->capacity = capacity;
        return c;
    }
    static void release(Chunk* c)
    {
        if (c && !c->ref.deref()) destroy(c);
    }
    static void destroy(Chunk* c)
    {
        delete c->others;
        c->~Chunk();
        std::free(c);
    }
    // Room for a row of `size` bytes, or nullptr.
    Data* place(qsizetype size)
    {
        if (capacity - used < size) return nullptr;
        Data* d = new (bytes() + used) Data;
        used += size;
        return d;
    }
};

Row::Row(int fieldCount)
{
    chunk_ = Chunk::make(Data::bytes(fieldCount, 0));
    d_ = chunk_->place(Data::bytes(fieldCount, 0));
    d_->count = fieldCount;
    std::memset(static_cast<void*>(d_->cells()), 0, sizeof(Cell) * size_t(fieldCount));
}

Row::Row(const QVector<QVariant>& values)
{
    RowBuilder b(int(values.size()));
    for (int i = 0; i < values.size(); ++i) b.setValue(i, values[i]);
    *this = b.take();
}

Row::Row(const Row& o) noexcept : d_(o.d_), chunk_(o.chunk_)
{
    if (chunk_) chunk_->ref.ref();
}

Row& Row::operator=(const Row& o) noexcept
{
    if (o.chunk_) o.chunk_->ref.ref();
    Chunk::release(chunk_);
    d_ = o.d_;
    chunk_ = o.chunk_;
    return *this;
}

Row::~Row() { Chunk::release(chunk_); }

int Row::size() const { return d_ ? d_->count : 0; }

bool Row::isNull(int i) const
{
    if (i < 0 || i >= size()) return true;
    const Cell& c = d_->cells()[i];
    if (c.kind != Other) return c.kind == Null;
    const QVariant& v = chunk_->others->at(c.payload);
    return !v.isValid() || v.isNull();
}

QVariant Row::value(int i) const
{
    if (i < 0 || i >= size()) return {};
    const Cell& c = d_->cells()[i];
    switch (c.kind) {
    case Int: return QVariant(qlonglong(c.payload));
    case Double: {
        double v;
        std::memcpy(&v, &c.payload, sizeof v);
        return QVariant(v);
    }
    case Date: return QVariant(QDate::fromJulianDay(c.payload));
    case Money: return QVariant::fromValue(Currency::fromUnits(c.payload));
    case Text: return QVariant(QString::fromUtf8(d_->text() + c.payload, qsizetype(c.length)));
    case Other: return chunk_->others->at(c.payload);
    default: return {};
    }
}

std::optional<Currency> Row::currency(int i) const
{
    if (i < 0 || i >= size()) return std::nullopt;
    const Cell& c = d_->cells()[i];
    if (c.kind == Money) return Currency::fromUnits(c.payload);
    return currencyOf(value(i));
}

QVector<QVariant> Row::toVector() const
{
    QVector<QVariant> out(size());
    for (int i = 0; i < out.size(); ++i) out[i] = value(i);
    return out;
}

bool Row::operator==(const Row& o) const
{
    if (d_ == o.d_) return true;
    if (size() != o.size()) return false;
    for (int i = 0; i < size(); ++i) {
        const Cell& a = d_->cells()[i];
        const Cell& b = o.d_->cells()[i];
        if (a.kind == b.kind && a.kind != Other) {
            switch (a.kind) {
            case Null: continue;
            case Double: {
                double x, y;
                std::memcpy(&x, &a.payload, sizeof x);
                std::memcpy(&y, &b.payload, sizeof y);
                if (x != y) return false;
                continue;
            }
            case Text:
                if (a.length != b.length ||
                    std::memcmp(d_->text() + a.payload, o.d_->text() + b.payload, a.length) != 0)
                    return false;
                continue;
            default:
                if (a.payload != b.payload) return false;
                continue;
            }
        }
        if (value(i) != o.value(i)) return false;
    }
    return true;
}

void releaseRows(QVector<Row>& rows)
{
    if (rows.isEmpty() || !rows.isDetached()) return;
    Row* it = rows.data();
    Row* const end = it + rows.size();
    while (it != end) {
        Row::Chunk* chunk = it->chunk_;
        int run = 0;
        for (; it != end && it->chunk_ == chunk; ++it) {
            it->chunk_ = nullptr;
            it->d_ = nullptr;
            ++run;
        }
        if (chunk && chunk->ref.fetchAndSubOrdered(run) == run) Row::Chunk::destroy(chunk);
    }
    rows.clear();
}

RowBuilder::RowBuilder(int fieldCount) : cells_(size_t(fieldCount)) {}

// While the builder fills a chunk it holds kBuilderHold counts on it, and rows placed there are
// counted in given_ without touching the shared counter: an atomic operation per row would wait for
// every store to the fresh chunk memory, and reading a result would cost twice as much. Leaving the
// chunk turns the hold into the real count (rows given minus rows dropped meanwhile).
namespace {
constexpr int kBuilderHold = 1 << 30;
}

void RowBuilder::leaveChunk()
{
    if (!current_) return;
    if (current_->ref.fetchAndAddOrdered(given_ - kBuilderHold) == kBuilderHold - given_)
        Row::Chunk::destroy(current_);   // every row placed in it is gone already
    current_ = nullptr;
    given_ = 0;
}

RowBuilder::~RowBuilder() { leaveChunk(); }

void RowBuilder::setInt(int i, qlonglong v) { cells_[i] = Cell{Int, 0, v}; }

void RowBuilder::setDouble(int i, double v)
{
    Cell c{Double, 0, 0};
    std::memcpy(&c.payload, &v, sizeof v);
    cells_[i] = c;
}

void RowBuilder::setCurrency(int i, Currency c) { cells_[i] = Cell{Money, 0, c.units}; }

void RowBuilder::setDate(int i, const QDate& d) { cells_[i] = Cell{Date, 0, d.toJulianDay()}; }

void RowBuilder::setText(int i, const char* utf8, qsizetype length)
{
    cells_[i] = Cell{Text, quint32(length), qint64(text_.size())};
    if (length > 0) text_.append(utf8, size_t(length));
}

void RowBuilder::setValue(int i, const QVariant& v)
{
    if (!v.isValid()) { cells_[i] = Cell{}; return; }
    switch (v.typeId()) {
    case QMetaType::LongLong: setInt(i, v.toLongLong()); return;
    case QMetaType::Double: setDouble(i, v.toDouble()); return;
    case QMetaType::QDate:
        if (v.toDate().isValid()) { setDate(i, v.toDate()); return; }
        break;
    case QMetaType::QString: {
        // A null string stays a null string (it is not the empty text).
        const QString s = v.toString();
        if (s.isNull()) break;
        const QByteArray b = s.toUtf8();
        setText(i, b.constData(), b.size());
        return;
    }
    default:
        if (v.metaType() == QMetaType::fromType<Currency>()) { setCurrency(i, v.value<Currency>()); return; }
        break;
    }
    cells_[i] = Cell{Other, 0, qint64(others_.size())};
    others_.append(v);
}

Row RowBuilder::take()
{
    const int n = int(cells_.size());
    const qsizetype size = Row::Data::bytes(n, qsizetype(text_.size()));
    Row::Chunk* chunk;
    Row::Data* d;
    if (!others_.isEmpty()) {
        // Rows with unusual values get a chunk of their own, which frees those values.
        chunk = Row::Chunk::make(size);
        chunk->others = new QVector<QVariant>(std::move(others_));
        others_ = {};
        d = chunk->place(size);
    } else {
        d = current_ ? current_->place(size) : nullptr;
        if (!d) {
            // The first chunk holds just this row (a single edited row wastes nothing); later ones
            // grow up to a megabyte.
            leaveChunk();
            current_ = Row::Chunk::make(qMax(size, nextChunk_));
            current_->ref.storeRelaxed(kBuilderHold);
            nextChunk_ = nextChunk_ == 0 ? 16384 : qMin<qsizetype>(nextChunk_ * 2, 1 << 20);
            d = current_->place(size);
        }
        chunk = current_;
        ++given_;
    }
    d->count = n;
    if (n > 0) std::memcpy(static_cast<void*>(d->cells()), cells_.data(), sizeof(Cell) * size_t(n));
    if (!text_.empty()) std::memcpy(d->text(), text_.data(), text_.size());
    std::fill(cells_.begin(), cells_.end(), Cell{});
    text_.clear();   // keeps its capacity for the next row
    return Row(d, chunk);
}

}  // namespace qv
