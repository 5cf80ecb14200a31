// Qt's own dialogs and menus, as the program shows them, read in Chinese once the program's start-up
// has installed Qt's translations: no English word on their buttons, labels and menu items.
#include "app/startup/qttranslations.h"
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QToolBar>
#include <QtTest>
#include <functional>
#include <memory>

namespace {
// The texts a user reads on a widget: its buttons, labels and the actions of its tool bars and menus.
QStringList shownTexts(QWidget* w)
{
    QStringList out;
    for (auto* b : w->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(w)) out << b->text();
    for (auto* l : w->findChildren<QLabel*>())
        if (l->isVisibleTo(w)) out << l->text();
    for (auto* t : w->findChildren<QToolBar*>())
        for (QAction* a : t->actions()) out << a->text();
    if (auto* m = qobject_cast<QMenu*>(w))
        for (QAction* a : m->actions()) out << a->text();
    out.removeAll(QString());
    return out;
}

// An English word: two Latin letters in a row, once shortcuts ("\tCtrl+Z") and mnemonics ("(&U)") are
// gone; the name of a file format ("写入 PDF 文件") is no word.
QStringList englishWords(const QStringList& texts)
{
    static const QRegularExpression shortcut("\t.*$"), mnemonic("\\(&.\\)"), word("[A-Za-z]{2,}");
    static const QStringList formats = {"PDF"};
    QStringList found;
    for (QString t : texts) {
        t.remove(shortcut).remove(mnemonic);
        for (auto m = word.globalMatch(t); m.hasNext();) {
            if (!formats.contains(m.next().captured())) {
                found << t;
                break;
            }
        }
    }
    return found;
}
}  // namespace

class TestQtTranslations : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void chineseTexts_data();
    void chineseTexts();

private:
    QPrinter printer_;
};

void TestQtTranslations::initTestCase()
{
    QVERIFY2(qv::installQtTranslations(*qApp),
             qPrintable("qtbase_zh_CN.qm is missing from " + QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                        + " (package qt6-translations-l10n)"));
}

void TestQtTranslations::chineseTexts_data()
{
    using Make = std::function<QWidget*()>;
    QTest::addColumn<Make>("make");
    QTest::addColumn<QStringList>("expected");   // some of the texts it must show
    QTest::newRow("input box (password change)") << Make([] {
        auto* d = new QInputDialog;
        d->setTextEchoMode(QLineEdit::Password);
        return d;
    }) << QStringList{"确定", "取消"};
    QTest::newRow("text box menu") << Make([] {
        auto* edit = new QLineEdit;
        QMenu* menu = edit->createStandardContextMenu();
        connect(menu, &QObject::destroyed, edit, &QObject::deleteLater);
        return menu;
    }) << QStringList{"撤消(&U)\tCtrl+Z", "剪切(&T)\tCtrl+X", "复制(&C)\tCtrl+C", "粘贴(&P)\tCtrl+V", "全选\tCtrl+A"};
    QTest::newRow("file dialog") << Make([] {
        auto* d = new QFileDialog(nullptr, "保存为 PDF");
        d->setOption(QFileDialog::DontUseNativeDialog);
        d->setAcceptMode(QFileDialog::AcceptSave);
        return d;
    }) << QStringList{"取消"};
    QTest::newRow("print dialog") << Make([this] { return new QPrintDialog(&printer_); }) << QStringList{"打印(&P)", "取消"};
    QTest::newRow("print preview") << Make([this] { return new QPrintPreviewDialog(&printer_); })
                                   << QStringList{"放大", "缩小", "打印"};
}

void TestQtTranslations::chineseTexts()
{
    QFETCH(std::function<QWidget*()>, make);
    QFETCH(QStringList, expected);
    std::unique_ptr<QWidget> w(make());
    w->show();
    const QStringList texts = shownTexts(w.get());
    w->hide();
    for (const QString& e : expected) QVERIFY2(texts.contains(e), qPrintable(e + " not in: " + texts.join(" | ")));
    const QStringList english = englishWords(texts);
    QVERIFY2(english.isEmpty(), qPrintable(english.join(" | ")));
}

QTEST_MAIN(TestQtTranslations)
#include "test_qttranslations.moc"
