// The find/filter grid over the sample office: finding, filtering in and out, date ranges,
// sorting, going back, the history lists and the grid's clicks.
#include "controls/uctlgrid.h"
#include "core/appservices.h"
#include "core/db/session.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

using namespace qv;

namespace {
// Most tests load this query; the last check in filterConditionIsSafeAndTyped reopens it to
// confirm the customer table still holds 8 rows after filtering.
const QString kCustomers = "select * from 客户资料";
// Title the grid's messages carry, as expected by missingFieldIsReported.
const QString kToolbarTitle = "Tavrin-" + EditionLabel();

// Sample office (6 customers: 王建国 李秀英 张伟 刘洋 陈静 杨帆) plus two whose names hold an apostrophe.
struct Fixture {
    // Declared first so that it is destroyed last, after the grid that reads from it.
    test::TestDb db{true};
    // Messages the grid raises are matched against what each test queues with expectMessage, and
    // QV_VERIFY_PROMPTS then checks that every queued one was seen.
    test::ScriptedPrompt p;
    uctlGrid g;
    // The order matters: the extra rows must exist and a user must be logged in before
    // setDataSource, because the grid loads nothing for a logged-out user (see
    // loadsOnlyForALoggedInUser). An empty isDate sets no date field.
    explicit Fixture(const QString& source = kCustomers, const QString& isDate = QString())
    {
        // The two extra rows bring the table from 6 to 8. Both names contain "Neil", so a Neil
        // filter matches 2; both are 女, which makes a 女 filter match 5 and leaves 3 men.
        CurrentDb().ExeSql("insert into 客户资料 (Hon_ID, Hon_name, Hon_sex, Hon_birthday) values (?, ?, ?, ?)",
                           QString("X1"), QString("O'Neil"), QString("女"), QDate(1990, 1, 1));
        CurrentDb().ExeSql("insert into 客户资料 (Hon_ID, Hon_name, Hon_sex, Hon_birthday) values (?, ?, ?, ?)",
                           QString("X2"), QString("Neil"), QString("女"), QDate(1991, 1, 1));
        // Cleared again by the destructor and by cleanup(), so no later test starts logged in.
        CurrentUserName = "admin";
        g.setIsDate(isDate);
        g.setDataSource(source);
    }
    ~Fixture() { CurrentUserName.clear(); }
    // Fills the field and value boxes as a user would, then presses IsButton2 to keep matches or
    // triggers mnu_NotFiter to exclude them.
    void filter(const QString& field, const QString& value, bool include = true)
    {
        g.Combo1->setEditText(field);
        g.UsrText2->setEditText(value);
        if (include) g.IsButton2->click();
        else g.mnu_NotFiter->trigger();
    }
    // Needs a loaded recordset; before any load recordset() is null (see
    // loadsOnlyForALoggedInUser).
    int count() const { return g.recordset()->RecordCount(); }
    // A condition as this engine receives it: "{f}" is the quoted field, "{like}" its LIKE.
    QString condition(QString shape, const QString& field) const
    {
        const Dialect& d = CurrentDb().dialect();
        Recordset* rs = g.recordset();
        shape.replace("{f}", d.quoteIdentifier(rs->fieldName(rs->fieldIndex(field))));
        return shape.replace("{like}", d.likeIgnoringCase());
    }
    // Names of the shown rows, in recordset order.
    QStringList names() const
    {
        QStringList out;
        Recordset* rs = g.recordset();
        for (int r = 0; r < rs->RecordCount(); ++r) out << rs->row(r)[rs->fieldIndex("Hon_name")].toString();
        return out;
    }
    // Items of a history combo, in list order.
    QStringList history(QComboBox* box) const
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
        return out;
    }
};
}  // namespace

class TestUctlGrid : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function, so a failing test cannot leave a user logged in for the next
    // one.
    void cleanup() { CurrentUserName.clear(); }

    // Uses its own database rather than Fixture, so only the 6 sample customers are present and
    // nobody is logged in at first.
    void loadsOnlyForALoggedInUser()
    {
        test::TestDb db(true);
        test::ScriptedPrompt p;
        uctlGrid g;
        g.setDataSource(kCustomers);
        g.show();
        // Before login, setDataSource leaves no recordset, no count label and no field list.
        QVERIFY(!g.recordset());
        QVERIFY(g.lblCount->text().isEmpty());
        QCOMPARE(g.Combo1->count(), 0);
        CurrentUserName = "admin";
        g.setDataSource(kCustomers);
        QCOMPARE(g.lblCount->text(), QString("当前显示的记录数为:6"));
        QCOMPARE(g.dg->model()->rowCount(), 6);
        // Logging in and setting the same source again loads all 12 fields; names are compared in
        // lower case, so the engine's letter case does not matter.
        QCOMPARE(g.Combo1->count(), 12);
        QCOMPARE(g.Combo1->itemText(0).toLower(), QString("hon_id"));
        QCOMPARE(g.Combo1->itemText(11).toLower(), QString("hon_memo"));
        QV_VERIFY_PROMPTS(p);
    }

    // Each row gives the one bound parameter the filter must produce. The typed value never enters
    // the SQL text: "x' or '1'='1" is bound as "%x' or '1'='1%" and matches nothing. Values are
    // converted to the field's type: "1" to a qlonglong, "89.9" to a float, "1970-01-10" to a
    // QDate.
    void filterConditionIsSafeAndTyped_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("include");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QVariant>("param");
        QTest::addColumn<int>("rows");
        QTest::newRow("apostrophe") << kCustomers << "Hon_name" << "O'Neil" << true << "{f} {like} ?"
                                    << QVariant("%O'Neil%") << 1;
        QTest::newRow("letters in any case") << kCustomers << "hon_name" << "o'neil" << true << "{f} {like} ?"
                                             << QVariant("%o'neil%") << 1;
        QTest::newRow("typed SQL stays a value") << kCustomers << "Hon_name" << "x' or '1'='1" << true
                                                 << "{f} {like} ?" << QVariant("%x' or '1'='1%") << 0;
        // Excluding 男 from the 8 customers leaves the 5 women.
        QTest::newRow("exclude text") << kCustomers << "Hon_sex" << "男" << false << "{f} NOT {like} ?"
                                      << QVariant("%男%") << 5;
        QTest::newRow("exclude a number") << "select * from 合同" << "Pct_ID" << "1" << false << "{f} <> ?"
                                          << QVariant(qlonglong(1)) << 3;
        QTest::newRow("currency") << "select * from 楼盘" << "hos_price" << "4430.5" << true << "{f} = ?"
                                  << QVariant(4430.5) << 2;
        QTest::newRow("single") << "select * from 户型" << "Hst_buildarea" << "89.9" << true
                                << "{f} = ?" << QVariant(89.9f) << 1;
        QTest::newRow("date") << kCustomers << "Hon_birthday" << "1970/1/10" << true << "{f} = ?"
                              << QVariant(QDate(1970, 1, 10)) << 1;
        // Excluding one birthday from the 8 customers leaves 7.
        QTest::newRow("exclude a date") << kCustomers << "Hon_birthday" << "1970-01-10" << false
                                        << "{f} <> ?" << QVariant(QDate(1970, 1, 10)) << 7;
    }
    // The filtered query wraps the source as a subquery named QryTemp and appends exactly one
    // condition.
    void filterConditionIsSafeAndTyped()
    {
        QFETCH(QString, source);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, include);
        QFETCH(QString, condition);
        QFETCH(QVariant, param);
        QFETCH(int, rows);
        Fixture f(source);
        f.filter(field, value, include);
        QV_VERIFY_PROMPTS(f.p);
        const QString q = f.g.accumulatedQuery();
        QVERIFY2(q.startsWith("Select * From (" + source + ") as QryTemp"), qPrintable(q));
        QVERIFY2(q.endsWith(" Where " + f.condition(condition, field)), qPrintable(q));
        QCOMPARE(f.g.accumulatedParams(), QVariantList{param});
        QCOMPARE(f.count(), rows);
        QCOMPARE(f.g.lblCount->text(), "当前显示的记录数为:" + QString::number(rows));
        // The table itself still holds all 8 customers, so the filter changed only what the grid
        // shows.
        QCOMPARE(CurrentDb().OpenRecordset(kCustomers)->RecordCount(), 8);
    }

    // Filters nest: 女 gives 5; Neil within those gives O'Neil and Neil; excluding 1990/1/1 leaves
    // Neil.
    void twoFiltersNarrowAndReturnRestoresAll()
    {
        Fixture f;
        f.filter("Hon_sex", "女");
        QCOMPARE(f.count(), 5);
        f.filter("Hon_name", "Neil");
        QCOMPARE(f.names(), (QStringList{"O'Neil", "Neil"}));
        f.filter("Hon_birthday", "1990/1/1", false);
        QCOMPARE(f.names(), QStringList{"Neil"});
        // Three filters, three nested subqueries.
        QCOMPARE(f.g.accumulatedQuery().count("Select * From ("), 3);
        QCOMPARE(f.g.lblCount->text(), QString("当前显示的记录数为:1"));
        // IsButton3 empties the accumulated query and reloads all 8 rows.
        f.g.IsButton3->click();
        QCOMPARE(f.count(), 8);
        QCOMPARE(f.g.lblCount->text(), QString("当前显示的记录数为:8"));
        QVERIFY(f.g.accumulatedQuery().isEmpty());
        // The next filter starts from the full set again.
        f.filter("Hon_name", "杨");
        QCOMPARE(f.names(), QStringList{"杨帆"});
        QV_VERIFY_PROMPTS(f.p);
    }

    // With Hon_birthday as the date field and Opt[0] chosen, the picker range joins each filter:
    // men born 1970 to 1979 give 王建国 and 张伟.
    void aSecondDateRangeReplacesTheFirst()
    {
        Fixture f(kCustomers, "Hon_birthday");
        f.g.Opt[0]->click();
        f.g.dpkStart->setDate({1970, 1, 1});
        f.g.dpkEnd->setDate({1979, 12, 31});
        f.filter("Hon_sex", "男");
        QCOMPARE(f.names(), (QStringList{"王建国", "张伟"}));
        // Only men remain; the new range decides which of them show.
        f.g.dpkStart->setDate({1980, 1, 1});
        f.g.dpkEnd->setDate({1989, 12, 31});
        // An empty value keeps every row, so the second filter only brings the new range.
        f.filter("Hon_name", "");
        QCOMPARE(f.names(), QStringList{"陈静"});
        // Only one Between clause remains, so the first range was replaced rather than nested.
        QCOMPARE(f.g.accumulatedQuery().count(" Between ? And ?"), 1);
        QVERIFY(f.g.accumulatedQuery().endsWith(f.condition("{f} Between ? And ?", "Hon_birthday")));
        // The first two parameters are the two LIKE values; the range dates follow them.
        QCOMPARE(f.g.accumulatedParams().mid(2), (QVariantList{QDate(1980, 1, 1), QDate(1989, 12, 31)}));
        QV_VERIFY_PROMPTS(f.p);
    }

    void earlierFilterValuesKeepTheirMeaningWithADateField()
    {
        // The default date field "Date" is not a field of this query; with "全部" it only means
        // that no range is kept. Earlier values are neither altered nor made case-sensitive.
        Fixture f(kCustomers, "Date");
        // "BUYER" matches 3 rows, so the match ignores letter case.
        f.filter("Hon_email", "BUYER");
        QCOMPARE(f.count(), 3);
        f.filter("Hon_name", "李");
        QCOMPARE(f.names(), QStringList{"李秀英"});
        // Earlier values are kept as typed, with the % wrapping the filter adds.
        QCOMPARE(f.g.accumulatedParams(), (QVariantList{"%BUYER%", "%李%"}));
        // With "当前" the range needs a real field: the user is told and nothing changes.
        const QString before = f.g.accumulatedQuery();
        // setChecked emits no clicked signal, so only the option's state changes before the filter
        // runs.
        f.g.Opt[0]->setChecked(true);
        f.p.expectMessage("日期字段“Date”不在查询结果中，无法按日期范围筛选。", vbOKOnly, std::nullopt);
        f.filter("Hon_sex", "女");
        QCOMPARE(f.g.accumulatedQuery(), before);
        QCOMPARE(f.names(), QStringList{"李秀英"});
        QV_VERIFY_PROMPTS(f.p);
    }

    // The trailing " ;" must be dropped when the source is wrapped as a subquery, or the nested
    // query would not parse.
    void baseQueryEndingInSemicolon()
    {
        Fixture f(kCustomers + " ;");
        QCOMPARE(f.count(), 8);
        f.filter("Hon_sex", "男");
        QCOMPARE(f.count(), 3);
        QVERIFY(!f.g.accumulatedQuery().contains(';'));
        QV_VERIFY_PROMPTS(f.p);
    }

    // The lambda types a find text and presses forward (IsButton1) or backward (isButton5),
    // returning the 0-based position. From row 0: empty text goes to 1, 杨 to 5 (杨帆), a second
    // forward 杨 finds nothing and ends on row 7; backward 王 goes to 0, and a second backward 王
    // finds nothing and stays on 0.
    void findForwardAndBackwardWithHistory()
    {
        Fixture f;
        f.g.Combo1->setEditText("Hon_name");
        auto find = [&](const QString& text, bool forward) {
            f.g.UsrText1->setEditText(text);
            (forward ? f.g.IsButton1 : f.g.isButton5)->click();
            return f.g.recordset()->AbsolutePosition();
        };
        QCOMPARE(find("", true), 1);          // an empty text matches the next row
        QCOMPARE(find("杨", true), 5);
        f.p.expectMessage("查找到最后了,没有匹配记录", vbOKOnly, std::nullopt);
        QCOMPARE(find("杨", true), 7);         // not found: the last row
        QCOMPARE(find("王", false), 0);
        f.p.expectMessage("查找到最前了,没有匹配记录", vbOKOnly, std::nullopt);
        QCOMPARE(find("王", false), 0);        // not found: the first row
        QCOMPARE(f.g.dg->currentIndex().row(), 0);
        // Enter in the find box searches forward; the apostrophe is just a character.
        f.g.UsrText1->setEditText("o'n");
        f.g.UsrText1->setFocus();
        QTest::keyClick(f.g.UsrText1, Qt::Key_Return);
        // From row 0, "o'n" matches O'Neil at row 6 despite the different letter case, and the
        // grid's current row follows.
        QCOMPARE(f.g.recordset()->AbsolutePosition(), 6);
        QCOMPARE(f.g.dg->currentIndex().row(), 6);
        // The empty text from the first search is not kept, and each text is kept once in
        // first-use order.
        QCOMPARE(f.history(f.g.UsrText1), (QStringList{"杨", "王", "o'n"}));

        // Filter history: no empty entry, no repeat; letter case makes a different entry.
        for (const QString v : {"buyer", "", "buyer", "BUYER"}) {
            // Returning first makes every filter start from the full set, so "buyer" can match
            // each round.
            f.g.IsButton3->click();
            f.filter("Hon_email", v);
        }
        // The empty value and the repeated "buyer" add nothing, but "BUYER" is its own entry.
        QCOMPARE(f.history(f.g.UsrText2), (QStringList{"buyer", "BUYER"}));
        QV_VERIFY_PROMPTS(f.p);
    }

    // With no rows, a search in either direction reports that nothing matched.
    void findWithoutRows()
    {
        Fixture f;
        f.filter("Hon_name", "没有这个人");
        QCOMPARE(f.count(), 0);
        f.g.Combo1->setEditText("Hon_name");
        f.g.UsrText1->setEditText("王");
        f.p.expectMessage("查找到最后了,没有匹配记录", vbOKOnly, std::nullopt);
        f.g.IsButton1->click();
        f.p.expectMessage("查找到最前了,没有匹配记录", vbOKOnly, std::nullopt);
        f.g.isButton5->click();
        QV_VERIFY_PROMPTS(f.p);
    }

    // Each of the four menu actions is tried with an empty field and with a name that is not a
    // field.
    void missingFieldIsReported_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("action");
        for (const char* a : {"筛选", "排除", "升序", "降序"}) {
            QTest::addRow("empty, %s", a) << "" << QString::fromUtf8(a);
            QTest::addRow("not a field, %s", a) << "Hon_nosuch" << QString::fromUtf8(a);
        }
    }
    void missingFieldIsReported()
    {
        QFETCH(QString, field);
        QFETCH(QString, action);
        Fixture f;
        f.filter("Hon_sex", "男");
        const QString before = f.g.accumulatedQuery();
        f.g.Combo1->setEditText(field);
        f.g.UsrText2->setEditText("王");
        f.p.expectMessage("没有指定筛选的字段,无法继续!", vbInformation, kToolbarTitle);
        // Actions are found by caption, so this depends on the menu texts listed in
        // gridClicksFillTheBoxesExceptOnTheFirstColumn.
        for (QAction* a : f.g.mnu_->actions())
            if (a->text() == action) a->trigger();
        // The refused action keeps the earlier 男 filter and its 3 rows.
        QCOMPARE(f.g.accumulatedQuery(), before);
        QCOMPARE(f.count(), 3);
        QV_VERIFY_PROMPTS(f.p);
    }

    // Values that cannot be converted to the field's type are refused with a message; unlike text,
    // an empty number is refused too.
    void valueThatDoesNotFitTheFieldIsReported_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("date") << kCustomers << "Hon_birthday" << "abc" << "筛选的内容“abc”不是有效的日期。";
        QTest::newRow("number") << "select * from 合同" << "Pct_ID" << "1 or 1=1" << "筛选的内容“1 or 1=1”不是有效的数字。";
        QTest::newRow("empty number") << "select * from 合同" << "Pct_ID" << "" << "筛选的内容“”不是有效的数字。";
    }
    void valueThatDoesNotFitTheFieldIsReported()
    {
        QFETCH(QString, source);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        Fixture f(source);
        const int before = f.count();
        f.p.expectMessage(message, vbOKOnly, std::nullopt);
        f.filter(field, value);
        QVERIFY(f.g.accumulatedQuery().isEmpty());
        QCOMPARE(f.count(), before);
        // A refused value is not added to the filter history.
        QCOMPARE(f.history(f.g.UsrText2), QStringList{});
        QV_VERIFY_PROMPTS(f.p);
    }

    // Descending by birthday puts Neil (1991/1/1, the latest) first; column 1 holds the name and
    // column 6 the birthday shown as yyyy/M/d.
    void sortOrdersTheGrid()
    {
        Fixture f;
        f.g.Combo1->setEditText("Hon_birthday");
        f.g.IsBDown->click();
        QCOMPARE(f.g.dg->model()->index(0, 1).data().toString(), QString("Neil"));
        QCOMPARE(f.g.dg->model()->index(0, 6).data().toString(), QString("1991/1/1"));
        // Ascending puts 王建国 first and moves the current row back to 0.
        f.g.mnu_up->trigger();
        QCOMPARE(f.g.dg->model()->index(0, 1).data().toString(), QString("王建国"));
        QCOMPARE(f.g.dg->currentIndex().row(), 0);
        QV_VERIFY_PROMPTS(f.p);
    }

    // Clicking Opt[1] forgets the accumulated filters but keeps the shown rows, so the count stays
    // 3 and the next filter (Neil, 2 rows) starts from all 8.
    void datePickOptionsForgetFiltersWithoutReloading()
    {
        Fixture f;
        f.filter("Hon_sex", "男");
        f.g.Opt[1]->click();
        QVERIFY(f.g.accumulatedQuery().isEmpty());
        QCOMPARE(f.count(), 3);
        f.filter("Hon_name", "Neil");
        QCOMPARE(f.count(), 2);            // from the full set, not from the men
        QV_VERIFY_PROMPTS(f.p);
    }

    void gridClicksFillTheBoxesExceptOnTheFirstColumn()
    {
        Fixture f;
        f.g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.g));
        for (QComboBox* b : {f.g.Combo1, f.g.UsrText1, f.g.UsrText2}) b->setEditText("x");
        QTableView* dg = f.g.dg;
        // A click in column 0 moves the current row and the recordset but leaves all three boxes
        // as they were.
        QTest::mouseClick(dg->viewport(), Qt::LeftButton, {}, dg->visualRect(dg->model()->index(1, 0)).center());
        QCOMPARE(dg->currentIndex().row(), 1);
        QCOMPARE(f.g.recordset()->AbsolutePosition(), 1);
        for (QComboBox* b : {f.g.Combo1, f.g.UsrText1, f.g.UsrText2}) QCOMPARE(b->currentText(), QString("x"));
        // A click in any other column puts that column's field in the field box and the cell's
        // value in both text boxes.
        QTest::mouseClick(dg->viewport(), Qt::LeftButton, {}, dg->visualRect(dg->model()->index(2, 1)).center());
        QCOMPARE(f.g.Combo1->currentText().toLower(), QString("hon_name"));
        QCOMPARE(f.g.UsrText1->currentText(), QString("张伟"));
        QCOMPARE(f.g.UsrText2->currentText(), QString("张伟"));

        // The right button: the clicked cell's value, then the menu; 排除 leaves everyone else.
        const QRect cell = dg->visualRect(dg->model()->index(0, 2));
        // Emitting the signal directly runs the grid's context-menu handler without a real
        // right-click event.
        emit dg->customContextMenuRequested(cell.center());
        QCOMPARE(f.g.UsrText2->currentText(), QString("男"));
        QVERIFY(f.g.mnu_->isVisible());
        // Hidden so the menu does not stay open for the rest of the test.
        f.g.mnu_->hide();
        QStringList items;
        for (QAction* a : f.g.mnu_->actions()) items << (a->isSeparator() ? "-" : a->text());
        // The control's own items, then the list actions every grid has.
        QCOMPARE(items, (QStringList{"查找", "筛选", "排除", "-", "升序", "降序", "-", "返回", "-", "导出到Excel...",
                                     "导出为CSV...", "复制", "打印..."}));
        // 5 rows remain, the 8 without the 3 men, so the right click also made the clicked column
        // the filter field.
        f.g.mnu_NotFiter->trigger();
        QCOMPARE(f.count(), 5);
        QV_VERIFY_PROMPTS(f.p);
    }

    // A width below tw(8670) is raised to it; the grid starts at tw(960) and takes the height left
    // after tw(1100).
    void resizeKeepsTheButtonsAndFillsTheGrid()
    {
        Fixture f;
        f.g.show();
        f.g.resize(300, 500);
        QCOMPARE(f.g.width(), tw(8670));
        QCOMPARE(f.g.dg->geometry(), QRect(0, tw(960), tw(8670), 500 - tw(1100)));
        f.g.resize(900, 600);
        // A wider request is kept, and the grid then spans the full width.
        QCOMPARE(f.g.dg->geometry(), QRect(0, tw(960), 900, 600 - tw(1100)));
    }

    // A new source drops the old filters: 户型 shows its own 4 rows, and the next filter works on 户型
    // alone.
    void newDataSourceDropsTheFiltersOfTheOldOne()
    {
        Fixture f;
        f.filter("Hon_sex", "男");
        f.g.setDataSource("select * from 户型");
        QCOMPARE(f.count(), 4);
        QVERIFY(f.g.accumulatedQuery().isEmpty());
        f.filter("Hst_type", "二室");
        QCOMPARE(f.count(), 1);
        QV_VERIFY_PROMPTS(f.p);
    }
};

QTEST_MAIN(TestUctlGrid)
#include "test_uctlgrid.moc"
