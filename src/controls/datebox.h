#pragma once
// A date box: a QDateEdit in the short form "yyyy/M/d" whose text can also be typed as a whole.
// QDateEdit edits one part at a time and mends what does not fit: typing "2023/2/30" over
// "2003/8/17" kept the year and turned the day into the 28th without a word. Here a typed text
// counts as a whole when the box is left or Enter is pressed: a real date (also with "-" or "."
// between the parts) becomes the box's date; anything else is refused with a message and the box
// keeps the date it had. The arrow keys and the calendar work as before.
#include <QDateEdit>

namespace qv {

class DateBox : public QDateEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);
    DateBox(const QDate& date, QWidget* parent = nullptr);

    // The date a typed text names: year, month and day with "/", "-" or "." between them; an
    // invalid date for anything else, including a day the month does not have.
    static QDate typedDate(const QString& text);
    // The refusal shown for a text that is no date.
    static QString refusal(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    QDateTime dateTimeFromText(const QString& text) const override;

private:
    // Takes the typed text: true when the box now holds a date (the typed one or, after the
    // refusal, the one it had).
    bool takeTyped();
    bool refusing_ = false;
};

// A date box as the query screens place it (place<>() in core/appservices.h): named, at a position
// in twips, in the short form with the calendar pop-up, showing today.
DateBox* placeDateBox(QWidget* parent, const char* name, int x, int y, int width, int height);

}  // namespace qv
