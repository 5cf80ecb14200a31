// The compact text list behind long pick lists, and its list model as a combo box uses it: entries
// keep their texts through inserts, replacements (shorter and longer, multi-byte) and removals.
#include "core/db/textcolumn.h"
#include "core/textcolumnmodel.h"
#include <QComboBox>
#include <QtTest>

using qv::TextColumn;
using qv::TextColumnModel;

namespace {
QStringList all(const TextColumn& t)
{
    QStringList out;
    for (int i = 0; i < t.size(); ++i) out << t.at(i);
    return out;
}
}  // namespace

class TestTextColumn : public QObject {
    Q_OBJECT
private slots:
    void edits();
    void comboOnModel();
};

void TestTextColumn::edits()
{
    TextColumn t;
    QVERIFY(t.isEmpty());
    t.append("SK00001", 7);
    t.append(QStringLiteral("收款二"));
    t.append(nullptr, 0);
    QCOMPARE(all(t), QStringList({"SK00001", "收款二", ""}));
    t.replace(1, QStringLiteral("二"));                 // shorter
    t.replace(0, QStringLiteral("SK00001-长一些"));      // longer
    t.insert(1, QStringLiteral("新"));
    t.insert(99, QStringLiteral("末"));                 // past the end appends
    QCOMPARE(all(t), QStringList({"SK00001-长一些", "新", "二", "", "末"}));
    QCOMPARE(t.indexOf(QStringLiteral("二")), 2);
    QCOMPARE(t.indexOf(QStringLiteral("")), 3);
    QCOMPARE(t.indexOf(QStringLiteral("新新")), -1);
    t.remove(1, 2);
    QCOMPARE(all(t), QStringList({"SK00001-长一些", "", "末"}));
    t.remove(2, 5);                                     // clipped to the end
    t.remove(-1);
    QCOMPARE(all(t), QStringList({"SK00001-长一些", ""}));
    QVERIFY(t.at(5).isNull());
    t.clear();
    QCOMPARE(t.size(), 0);
}

void TestTextColumn::comboOnModel()
{
    TextColumn t;
    for (const char* s : {"SK00001", "SK00002", "sk00003"}) t.append(s, qsizetype(strlen(s)));
    QComboBox combo;
    combo.setEditable(true);
    combo.setModel(new TextColumnModel(std::move(t), &combo));
    QCOMPARE(combo.count(), 3);
    QCOMPARE(combo.findText("SK00002"), 1);
    QCOMPARE(combo.findText("SK00003"), -1);            // exact: case counts
    QCOMPARE(combo.findText("sk0000", Qt::MatchStartsWith | Qt::MatchCaseSensitive), 2);
    QCOMPARE(combo.findText("sk0000", Qt::MatchStartsWith), 0);
    combo.addItem("SK00004");
    combo.removeItem(0);
    QStringList items;
    for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
    QCOMPARE(items, QStringList({"SK00002", "sk00003", "SK00004"}));
    QCOMPARE(combo.findText("SK00004"), 2);
}

QTEST_MAIN(TestTextColumn)
#include "test_textcolumn.moc"
