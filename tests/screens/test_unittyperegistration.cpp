// The unit-type screen beyond the common pattern: the layout list and the picture.
#include "registrationfixture.h"
#include "screens/property/unittyperegistration.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"
#include <QDir>
#include <QImage>
#include <QLabel>

using namespace qv;
using namespace qv::test;

class TestHuxingLogin : public QObject {
    Q_OBJECT

private slots:
    void layoutListFillsTheLayoutBox()
    {
        TestDb db(false);
        ScriptedPrompt p;
        UnitTypeRegistration s;
        showScreen(&s);
        // Five layouts are listed even on an empty database, one of them (一室二厅) twice.
        QCOMPARE(s.Combo1->count(), 5);
        QStringList items;
        for (int i = 0; i < 5; ++i) items << s.Combo1->itemText(i);
        QCOMPARE(items, QStringList({"二室二厅", "一室二厅", "一室二厅", "复    式", "三室二厅"}));
        QCOMPARE(s.Combo1->currentText(), QString("选择房型"));
        // The layout box is disabled, so the combo is its only source. Choosing either duplicate
        // gives the same text.
        QVERIFY(!s.txtfangxing->isEnabled());
        choose(s.Combo1, 1);
        QCOMPARE(s.txtfangxing->text(), QString("一室二厅"));
        choose(s.Combo1, 2);
        QCOMPARE(s.txtfangxing->text(), QString("一室二厅"));
        choose(s.Combo1, 3);
        QCOMPARE(s.txtfangxing->text(), QString("复    式"));
        // Typing into the combo's own text does not change the layout box.
        s.Combo1->lineEdit()->selectAll();
        // Only a chosen item is copied. Text typed into the combo's line edit is not.
        QTest::keyClicks(s.Combo1->lineEdit(), "villa");
        QCOMPARE(s.txtfangxing->text(), QString("复    式"));
        // The first press of 增加 keeps the layout.
        press(&s, "cmdadd");
        QCOMPARE(s.txtfangxing->text(), QString("复    式"));
        QV_VERIFY_PROMPTS(p);
    }

    void pictureOfTheSelectedRow()
    {
        TestDb db(true);
        QDir(db.folder()).mkpath("ico");
        QImage img(20, 10, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(db.folder() + "ico" + QDir::separator() + "A1.bmp", "BMP"));
        // pictureFile joins the database folder, "ico", the separator, the type ID and ".bmp".
        QCOMPARE(UnitTypeRegistration::pictureFile("A1"), db.folder() + "ico" + QDir::separator() + "A1.bmp");
        ScriptedPrompt p;
        UnitTypeRegistration s;
        showScreen(&s);
        clickGrid(s.gridhuxing, 1);
        QV_VERIFY_PROMPTS(p);
        // The picture is loaded at its file size, 20 by 10, but both picture widgets stay hidden.
        QCOMPARE(s.Image1->pixmap().size(), QSize(20, 10));
        QVERIFY(s.Image1->isHidden());   // nothing shows the picture
        QVERIFY(s.LabelImage->isHidden());

        // A row whose picture file is missing: the fields are filled, then the load failure is reported.
        p.expectMessage("文件未找到：" + UnitTypeRegistration::pictureFile("B1"), vbOKOnly, std::nullopt);
        clickGrid(s.gridhuxing, 3);
        QV_VERIFY_PROMPTS(p);
        QCOMPARE(s.txthuxingnum->text(), QString("B1"));
        QCOMPARE(s.txtjianjie->toPlainText(), QString("主卧带卫生间"));
        QVERIFY(s.cmdmodify->isEnabled());
    }

    void emptyPictureNameClearsThePicture()
    {
        TestDb db(true);
        QDir(db.folder()).mkpath("ico");
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::red);
        img.save(UnitTypeRegistration::pictureFile("A1"), "BMP");
        // A2's picture name is emptied. Selecting it after A1 must drop A1's loaded pixmap rather
        // than keep it.
        CurrentDb().ExeSql("update 户型 set Hst_picture = ? where Hst_ID = ?", QString(""), QString("A2"));
        ScriptedPrompt p;
        UnitTypeRegistration s;
        showScreen(&s);
        clickGrid(s.gridhuxing, 1);
        QVERIFY(!s.Image1->pixmap().isNull());
        clickGrid(s.gridhuxing, 2);
        QVERIFY(s.Image1->pixmap().isNull());
        QV_VERIFY_PROMPTS(p);
    }

    void modifyRefusesAnEmptyLayout()
    {
        TestDb db(true);
        ScriptedPrompt p;
        UnitTypeRegistration s;
        showScreen(&s);
        // Key typed without selecting a row: the layout box is still empty.
        type(&s, "txthuxingnum", "A1");
        // 修改 is enabled by hand because no grid row was clicked to enable it.
        s.cmdmodify->setEnabled(true);
        const QStringList before = storedRows("户型");
        p.expectMessage("房型不能为空！", vbExclamation, QString("出错啦！"));
        press(&s, "cmdmodify");
        QV_VERIFY_PROMPTS(p);
        // The key box is locked even though the layout check refuses the change, and the stored
        // rows stay as before.
        QVERIFY(!s.txthuxingnum->isEnabled());   // locked before the check
        QCOMPARE(storedRows("户型"), before);
    }
};

QTEST_MAIN(TestHuxingLogin)
#include "test_unittyperegistration.moc"
