#pragma once
// One row of a result, kept compactly: a single allocation holds every value of the row, texts as
// the UTF-8 the engine gave. A value becomes a QVariant only when it is read. A large office's
// listings hold hundreds of thousands of rows; one QVariant and one string per cell made reading
// and freeing them cost several times what the engine needs.
//
// Rows are implicitly shared: copying one copies a pointer, so sorting, filtering and handing the
// rows to a grid never copies values.
#include <QDate>
#include <QVariant>
#include <QVector>
#include "model/values.h"
#include <optional>
#include <string>
#include <vector>
#include <utility>

namespace qv {

class Row {
public:
    Row() = default;
    explicit Row(int fieldCount);                    // every field null
    explicit Row(const QVector<QVariant>& values);   // values in program form
    Row(const Row& o) noexcept;
    Row(Row&& o) noexcept : d_(std::exchange(o.d_, nullptr)), chunk_(std::exchange(o.chunk_, nullptr)) {}
    Row& operator=(const Row& o) noexcept;
    Row& operator=(Row&& o) noexcept
    {
        std::swap(d_, o.d_);
        std::swap(chunk_, o.chunk_);
        return *this;
    }
    ~Row();

    int size() const;
    bool isEmpty() const { return size() == 0; }
    // The value in program form (as the reader made it); an invalid QVariant for null or out of range.
    QVariant value(int i) const;
    QVariant operator[](int i) const { return value(i); }
    bool isNull(int i) const;
    // The value as an amount, as currencyOf(value(i)) gives it, without making a QVariant of a stored
    // amount (a fee listing adds six amounts per row); none for null or a value that is no number.
    std::optional<Currency> currency(int i) const;
    QVector<QVariant> toVector() const;
    // Equal values field by field (QVariant equality).
    bool operator==(const Row& o) const;
    bool operator!=(const Row& o) const { return !(*this == o); }
    // The same object for a row and its copies; a row built anew (an edit) has another.
    const void* identity() const { return d_; }

    struct Data;
    struct Chunk;

private:
    friend class RowBuilder;
    friend void releaseRows(QVector<Row>& rows);
    Row(Data* d, Chunk* c) : d_(d), chunk_(c) {}
    // The rows of a result are laid out one after another in a few large chunks, each counting the
    // rows that refer to it; a row keeps its chunk's address beside its own so that dropping a
    // listing of any size touches only the counters, never the rows.
    Data* d_ = nullptr;
    Chunk* chunk_ = nullptr;
};

// Drops every row of a list the caller alone holds, one counter update per chunk rather than per
// row (a listing of 200,000 rows is dropped each time a query replaces it). A shared list is left
// as it is.
void releaseRows(QVector<Row>& rows);

// Builds rows field by field; one builder serves every row of a result and places them in its
// chunks, so reading a result allocates a few blocks, not one per row or per value.
class RowBuilder {
public:
    explicit RowBuilder(int fieldCount);
    RowBuilder(const RowBuilder&) = delete;
    RowBuilder& operator=(const RowBuilder&) = delete;
    ~RowBuilder();
    void setInt(int i, qlonglong v);
    void setDouble(int i, double v);
    void setDate(int i, const QDate& d);
    void setCurrency(int i, Currency c);             // an amount, exact
    void setText(int i, const char* utf8, qsizetype length);
    void setValue(int i, const QVariant& v);         // any value in program form
    // The row built so far; the builder starts the next one with every field null.
    Row take();

    struct Cell {
        quint32 kind = 0;
        quint32 length = 0;
        qint64 payload = 0;
    };

private:
    std::vector<Cell> cells_;
    std::string text_;
    QVector<QVariant> others_;
    void leaveChunk();
    Row::Chunk* current_ = nullptr;   // the chunk rows are placed in
    int given_ = 0;                   // rows placed in it so far
    qsizetype nextChunk_ = 0;         // size of the next chunk: the first holds one row, then they grow
};

}  // namespace qv

// A row is two pointers: moving it in memory needs no constructor, so row lists grow by reallocation.
Q_DECLARE_TYPEINFO(qv::Row, Q_RELOCATABLE_TYPE);
