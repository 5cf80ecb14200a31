#pragma once
// Driving a registration screen as a user would: widgets by objectName, clicks on grid rows and buttons.
#include "core/db/currentdb.h"
#include "core/registrationscreen.h"
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace qv::test {

template <typename W = QWidget>
W* child(QWidget* screen, const char* name)
{
    W* w = screen->findChild<W*>(name);
    if (!w) qFatal("no child widget %s", name);
    return w;
}

inline void showScreen(QWidget* s)
{
    s->show();
    s->activateWindow();
    if (!QTest::qWaitForWindowActive(s)) qWarning("screen not active");
}

inline void press(QWidget* screen, const char* button) { QTest::mouseClick(child<QPushButton>(screen, button), Qt::LeftButton); }

inline void type(QWidget* screen, const char* field, const QString& text)
{
    QWidget* w = child(screen, field);
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
    else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) e->setPlainText(text);
    else qFatal("%s is not a text box", field);
}

inline QString text(QWidget* screen, const char* field) { return RegistrationScreen::fieldText(child(screen, field)); }

// A click on grid row r (r >= 1), or on the empty area below the rows when r is 0.
inline void clickGrid(FlexGrid* g, int r)
{
    QPoint at;
    if (r >= 1) {
        const QModelIndex idx = g->model()->index(r - 1, 1);
        g->scrollTo(idx);
        at = g->visualRect(idx).center();
    } else {
        at = QPoint(10, g->viewport()->height() - 3);
    }
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
}

inline QStringList gridRow(FlexGrid* g, int r)
{
    QStringList out;
    for (int c = 0; c < g->Cols(); ++c) out << g->TextMatrix(r, c);
    return out;
}

// Chooses entry i of a combo list with the keyboard, as a user would.
inline void choose(QComboBox* combo, int i)
{
    combo->setFocus();
    if (combo->currentIndex() > i) combo->setCurrentIndex(-1);
    while (combo->currentIndex() < i) QTest::keyClick(combo, Qt::Key_Down);
}

// The stored rows of a table, each as its columns' texts ("<null>" for a null), straight from the file.
inline QStringList storedRows(const QString& table)
{
    auto rs = CurrentDb().OpenRecordset("select * from " + table);
    QStringList rows;
    for (int i = 0; i < rs->RecordCount(); ++i) {
        rs->setAbsolutePosition(i);
        QStringList cols;
        for (int c = 0; c < rs->fieldCount(); ++c) cols << (rs->isNull(c) ? QString("<null>") : rs->text(c));
        rows << cols.join('|');
    }
    return rows;
}

inline QWidget* focused() { return QApplication::focusWidget(); }

}  // namespace qv::test
