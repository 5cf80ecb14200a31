#include "core/fieldcaptions.h"
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>

namespace qv {

namespace {

bool isValueLabel(const QLabel* l)
{
    return l->text().isEmpty() && l->pixmap().isNull() && !l->movie();
}

bool isField(const QWidget* w)
{
    if (auto* l = qobject_cast<const QLabel*>(w)) return isValueLabel(l);
    if (qobject_cast<const QLineEdit*>(w)) {
        // The editor inside a combo box or a date picker is announced with it.
        const QWidget* p = w->parentWidget();
        return !qobject_cast<const QComboBox*>(p) && !qobject_cast<const QAbstractSpinBox*>(p);
    }
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
           || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

bool isButton(const QWidget* w) { return qobject_cast<const QRadioButton*>(w) || qobject_cast<const QCheckBox*>(w); }

// A caption says something: an arrow or a rule drawn with dashes ("<<-----") names nothing.
QString captionText(const QWidget* w)
{
    QString text;
    if (auto* l = qobject_cast<const QLabel*>(w)) text = isValueLabel(l) ? QString() : l->text().trimmed();
    else if (isButton(w)) text = static_cast<const QAbstractButton*>(w)->text().remove(QLatin1Char('&')).trimmed();
    for (const QChar c : text)
        if (c.isLetterOrNumber()) return text;
    return {};
}

bool endsInColon(const QString& t) { return t.endsWith(QChar(0xFF1A)) || t.endsWith(QLatin1Char(':')); }

// On one line: the caption's middle lies within the first line of the field (a caption beside a
// tall box stands at its top), or the field's middle within the caption (a caption may be taller
// than a one-line box).
bool sameLine(const QRect& caption, const QRect& field)
{
    const int cy = caption.center().y(), fy = field.center().y();
    const int firstLine = std::min(field.bottom(), field.top() + 2 * caption.height());
    return (cy >= field.top() && cy <= firstLine) || (fy >= caption.top() && fy <= caption.bottom());
}

}  // namespace

void linkFieldCaptions(QWidget* root)
{
    if (!root) return;
    QHash<QWidget*, QList<QWidget*>> fields, captions;   // per parent
    for (QWidget* w : root->findChildren<QWidget*>()) {
        QWidget* parent = w->parentWidget();
        if (!parent || w->isWindow()) continue;
        if (isField(w)) fields[parent] << w;
        else if (!captionText(w).isEmpty()) captions[parent] << w;
    }
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        QList<QWidget*>& inParent = it.value();
        std::sort(inParent.begin(), inParent.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
        // A unit written just after a box ("平方米", "%") is no caption of the box after it.
        QList<QWidget*> candidates;
        for (QWidget* c : captions.value(it.key())) {
            bool suffix = false;
            if (!isButton(c) && !endsInColon(captionText(c)))
                for (QWidget* f : inParent) {
                    const int gap = c->x() - f->geometry().right();
                    suffix = suffix || (gap >= -2 && gap <= 12 && sameLine(c->geometry(), f->geometry()));
                }
            if (!suffix) candidates << c;
        }
        // Another field between a caption and a field on their line: the caption is that one's.
        auto blocked = [&](const QRect& cr, QWidget* f) {
            for (QWidget* g : inParent)
                if (g != f && g->x() > cr.left() && g->x() < f->x() && sameLine(cr, g->geometry())) return true;
            return false;
        };
        // Each field's nearest caption on its left.
        QHash<QWidget*, QList<QWidget*>> chosen;   // caption -> field
        QList<QWidget*> unnamed;
        for (QWidget* f : inParent) {
            const QRect fr = f->geometry();
            QWidget* best = nullptr;
            for (QWidget* c : candidates) {
                const QRect cr = c->geometry();
                if (cr.left() >= fr.left() || !sameLine(cr, fr) || blocked(cr, f)) continue;
                if (isButton(c) && qobject_cast<QLabel*>(f)) continue;   // an option names what is typed
                if (!best || cr.left() > best->geometry().left()) best = c;
            }
            if (best) chosen[best] << f;
            else unnamed << f;
        }
        // The second box of a range chosen by an option ("单位报价 [ ]----[ ]") is its end.
        for (QWidget* f : std::as_const(unnamed)) {
            for (auto n = chosen.cbegin(); n != chosen.cend(); ++n) {
                QWidget* first = n.value().first();
                if (!isButton(n.key()) || first->x() >= f->x() || !sameLine(first->geometry(), f->geometry()))
                    continue;
                if (blocked(first->geometry(), f)) continue;
                bool between = false;
                for (QWidget* c : candidates)
                    between = between || (c->x() > first->x() && c->x() < f->x() && sameLine(c->geometry(), f->geometry()));
                if (!between && f->accessibleName().isEmpty())
                    f->setAccessibleName(captionText(n.key()) + QStringLiteral("（止）"));
            }
        }
        // A field without a caption on its left takes one standing just above it.
        for (QWidget* f : unnamed) {
            const QRect fr = f->geometry();
            QWidget* best = nullptr;
            for (QWidget* c : candidates) {
                const QRect cr = c->geometry();
                const bool above = cr.bottom() <= fr.top() + 2 && fr.top() - cr.bottom() <= 2 * cr.height()
                                   && cr.left() >= fr.left() - 8 && cr.left() < fr.left() + fr.width() / 2;
                if (!above || chosen.contains(c)) continue;
                if (!best || cr.bottom() > best->geometry().bottom()) best = c;
            }
            if (best && f->accessibleName().isEmpty()) chosen[best] << f;
        }
        for (auto n = chosen.cbegin(); n != chosen.cend(); ++n) {
            QWidget* caption = n.key();
            QWidget* field = n.value().first();   // the nearest of the fields that chose it
            if (auto* l = qobject_cast<QLabel*>(caption)) {
                if (!l->buddy()) l->setBuddy(field);
            } else if (field->accessibleName().isEmpty()) {
                field->setAccessibleName(captionText(caption));
            }
        }
    }
}

}  // namespace qv
