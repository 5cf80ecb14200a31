#pragma once
// 催款通知书: the payment reminder for one contract, one A4 page, drawn as an image that the prompt
// service prints (the receipts print the same way).
#include <QDate>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>
#include "model/values.h"

namespace qv {

struct OverdueLetter {
    QString office;                 // OfficeName of UserDefault.ini
    QString buyerName, buyerAddress, unit;
    qint64 contractId = 0;
    struct Line {
        QDate due;
        Currency amount;
    };
    QVector<Line> lines;            // the overdue plan rows
    QDate asOf;
    Currency total() const;         // throws DbError when the sum leaves the currency range
};

// The setting and its default.
QString officeName();

// The texts of the letter, top to bottom (the table rows included), so that what it says can be
// checked without reading the page.
QStringList letterTexts(const OverdueLetter& letter);

// The page: A4 at 150 dots per inch, white, the texts of letterTexts in their places.
constexpr int kLetterDpi = 150;
QImage renderLetter(const OverdueLetter& letter);

}  // namespace qv
