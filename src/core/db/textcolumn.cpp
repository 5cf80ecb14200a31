/*
 * Keeps a column's texts as one run of UTF-8 bytes plus an offset array that always holds size() +
 * 1 entries starting at 0. Every edit reshapes the bytes and then shifts the later offsets to keep
 * that rule.
 */
#include "core/db/textcolumn.h"
#include <stdexcept>

namespace qv {

QString TextColumn::at(int i) const
{
    if (i < 0 || i >= size()) return {};
    return QString::fromUtf8(bytes_.data() + offsets_[i], qsizetype(offsets_[i + 1] - offsets_[i]));
}

int TextColumn::indexOf(const QString& text) const
{
    const QByteArray u = text.toUtf8();
    for (int i = 0; i < size(); ++i) {
        const quint32 len = offsets_[i + 1] - offsets_[i];
        // Equal byte length is tested first, so only same-sized slices are compared.
        if (len == quint32(u.size()) && bytes_.compare(offsets_[i], len, u.constData(), size_t(len)) == 0) return i;
    }
    return -1;
}

void TextColumn::append(const char* utf8, qsizetype length)
{
    // Offsets are quint32, so the buffer must stay under 4 GiB; the throw happens before anything
    // changes.
    if (bytes_.size() + size_t(length) > 0xFFFFFFFFu) throw std::length_error("text column too large");
    if (length > 0) bytes_.append(utf8, size_t(length));
    offsets_.push_back(quint32(bytes_.size()));
}

void TextColumn::append(const QString& text)
{
    const QByteArray u = text.toUtf8();
    append(u.constData(), u.size());
}

void TextColumn::insert(int i, const QString& text)
{
    i = qBound(0, i, size());
    // Offsets {0,3,5} with i = 1 become {0,3,3,5}; i may equal size() and append.
    offsets_.insert(offsets_.begin() + i + 1, offsets_[i]);   // an empty text at i
    replace(i, text);
}

void TextColumn::replace(int i, const QString& text)
{
    if (i < 0 || i >= size()) return;
    const QByteArray u = text.toUtf8();
    const quint32 from = offsets_[i], oldLen = offsets_[i + 1] - from;
    bytes_.replace(from, oldLen, u.constData(), size_t(u.size()));
    const qint64 delta = qint64(u.size()) - qint64(oldLen);
    // Replacing "ab" with "abcd" shifts every later offset by 2.
    for (size_t k = size_t(i) + 1; k < offsets_.size(); ++k) offsets_[k] = quint32(qint64(offsets_[k]) + delta);
}

void TextColumn::remove(int i, int count)
{
    if (i < 0 || count <= 0 || i >= size()) return;
    count = qMin(count, size() - i);
    const quint32 from = offsets_[i], to = offsets_[i + count];
    bytes_.erase(from, to - from);
    offsets_.erase(offsets_.begin() + i + 1, offsets_.begin() + i + count + 1);
    for (size_t k = size_t(i) + 1; k < offsets_.size(); ++k) offsets_[k] -= to - from;
}

void TextColumn::clear()
{
    bytes_.clear();
    // An empty column still needs its single 0 offset.
    offsets_.assign(1, 0);
}

}  // namespace qv
