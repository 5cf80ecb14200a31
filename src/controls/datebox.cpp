#include "controls/datebox.h"
#include "core/appservices.h"
#include "core/prompt.h"
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

namespace qv {

namespace {
const QString kFormat = QStringLiteral("yyyy/M/d");

// What may stand in the box while a date is being typed.
const QRegularExpression& partialDate()
{
    static const QRegularExpression re(R"(^\s*\d{0,4}(?:[/\-.]\d{0,2}(?:[/\-.]\d{0,2})?)?\s*$)");
    return re;
}
}  // namespace

DateBox::DateBox(QWidget* parent) : QDateEdit(parent) { setDisplayFormat(kFormat); }

DateBox::DateBox(const QDate& date, QWidget* parent) : QDateEdit(date, parent) { setDisplayFormat(kFormat); }

QDate DateBox::typedDate(const QString& text)
{
    static const QRegularExpression re(R"(^\s*(\d{4})\s*([/\-.])\s*(\d{1,2})\s*\2\s*(\d{1,2})\s*$)");
    const auto m = re.match(text);
    if (!m.hasMatch()) return {};
    return QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
}

QString DateBox::refusal(const QString& text)
{
    return "“" + text.trimmed() + "”不是有效的日期，请按“年/月/日”输入，例如 2026/3/1。该日期框仍为原来的日期。";
}

QValidator::State DateBox::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    // Only the box's own date is a finished text: a typed one, even a real date, stays pending until
    // the box is left or Enter is pressed, so the date does not follow each key ("2023/2/3" on the
    // way to "2023/2/30") and a refusal can give back the date the box had.
    if (input == date().toString(kFormat)) return QValidator::Acceptable;
    return partialDate().match(input).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
}

void DateBox::fixup(QString& input) const
{
    Q_UNUSED(input);   // never mended: a text that is no date is refused when the box is left
}

QDateTime DateBox::dateTimeFromText(const QString& text) const
{
    const QDate d = typedDate(text);
    return QDateTime(d.isValid() ? d : date(), QTime(0, 0));
}

bool DateBox::takeTyped()
{
    QLineEdit* edit = lineEdit();
    const QString text = edit->text();
    if (text == date().toString(kFormat)) return true;
    const QDate d = typedDate(text);
    if (d.isValid() && d >= minimumDate() && d <= maximumDate()) {
        setDate(d);
        return true;
    }
    // Restored before the message, so that the focus moving to the message box finds a date here.
    refusing_ = true;
    const QDate had = date();
    edit->setText(had.toString(kFormat));
    setDate(had);
    msgBox(refusal(text), vbExclamation, QStringLiteral("出错啦！"));
    refusing_ = false;
    setFocus();
    return false;
}

void DateBox::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (!takeTyped()) {
            e->accept();
            return;
        }
        QDateEdit::keyPressEvent(e);
        return;
    }
    // Tab after typing leaves the box (rather than moving to the next part of the date).
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && lineEdit()->text() != date().toString(kFormat)) {
        e->accept();
        if (takeTyped()) QWidget::focusNextPrevChild(key == Qt::Key_Tab);
        return;
    }
    // Characters, Backspace and Delete edit the text as a whole instead of one part of the date.
    const QString t = e->text();
    const bool character = !t.isEmpty() && t.at(0).isPrint() &&
                           !(e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    if (character || key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        QAbstractSpinBox::keyPressEvent(e);
        return;
    }
    QDateEdit::keyPressEvent(e);
}

void DateBox::focusOutEvent(QFocusEvent* e)
{
    if (!refusing_) takeTyped();
    QDateEdit::focusOutEvent(e);
}

DateBox* placeDateBox(QWidget* parent, const char* name, int x, int y, int width, int height)
{
    auto* d = place<DateBox>(parent, name, x, y, width, height);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy/M/d"));
    d->setDate(prompt().today());
    return d;
}

}  // namespace qv
