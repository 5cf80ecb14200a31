#pragma once
// The record toolbar: 新增, 编辑, 删除, 保存, 取消, 关闭. Each button first tells the host, then
// switches the buttons through the idle / adding / editing cycle.
#include <QWidget>

class QPushButton;

namespace qv {

class usrBar : public QWidget {
    Q_OBJECT
public:
    enum State { Idle = 0, Adding = 1, Editing = 2 };
    static constexpr int kButtonWidth = 735;     // twips
    static constexpr int kButtonHeight = 300;
    static constexpr int kButtonStep = 840;

    explicit usrBar(QWidget* parent = nullptr);

    // Asks "您确定要删除 <name> 的信息?"; an empty name needs no question and gives true.
    bool DelInfo(const QString& name);
    // The host says, while handling Save, whether the save went through.
    void SaveStatic(bool accepted) { saveAccepted_ = accepted; }
    int CurrentSate() const { return state_; }
    // From now on 新增 only tells the host and disables itself.
    void AddNewEnable() { addOnly_ = true; }

    QPushButton* IsBAddNew = nullptr;
    QPushButton* IsBEdit = nullptr;
    QPushButton* IsBDelData = nullptr;
    QPushButton* IsBSave = nullptr;
    QPushButton* IsBCancel = nullptr;
    QPushButton* IsBClose = nullptr;

    QSize sizeHint() const override;

signals:
    void AddNew();
    void Cancel();
    void DelData();
    void Edit();
    void Save();
    void CloseForm();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void toIdle();
    void toEditing(State s);
    int state_ = Idle;
    bool saveAccepted_ = false;
    bool addOnly_ = false;
};

}  // namespace qv
