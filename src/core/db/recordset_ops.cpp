// Find, sort, filter, clone and bookmarks of the client-side cursor.
//
// Rows carry an identity (the bookmark) kept in ids_, parallel to rows_. The editing members
// (AddNew, Update, Delete, CancelUpdate, Close) change rows_ without knowing about ids_, so every
// operation here first brings ids_ in step: a row's data is shared between rows_ and synced_ until
// an edit replaces it, so a row whose data is still the same object keeps its identity; a replaced
// row (Update) takes the identity of the vanished row at its place that shares most values with it;
// anything else is a new row (AddNew), and vanished rows without a successor were deleted.
#include "core/db/recordset.h"
#include "core/db/dberror.h"
#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <atomic>

namespace qv {

namespace {

// One counter for every Recordset in the process, clones included, so a bookmark value is never
// given to two rows. Being atomic, cursors filled on different threads still get distinct values.
// The first value given out is 1, and values grow in the order rows are first seen.
std::atomic<qint64> lastBookmark{0};
Recordset::Bookmark newBookmark() { return ++lastBookmark; }

// syncIds keys rows by this value rather than by their contents, so two rows with equal values but
// separate data still count as different rows.
const void* identityOf(const Row& row) { return row.identity(); }

// Similarity score for matching a replaced row to its predecessor: the number of positions, up to
// the shorter row's length, whose values are equal. For example (7,"A",5) against (7,"B",5) scores
// 2.
int equalFields(const Row& a, const Row& b)
{
    int n = 0;
    for (int i = 0; i < qMin(a.size(), b.size()); ++i)
        if (a.value(i) == b.value(i)) ++n;
    return n;
}

bool isNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Fields of these types compare as numbers. Date has its own branch in compareValues, and every
// other type compares as text.
bool isNumeric(ValueType t)
{
    switch (t) {
    case ValueType::Single: case ValueType::Double: case ValueType::Currency:
    case ValueType::Integer: case ValueType::Short: case ValueType::AutoNumber:
        return true;
    default:
        return false;
    }
}

std::optional<double> numberOf(const QVariant& v)
{
    if (isNullValue(v)) return std::nullopt;
    if (v.typeId() == QMetaType::QString) return parseNumber(v.toString());
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// Each pattern is tried on the first ten characters, so a trailing time part does not stop a date
// from being read. The first pattern that yields a valid date wins.
std::optional<QDate> dateOf(const QVariant& v)
{
    if (isNullValue(v)) return std::nullopt;
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    const QString s = v.toString().trimmed();
    for (const char* f : {"yyyy/M/d", "yyyy-M-d", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(s.left(10), QString::fromLatin1(f));
        if (d.isValid()) return d;
        const QDate whole = QDate::fromString(s, QString::fromLatin1(f));
        if (whole.isValid()) return whole;
    }
    return std::nullopt;
}

// Built once, on first use, with the locale in force at that moment. Later locale changes do not
// affect it.
const QCollator& textCollator()
{
    static const QCollator c = [] {
        QCollator k{QLocale()};
        k.setCaseSensitivity(Qt::CaseInsensitive);
        return k;
    }();
    return c;
}

// <0, 0, >0, or nullopt when either side is null or the value does not fit the field's type.
std::optional<int> compareValues(const QVariant& field, const QVariant& value, ValueType type)
{
    if (isNullValue(field) || isNullValue(value)) return std::nullopt;
    if (isNumeric(type)) {
        auto a = numberOf(field), b = numberOf(value);
        if (!a || !b) return std::nullopt;
        // A single is stored as the float's double; compare at the field's own precision.
        if (type == ValueType::Single) {
            const float fa = float(*a), fb = float(*b);
            return fa < fb ? -1 : (fa > fb ? 1 : 0);
        }
        return *a < *b ? -1 : (*a > *b ? 1 : 0);
    }
    if (type == ValueType::Date) {
        auto a = dateOf(field), b = dateOf(value);
        if (!a || !b) return std::nullopt;
        return *a < *b ? -1 : (*a > *b ? 1 : 0);
    }
    // Texts equal when case is ignored always compare as 0, whatever the collator says. When the
    // collator calls two different texts equal, the plain case-insensitive order decides, so only
    // case-insensitively equal texts ever give 0.
    const QString a = field.toString(), b = value.toString();
    if (a.compare(b, Qt::CaseInsensitive) == 0) return 0;
    const int c = textCollator().compare(a, b);
    return c != 0 ? c : a.compare(b, Qt::CaseInsensitive);
}

}  // namespace

// ---- identities ----

void Recordset::markSynced() const
{
    // The snapshot that the next syncIds compares against. The row data is shared with rows_, not
    // copied.
    synced_ = rows_;
}

void Recordset::syncIds() const
{
    const int n = int(rows_.size());
    // Fast path: the same count and the same data object at every position means nothing changed
    // since the last sync.
    if (ids_.size() == n && synced_.size() == n) {
        bool same = true;
        for (int i = 0; i < n && same; ++i) same = identityOf(rows_[i]) == identityOf(synced_[i]);
        if (same) return;
    }
    // Exact matches first: rows whose data was not replaced.
    QHash<const void*, int> oldAt;
    for (int j = 0; j < synced_.size(); ++j) oldAt.insert(identityOf(synced_[j]), j);
    QVector<int> matchOld(n, -1);
    QVector<bool> oldUsed(synced_.size(), false);
    for (int i = 0; i < n; ++i) {
        const int j = oldAt.value(identityOf(rows_[i]), -1);
        // An old row is used only if it has an identity. On the first sync ids_ is empty, so every
        // row gets a new bookmark in reading order, and setSort with no keys relies on that order.
        if (j >= 0 && !oldUsed[j] && j < ids_.size()) {
            matchOld[i] = j;
            oldUsed[j] = true;
        }
    }
    // Replaced rows: between two kept neighbours, take the vanished old row most like the new one.
    QVector<Bookmark> ids(n, 0);
    int prevOld = -1;
    for (int i = 0; i < n; ++i) {
        if (matchOld[i] >= 0) {
            ids[i] = ids_[matchOld[i]];
            prevOld = matchOld[i];
            continue;
        }
        // The candidates are only the old rows between the previous and the next kept row, so
        // order is preserved. With old A B C and new A B' C, B' may only take position 1 and so
        // inherits B's bookmark.
        int nextOld = int(synced_.size());
        for (int k = i + 1; k < n; ++k)
            if (matchOld[k] >= 0) { nextOld = matchOld[k]; break; }
        int best = -1, bestScore = -1;
        for (int j = prevOld + 1; j < nextOld && j < ids_.size(); ++j) {
            if (oldUsed[j]) continue;
            const int score = equalFields(rows_[i], synced_[j]);
            // bestScore starts at -1, so any unused old row in the window is taken, even one
            // sharing no values.
            if (score > bestScore) { best = j; bestScore = score; }
        }
        if (best >= 0) {
            oldUsed[best] = true;
            ids[i] = ids_[best];
            prevOld = best;
        } else {
            // No vanished old row is in the window, as after an AddNew at the end, so the row gets
            // a fresh identity.
            ids[i] = newBookmark();
        }
    }
    ids_ = ids;
    markSynced();
}

void Recordset::requireNoEdit() const
{
    requireOpen();
    // Every sort, filter and clone operation rebuilds rows_, so none may run while AddNew or an
    // edit is pending.
    if (edit_ != Edit::None) throw DbError("请先保存或取消对当前记录的修改，再进行此操作。");
}

int Recordset::fieldFor(const QString& name) const
{
    // The name is trimmed for the lookup, but the error message shows it as given.
    const int i = fieldIndex(name.trimmed());
    if (i < 0) throw DbError("在对应所需名称或序数的集合中，未找到项目（" + name + "）。");
    return i;
}

Recordset::Bookmark Recordset::bookmark() const
{
    // Checked before syncIds so pos_ indexes a real row.
    requireCurrent();
    syncIds();
    return ids_[pos_];
}

int Recordset::rowOfBookmark(Bookmark b) const
{
    syncIds();
    // A linear search over the visible rows only, so a row hidden by the filter gives -1 just like
    // a deleted one.
    return int(ids_.indexOf(b));
}

void Recordset::moveToBookmark(Bookmark b)
{
    requireOpen();
    const int r = rowOfBookmark(b);
    // The bookmark is checked before any pending edit is discarded, so an invalid bookmark leaves
    // the edit intact.
    if (r < 0) throw DbError("书签无效：该记录已被删除或不在当前筛选结果中。");
    if (edit_ != Edit::None) CancelUpdate();
    pos_ = r;
}

// ---- find ----

bool Recordset::matches(int row, const Criterion& c) const
{
    const int f = fieldFor(c.field);
    const QVariant v = rows_[row].value(f);
    // A null field fails every operator, NotEqual and NotContains included.
    if (isNullValue(v)) return false;
    const ValueType t = fieldType(f);
    if (c.op == Compare::Contains || c.op == Compare::NotContains) {
        const bool has = cellText(v, t).contains(c.value.toString(), Qt::CaseInsensitive);
        return c.op == Compare::Contains ? has : !has;
    }
    const auto cmp = compareValues(v, c.value, t);
    // A value that cannot be read in the field's type, such as text against a numeric field, fails
    // every operator here, NotEqual included.
    if (!cmp) return false;
    switch (c.op) {
    case Compare::Equal: return *cmp == 0;
    case Compare::NotEqual: return *cmp != 0;
    case Compare::Less: return *cmp < 0;
    case Compare::LessEqual: return *cmp <= 0;
    case Compare::Greater: return *cmp > 0;
    case Compare::GreaterEqual: return *cmp >= 0;
    default: return false;
    }
}

bool Recordset::Find(const Criterion& c, int skipRecords, SearchDirection direction, std::optional<Bookmark> start)
{
    requireOpen();
    // Checked before any position change or cancellation, so an unknown field leaves the cursor as
    // it was.
    fieldFor(c.field);
    int from;
    if (start) {
        from = rowOfBookmark(*start);
        if (from < 0) throw DbError("书签无效：该记录已被删除或不在当前筛选结果中。");
    } else {
        requireCurrent();
        from = pos_;
    }
    if (edit_ != Edit::None) CancelUpdate();
    const int step = direction == adSearchBackward ? -1 : 1;
    // A skip of 0 tests the start row itself. With from 3, skip 1 and a backward search, the first
    // row tested is 2.
    for (int r = from + step * skipRecords; r >= 0 && r < rows_.size(); r += step) {
        if (matches(r, c)) {
            pos_ = r;
            return true;
        }
    }
    // Not found leaves the cursor just past the end in the search direction, which is what Eof or
    // Bof report.
    pos_ = direction == adSearchBackward ? -1 : int(rows_.size());
    return false;
}

// ---- sort ----

void Recordset::sortRows(QVector<Row>& rows, QVector<Bookmark>& ids) const
{
    // An index permutation is sorted so that rows and their bookmarks are reordered together.
    QVector<int> order(rows.size());
    for (int i = 0; i < order.size(); ++i) order[i] = i;
    if (sort_.isEmpty()) {
        // Identities grow in reading order, and new rows come after the rows read.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return ids[a] < ids[b]; });
    } else {
        // The key values are read out of the rows once, not at every comparison.
        QVector<QPair<int, bool>> keys;
        QVector<QVector<QVariant>> keyValues;
        for (const SortKey& k : sort_) {
            const int f = fieldFor(k.field);
            keys.append({f, k.descending});
            QVector<QVariant> values(rows.size());
            for (int r = 0; r < rows.size(); ++r) values[r] = rows[r].value(f);
            keyValues.append(std::move(values));
        }
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            for (int k = 0; k < keys.size(); ++k) {
                const auto& [f, desc] = keys[k];
                const QVariant& va = keyValues[k][a];
                const QVariant& vb = keyValues[k][b];
                int c;
                // Only va null gives -1, so nulls come first ascending and last descending. Both
                // null gives 0, and the next key decides.
                if (isNullValue(va) || isNullValue(vb)) c = int(!isNullValue(va)) - int(!isNullValue(vb));
                else c = compareValues(va, vb, fieldType(f)).value_or(0);
                if (c != 0) return desc ? c > 0 : c < 0;
            }
            return false;
        });
    }
    QVector<Row> sortedRows;
    QVector<Bookmark> sortedIds;
    sortedRows.reserve(rows.size());
    sortedIds.reserve(rows.size());
    for (int i : order) {
        sortedRows.append(rows[i]);
        sortedIds.append(ids[i]);
    }
    rows = std::move(sortedRows);
    ids = std::move(sortedIds);
}

void Recordset::setSort(const QList<SortKey>& keys)
{
    requireNoEdit();
    // All keys are checked before any state changes, so an unknown field leaves the current order
    // as it was.
    for (const SortKey& k : keys) fieldFor(k.field);
    // Identities are brought up to date before reordering, so every bookmark follows its row to
    // its new place.
    syncIds();
    sort_ = keys;
    sortRows(rows_, ids_);
    // The sorted order becomes the baseline for the next syncIds, which otherwise would see every
    // moved row as changed.
    markSynced();
    pos_ = rows_.isEmpty() ? -1 : 0;
}

// ---- filter ----

void Recordset::mergedRows(QVector<Row>& rows, QVector<Bookmark>& ids) const
{
    syncIds();
    rows.clear();
    ids.clear();
    if (filter_.isEmpty()) {
        rows = rows_;
        ids = ids_;
        return;
    }
    QHash<Bookmark, int> visibleAt;
    // The current position of each visible bookmark, so a visible row contributes its data as
    // edited while filtered.
    for (int i = 0; i < ids_.size(); ++i) visibleAt.insert(ids_[i], i);
    const QSet<Bookmark> letThrough(filteredIds_.begin(), filteredIds_.end());
    QSet<Bookmark> placed;
    for (int i = 0; i < unfiltered_.size(); ++i) {
        const Bookmark b = unfilteredIds_[i];
        if (visibleAt.contains(b)) {
            rows.append(rows_[visibleAt.value(b)]);   // as changed meanwhile
            ids.append(b);
            placed.insert(b);
        } else if (!letThrough.contains(b)) {
            rows.append(unfiltered_[i]);              // hidden by the filter, untouched
            ids.append(b);
        }                                             // else: deleted while filtered
    }
    for (int i = 0; i < ids_.size(); ++i) {
        if (placed.contains(ids_[i])) continue;       // added while filtered
        rows.append(rows_[i]);
        ids.append(ids_[i]);
    }
    // Rows added while filtered are appended last, so a sort in force is applied again to place
    // them.
    if (!sort_.isEmpty()) sortRows(rows, ids);
}

void Recordset::restoreUnfiltered()
{
    QVector<Row> rows;
    QVector<Bookmark> ids;
    // Also runs with no filter in force; mergedRows then returns a copy of rows_ and ids_.
    mergedRows(rows, ids);
    rows_ = rows;
    ids_ = ids;
    markSynced();
    filter_.clear();
    unfiltered_.clear();
    unfilteredIds_.clear();
    filteredIds_.clear();
}

void Recordset::setFilter(const QList<Criterion>& criteria)
{
    requireNoEdit();
    for (const Criterion& c : criteria) fieldFor(c.field);
    // Any earlier filter is undone first, so the new criteria apply to all rows and not only to
    // those already filtered.
    restoreUnfiltered();
    if (!criteria.isEmpty()) {
        unfiltered_ = rows_;
        unfilteredIds_ = ids_;
        QVector<Row> rows;
        QVector<Bookmark> ids;
        for (int r = 0; r < rows_.size(); ++r) {
            bool all = true;
            // A row must match every criterion; once one fails, && skips the remaining matches
            // calls.
            for (const Criterion& c : criteria) all = all && matches(r, c);
            if (!all) continue;
            rows.append(rows_[r]);
            ids.append(ids_[r]);
        }
        rows_ = rows;
        ids_ = ids;
        // Kept so mergedRows can tell a visible row that was deleted from a row the filter hid.
        filteredIds_ = ids;
        filter_ = criteria;
        markSynced();
    }
    // An empty criteria list leaves the cursor unfiltered, like clearFilter. When nothing matches,
    // the position is -1.
    pos_ = rows_.isEmpty() ? -1 : 0;
}

void Recordset::clearFilter()
{
    requireNoEdit();
    restoreUnfiltered();
    pos_ = rows_.isEmpty() ? -1 : 0;
}

// ---- clone ----

Recordset::Recordset(const Recordset& source, CloneTag)
    : db_(source.db_),
      names_(source.names_),
      types_(source.types_),
      open_(source.open_),
      baseTable_(source.baseTable_),
      sort_(source.sort_)
{
    // The clone gets every row as the source sees it now, with the same bookmark values and sort.
    // filter_ and the audit settings are not copied, so the clone starts unfiltered and audited.
    source.mergedRows(rows_, ids_);
    markSynced();
    pos_ = rows_.isEmpty() ? -1 : 0;
}

std::unique_ptr<Recordset> Recordset::Clone() const
{
    // A pending edit is refused, since its values are still in the buffer and not in any row the
    // clone could copy.
    requireNoEdit();
    return std::unique_ptr<Recordset>(new Recordset(*this, CloneTag{}));
}

}  // namespace qv
